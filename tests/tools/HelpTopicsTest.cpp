// The help topics the programs ask for, read from their sources at run time: each has a line in
// the help map laid into the program folder and a page there, and F1 opens that page rather than
// the contents. The shipped pages link to pages that exist, and each has a title of its own (the
// help window's title names the page shown).

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <map>
#include <set>

#include "platform/ui/HelpService.h"
#include "src/controls/frmRecap.h"
#include "src/tools/frmTools.h"

namespace {

QString ReadText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// A help context the sources ask for, with the place that asks.
struct AskedContext {
    int32_t number;
    QString where;
};

// Splits a brace row of an aggregate table ("a", "b, c", 12) into its fields at the commas outside
// string literals.
QStringList RowFields(const QString& row) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype k = 0; k < row.size(); ++k) {
        const QChar c = row.at(k);
        if (c == QLatin1Char('"') && (k == 0 || row.at(k - 1) != QLatin1Char('\\'))) quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
}

// Every help context number that the album program's and the utilities' sources can ask for:
// literal numbers given to ui::ShowHelpContext, numbers given to a member or constant whose name
// holds "helpContext", and the help context field of the rows of a table whose row type has such
// a field (the tool window's tabs). A help request or a context value that is none of these cannot
// be read here and is reported in `unreadable`, so that a new way of asking fails the test rather
// than pass it by.
std::vector<AskedContext> ContextsAskedForBySources(QStringList& unreadable) {
    std::vector<AskedContext> asked;
    const QRegularExpression show(QStringLiteral(R"(ShowHelpContext\s*\(\s*([^()]*?)\s*\))"));
    const QRegularExpression holder(
        QStringLiteral(R"(\b(\w*[Hh]elpContext\w*)\s*(?:=|\{)\s*(?!=)([^;,{}]*?)\s*(?:[;,}]))"));
    const QRegularExpression number(QStringLiteral(R"(^\d+$)"));
    const QRegularExpression identifier(QStringLiteral(R"(^\w+$)"));
    const QRegularExpression rowType(QStringLiteral(R"(struct\s+(\w+)\s*\{([^{}]*)\})"));
    for (const char* top : {"src", "app"}) {
        QDirIterator it(QStringLiteral(TY_SOURCE_DIR "/") + QLatin1String(top), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = ReadText(path);
            const QString file = QDir(QStringLiteral(TY_SOURCE_DIR)).relativeFilePath(path);
            // The requests: a literal number, or a holder whose values are collected below.
            for (auto m = show.globalMatch(text); m.hasNext();) {
                const QString argument = m.next().captured(1);
                if (number.match(argument).hasMatch())
                    asked.push_back({argument.toInt(), file});
                else if (!identifier.match(argument).hasMatch() ||
                         !argument.contains(QStringLiteral("elpContext")))
                    unreadable << file + QStringLiteral(": ShowHelpContext(") + argument + QLatin1Char(')');
            }
            // The values given to the holders: numbers, or a table row's help context field.
            for (auto m = holder.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                const QString value = match.captured(2);
                if (number.match(value).hasMatch())
                    asked.push_back({value.toInt(), file + QStringLiteral(": ") + match.captured(1)});
                else if (!value.isEmpty() &&
                         !QRegularExpression(QStringLiteral(R"(^\w+\[\w+\]\.\w*[Hh]elpContext\w*$)"))
                              .match(value)
                              .hasMatch())
                    unreadable << file + QStringLiteral(": ") + match.captured(1) + QStringLiteral(" = ") +
                                      value;
            }
            // Tables whose row type has a help context field: that field of each row.
            for (auto m = rowType.globalMatch(text); m.hasNext();) {
                const auto type = m.next();
                QStringList members = type.captured(2).split(QLatin1Char(';'), Qt::SkipEmptyParts);
                for (QString& member : members) member = member.trimmed();
                members.removeAll(QString());
                qsizetype field = -1;
                for (qsizetype k = 0; k < members.size(); ++k)
                    if (members[k].contains(QRegularExpression(QStringLiteral(R"(\b\w*[Hh]elpContext\w*$)"))))
                        field = k;
                if (field < 0) continue;
                const QRegularExpression table(
                    QStringLiteral(R"(\b%1\s+\w+\s*\[[^\]]*\]\s*=\s*\{(.*?)\};)").arg(type.captured(1)),
                    QRegularExpression::DotMatchesEverythingOption);
                bool found = false;
                for (auto t = table.globalMatch(text); t.hasNext();) {
                    found = true;
                    const QString rows = t.next().captured(1);
                    for (auto r = QRegularExpression(QStringLiteral(R"(\{([^{}]*)\})")).globalMatch(rows);
                         r.hasNext();) {
                        const QString row = r.next().captured(1);
                        const QStringList fields = RowFields(row);
                        if (fields.size() == members.size() && number.match(fields[field]).hasMatch())
                            asked.push_back(
                                {fields[field].toInt(), file + QStringLiteral(": {") + row + '}'});
                        else
                            unreadable << file + QStringLiteral(": {") + row + QLatin1Char('}');
                    }
                }
                if (!found) unreadable << file + QStringLiteral(": no table of ") + type.captured(1);
            }
        }
    }
    return asked;
}

