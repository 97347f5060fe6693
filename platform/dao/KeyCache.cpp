// The page keys of keyed database files, derived once per file salt and passphrase.
//
// The engine derives a file's page key from the passphrase and the 16-byte salt at the head of
// the file (PBKDF2-HMAC-SHA1, 64000 rounds, 32 bytes: the defaults of its file format), on every
// open, and that derivation costs tens of milliseconds. The program opens the same file more than
// once (the start-up check of the album database, then its real open; the check and the export
// of a copy), so the key is derived here once and the engine is handed the raw key. Keys live only
// in this process's memory, are found by a digest of the passphrase (the passphrase itself is not
// kept), and are wiped when dropped.

// The derivation's inner loop calls the SHA-1 block function itself, which OpenSSL 3 marks as
// deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

constexpr int kSaltSize = 16;
constexpr int kKeySize = 32;
constexpr int kKdfRounds = 64000;
constexpr size_t kMaxKeys = 8;

struct DerivedKey {
    QByteArray Salt;
    QByteArray PassDigest;
    std::array<unsigned char, kKeySize> Key{};
    // False once the engine refused the raw key for this file: its files are then keyed with
    // the passphrase, and the engine derives as it sees fit.
    bool Usable = true;

    ~DerivedKey() { OPENSSL_cleanse(Key.data(), Key.size()); }
};

std::mutex gKeysMutex;
// The oldest first: the first to go when the list is full.
std::vector<std::unique_ptr<DerivedKey>> gKeys;
// The keys being derived just now, by salt and passphrase digest; gKeyDerived is told when one
// is done.
std::vector<std::pair<QByteArray, QByteArray>> gDeriving;
std::condition_variable gKeyDerived;

QByteArray Digest(const QByteArray& passphrase) {
    return QCryptographicHash::hash(passphrase, QCryptographicHash::Sha256);
}

// The entry for this salt and passphrase, or nullptr; the caller holds the lock.
DerivedKey* Find(const QByteArray& salt, const QByteArray& digest) {
    for (auto& k : gKeys)
        if (k->Salt == salt && k->PassDigest == digest) return k.get();
    return nullptr;
}

// The SHA-1 state after one 64-byte block, as the 20 bytes of a digest.
void BlockDigest(const SHA_CTX& start, const unsigned char* block, unsigned char* out) {
    SHA_CTX c = start;
    SHA1_Transform(&c, block);
    const uint32_t h[5] = {c.h0, c.h1, c.h2, c.h3, c.h4};
    for (int j = 0; j < 5; ++j) {
        out[4 * j] = static_cast<unsigned char>(h[j] >> 24);
        out[4 * j + 1] = static_cast<unsigned char>(h[j] >> 16);
        out[4 * j + 2] = static_cast<unsigned char>(h[j] >> 8);
        out[4 * j + 3] = static_cast<unsigned char>(h[j]);
    }
    OPENSSL_cleanse(&c, sizeof c);
}

