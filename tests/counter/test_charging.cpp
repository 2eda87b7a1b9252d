/*
 * Tests the counter's charging queries against a live plan database: which plans are open, the
 * late-fee factor, the customer search and its paged reads, a plan's master meters and a cashier's
 * day totals. The CounterTest fixture supplies the connection and the table builders each test
 * uses. Every test is parameterized and is instantiated for the databases by QUORVEL_DB_TEST at
 * the end.
 */
#include <gtest/gtest.h>

#include "charging.h"
#include "counter_fixture.h"
#include "paged_rows.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

class CounterCharging : public CounterTest {};

TEST_P(CounterCharging, OpenPlansLeaveOutFinishedAndUnstarted)
{
    // Plans whose state is 完成, null or an empty string are all left out, so only kPlan remains.
    makePlan(kOldPlan, QStringLiteral("完成"));
    makePlan("2010N6_2010N7", QVariant());
    makePlan("2010N8_2010N9", QString());
    EXPECT_EQ(openPlans(conn()), QStringList{kPlan});
}

TEST_P(CounterCharging, FactorCountsCalendarDays)
{
    struct Case {
        bool on;
        const char* rate;
        const char* start;
        QDate today;
        const char* factor;
    };
    // The factor is the rate times the days from start to today: 0.001 × 2 days (2009-12-31 to
    // 2010-01-02) gives 0.002, and 0.003 × 19 days (May 1 to kToday) gives 0.057. It is zero when
    // switched off or when the start lies after today.
    const Case cases[] = {
        {true, "0.001", "2009-12-31", QDate(2010, 1, 2), "0.002"},  // two days across a year end
        {true, "0.003", "2010-05-01", kToday, "0.057"},
        {false, "0.003", "2010-05-01", kToday, "0"},
        {true, "0.003", "2010-06-01", kToday, "0"},  // start still ahead: no fee
    };
    for (const Case& c : cases) {
        setLateFee(c.on, QString::fromLatin1(c.rate), QString::fromLatin1(c.start));
        const auto factor = chargingFactor(conn(), c.today);
        ASSERT_TRUE(factor);
        EXPECT_EQ(*factor, *Decimal::parse(QString::fromLatin1(c.factor))) << c.start;
    }
    // With no settings row at all, the factor is still returned, as a default Decimal rather than
    // a failure.
    sql(QStringLiteral("delete from T_滞纳设置"));
    EXPECT_EQ(chargingFactor(conn(), kToday), Decimal());
}

TEST_P(CounterCharging, SearchIsAPrefixMatchOnTheChosenColumn)
{
    // Positions are zero-padded to two digits, so the customer numbers are 100001, 100002, 100010,
    // 100019, 1000100 and 100021.
    for (int position : {1, 2, 10, 19, 100, 21})
        addRow(kTable, QStringLiteral("1000%1").arg(position, 2, 10, QLatin1Char('0')), position, metered("1"));

    // The match is on text, not number: "1" takes 1, 10, 19 and 100, but not 2 or 21.
    SearchOutcome found = searchCustomers(conn(), kPlan, "本组序号", "1");
    ASSERT_TRUE(found.ok) << found.error.toStdString();
    PagedListModel list;
    list.setPagedQuery(&conn(), found.select);
    QStringList headers;
    for (int c = 0; c < list.record().count(); ++c)
        headers << list.record().fieldName(c);
    // The position read below is column index 4 of this header.
    EXPECT_EQ(headers, (QStringList{"用户编号", "用户姓名", "水表编号", "所属总表", "本组序号"}));
    QStringList positions;
    for (const QStringList& row : pagedRows(conn(), found.select))
        positions << row[4];
    EXPECT_EQ(positions, (QStringList{"1", "10", "19", "100"}));

    // Read in pages of two, the whole plan comes as its plain select gives it.
    found = searchCustomers(conn(), kPlan, "用户编号", "");
    // An empty value matches all six rows, and the paged read must equal the plain select row for
    // row.
    const QList<QStringList> all = pagedRows(conn(), found.select);
    EXPECT_EQ(all.size(), 6);
    EXPECT_EQ(all, selectRows(conn(), found.select.plainSql(), found.select.params));
    found = searchCustomers(conn(), kPlan, "用户姓名", "户10002");
    EXPECT_EQ(pagedRows(conn(), found.select).size(), 1);
    // A value no row starts with is still ok, and simply yields no rows.
    found = searchCustomers(conn(), kPlan, "用户编号", "9");
    ASSERT_TRUE(found.ok);
    EXPECT_TRUE(pagedRows(conn(), found.select).isEmpty());

    // A key the combo does not offer never reaches the database.
    found = searchCustomers(conn(), kPlan, "1=1 or 用户编号", "");
    // Both the column key and the plan name must be among the offered ones; anything else gives ok
    // false.
    EXPECT_FALSE(found.ok);
    found = searchCustomers(conn(), "x; drop table A_职工信息", "用户编号", "");
    EXPECT_FALSE(found.ok);
}

