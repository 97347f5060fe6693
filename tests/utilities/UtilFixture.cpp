/*
 * Turns rows of a test database into text lines, so that tests can compare query results or whole
 * albums as string lists. AlbumContent walks from the album down through pages and elements to
 * clips and captions: at each level Ids gathers the keys, then RowOf reads each row and Line
 * prints it without the skipped fields.
 */
#include "UtilFixture.h"

#include "platform/dao/Statement.h"

namespace {

// A null prints as a marker, which keeps it apart from an empty text.
QString Cell(const dao::Statement& q, int c) {
    if (q.IsNull(c)) return QStringLiteral("<null>");
    return q.Text(c);
}

// The row's fields but the skipped ones, as "name=value" joined by "|".
QString Line(const dao::Statement& q, const std::set<QString>& skip) {
    QStringList parts;
    for (int c = 0; c < q.Columns(); ++c) {
        const QString name = q.ColumnName(c);
        if (!skip.count(name)) parts << name + QLatin1Char('=') + Cell(q, c);
    }
    return parts.join(QLatin1Char('|'));
}

// The query must take the key as ?1 and give the ID first; all keys are read before the caller
// runs its nested queries.
std::vector<int64_t> Ids(dao::Database& db, const QByteArray& sql, int64_t key) {
    dao::Statement q(db, sql);
    q.Bind(1, key);
    std::vector<int64_t> ids;
    while (q.Next()) ids.push_back(q.Int(0));
    return ids;
}

// Only the first row is read; a missing one still gives a line, so its absence shows in a
// comparison.
QString RowOf(dao::Database& db, const QByteArray& sql, int64_t key, const std::set<QString>& skip) {
    dao::Statement q(db, sql);
    q.Bind(1, key);
    return q.Next() ? Line(q, skip) : QStringLiteral("<none>");
}

}  // namespace

QStringList UtilTest::Rows(dao::Database& db, const QString& sql, const std::vector<dao::Value>& params) {
    dao::Statement q(db, sql.toUtf8());
    for (size_t i = 0; i < params.size(); ++i) {
        // Parameter numbers start at 1, so params[0] fills ?1; whatever is not a text is bound as
        // a 64-bit integer.
        if (params[i].typeId() == QMetaType::QString)
            q.Bind(int(i) + 1, params[i].toString());
        else
            q.Bind(int(i) + 1, params[i].toLongLong());
    }
    QStringList rows;
    while (q.Next()) rows << Line(q, {});
    return rows;
}

int64_t UtilTest::Count(dao::Database& db, const QString& table) {
    dao::Statement q(db, "SELECT count(*) FROM " + dao::Quote(table));
    // An aggregate without grouping gives one row even for an empty table.
    q.Next();
    return q.Int(0);
}

QStringList UtilTest::AlbumContent(dao::Database& db, int32_t albumID) {
    QStringList out;
    // The name is left out so that an album and its renamed copy can match.
    out << RowOf(db, "SELECT * FROM tblAlbum WHERE ID = ?1", albumID, {"ID", "Name"});
    for (int64_t page : Ids(db, "SELECT ID FROM tblPage WHERE AlbumID = ?1 ORDER BY Ordinal, ID", albumID)) {
        out << QStringLiteral("page ") +
                   RowOf(db, "SELECT * FROM tblPage WHERE ID = ?1", page, {"ID", "AlbumID"});
        for (int64_t el :
             Ids(db, "SELECT ID FROM tblPageElement WHERE PageID = ?1 ORDER BY ZOrder, ID", page)) {
            out << QStringLiteral(" element ") +
                       RowOf(db, "SELECT * FROM tblPageElement WHERE ID = ?1", el, {"ID", "PageID"});
            for (int64_t clip : Ids(db, "SELECT ID FROM tblImageClip WHERE PageElementID = ?1", el)) {
                // SourceImageID is left out because it can differ between files; the image line
                // below identifies the picture instead.
                out << QStringLiteral("  clip ") + RowOf(db, "SELECT * FROM tblImageClip WHERE ID = ?1", clip,
                                                         {"ID", "PageElementID", "SourceImageID"});
                out << QStringLiteral("  image ") +
                           RowOf(db,
                                 "SELECT s.Path, s.FileName FROM tblSourceImage s JOIN tblImageClip c ON "
                                 "c.SourceImageID = s.ID WHERE c.ID = ?1",
                                 clip, {});
                // Without this check the query would name a table that older files lack.
                if (db.TableExists(QStringLiteral("tblImageFrame")))
                    out << QStringLiteral("  frame ") +
                               RowOf(db, "SELECT * FROM tblImageFrame WHERE ImageClipID = ?1", clip,
                                     {"ID", "ImageClipID"});
            }
            for (int64_t cap : Ids(db, "SELECT ID FROM tblCaption WHERE PageElementID = ?1", el)) {
                out << QStringLiteral("  caption ") +
                           RowOf(db, "SELECT * FROM tblCaption WHERE ID = ?1", cap, {"ID", "PageElementID"});
                out << QStringLiteral("  format ") +
                           RowOf(db, "SELECT * FROM tblCaptionExtra WHERE CaptionID = ?1", cap,
                                 {"ID", "CaptionID"});
            }
        }
    }
    return out;
}