// One 20-byte block of PBKDF2-HMAC-SHA1 (RFC 8018), block number `index` from 1. The HMAC's
// inner and outer key states are computed once; each round is then two SHA-1 blocks, since a
// round's message (the previous 20-byte result) always fits one padded block.
void Pbkdf2Block(const SHA_CTX& inner, const SHA_CTX& outer, const QByteArray& salt, uint32_t index,
                 int rounds, unsigned char* result) {
    unsigned char u[SHA_DIGEST_LENGTH];
    {
        SHA_CTX c = inner;
        const unsigned char be[4] = {
            static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
            static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
        SHA1_Update(&c, salt.constData(), size_t(salt.size()));
        SHA1_Update(&c, be, sizeof be);
        SHA1_Final(u, &c);
        c = outer;
        SHA1_Update(&c, u, sizeof u);
        SHA1_Final(u, &c);
    }
    std::copy(std::begin(u), std::end(u), result);
    // The padded block of a 20-byte message after the 64-byte key block: 0x80, zeros, and the
    // length in bits (84 * 8) at the end.
    unsigned char block[SHA_CBLOCK] = {};
    block[SHA_DIGEST_LENGTH] = 0x80;
    constexpr int kBits = (SHA_CBLOCK + SHA_DIGEST_LENGTH) * 8;
    block[SHA_CBLOCK - 2] = static_cast<unsigned char>(kBits >> 8);
    block[SHA_CBLOCK - 1] = static_cast<unsigned char>(kBits & 0xff);
    for (int round = 1; round < rounds; ++round) {
        std::copy(std::begin(u), std::end(u), block);
        BlockDigest(inner, block, block);
        BlockDigest(outer, block, u);
        for (int j = 0; j < SHA_DIGEST_LENGTH; ++j) result[j] ^= u[j];
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(block, sizeof block);
}

}  // namespace

bool Pbkdf2HmacSha1(const QByteArray& passphrase, const QByteArray& salt, int rounds, unsigned char* out,
                    size_t length) {
    if (rounds < 1 || length == 0) return false;
    // The HMAC key: the passphrase, or its digest when longer than a block, padded with zeros.
    unsigned char key[SHA_CBLOCK] = {};
    if (passphrase.size() > SHA_CBLOCK)
        SHA1(reinterpret_cast<const unsigned char*>(passphrase.constData()), size_t(passphrase.size()), key);
    else
        std::copy(passphrase.begin(), passphrase.end(), key);
    unsigned char pad[SHA_CBLOCK];
    SHA_CTX inner, outer;
    for (int i = 0; i < SHA_CBLOCK; ++i) pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, sizeof pad);
    for (int i = 0; i < SHA_CBLOCK; ++i) pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, sizeof pad);
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    // The blocks do not depend on each other: all but the first are derived on threads of their
    // own, at the same time.
    const size_t blocks = (length + SHA_DIGEST_LENGTH - 1) / SHA_DIGEST_LENGTH;
    std::vector<unsigned char> derived(blocks * SHA_DIGEST_LENGTH);
    std::vector<std::thread> others;
    for (size_t b = 1; b < blocks; ++b)
        others.emplace_back([&, b] {
            Pbkdf2Block(inner, outer, salt, uint32_t(b + 1), rounds, &derived[b * SHA_DIGEST_LENGTH]);
        });
    Pbkdf2Block(inner, outer, salt, 1, rounds, derived.data());
    for (std::thread& t : others) t.join();
    std::copy_n(derived.begin(), length, out);
    OPENSSL_cleanse(derived.data(), derived.size());
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
    return true;
}

WipedBytes::~WipedBytes() {
    if (!Bytes.isEmpty()) OPENSSL_cleanse(Bytes.data(), size_t(Bytes.size()));
}

QByteArray FileSalt(int fd) {
    QByteArray salt(kSaltSize, '\0');
    if (::pread(fd, salt.data(), kSaltSize, 0) != kSaltSize) return {};
    // A plain, unkeyed database begins with this text, not with a salt.
    if (salt == QByteArray("SQLite format 3", kSaltSize)) return {};
    return salt;
}

