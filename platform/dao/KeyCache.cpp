// The page keys of keyed database files, derived once per file salt and passphrase.
//
// The engine derives a file's page key from the passphrase and the 16-byte salt at the head of
// the file (PBKDF2-HMAC-SHA1, 64000 rounds, 32 bytes: the defaults of its file format), on every
// open, and that derivation costs tens of milliseconds. The program opens the same file more than
// once (the start-up check of the album database, then its real open; the check and the export
// of a copy), so the key is derived here once and the engine is handed the raw key. Keys live only
// in this process's memory, are found by a digest of the passphrase (the passphrase itself is not
// kept), and are wiped when dropped.

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <future>
#include <mutex>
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

}  // namespace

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

bool RawKeyText(const QByteArray& salt, const QByteArray& passphrase, WipedBytes& text) {
    if (salt.size() != kSaltSize || passphrase.isEmpty()) return false;
    const QByteArray digest = Digest(passphrase);
    std::array<unsigned char, kKeySize> key{};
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
        const bool derived = PKCS5_PBKDF2_HMAC_SHA1(passphrase.constData(), int(passphrase.size()),
                                                    reinterpret_cast<const unsigned char*>(salt.constData()),
                                                    kSaltSize, kKdfRounds, kKeySize, key.data()) == 1;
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
    // The engine's raw key form: x'…' with the key as 64 hexadecimal digits.
    static const char kHex[] = "0123456789abcdef";
    text.Bytes = QByteArray(3 + 2 * kKeySize, '\0');
    char* out = text.Bytes.data();
    *out++ = 'x';
    *out++ = '\'';
    for (unsigned char b : key) {
        *out++ = kHex[b >> 4];
        *out++ = kHex[b & 15];
    }
    *out = '\'';
    OPENSSL_cleanse(key.data(), key.size());
    return true;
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
