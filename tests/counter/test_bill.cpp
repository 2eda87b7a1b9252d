/*
 * Checks the counter's bill computation against rows written through CounterTest. finance::lateFee
 * gets a table of sums, factors and limits. loadCurrentBill and loadEarlierBill are then judged by
 * the amounts they write back into the plan's table. The fee is the sum times the factor. With
 * limits it is raised to 1 and then cut to half the sum. The invoiced amount rounds the total to
 * whole units half away from zero, and the difference is kept in 累积欠费. Printed rows, rows with an
 * empty part and unknown customers keep what is stored.
 */
#include <gtest/gtest.h>

#include "bill.h"
#include "charging.h"
#include "counter_fixture.h"
#include "late_fee.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

// Dereferences the parse result unchecked; it is used only on the literal numbers of these tests.
Decimal dec(const char* text) { return *Decimal::parse(QString::fromLatin1(text)); }

// The counter charges the late fee of settlement's shared helper.
TEST(CounterLateFee, LimitsAndEdges)
{
    struct Case {
        const char* sum;
        const char* factor;
        bool limits;
        const char* fee;
    };
    // Raising comes before cutting, so a sum below 2 ends at half of itself rather than at 1.
    const Case cases[] = {
        {"10", "0.5", true, "5.00"},         // within 1 and S/2
        {"1.5", "0.5", true, "0.75"},        // 0.75 raised to 1, then cut to S/2
        {"100", "0.001", true, "1.00"},      // raised to 1
        {"10", "0.9", true, "5.00"},         // cut to S/2
        {"100", "0.001", false, "0.10"},     // no limits
        {"10", "0", false, "0.00"},          // switch off at the customer click
        {"10", "0", true, "0.00"},           // earlier bill, factor 0: no fee, no limits
        {"1.5", "0", true, "0.00"},
        {"0", "0.5", true, "0.00"},          // nothing owed, no fee
        {"-3", "0.5", true, "0.00"},
        {"50.80", "0.057", false, "2.90"},   // 2.8956
    };
    for (const Case& c : cases)
        EXPECT_EQ(finance::lateFee(dec(c.sum), dec(c.factor), c.limits).toString(2), QString::fromLatin1(c.fee))
            << c.sum << " x " << c.factor << (c.limits ? " limited" : "");
}

class CounterBill : public CounterTest {};

TEST_P(CounterBill, CustomerClickRecomputesTheRowToTheCent)
{
    // 37.50 + 25.00 + 6.00 + 5.00 + 25.00 + 4.00 + 0.30 = 102.80; factor 0.057: 5.8596 → 5.86.
    addRow(kTable, "100001", 1, {"37.50", "25.00", "6.00", "5.00", "25.00", "4.00", "0.30"});
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 7.25)"));
    // The factor follows from the setting and the date: 19 days × 0.003 = 0.057. ASSERT stops the
    // test when no factor comes back.
    const auto factor = chargingFactor(conn(), kToday);
    ASSERT_TRUE(factor);
    EXPECT_EQ(*factor, dec("0.057"));

    // 102.80 + 5.86 = 108.66, invoiced 109, carried 108.66 − 109 = −0.34; 预存余额 takes the 7.25
    // prepaid and 制据日期 becomes kToday.
    const Bill bill = loadCurrentBill(conn(), kPlan, "100001", *factor, kToday);
    EXPECT_TRUE(bill.found);
    EXPECT_FALSE(bill.printed());
    EXPECT_EQ(money(kTable, "100001", "滞纳金"), "5.86");
    EXPECT_EQ(money(kTable, "100001", "本期金额"), "108.66");
    EXPECT_EQ(money(kTable, "100001", "开票金额", 0), "109");
    EXPECT_EQ(money(kTable, "100001", "累积欠费"), "-0.34");
    EXPECT_EQ(money(kTable, "100001", "应收金额"), "109.00");
    EXPECT_EQ(money(kTable, "100001", "预存余额"), "7.25");
    EXPECT_EQ(cell(kTable, "100001", "制据日期").toString(), "2010-05-20");
    ASSERT_TRUE(bill.invoiceAmount);
    EXPECT_EQ(bill.invoiceAmount->toString(0), "109");
    EXPECT_EQ(bill.record.value("用户姓名").toString(), "户100001");

    // Clicking again with the same factor gives the same amounts.
    loadCurrentBill(conn(), kPlan, "100001", *factor, kToday);
    EXPECT_EQ(money(kTable, "100001", "本期金额"), "108.66");
}

TEST_P(CounterBill, InvoicedAmountRoundsHalfAwayFromZero)
{
    struct Case {
        const char* customer;
        const char* sum;
        const char* invoiced;
        const char* carried;
    };
    const Case cases[] = {{"100001", "87.50", "88", "-0.50"}, {"100002", "87.49", "87", "0.49"},
                          {"100003", "12.51", "13", "-0.49"}, {"100004", "0.00", "0", "0.00"}};
    for (const Case& c : cases) {
        addRow(kTable, c.customer, 1, metered(c.sum));
        // 87.50 gives 88 and −0.50 carried, while 87.49 gives 87 and 0.49, so .50 is the point
        // where rounding goes up.
        loadCurrentBill(conn(), kPlan, c.customer, Decimal(), kToday);  // switch off: no fee, no limits
        EXPECT_EQ(money(kTable, c.customer, "滞纳金"), "0.00") << c.customer;
        EXPECT_EQ(money(kTable, c.customer, "开票金额", 0), c.invoiced) << c.customer;
        EXPECT_EQ(money(kTable, c.customer, "累积欠费"), c.carried) << c.customer;
    }
}

