/*
 * Tests the workbook writer by reading the written .xlsx back. zipEntry runs the external unzip
 * tool to pull a single XML entry. readSheet joins the shared-string table with the first
 * worksheet's cells into a map from cell reference to text. The tests cover naming the file,
 * writing titles and rows from lists, from a list model and from a SQL query, and reporting a path
 * that cannot be written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "db_fixture.h"
#include "quorvel/workbook.h"

namespace {

// unzip -p streams the entry to standard output. A timeout after 30 seconds or a non-zero exit
// records a test failure and returns an empty array, which the XML readers then see as an empty
// document.
QByteArray zipEntry(const QString& zip, const QString& entry) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0) {
        ADD_FAILURE() << "cannot read " << entry.toStdString() << " from " << zip.toStdString()
                      << " with unzip (scripts/install-deps.sh installs it)";
        return {};
    }
    return unzip.readAllStandardOutput();
}

// Reads the first sheet back as cell reference ("A1") → text; records whether every cell is a text cell.
struct SheetContent {
    // Only cells present in the sheet get an entry, so a value written as no cell is missing from
    // the map rather than empty.
    QMap<QString, QString> cells;
    bool allText = true;
};

SheetContent readSheet(const QString& path) {
    // Holds the shared strings in file order, because a text cell stores a zero-based index into
    // this table.
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"si")
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    SheetContent content;
    QXmlStreamReader sheet(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"c") continue;
        const QString ref = sheet.attributes().value("r").toString();
        // t="s" marks a shared-string cell. Any other cell type clears allText for the whole
        // sheet.
        const bool text = sheet.attributes().value("t") == u"s";
        content.allText = content.allText && text;
        // Reading the element text with its children yields the <v> value. toInt gives 0 for text
        // that is not a number, and that is then looked up like any other index.
        const int index = sheet.readElementText(QXmlStreamReader::IncludeChildElements).toInt();
        // An index past the table, or a cell that is not text, is stored as an empty string, so
        // the comparison with the expected map fails.
        content.cells[ref] = text && index < shared.size() ? shared[index] : QString();
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return content;
}

// The extension is appended only when the last path component has none. "dir.x/a" shows that a dot
// in a folder name does not count, and "/tmp/抄表.csv" shows that an existing extension is kept even
// when it is not a spreadsheet one.
TEST(Workbook, FileNameGetsXlsxOnlyWithoutExtension) {
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"a", "a.xlsx"},          {"a.xls", "a.xls"},          {"a.xlsx", "a.xlsx"},
        {"dir.x/a", "dir.x/a.xlsx"}, {"/tmp/抄表.csv", "/tmp/抄表.csv"}, {"/tmp/抄表", "/tmp/抄表.xlsx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quorvel::workbookFileName(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.expected)) << c.chosen;
}

TEST(Workbook, WritesTrimmedTitlesThenEveryValueAsText) {
    QTemporaryDir dir;
    const QString path = dir.filePath("list.xlsx");
    QString error;
    ASSERT_TRUE(quorvel::writeWorkbook(path, {QStringLiteral(" 客户编号\t"), QStringLiteral("金额 ")},
                                       {{"001", "12.50"}, {"002", "-3"}, {"003", ""}}, &error))
        << error.toStdString();

    const SheetContent sheet = readSheet(path);
    EXPECT_TRUE(sheet.allText);
    // There is no B4: an empty value produces no cell at all, while "12.50" and "-3" stay text
    // with their exact characters.
    const QMap<QString, QString> expected{{"A1", "客户编号"}, {"B1", "金额"}, {"A2", "001"}, {"B2", "12.50"},
                                          {"A3", "002"},     {"B3", "-3"},  {"A4", "003"}};
    EXPECT_EQ(sheet.cells, expected);
}

TEST(Workbook, WritesTheRowsOfAListModel) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("  表号"), QStringLiteral("本月读数")});
    // The reading is stored as a double under DisplayRole, so the sheet shows its number text:
    // 120.5 stays "120.5" and 7.0 becomes "7".
    for (const auto& [meter, reading] : {std::pair{"M-1", 120.5}, std::pair{"M-2", 7.0}}) {
        auto* value = new QStandardItem;
        value->setData(reading, Qt::DisplayRole);
        model.appendRow({new QStandardItem(QString::fromLatin1(meter)), value});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("model.xlsx");
    QString error;
    ASSERT_TRUE(quorvel::writeWorkbook(path, model, &error)) << error.toStdString();

    const SheetContent sheet = readSheet(path);
    EXPECT_TRUE(sheet.allText);
    const QMap<QString, QString> expected{{"A1", "表号"}, {"B1", "本月读数"}, {"A2", "M-1"},
                                          {"B2", "120.5"}, {"A3", "M-2"},     {"B3", "7"}};
    EXPECT_EQ(sheet.cells, expected);
}

TEST(Workbook, ReportsAFileThatCannotBeWritten) {
    QTemporaryDir dir;
    // The parent folder does not exist, so opening the file fails and writeWorkbook must return
    // false with a message and leave no file behind.
    const QString path = dir.filePath("missing-folder/list.xlsx");
    QString error;
    EXPECT_FALSE(quorvel::writeWorkbook(path, {"a"}, {{"1"}}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// Gets its database connection and the sql() helper from DbTest, and runs as a parameterised test
// through the QUORVEL_DB_TEST line at the end.
class WorkbookQuery : public quorvel::test::DbTest {};

TEST_P(WorkbookQuery, WritesTheFieldNamesAndEveryRowOfASelect) {
    // "order by 1" puts row 001 first. The null 备注 of that row must give no C2 cell, and the
    // integer 3 must come out as text "3".
    QSqlQuery query = sql(QStringLiteral("select '001' as \"编号\", 3 as \"数量\", null as \"备注\" "
                                         "union all select '002', 4, 'x' order by 1"));
    QTemporaryDir dir;
    const QString path = dir.filePath("query.xlsx");
    QString error;
    ASSERT_TRUE(quorvel::writeWorkbook(path, query, &error)) << error.toStdString();

    const SheetContent sheet = readSheet(path);
    EXPECT_TRUE(sheet.allText);
    const QMap<QString, QString> expected{{"A1", "编号"}, {"B1", "数量"}, {"C1", "备注"}, {"A2", "001"},
                                          {"B2", "3"},    {"A3", "002"}, {"B3", "4"},    {"C3", "x"}};
    EXPECT_EQ(sheet.cells, expected);
}

QUORVEL_DB_TEST(WorkbookQuery);

}  // namespace