// A typed or pasted NUL in the value is dropped, as every statement drops it: the search finds what it
// finds without it, and no driver message reaches the cashier.
TEST_P(CounterCharging, SearchValueWithANulCharacter)
{
    for (int i = 1; i <= 5; ++i)
        addRow(kTable, QStringLiteral("10000%1").arg(i), i, metered("1"));
    for (const QString& value : {QString(QChar(0)) + QStringLiteral("10000"), QStringLiteral("1000") + QChar(0) + QStringLiteral("03"),
                                 QStringLiteral("10000") + QChar(0)}) {
        SCOPED_TRACE(value.toStdString());
        const SearchOutcome withNul = searchCustomers(conn(), kPlan, "用户编号", value);
        // The baseline is the same value with every NUL removed.
        const SearchOutcome without = searchCustomers(conn(), kPlan, "用户编号", QString(value).remove(QChar(0)));
        ASSERT_TRUE(withNul.ok);
        QList<QStringList> rows;
        EXPECT_NO_THROW(rows = pagedRows(conn(), withNul.select));
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows, pagedRows(conn(), without.select));
    }
}

// Scrolled a row a page while another desk updates every bill (the customer numbers too, which the search
// does not order by) between pages and vacuums, the search shows each row of the plan once.
TEST_P(CounterCharging, SearchScrolledWhileAnotherDeskUpdatesShowsEveryRowOnce)
{
    // The nine rows cycle through positions 1 to 3, and deleting 100000 leaves eight.
    for (int i = 0; i < 9; ++i)
        addRow(kTable, QStringLiteral("10000%1").arg(i), i % 3 + 1, metered("1"));
    sql(QStringLiteral("delete from %1 where 用户编号 = '100000'").arg(kTable));
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Each column is assigned to itself, so every row is rewritten while its values stay the same.
    const QStringList updates{QStringLiteral("update %1 set 收费人员 = ?, 用户编号 = 用户编号, 水表编号 = 水表编号").arg(kTable)};
    const SearchOutcome found = searchCustomers(conn(), kPlan, "用户编号", "1000");
    ASSERT_TRUE(found.ok);
    for (const bool vacuum : {false, true}) {
        SCOPED_TRACE(vacuum ? "vacuum" : "updates");
        const QStringList expected = sortedRows(conn(), found.select.plainSql(), {QStringLiteral("用户编号")}, found.select.params);
        EXPECT_EQ(expected.size(), 8);
        // With a page of one row, the other desk's updates run between every page: first without a
        // vacuum, then with one.
        EXPECT_EQ(scrolledRows(conn(), found.select, {QStringLiteral("用户编号")},
                               [&](int page) { updateRows(desk, updates, {kTable}, page, vacuum); }, 1),
                  expected);
    }
}

TEST_P(CounterCharging, MastersOfTheRangeAndDayTotals)
{
    EXPECT_EQ(planMasters(conn(), kPlan), (QStringList{"M1", "M2"}));
    makePlan(kOldPlan, QStringLiteral("录入示数"), QStringLiteral("M1;M2"));
    // The old plan's masters text "M1;M2" yields only M1.
    EXPECT_EQ(planMasters(conn(), kOldPlan), QStringList{"M1"});

    DayTotals totals = dayTotals(conn(), kPlan, "王五", kToday);
    EXPECT_EQ(totals.total, QString());
    EXPECT_EQ(totals.count, "0");
    // With no rows, the total is an empty string and the count is "0".
    EXPECT_EQ(totals.memoLines(), (QStringList{"今日收费总额:", "今日收费户数:0"}));

    addRow(kTable, "100001", 1, metered("1"));
    addRow(kTable, "100002", 2, metered("1"));
    addRow(kTable, "100003", 3, metered("1"));
    sql(QStringLiteral("update %1 set 开票金额 = 88, 制据日期 = '2010-05-20', 收费人员 = '王五'").arg(kTable));
    sql(QStringLiteral("update %1 set 开票金额 = 12 where 用户编号 = '100002'").arg(kTable));
    sql(QStringLiteral("update %1 set 收费人员 = '赵六' where 用户编号 = '100003'").arg(kTable));
    totals = dayTotals(conn(), kPlan, "王五", kToday);
    // 100002 is lowered to 12 and 100003 moves to 赵六, so 王五 has 88 + 12 = 100 over 2 customers.
    EXPECT_EQ(totals.memoLines(), (QStringList{"今日收费总额:100", "今日收费户数:2"}));
}

QUORVEL_DB_TEST(CounterCharging);

}  // namespace
