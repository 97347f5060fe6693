#pragma once
// The fixture of the settings tests: a fresh album database from the generated master with the
// cursors of the settings table and the caption format tables open, a fixed default printer,
// and a recorder of the single-field writes that reach the database engine, in order.

#include <sqlite3.h>

#include <QRegularExpression>
#include <QStringList>

#include "db/tblCaptionTestSupport.h"
#include "platform/dao/DaoInternal.h"
#include "src/settings/DefaultPrinter.h"
#include "src/settings/tblUniqueInfo.h"

// Every UPDATE statement run on a connection, as "table.column" for a write of one field.
class WriteRecorder {
public:
    void Attach(sqlite3* handle) {
        handle_ = handle;
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &WriteRecorder::OnStatement, this);
    }
    void Detach() {
        if (handle_) sqlite3_trace_v2(handle_, 0, nullptr, nullptr);
        handle_ = nullptr;
    }
    void Clear() { writes_.clear(); }
    // The fields written in `table`, in order.
    QStringList Fields(const QString& table) const {
        QStringList out;
        for (const QString& w : writes_)
            if (w.startsWith(table + QLatin1Char('.'))) out << w.mid(table.size() + 1);
        return out;
    }
    const QStringList& All() const { return writes_; }

private:
    static int OnStatement(unsigned, void* self, void*, void* sqlText) {
        static const QRegularExpression update(
            QStringLiteral(R"re(^\s*UPDATE\s+"?(\w+)"?\s+SET\s+"?(\w+)"?\s*=\s*\?1?\s+WHERE)re"),
            QRegularExpression::CaseInsensitiveOption);
        const QString sql = QString::fromUtf8(static_cast<const char*>(sqlText));
        const auto m = update.match(sql);
        if (m.hasMatch())
            static_cast<WriteRecorder*>(self)->writes_ << m.captured(1) + QLatin1Char('.') + m.captured(2);
        return 0;
    }
    sqlite3* handle_ = nullptr;
    QStringList writes_;
};

inline const QString TestPrinter = QStringLiteral("Office Laser");

// A default printer of a fixed name.
class FixedPrinterName final : public DefaultPrinter::NameSource {
public:
    explicit FixedPrinterName(QString name) : m_name(std::move(name)) {}
    QString DefaultPrinterName() override { return m_name; }

private:
    QString m_name;
};

class SettingsDbTest : public CaptionDbTest {
protected:
    FixedPrinterName testPrinter_{TestPrinter};
    core::ScopedInstall<DefaultPrinter::NameSource> testPrinterInstalled_{DefaultPrinter::NameSourceSeat(),
                                                                          testPrinter_};

    void SetUp() override {
        CaptionDbTest::SetUp();
        if (HasFatalFailure()) return;
        tblUniqueInfo::tblUniqueInfoInit(*database);
        recorder.Attach(dao::detail::RawHandle(*database));
    }
    void TearDown() override {
        recorder.Detach();
        CaptionDbTest::TearDown();
    }

    static db::Cursor& Settings() { return db::CursorOf(QStringLiteral("tblUniqueInfo")); }
    // Makes the settings row current (without a member) and stores a raw value in a field.
    static void StoreSetting(const char* field, const dao::Value& value) {
        Settings().rs().SetIndex(QStringLiteral("ByID"));
        Settings().rs().Seek(dao::Value(1));
        db::PutValue(Settings(), field, value);
    }
    static dao::Value ReadSetting(const char* field) {
        Settings().rs().SetIndex(QStringLiteral("ByID"));
        Settings().rs().Seek(dao::Value(1));
        return Settings().rs().Field(QString::fromLatin1(field));
    }
    // Every field of the settings row but ID set to Null.
    void NullSettingsRow() {
        for (const dao::FieldDef& f : AlbumSchema::Table(QStringLiteral("tblUniqueInfo")).Fields)
            if (f.Name != QLatin1String("ID")) StoreSetting(f.Name.toLatin1().constData(), dao::Value());
        recorder.Clear();
    }

    WriteRecorder recorder;
};

// Lists of field names print as text in failure messages.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(", ").toStdString() << ']';
}