namespace {

// The key for this salt and passphrase, derived once; false when it cannot be had (no salt, or
// the engine refused this file's raw key before).
bool KeyFor(const QByteArray& salt, const QByteArray& passphrase, std::array<unsigned char, kKeySize>& key) {
    if (salt.size() != kSaltSize || passphrase.isEmpty()) return false;
    const QByteArray digest = Digest(passphrase);
    bool found = false;
    {
        std::unique_lock<std::mutex> lock(gKeysMutex);
        const std::pair<QByteArray, QByteArray> id{salt, digest};
        // A key another thread is deriving is waited for, not derived twice.
        gKeyDerived.wait(
            lock, [&] { return std::find(gDeriving.begin(), gDeriving.end(), id) == gDeriving.end(); });
        if (DerivedKey* k = Find(salt, digest)) {
            if (!k->Usable) return false;
            key = k->Key;
            found = true;
        } else {
            gDeriving.push_back(id);
        }
    }
    if (!found) {
        // Derived outside the lock: another thread's open of another file need not wait.
        const bool derived = Pbkdf2HmacSha1(passphrase, salt, kKdfRounds, key.data(), key.size());
        std::lock_guard<std::mutex> lock(gKeysMutex);
        gDeriving.erase(std::find(gDeriving.begin(), gDeriving.end(), std::pair{salt, digest}));
        gKeyDerived.notify_all();
        if (!derived) {
            OPENSSL_cleanse(key.data(), key.size());
            return false;
        }
        if (!Find(salt, digest)) {
            auto entry = std::make_unique<DerivedKey>();
            entry->Salt = salt;
            entry->PassDigest = digest;
            entry->Key = key;
            if (gKeys.size() >= kMaxKeys) gKeys.erase(gKeys.begin());
            gKeys.push_back(std::move(entry));
        }
    }
    return true;
}

// The engine's raw key form: x'…' with the key as 64 hexadecimal digits, followed by the salt's
// 32 when the salt is given.
bool RawText(const QByteArray& salt, const QByteArray& passphrase, bool withSalt, WipedBytes& text) {
    std::array<unsigned char, kKeySize> key{};
    if (!KeyFor(salt, passphrase, key)) return false;
    static const char kHex[] = "0123456789abcdef";
    text.Bytes = QByteArray(3 + 2 * kKeySize + (withSalt ? 2 * kSaltSize : 0), '\0');
    char* out = text.Bytes.data();
    *out++ = 'x';
    *out++ = '\'';
    auto hex = [&](unsigned char b) {
        *out++ = kHex[b >> 4];
        *out++ = kHex[b & 15];
    };
    for (unsigned char b : key) hex(b);
    if (withSalt)
        for (char b : salt) hex(static_cast<unsigned char>(b));
    *out = '\'';
    OPENSSL_cleanse(key.data(), key.size());
    return true;
}

}  // namespace

bool RawKeyText(const QByteArray& salt, const QByteArray& passphrase, WipedBytes& text) {
    return RawText(salt, passphrase, false, text);
}

QByteArray NewSalt() {
    QByteArray salt(kSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1) return {};
    // A salt that reads as the head of a plain database would be taken for none.
    if (salt == QByteArray("SQLite format 3", kSaltSize)) return {};
    return salt;
}

bool NewFileKeyText(const QByteArray& salt, const QByteArray& passphrase, WipedBytes& text) {
    return RawText(salt, passphrase, true, text);
}

void RefuseRawKey(const QByteArray& salt, const QByteArray& passphrase) {
    const QByteArray digest = Digest(passphrase);
    std::lock_guard<std::mutex> lock(gKeysMutex);
    if (DerivedKey* k = Find(salt, digest)) {
        k->Usable = false;
        OPENSSL_cleanse(k->Key.data(), k->Key.size());
    }
}

namespace {

void DeriveFromFile(const QByteArray& path, const QByteArray& passphrase) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const QByteArray salt = FileSalt(fd);
    ::close(fd);
    WipedBytes text;
    if (!salt.isEmpty()) (void)RawKeyText(salt, passphrase, text);
}

}  // namespace

void DeriveKeyAheadOf(const QString& path, const QByteArray& passphrase) {
    // Joined before this file's keys go at the end of the process.
    static std::future<void> ahead;
    if (ahead.valid()) ahead.wait();
    ahead = std::async(std::launch::async, DeriveFromFile, QFile::encodeName(path), passphrase);
}

void ForgetDerivedKeys() {
    std::lock_guard<std::mutex> lock(gKeysMutex);
    gKeys.clear();
}

}  // namespace dao::detail
