/*
 * Checks the paged list selects of a billing plan against plain SQL. The PlanLists fixture fills
 * the plan table and two listing tables with rows that tie on their sort keys or hold NULLs. Each
 * test builds a PagedSelect from a finance list function and compares what the paging helpers read
 * with the rows of an equivalent plain select. One test compares rows and column titles. The other
 * reads one row per page while a second connection rewrites every row between pages, once without
 * and once with vacuum.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include "charge_statistics.h"
#include "finance_fixture.h"
#include "finance_lists.h"
#include "paged_rows.h"

using namespace quorvel;
using namespace quorvel::finance;
using namespace quorvel::test;

namespace {

// A plan whose lists are longer than a page of two: equal books and positions, NULL ones, rows without a
// reading, printed and not.
class PlanLists : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // A failed base setup leaves no usable connection, so the inserts are skipped and the
        // fatal failure ends the test.
        if (HasFatalFailure())
            return;
        // One plan row. A nullptr text or a position of 0 is stored as NULL; a read row gets the
        // reading 135 and an unread row gets NULL.
        struct Row {
            const char* customer;
            const char* master;
            const char* book;
            int position;  // 0: none
            bool read;
            const char* state;
        };
        // Eight of these ten rows belong to M1. 100008 under M12 and 100009 with no master are
        // left out, so a prefix match or a NULL match would change the counts. Five of the M1 rows
        // have no reading.
        const Row rows[] = {
            {"100001", "M1", "1", 2, true, "已打印"},  {"100002", "M1", "1", 1, false, "未打印"},
            {"100003", "M1", "1", 2, false, "已打印"}, {"100004", "M1", nullptr, 1, false, "已打印"},
            {"100005", "M1", "2", 0, true, "未分配"},  {"100006", "M1", "2", 0, false, nullptr},
            {"100007", "M1", "1", 2, true, "已打印"},  {"100008", "M12", "1", 1, false, "未打印"},
            {"100009", nullptr, "1", 1, true, "已打印"}, {"100010", "M1", "2", 3, false, "未分配"},
        };
        for (const Row& r : rows)
            sql(QStringLiteral("insert into %1 (用户编号, 所属总表, 所属账本, 本组序号, 本期示数, 票据状态) "
                               "values (?, ?, ?, ?, ?, ?)")
                    .arg(kTable),
                {QString::fromLatin1(r.customer), r.master ? QVariant(QString::fromLatin1(r.master)) : QVariant(),
                 r.book ? QVariant(QString::fromLatin1(r.book)) : QVariant(), r.position ? QVariant(r.position) : QVariant(),
                 r.read ? QVariant(135) : QVariant(), r.state ? QVariant(QString::fromUtf8(r.state)) : QVariant()});
        // L1 is inserted twice, so ordering by name alone would not fix the order of those two
        // rows. Both listing tables get the same five names.
        for (const char* name : {"L1", "L2", "L1", "L3", "L4"}) {
            sql(QStringLiteral("insert into L_水费结算 (总表名称) values (?)"), {QString::fromLatin1(name)});
            sql(QStringLiteral("insert into S_A经营报表 (总表名称) values (?)"), {QString::fromLatin1(name)});
        }
    }
    // Every column of `table` but its surrogate id, which the lists page by and do not show.
    QString shownColumns(const QString& table)
    {
        // The always-false condition returns no rows but still yields the full record, so the
        // column names come without depending on the data.
        QStringList names = titles(conn().exec(QStringLiteral("select * from %1 where 1 = 0").arg(table)).record());
        names.removeAll(QStringLiteral("id"));
        return names.join(QStringLiteral(", "));
    }
    QStringList titles(const QSqlRecord& record)
    {
        QStringList out;
        for (int c = 0; c < record.count(); ++c)
            out << record.fieldName(c);
        return out;
    }
};

// Each list read two rows a page with two pages held shows the columns and rows of its plain select (the
// list's order, the id breaking ties), value for value.
TEST_P(PlanLists, ShowTheRowsOfTheirSelectPageByPage)
{
    const ListSelect printed = printedRows(kPlan);
    const ListSelect open = notPrintedRows(kPlan);
    struct Case {
        const char* name;
        PagedSelect list;
        QString plain;
        QVariantList params;
        int rows;
    };
    // The order is book, then position, then id, so rows that tie or are NULL on book and position
    // still come in one fixed order.
    const QString byPosition = QStringLiteral(" order by 所属账本, 本组序号, id");
    const QString planColumns = shownColumns(kTable);
    // The expected counts follow from the rows above: 8 for M1, 5 unread M1 rows, 5 printed rows,
    // 4 not printed and 5 names in each listing.
    const Case cases[] = {
        {"master meter", masterRows(kPlan, QStringLiteral("M1")),
         QStringLiteral("select %1 from %2 where 所属总表 = ?").arg(planColumns, kTable) + byPosition, {QStringLiteral("M1")}, 8},
        {"unread", unreadRows(kPlan, QStringLiteral("M1")),
         QStringLiteral("select %1 from %2 where 本期示数 is null and 所属总表 = ?").arg(planColumns, kTable) + byPosition,
         {QStringLiteral("M1")}, 5},
        {"printed", printed.paged, printed.sql + QStringLiteral(", id"), printed.params, 5},
        {"not printed", open.paged, open.sql + QStringLiteral(", id"), open.params, 4},
        {"settlement listing", PagedSelect::wholeTable(QStringLiteral("L_水费结算")),
         QStringLiteral("select 总表名称 from L_水费结算 order by id"), {}, 5},
        {"operations listing", PagedSelect::wholeTable(QStringLiteral("S_A经营报表")),
         QStringLiteral("select 总表名称 from S_A经营报表 order by id"), {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QStringList> expected = selectRows(conn(), c.plain, c.params);
        EXPECT_EQ(expected.size(), c.rows);
        EXPECT_EQ(pagedRows(conn(), c.list), expected);
        // A model with pages of two rows must report the same column titles as the plain select,
        // so paging neither adds nor drops a column.
        PagedListModel model;
        model.setPageSize(2);
        model.setPagedQuery(&conn(), c.list);
        EXPECT_EQ(titles(model.record()), titles(conn().exec(c.plain, c.params).record()));
    }
}

// Scrolled a row a page while another desk updates every row (the customer numbers too, which the lists do
// not order by) between pages and vacuums, each list shows each of its rows once.
TEST_P(PlanLists, ScrolledWhileAnotherDeskUpdatesShowEveryRowOnce)
{
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Every row is written again. The customer number and print state are set to themselves, so
    // the values the lists show stay as they were.
    const QStringList updates{
        QStringLiteral("update %1 set 收费人员 = ?, 用户编号 = 用户编号, 票据状态 = 票据状态").arg(kTable),
        QStringLiteral("update L_水费结算 set 总表名称 = 总表名称")};
    const QStringList tables{kTable, QStringLiteral("L_水费结算")};
    const struct {
        const char* name;
        PagedSelect list;
        QString column;
        QString plain;
        QVariantList params;
    } cases[] = {
        {"master meter", masterRows(kPlan, QStringLiteral("M1")), QStringLiteral("用户编号"),
         QStringLiteral("select 用户编号 from %1 where 所属总表 = ?").arg(kTable), {QStringLiteral("M1")}},
        {"settlement listing", PagedSelect::wholeTable(QStringLiteral("L_水费结算")), QStringLiteral("总表名称"),
         QStringLiteral("select 总表名称 from L_水费结算"), {}},
    };
    for (const auto& c : cases) {
        for (const bool vacuum : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vacuum ? ", vacuum" : ""));
            // The expected values are the plain select's values of the listed column, sorted;
            // there must be at least five of them.
            const QStringList expected = sortedRows(conn(), c.plain, {c.column}, c.params);
            EXPECT_GE(expected.size(), 5);
            // The callback gets the page number and has the other connection update the rows
            // between pages, vacuuming on the second pass. The trailing 1 is the rows per page.
            EXPECT_EQ(scrolledRows(conn(), c.list, {c.column}, [&](int page) { updateRows(desk, updates, tables, page, vacuum); }, 1),
                      expected);
        }
    }
}

// TEST_P cases run only once the suite is instantiated; this macro does that for PlanLists.
QUORVEL_DB_TEST(PlanLists);

}  // namespace
