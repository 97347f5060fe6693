// The page key derived once per file: the engine accepts it in place of the passphrase, files
// that differ in salt or key settings still open, and a wrong passphrase is still refused.

#include <fcntl.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <thread>
#include <vector>

#include "platform/dao/DaoFixture.h"
#include "platform/dao/DaoInternal.h"

namespace {

using namespace daotest;

// Rows of tblThing, read through the layer.
int64_t Rows(dao::Database& db) { return db.OpenRecordset(QStringLiteral("tblThing"))->RecordCount(); }

// A file with one row, keyed by the engine with the passphrase.
void MakeWithEngine(const QString& path, const QByteArray& key) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_key(db, key.constData(), int(key.size())), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (42);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Sets the engine's default number of key derivation rounds for files keyed from now on (a
// setting of the whole process).
void SetEngineKdfRounds(int rounds) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_key(db, "k", 1);
    const QByteArray sql = "PRAGMA cipher_default_kdf_iter = " + QByteArray::number(rounds);
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Whether a plain connection keyed with the text reads the file.
bool EngineReads(const QString& path, const QByteArray& keyText) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_key(db, keyText.constData(), int(keyText.size()));
    const bool ok = sqlite3_exec(db, "SELECT count(*) FROM t", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray SaltOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const QByteArray salt = dao::detail::FileSalt(fd);
    ::close(fd);
    return salt;
}

class KeyCacheTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        dao::detail::ForgetDerivedKeys();
    }
    void TearDown() override { dao::detail::ForgetDerivedKeys(); }
};

TEST_F(KeyCacheTest, DerivedKeyIsTheOneTheEngineDerivesFromThePassphrase) {
    const QString path = PathIn("engine.mdb");
    MakeWithEngine(path, kKey);
    const QByteArray salt = SaltOf(path);
    ASSERT_EQ(salt.size(), 16);
    dao::detail::WipedBytes text;
    ASSERT_TRUE(dao::detail::RawKeyText(salt, kKey, text));
    EXPECT_TRUE(text.Bytes.startsWith("x'"));
    EXPECT_FALSE(text.Bytes.contains(kKey));
    // Asked again, the same key comes from memory.
    dao::detail::WipedBytes again;
    ASSERT_TRUE(dao::detail::RawKeyText(salt, kKey, again));
    EXPECT_EQ(again.Bytes, text.Bytes);
    EXPECT_TRUE(EngineReads(path, text.Bytes));
    dao::detail::WipedBytes other;
    ASSERT_TRUE(dao::detail::RawKeyText(salt, "not-the-key", other));
    EXPECT_FALSE(EngineReads(path, other.Bytes));
}

TEST(KeyDerivationTest, AgreesWithOpenSslForEveryPassphraseLengthRoundCountAndKeyLength) {
    struct Case {
        QByteArray passphrase;
        QByteArray salt;
        int rounds;
        size_t length;
    };
    const QByteArray salt16("\x01\x02\x03\x00\xff\xfe\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0", 16);
    const std::vector<Case> cases{
        {"k", salt16, 1, 32},
        {"k", salt16, 2, 32},
        {QByteArray(63, 'a'), salt16, 1000, 32},
        {QByteArray(64, 'b'), salt16, 1000, 32},
        // Longer than a block: the HMAC key is the passphrase's digest.
        {QByteArray(65, 'c'), salt16, 1000, 32},
        {QByteArray("with\0nul", 8), salt16, 3, 20},
        {"password", "salt", 4096, 20},
        // Three blocks, the last one cut.
        {"password", "salt", 17, 41},
        {"the program's own key", salt16, 64000, 32},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> ours(c.length), theirs(c.length);
        ASSERT_TRUE(dao::detail::Pbkdf2HmacSha1(c.passphrase, c.salt, c.rounds, ours.data(), c.length));
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(c.passphrase.constData(), int(c.passphrase.size()),
                                         reinterpret_cast<const unsigned char*>(c.salt.constData()),
                                         int(c.salt.size()), c.rounds, int(c.length), theirs.data()),
                  1);
        EXPECT_EQ(ours, theirs) << c.passphrase.size() << " bytes, " << c.rounds << " rounds, " << c.length;
    }
    // RFC 6070's second vector.
    std::vector<unsigned char> key(20);
    ASSERT_TRUE(dao::detail::Pbkdf2HmacSha1("password", "salt", 2, key.data(), key.size()));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.data()), 20).toHex(),
              QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"));
    unsigned char none[1];
    EXPECT_FALSE(dao::detail::Pbkdf2HmacSha1("k", salt16, 0, none, 1));
}