TEST_P(CounterBill, PrintedRowIsShownAsStored)
{
    // The row is marked 已打印 and given its own amount and date, which the call must leave untouched
    // even with factor 0.5.
    addRow(kTable, "100001", 1, metered("50"), QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 开票金额 = 40, 制据日期 = '2010-05-01'").arg(kTable));
    const Bill bill = loadCurrentBill(conn(), kPlan, "100001", dec("0.5"), kToday);
    EXPECT_TRUE(bill.printed());
    EXPECT_EQ(money(kTable, "100001", "开票金额", 0), "40");
    EXPECT_EQ(money(kTable, "100001", "滞纳金"), "NULL");
    EXPECT_EQ(cell(kTable, "100001", "制据日期").toString(), "2010-05-01");
}

TEST_P(CounterBill, EmptyItemLeavesTheAmountsEmpty)
{
    // The second part is NULL, so the fee, the total and the invoiced amount all stay NULL.
    addRow(kTable, "100001", 1, {"10", "", "0", "0", "0", "0", "0"});
    const Bill bill = loadCurrentBill(conn(), kPlan, "100001", dec("0.5"), kToday);
    EXPECT_EQ(money(kTable, "100001", "滞纳金"), "NULL");
    EXPECT_EQ(money(kTable, "100001", "本期金额"), "NULL");
    EXPECT_EQ(money(kTable, "100001", "开票金额"), "NULL");
    EXPECT_FALSE(bill.invoiceAmount);
}

TEST_P(CounterBill, UnknownCustomerChangesNothing)
{
    addRow(kTable, "100001", 1, metered("50"));
    // An empty customer number matches no row, so the existing row's fee stays NULL.
    const Bill bill = loadCurrentBill(conn(), kPlan, QString(), dec("0.5"), kToday);
    EXPECT_FALSE(bill.found);
    EXPECT_EQ(money(kTable, "100001", "滞纳金"), "NULL");
}

TEST_P(CounterBill, EarlierBillTakesItsOwnLateFeeAndKeepsItsDate)
{
    makePlan(kOldPlan, QStringLiteral("完成"));
    // The earlier bill is listed as unpaid in S_E未交用户, with its own late-fee start of 2010-04-01.
    addRow(kOldTable, "100001", 1, metered("40"), QStringLiteral("未分配"));
    sql(QStringLiteral("update %1 set 制据日期 = '2010-03-10'").arg(kOldTable));
    sql(QStringLiteral("insert into S_E未交用户 (用户编号, 未交计划, 滞纳时间) values ('100001', ?, '2010-04-01')"), {kOldPlan});

    const GridData history = unpaidBills(conn(), "100001");
    ASSERT_EQ(history.rows.size(), 1);
    EXPECT_EQ(history.headers, (QStringList{"用户编号", "未交计划", "滞纳时间", "水表编号"}));
    // 水表编号 was never inserted, so it comes back as an empty string.
    EXPECT_EQ(history.rows[0], (QStringList{"100001", kOldPlan, "2010-04-01", ""}));

    // From the bill's own start, not the setting's: 49 days from 2010-04-01 × 0.003 = 0.147; 40 × 0.147 = 5.88.
    setLateFee(true, QStringLiteral("0.003"), QStringLiteral("2010-05-01"));
    // Passes the row's 滞纳时间 as the start: 30 days of April plus 19 of May gives 49.
    Bill bill = loadEarlierBill(conn(), kOldPlan, "100001", history.rows[0][2], kToday);
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "5.88");
    EXPECT_EQ(money(kOldTable, "100001", "本期金额"), "45.88");
    EXPECT_EQ(money(kOldTable, "100001", "开票金额", 0), "46");
    EXPECT_EQ(cell(kOldTable, "100001", "制据日期").toString(), "2010-03-10");
    EXPECT_EQ(bill.plan, kOldPlan);

    // The switch off, or a factor of 0 (rate 0, or a start date not yet reached), gives no fee, as for the
    // current bill and in settlement.
    const struct {
        bool on;
        const char* rate;
        const char* since;
    } zero[] = {{false, "0.003", "2010-04-01"}, {true, "0", "2010-04-01"}, {true, "0.003", "2010-05-20"},
                {true, "0.003", "2010-06-01"}};
    for (const auto& z : zero) {
        setLateFee(z.on, QString::fromLatin1(z.rate), QStringLiteral("2010-05-01"));
        loadEarlierBill(conn(), kOldPlan, "100001", QString::fromLatin1(z.since), kToday);
        EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "0.00") << z.on << " " << z.rate << " " << z.since;
        EXPECT_EQ(money(kOldTable, "100001", "开票金额", 0), "40");
    }

    // A date that is not a date writes nothing.
    setLateFee(true, QStringLiteral("0.003"), QStringLiteral("2010-05-01"));
    loadEarlierBill(conn(), kOldPlan, "100001", "2010-04-01", kToday);
    // The 5.88 written by the call just before it survives the failed call.
    EXPECT_THROW(loadEarlierBill(conn(), kOldPlan, "100001", "not a date", kToday), DbError);
    EXPECT_EQ(money(kOldTable, "100001", "滞纳金"), "5.88");
}

QUORVEL_DB_TEST(CounterBill);

}  // namespace