// The shipped help laid into the test's program folder from the build's program folder, as an
// installation lays it (so a page missing from the build's list of help files is missing here).
class HelpTopicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir built(qEnvironmentVariable("TY_TEST_BINARY_DIR") + QStringLiteral("/TYPhotoAlbum/help"));
        ASSERT_TRUE(built.exists()) << built.path().toStdString();
        QDir().mkpath(ui::HelpFolder());
        for (const QString& name : built.entryList(QDir::Files)) {
            QFile::remove(ui::HelpFolder() + QLatin1Char('/') + name);
            ASSERT_TRUE(QFile::copy(built.filePath(name), ui::HelpFolder() + QLatin1Char('/') + name));
        }
    }
    void TearDown() override { QDir(ui::HelpFolder()).removeRecursively(); }

    // The pages the map names, by context number.
    static std::map<int32_t, QString> Map() {
        std::map<int32_t, QString> map;
        const QStringList lines = ReadText(ui::HelpFile()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() == 2) map[parts[0].toInt()] = parts[1].trimmed();
        }
        return map;
    }
    // The one page the help was asked to show.
    static std::string Shown(const ui::ScriptedHelp& help) {
        return help.Pages().size() == 1 ? help.Pages()[0].toStdString()
                                        : std::to_string(help.Pages().size()) + " pages shown";
    }
    static QString Title(const QString& page) {
        const auto m = QRegularExpression(QStringLiteral("<title>([^<]*)</title>")).match(ReadText(page));
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    }
};

TEST_F(HelpTopicsTest, EveryContextTheProgramsAskForOpensAPageOfItsOwn) {
    QStringList unreadable;
    const std::vector<AskedContext> asked = ContextsAskedForBySources(unreadable);
    EXPECT_TRUE(unreadable.isEmpty()) << "help contexts the test cannot read:\n"
                                      << unreadable.join(QLatin1Char('\n')).toStdString();
    // The reading finds the numbers the programs are built with.
    std::set<int32_t> numbers;
    for (const AskedContext& a : asked) numbers.insert(a.number);
    for (int tab = 0; tab < tools::kToolTabs; ++tab)
        EXPECT_TRUE(numbers.count(tools::frmTools::TabHelpContext(tools::ToolTab(tab))))
            << "the tab " << tools::frmTools::TabName(tools::ToolTab(tab)).toStdString();
    EXPECT_TRUE(numbers.count(controls::frmRecap::kHelpContext));

    for (const AskedContext& a : asked) {
        SCOPED_TRACE(QStringLiteral("context %1 of %2").arg(a.number).arg(a.where).toStdString());
        ui::ScriptedHelp help;
        if (a.number == 0) {
            // The tool window's value before its first tab is shown: no topic, the contents.
            EXPECT_TRUE(ui::ShowHelpContext(0));
            EXPECT_EQ(Shown(help), ui::HelpContentsPage().toStdString());
            continue;
        }
        const QString page = ui::HelpPageForContext(a.number);
        if (page.isEmpty()) {
            ADD_FAILURE() << "no line in the help map";
            continue;
        }
        EXPECT_TRUE(QFileInfo(page).isFile()) << page.toStdString();
        EXPECT_NE(page, ui::HelpContentsPage());
        EXPECT_FALSE(Title(page).isEmpty());
        EXPECT_TRUE(ui::ShowHelpContext(a.number));
        EXPECT_EQ(Shown(help), page.toStdString());
    }
}

TEST_F(HelpTopicsTest, ThePagesLinkToPagesThatExistAndTheContentsLinkEveryPage) {
    const std::map<int32_t, QString> map = Map();
    ASSERT_FALSE(map.empty());
    const QString contents = ReadText(ui::HelpContentsPage());
    std::map<QString, QString> titles;  // title -> page
    std::set<QString> pages{QStringLiteral("index.html")};
    for (const auto& [number, page] : map) pages.insert(page);
    const QRegularExpression link(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]*)")re"));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString path = ui::HelpFolder() + QLatin1Char('/') + page;
        const QString text = ReadText(path);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        EXPECT_FALSE(text.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        // A title of its own: the help window shows it as its title.
        const QString title = Title(path);
        EXPECT_FALSE(title.isEmpty());
        EXPECT_TRUE(titles.emplace(title, page).second)
            << "the title \"" << title.toStdString() << "\" is also " << titles[title].toStdString();
        // Every link and picture is a page of the folder (no outside resources).
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1).section(QLatin1Char('#'), 0, 0);
            SCOPED_TRACE(target.toStdString());
            EXPECT_FALSE(target.contains(QLatin1Char(':')) || target.contains(QLatin1Char('/')));
            EXPECT_TRUE(QFileInfo(ui::HelpFolder() + QLatin1Char('/') + target).isFile());
        }
        if (page != QStringLiteral("index.html")) {
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(page)))
                << "not linked from the contents";
        }
    }
}

}  // namespace