TEST_F(KeyCacheTest, FilesWithoutASaltGetThePassphrase) {
    const QString plain = PathIn("plain.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(plain).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QString tiny = PathIn("tiny.mdb");
    {
        QFile f(tiny);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    EXPECT_TRUE(SaltOf(plain).isEmpty());
    EXPECT_TRUE(SaltOf(tiny).isEmpty());
    dao::detail::WipedBytes text;
    EXPECT_FALSE(dao::detail::RawKeyText({}, kKey, text));
    EXPECT_TRUE(text.Bytes.isEmpty());
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(plain, true, true, kKey); }), ErrNo::NotADatabase);
}

TEST_F(KeyCacheTest, OpensAgreeWithThePassphraseWhateverTheFileAndTheEngineSettings) {
    // Two files of the same passphrase with salts of their own, and one keyed while the engine
    // derived keys with other settings, each opened twice in turn: every open reads its own
    // rows, and a wrong passphrase is refused every time, also after the right one opened it.
    { Make()->Close(); }
    const QString second = PathIn("second.mdb");
    {
        auto db = Make(second);
        AddRow(*db->OpenRecordset(QStringLiteral("tblThing")), {{"Name", QStringLiteral("x")}});
    }
    ASSERT_NE(SaltOf(path_), SaltOf(second));
    const QString other = PathIn("other.mdb");
    SetEngineKdfRounds(4000);
    struct Restore {
        ~Restore() { SetEngineKdfRounds(64000); }
    } restore;
    {
        auto db = Make(other);
        AddRow(*db->OpenRecordset(QStringLiteral("tblThing")), {{"Name", QStringLiteral("x")}});
        AddRow(*db->OpenRecordset(QStringLiteral("tblThing")), {{"Name", QStringLiteral("y")}});
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (bool readOnly : {true, false}) {
            EXPECT_EQ(Rows(*dao::Database::Open(path_, true, readOnly, kKey)), 0);
            EXPECT_EQ(Rows(*dao::Database::Open(second, true, readOnly, kKey)), 1);
            EXPECT_EQ(Rows(*dao::Database::Open(other, true, readOnly, kKey)), 2);
            for (const QString& p : {path_, second, other})
                EXPECT_EQ(ErrorOf([&] { dao::Database::Open(p, true, readOnly, "not-the-key"); }),
                          ErrNo::NotADatabase);
        }
    }
}

TEST_F(KeyCacheTest, FileReplacedByAnotherUnderTheSameNameOpens) {
    // The start-up check reads the album file, then the recovery may put a backup (a salt of its
    // own) in its place before the real open.
    {
        auto db = Make();
        AddRow(*db->OpenRecordset(QStringLiteral("tblThing")), {{"Name", QStringLiteral("old")}});
    }
    EXPECT_EQ(Rows(*Reopen(true)), 1);
    const QString backup = PathIn("backup.mdb");
    { Make(backup)->Close(); }
    dao::CopyDatabase(backup, PathIn("copy.mdb"), kKey);
    ASSERT_TRUE(QFile::remove(path_));
    ASSERT_TRUE(QFile::rename(PathIn("copy.mdb"), path_));
    EXPECT_EQ(Rows(*Reopen()), 0);
}

TEST_F(KeyCacheTest, KeyDerivedAheadServesOpensThatComeWhileItIsBeingDerived) {
    const QString path = PathIn("ahead.mdb");
    MakeWithEngine(path, kKey);
    const QByteArray salt = SaltOf(path);
    // Opens of the file from several threads at once, right after the derivation was started:
    // each waits for the one key and gets it.
    dao::DeriveKeyAhead(path, kKey);
    std::vector<std::thread> threads;
    std::vector<QByteArray> texts(4);
    for (size_t i = 0; i < texts.size(); ++i)
        threads.emplace_back([&, i] {
            dao::detail::WipedBytes text;
            if (dao::detail::RawKeyText(salt, kKey, text)) texts[i] = text.Bytes;
        });
    for (auto& t : threads) t.join();
    for (const QByteArray& text : texts) {
        EXPECT_EQ(text, texts[0]);
        EXPECT_TRUE(text.startsWith("x'"));
    }
    EXPECT_TRUE(EngineReads(path, texts[0]));
}

TEST_F(KeyCacheTest, KeyDerivedAheadOfAFileThatIsNotThereOrNotKeyedChangesNothing) {
    const QString missing = PathIn("missing.mdb");
    const QString garbage = PathIn("garbage.mdb");
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    dao::DeriveKeyAhead(missing, kKey);
    dao::DeriveKeyAhead(garbage, kKey);
    // A keyed file made afterwards under the missing name opens as usual.
    MakeWithEngine(missing, kKey);
    dao::detail::WipedBytes text;
    ASSERT_TRUE(dao::detail::RawKeyText(SaltOf(missing), kKey, text));
    EXPECT_TRUE(EngineReads(missing, text.Bytes));
}

}  // namespace
