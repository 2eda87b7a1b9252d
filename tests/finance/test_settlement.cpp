#include <gtest/gtest.h>

#include "desks.h"
#include "finance_fixture.h"
#include "late_fee.h"
#include "plans.h"
#include "readings.h"
#include "settlement.h"

#include <functional>

using namespace quorvel;
using namespace quorvel::finance;
using namespace quorvel::test;

namespace {

class Settlement : public FinanceTest {
protected:
    // The customer of the reading tests: items 37.50, 25.00, 6.00, 5.00, minimum 25.00, sewage 4.00,
    // arrears 0.30.
    static Items readingCustomer()
    {
        Items i;
        i.metered = QStringLiteral("37.50");
        i.subsidy = QStringLiteral("25.00");
        i.capacity = QStringLiteral("6.00");
        i.resource = QStringLiteral("5.00");
        i.minimum = QStringLiteral("25.00");
        i.sewage = QStringLiteral("4.00");
        i.arrears = QStringLiteral("0.30");
        return i;
    }
    static Items sum(const char* metered, const char* arrears = "0")
    {
        Items i;
        i.metered = QString::fromLatin1(metered);
        i.arrears = QString::fromLatin1(arrears);
        return i;
    }
};

TEST_P(Settlement, FactorComesFromTheSettingRow)
{
    EXPECT_EQ(readLateFeeFactor(conn(), kToday), Decimal::parse(QStringLiteral("0.057")));
    setLateFee(false, QStringLiteral("0.003"), QStringLiteral("2010-05-01"));
    EXPECT_EQ(readLateFeeFactor(conn(), kToday), Decimal());
    setLateFee(true, QStringLiteral("0.003"), QStringLiteral("not a date"));
    QString error;
    EXPECT_FALSE(readLateFeeFactor(conn(), kToday, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    sql(QStringLiteral("delete from T_滞纳设置"));
    EXPECT_EQ(readLateFeeFactor(conn(), kToday), Decimal());
}

TEST_P(Settlement, SettlesTheMasterMeterAndLocksIt)
{
    addRow(QStringLiteral("100001"), QStringLiteral("M1"), 1, kByVolume, readingCustomer());
    Items second = readingCustomer();  // 50.80: 37.50 + 6.00 + 5.00 + 2.00 + 0.30 once the minimum is dropped
    second.subsidy = QStringLiteral("0");
    second.sewage = QStringLiteral("2.00");
    addRow(QStringLiteral("100002"), QStringLiteral("M1"), 2, kByVolume, second);
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100002', 12.5)"));

    const Outcome out = settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_EQ(out.caption, QStringLiteral("提示!"));
    EXPECT_EQ(out.text, QStringLiteral("本期计划的总表[M1]下的用户水费成功结算，该总表可以出票!"));
    EXPECT_EQ(out.icon, MsgIcon::None);

    // S = 77.80, factor 0.057: 4.4346.
    EXPECT_EQ(money("100001", "最小需量"), "0.00");
    EXPECT_EQ(money("100001", "抄表水费"), "37.50");
    EXPECT_EQ(money("100001", "滞纳金"), "4.43");
    EXPECT_EQ(money("100001", "本期金额"), "82.23");
    EXPECT_EQ(money("100001", "开票金额", 0), "82");
    EXPECT_EQ(money("100001", "累积欠费"), "0.23");
    EXPECT_EQ(money("100001", "应收金额"), "82.00");
    EXPECT_EQ(money("100001", "预存余额"), "0.00");
    EXPECT_EQ(text("100001", "制据日期"), "2010-05-20");
    EXPECT_EQ(text("100001", "票据状态"), "未分配");
    // S = 50.80: 2.8956 stored as 2.90; 53.70 invoiced as 54 with -0.30 carried.
    EXPECT_EQ(money("100002", "滞纳金"), "2.90");
    EXPECT_EQ(money("100002", "本期金额"), "53.70");
    EXPECT_EQ(money("100002", "开票金额", 0), "54");
    EXPECT_EQ(money("100002", "累积欠费"), "-0.30");
    EXPECT_EQ(money("100002", "预存余额"), "12.50");
    EXPECT_EQ(lockList(), "M1&");

    // A second settlement is refused and writes nothing.
    sql(QStringLiteral("update %1 set 滞纳金 = 0 where 用户编号 = '100001'").arg(kTable));
    const Outcome again = settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday);
    EXPECT_EQ(again.kind, Outcome::Kind::Refused);
    EXPECT_EQ(again.caption, QStringLiteral("提示!"));
    EXPECT_EQ(again.text, QStringLiteral("本期计划下的总表[M1]已经结算成功，不可再进行结算!"));
    EXPECT_EQ(money("100001", "滞纳金"), "0.00");
    EXPECT_EQ(lockList(), "M1&");
}

TEST_P(Settlement, LimitsRoundingAndChargeModesInTheDatabase)
{
    addRow("a", "M1", 1, kByVolume, sum("1.50"));           // fee raised to 1, cut to 0.75
    addRow("b", "M1", 2, kByVolume, sum("11.00", "0.50"));  // fee 1: 12.50 invoiced as 13
    Items tie = sum("20.00");
    tie.minimum = QStringLiteral("20.00");
    addRow("c", "M1", 3, kByBase, tie);                     // a tie keeps the metered charge
    Items below = sum("10.00");
    below.minimum = QStringLiteral("30.00");
    addRow("d", "M1", 4, kByBase, below);                   // the minimum wins
    Items both = sum("10.00");
    both.minimum = QStringLiteral("30.00");
    addRow("e", "M1", 5, kByBoth, both);                    // charged both
    Items unknown = sum("10.00");
    unknown.sewage = QString();
    addRow("f", "M1", 6, kByVolume, unknown);               // a NULL item leaves the amounts NULL
    addRow("g", "M1", 7, kByVolume, sum("-3.00"));          // a credit gets no late fee
    addRow("p", "M1", 8, kByVolume, sum("10.00"), 135, QStringLiteral("已打印"));
    addRow("w", "M1", 9, kByVolume, sum("1.00"));           // a whole sum: half of it is 0.50, not 0
    addRow("x", "M12", 1, kByVolume, sum("10.00"));

    ASSERT_TRUE(settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday).done());

    EXPECT_EQ(money("a", "滞纳金"), "0.75");
    EXPECT_EQ(money("a", "本期金额"), "2.25");
    EXPECT_EQ(money("a", "开票金额", 0), "2");
    EXPECT_EQ(money("a", "累积欠费"), "0.25");
    EXPECT_EQ(money("b", "滞纳金"), "1.00");
    EXPECT_EQ(money("b", "开票金额", 0), "13");
    EXPECT_EQ(money("b", "累积欠费"), "-0.50");
    EXPECT_EQ(money("c", "抄表水费"), "20.00");
    EXPECT_EQ(money("c", "最小需量"), "0.00");
    EXPECT_EQ(money("d", "抄表水费"), "0.00");
    EXPECT_EQ(money("d", "最小需量"), "30.00");
    EXPECT_EQ(money("d", "本期金额"), "31.71");  // 30 + 1.71
    EXPECT_EQ(money("e", "本期金额"), "42.28");  // 40 + 2.28
    EXPECT_EQ(money("f", "滞纳金"), "NULL");
    EXPECT_EQ(money("f", "开票金额", 0), "NULL");
    EXPECT_EQ(text("f", "票据状态"), "未分配");
    EXPECT_EQ(money("g", "滞纳金"), "0.00");
    EXPECT_EQ(money("g", "开票金额", 0), "-3");
    EXPECT_EQ(money("w", "滞纳金"), "0.50");
    EXPECT_EQ(money("w", "开票金额", 0), "2");
    EXPECT_EQ(money("w", "累积欠费"), "-0.50");
    // Printed at the counter before settlement, and another master meter: untouched.
    EXPECT_EQ(money("p", "滞纳金"), "NULL");
    EXPECT_EQ(text("p", "票据状态"), "已打印");
    EXPECT_TRUE(cell("p", "制据日期").isNull());
    EXPECT_EQ(money("x", "滞纳金"), "NULL");
    EXPECT_TRUE(cell("x", "票据状态").isNull());
}

TEST_P(Settlement, HalvesRoundExactlyOnEveryBackend)
{
    // Sums whose fee lands on half a cent, summed as the items are; factor 0.057.
    struct Case {
        const char* metered;
        const char* arrears;
        const char* fee;
        const char* invoiced;
    };
    const Case cases[] = {
        {"36.40", "-35.47", "0.47", "1"},  // S = 0.93: cut to half, 0.465
        {"0.01", "0.02", "0.02", "0"},     // S = 0.03: 0.015
        {"1.15", "0", "0.58", "2"},        // 0.575
        {"1.99", "0", "1.00", "3"},        // 0.995
        {"0.57", "0.20", "0.39", "1"},     // S = 0.77: 0.385
        {"45.00", "0", "2.57", "48"},      // 45 × 0.057 = 2.565, within the limits
    };
    int position = 0;
    for (const Case& c : cases) {
        ++position;
        addRow(QString::number(position), "M1", position, kByVolume, sum(c.metered, c.arrears));
    }
    ASSERT_TRUE(settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday).done());
    position = 0;
    for (const Case& c : cases) {
        const QString customer = QString::number(++position);
        SCOPED_TRACE(c.metered);
        EXPECT_EQ(money(customer, "滞纳金"), c.fee);
        EXPECT_EQ(money(customer, "开票金额", 0), c.invoiced);
    }

    // Late fees settled again, and the counter's shared helper, give the same.
    sql(QStringLiteral("update %1 set 滞纳金 = 0").arg(kTable));
    ASSERT_TRUE(settleLateFees(conn(), kPlan, QStringLiteral("M1"), kToday).done());
    position = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metered);
        EXPECT_EQ(money(QString::number(++position), "滞纳金"), c.fee);
        const Decimal s = *Decimal::parse(QString::fromLatin1(c.metered)) + *Decimal::parse(QString::fromLatin1(c.arrears));
        EXPECT_EQ(lateFee(s, *Decimal::parse(QStringLiteral("0.057")), true).toString(2), c.fee);
    }
}

TEST_P(Settlement, NoFeeWithoutAFactor)
{
    addRow("a", "M1", 1, kByVolume, sum("1.50"));
    // The start date still ahead: the factor counts as 0 and no limit raises the fee.
    setLateFee(true, QStringLiteral("0.003"), QStringLiteral("2010-06-01"));
    ASSERT_TRUE(settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday).done());
    EXPECT_EQ(money("a", "滞纳金"), "0.00");
    EXPECT_EQ(money("a", "开票金额", 0), "2");
    EXPECT_EQ(money("a", "累积欠费"), "-0.50");
}

TEST_P(Settlement, LockIsTestedByWholeEntry)
{
    addRow("a", "M1", 1, kByVolume, sum("10.00"));
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M12&'"));
    ASSERT_TRUE(settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday).done());
    EXPECT_EQ(lockList(), "M12&M1&");
    EXPECT_EQ(readPlanChoice(conn(), kPlan).lockList, "M12&M1&");
    EXPECT_EQ(readPlanChoice(conn(), kPlan).masters, (QStringList{"M1", "M12"}));
}

TEST_P(Settlement, RefusalsWriteNothing)
{
    addRow("a", "M1", 1, kByVolume, sum("10.00"));
    addRow("b", "M1", 2, kByVolume, sum("10.00"), QVariant());

    const Outcome unread = settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday);
    EXPECT_EQ(unread.kind, Outcome::Kind::Refused);
    EXPECT_EQ(unread.text, QStringLiteral("本期计划的总表[M1]下还有一些用户还没有输入水表示数!"));
    EXPECT_EQ(unread.caption, QStringLiteral("提示!"));

    const Outcome empty = settleMasterMeter(conn(), kPlan, QString(), kToday);
    EXPECT_EQ(empty.kind, Outcome::Kind::Refused);
    EXPECT_EQ(empty.caption, QStringLiteral("提示"));
    EXPECT_EQ(empty.text, QStringLiteral("你还没有选择等待测试的计划或者总表!"));

    setLateFee(true, QStringLiteral("0.003"), QStringLiteral("soon"));
    sql(QStringLiteral("update %1 set 本期示数 = 10").arg(kTable));
    EXPECT_EQ(settleMasterMeter(conn(), kPlan, QStringLiteral("M1"), kToday).kind, Outcome::Kind::Failed);

    EXPECT_TRUE(cell("a", "票据状态").isNull());
    EXPECT_TRUE(cell("a", "滞纳金").isNull());
    EXPECT_TRUE(lockList().isEmpty());
}

// Customers a (by volume), b (base and volume) and c (paid) on meters of 99999 at most, read 120 last
// time: price 2.5, capacity fee 3 a month, water-resource rate 0.2, minimum 5, sewage rate 0.8, months
// 3 to 4. A reading of 135 charges 37.50, 6.00, 3.00, 25.00 and 4.00.
class Resettlement : public Settlement {
protected:
    void SetUp() override
    {
        Settlement::SetUp();
        if (HasFatalFailure())
            return;
        setLateFee(true, QStringLiteral("0.001"), QStringLiteral("2010-05-16"));  // factor 0.004
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('居民', 2.5, 0.8, 0.2)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'LXS-15', 3)"));
        const struct {
            const char* customer;
            const QString& mode;
            const char* state;
        } rows[] = {{"a", kByVolume, "未分配"}, {"b", kByBoth, "未打印"}, {"c", kByVolume, "已打印"}};
        int position = 0;
        for (const auto& r : rows) {
            const QString customer = QString::fromLatin1(r.customer);
            const QString meter = QStringLiteral("W") + customer;
            addRow(customer, QStringLiteral("M1"), ++position, r.mode, sum("100.00"), 130, QString::fromUtf8(r.state));
            sql(QStringLiteral("update %1 set 水表编号 = ?, 上期示数 = 120, 贴补水量 = 0, 始抄表时 = 3, 终抄表时 = 4 "
                               "where 用户编号 = ?")
                    .arg(kTable),
                {meter, customer});
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 最大示数) values (?, 'LXS-15', 99999)"), {meter});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量) values (?, ?, '居民', 5)"),
                {customer, meter});
        }
        sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 'M1&'"));
    }
    // What a refused correction must leave as it was.
    QString snapshot()
    {
        QStringList out;
        for (const char* c : {"a", "b", "c"})
            for (const char* column : {"本期示数", "抄表水量", "抄表水费", "滞纳金", "开票金额", "票据状态", "制据日期"})
                out << cell(QString::fromLatin1(c), QString::fromUtf8(column)).toString();
        return out.join(u'|');
    }
};

TEST_P(Resettlement, ChargesTheCorrectedReadingAndSettlesAgain)
{
    // The volume and the items follow the reading; the minimum rule and the fee as in settlement, and
    // another mode keeps S * factor below 1: S = 50.50, fee 0.20.
    Outcome out = resettleCustomer(conn(), kPlan, "a", "Wa", "135", kToday);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_EQ(out.text, QStringLiteral("本期计划的下的用户[a]水费成功结算，该总表可以出票!"));
    EXPECT_EQ(out.caption, QStringLiteral("提示!"));
    const struct {
        const char* column;
        int places;
        const char* value;
    } expected[] = {{"本期示数", 0, "135"}, {"抄表水量", 0, "15"},    {"抄表水费", 2, "37.50"}, {"容量水费", 2, "6.00"},
                    {"水资源费", 2, "3.00"}, {"最小需量", 2, "0.00"}, {"排污水费", 2, "4.00"},  {"滞纳金", 2, "0.20"},
                    {"本期金额", 2, "50.70"}, {"开票金额", 0, "51"},  {"累积欠费", 2, "-0.30"}};
    for (const auto& e : expected)
        EXPECT_EQ(money("a", QString::fromUtf8(e.column), e.places), e.value) << e.column;
    EXPECT_EQ(text("a", "票据状态"), "未分配");
    EXPECT_EQ(text("a", "制据日期"), "2010-05-20");
    // "(基数+用水量)*用水单价" keeps both charge and minimum and gets the limits: S = 75.50, fee 1.
    ASSERT_TRUE(resettleCustomer(conn(), kPlan, "b", "Wb", "135", kToday).done());
    EXPECT_EQ(money("b", "最小需量"), "25.00");
    EXPECT_EQ(money("b", "滞纳金"), "1.00");
    EXPECT_EQ(text("b", "票据状态"), "未分配");
    // The paid row and the lock list stay.
    EXPECT_EQ(text("c", "票据状态"), "已打印");
    EXPECT_EQ(lockList(), "M1&");
}

TEST_P(Resettlement, AReadingBelowThePreviousAsksTheRolloverQuestion)
{
    const QString before = snapshot();
    bool asked = false;
    const Outcome question = resettleCustomer(conn(), kPlan, "a", "Wa", "5", kToday, false, &asked);
    EXPECT_TRUE(asked);
    EXPECT_EQ(question.kind, Outcome::Kind::Refused);
    EXPECT_EQ(question.caption, QStringLiteral("水表示数提示"));
    EXPECT_EQ(question.text,
              QStringLiteral("用户[户a]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！"));
    EXPECT_EQ(snapshot(), before);

    // Answered yes: the meter ran over its largest reading, 99999 + 5 - 120.
    ASSERT_TRUE(resettleCustomer(conn(), kPlan, "a", "Wa", "5", kToday, true, &asked).done());
    EXPECT_FALSE(asked);
    EXPECT_EQ(money("a", "本期示数", 0), "5");
    EXPECT_EQ(money("a", "抄表水量", 0), "99884");
    EXPECT_EQ(money("a", "抄表水费"), "249710.00");
}

// A row without a previous reading (a meter neither carried nor known to the stock): the corrected reading
// is the meter's first, with no water and nothing to roll over; the plan's fixed charges stay.
TEST_P(Resettlement, AFirstReadingIsCorrectedWithoutWater)
{
    sql(QStringLiteral("update %1 set 上期示数 = null where 用户编号 = 'a'").arg(kTable));
    bool asked = true;
    ASSERT_TRUE(resettleCustomer(conn(), kPlan, "a", "Wa", "5", kToday, false, &asked).done());
    EXPECT_FALSE(asked);
    const struct {
        const char* column;
        int places;
        const char* value;
    } expected[] = {{"本期示数", 0, "5"},      {"抄表水量", 0, "0"},     {"抄表水费", 2, "0.00"}, {"容量水费", 2, "6.00"},
                    {"水资源费", 2, "0.00"},   {"排污水费", 2, "4.00"}};
    for (const auto& e : expected)
        EXPECT_EQ(money("a", QString::fromUtf8(e.column), e.places), e.value) << e.column;
}

TEST_P(Resettlement, ARowPaidWhileItIsCorrectedIsNeverReopened)
{
    for (int round = 0; round < raceRounds(); ++round) {
        sql(QStringLiteral("update %1 set 本期示数 = 130, 票据状态 = '未分配' where 用户编号 = 'a'").arg(kTable));
        Outcome corrected;
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            if (desk == 0) {
                corrected = resettleCustomer(c, kPlan, "a", "Wa", "135", kToday);
                return;
            }
            // The counter marks the bill paid only while it is unpaid, noting the reading it was paid for.
            EXPECT_TRUE(c.runStep([](Step& step) {
                step.exec(QStringLiteral("update %1 set 票据状态 = '已打印', 票据编号 = 本期示数 where 用户编号 = 'a' "
                                         "and 票据状态 <> '已打印'")
                              .arg(kTable));
            }));
        });
        // Either the correction came first and was paid as corrected, or it was refused and left the bill.
        EXPECT_EQ(text("a", "票据状态"), QStringLiteral("已打印"));
        EXPECT_EQ(money("a", "票据编号", 0), money("a", "本期示数", 0));
        if (corrected.done()) {
            EXPECT_EQ(money("a", "本期示数", 0), "135");
        } else {
            EXPECT_EQ(corrected.text, QStringLiteral("用户[a]本期水费已经收费(票据已打印)，不能修改示数重新结算!"));
            EXPECT_EQ(money("a", "本期示数", 0), "130");
        }
    }
}

// Customer a has a second meter Wa2, read 150 from 140 and already paid: each meter's bill is corrected
// alone, from its own previous reading, and a paid one does not keep the other from being corrected.
TEST_P(Resettlement, CorrectsOneMeterOfACustomerWithTwo)
{
    addRow("a", "M1", 4, kByVolume, sum("25.00"), 150, QStringLiteral("已打印"));
    sql(QStringLiteral("update %1 set 水表编号 = 'Wa2', 上期示数 = 140, 贴补水量 = 0, 始抄表时 = 3, 终抄表时 = 4, "
                       "滞纳金 = 0, 本期金额 = 25, 开票金额 = 25, 累积欠费 = 0 where 本组序号 = 4")
            .arg(kTable));
    sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 最大示数) values ('Wa2', 'LXS-15', 99999)"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量) values ('a', 'Wa2', '居民', 5)"));
    const auto meterRow = [&](const char* meter) {
        QStringList out;
        QSqlQuery q = sql(QStringLiteral("select 本期示数, 抄表水量, 抄表水费, 滞纳金, 开票金额, 票据状态 from %1 where 水表编号 = ?")
                              .arg(kTable),
                          {QString::fromLatin1(meter)});
        EXPECT_TRUE(q.next());
        for (int i = 0; i < 6; ++i) {
            const int places = i == 4 ? 0 : 2;
            if (q.value(i).isNull())
                out << QStringLiteral("-");
            else
                out << (i >= 2 && i <= 4 ? Decimal::fromVariant(q.value(i)).rounded(places).toString(places)
                                         : q.value(i).toString());
        }
        return out.join(u'|');
    };
    const QString paid = meterRow("Wa2");
    EXPECT_EQ(paid, QStringLiteral("150|-|25.00|0.00|25|已打印"));

    // Wa: 15 m³ from its own 120, settled as in the first case; Wa2 keeps its paid bill.
    Outcome out = resettleCustomer(conn(), kPlan, "a", "Wa", "135", kToday);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_EQ(meterRow("Wa"), QStringLiteral("135|15|37.50|0.20|51|未分配"));
    EXPECT_EQ(meterRow("Wa2"), paid);

    // Wa2 is paid: refused, and Wa stays.
    out = resettleCustomer(conn(), kPlan, "a", "Wa2", "160", kToday);
    EXPECT_EQ(out.text, QStringLiteral("用户[a]本期水费已经收费(票据已打印)，不能修改示数重新结算!"));
    EXPECT_EQ(meterRow("Wa"), QStringLiteral("135|15|37.50|0.20|51|未分配"));

    // Reopened, Wa2 is charged from its own 140: 20 m³, 50.00, and S = 50 + 6 + 4 + 4 = 64.00 with a fee of 0.26.
    sql(QStringLiteral("update %1 set 票据状态 = '未分配' where 水表编号 = 'Wa2'").arg(kTable));
    ASSERT_TRUE(resettleCustomer(conn(), kPlan, "a", "Wa2", "160", kToday).done());
    EXPECT_EQ(meterRow("Wa2"), QStringLiteral("160|20|50.00|0.26|64|未分配"));
    EXPECT_EQ(meterRow("Wa"), QStringLiteral("135|15|37.50|0.20|51|未分配"));
}

TEST_P(Resettlement, RefusalsWriteNothing)
{
    // b's meter was surveyed for a relocation from this plan's reading and waits for its archive.
    sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 水表编号, 水表示数, 执行情况) "
                       "values ('KE-b-2', 'b', 'Wb', 140, '待施工')"));
    const QString before = snapshot();
    const QString notWhole = QStringLiteral("现抄表数必须是整数！");
    const struct {
        QString plan;
        const char* customer;
        const char* reading;
        QString text;
    } cases[] = {
        {kPlan, "c", "135", QStringLiteral("用户[c]本期水费已经收费(票据已打印)，不能修改示数重新结算!")},
        {kPlan, "b", "135", reading::surveyedOrderText("Wb", QStringLiteral("移表"), QStringLiteral("KE-b-2"))},
        {kPlan, "a", "12.345", notWhole},
        {kPlan, "a", "abc", notWhole},
        {kPlan, "a", "+7", notWhole},
        {kPlan, "a", "1,000", notWhole},
        {kPlan, "a", "１３５", notWhole},
        {kPlan, "a", "1e308", notWhole},
        {kPlan, "a", "99999999999999999999999999999999999999", notWhole},
        {kPlan, "a", "'; drop table J_抄表计划;--", notWhole},
        {kPlan, "a", "-5", QStringLiteral("现抄表数不能小于0！")},
        {kPlan, "a", "100000", QStringLiteral("现抄表数不能大于水表的最大示数[99999]!")},
        {kPlan, "zz", "1", QStringLiteral("请输入你要查找用户的用户编号!")},
        {kPlan, "a", "", QStringLiteral("请你输入用户的需要修改的新示数!")},
        {QString(), "a", "1", QStringLiteral("你还没有选择需要修改数据的抄表计划!")},
    };
    for (const auto& c : cases) {
        const QString customer = QString::fromLatin1(c.customer);
        const Outcome out =
            resettleCustomer(conn(), c.plan, customer, QStringLiteral("W") + customer, QString::fromUtf8(c.reading), kToday);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << c.reading;
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.text, c.text) << c.reading;
    }
    EXPECT_EQ(snapshot(), before);
}

// Each settlement step on a plan another desk submitted or deleted since the window listed it: refused in
// words, nothing written.
TEST_P(Resettlement, APlanSubmittedOrDeletedIsNotSettled)
{
    const struct {
        const char* name;
        std::function<Outcome(Connection&)> step;
    } steps[] = {
        {"settlement", [](Connection& c) { return settleMasterMeter(c, kPlan, QStringLiteral("M1"), kToday); }},
        {"late fees", [](Connection& c) { return settleLateFees(c, kPlan, QStringLiteral("M1"), kToday); }},
        {"correction", [](Connection& c) { return resettleCustomer(c, kPlan, "a", "Wa", "135", kToday); }},
    };
    sql(QStringLiteral("update J_抄表计划 set 结算加锁 = null, 计划状态 = '完成'"));
    const QString before = snapshot();
    for (const auto& step : steps) {
        const Outcome out = step.step(conn());
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << step.name;
        EXPECT_EQ(out.text, finishedSettlementPlanText(kPlan)) << step.name;
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(lockList().isEmpty());

    sql(QStringLiteral("delete from J_抄表计划"));
    for (const char* table : {"CB_2010N4_2010N5_A", "CB_2010N4_2010N5_B"})
        sql(QStringLiteral("drop table %1").arg(QString::fromLatin1(table)));
    for (const auto& step : steps) {
        const Outcome out = step.step(conn());
        EXPECT_EQ(out.kind, Outcome::Kind::Refused) << step.name;
        EXPECT_EQ(out.text, goneSettlementPlanText(kPlan)) << step.name;
    }
}

// A settlement step while another desk submits or deletes the plan: each waits for the other, and a step that
// comes second is refused in words (never a deadlock or a missing table); a submitted plan has every row
// it read settled.
class SettlementRace : public Settlement {
protected:
    // The plan with a and b of M1 read and, where `settled`, settled.
    void preparePlan(bool settled)
    {
        sql(QStringLiteral("delete from J_抄表计划"));
        sql(QStringLiteral("delete from S_E未交用户"));
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) {
                for (const QString& t : {kTable, QStringLiteral("CB_2010N4_2010N5_B")})
                    step.exec(QStringLiteral("drop table if exists %1").arg(t));
                reading::createPlanTables(step, conn().dialect(), kPlan, {QStringLiteral("居民")});
            },
            &error))
            << error.toStdString();
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态, 结算加锁) values (?, 'M1;', '录入示数', ?)"),
            {kPlan, settled ? QVariant(QStringLiteral("M1&")) : QVariant()});
        const QVariant state = settled ? QVariant(QStringLiteral("未分配")) : QVariant();
        addRow("a", "M1", 1, kByVolume, sum("10.00"), 135, state);
        addRow("b", "M1", 2, kByVolume, sum("20.00"), 140, state);
    }
};

TEST_P(SettlementRace, SettlingWhileAnotherDeskSubmitsOrDeletes)
{
    const struct {
        const char* name;
        bool settled;  // the rows before the race
        std::function<Outcome(Connection&)> settle;
    } steps[] = {
        {"settlement", false, [](Connection& c) { return settleMasterMeter(c, kPlan, QStringLiteral("M1"), kToday); }},
        {"late fees", true, [](Connection& c) { return settleLateFees(c, kPlan, QStringLiteral("M1"), kToday); }},
        {"correction", true, [](Connection& c) { return resettleCustomer(c, kPlan, "a", "", "145", kToday); }},
    };
    for (const bool deleting : {false, true}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (deleting ? " / deletion" : " / submission"));
            for (int round = 0; round < raceRounds(); ++round) {
                preparePlan(step.settled);
                if (HasFatalFailure())
                    return;
                Outcome settled;
                reading::Outcome other;
                runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
                    if (desk == 0)
                        settled = step.settle(c);
                    else
                        other = deleting ? reading::deletePlan(c, kPlan) : reading::submitPlan(c, kPlan);
                });
                EXPECT_NE(settled.kind, Outcome::Kind::Failed) << settled.text.toStdString();
                EXPECT_TRUE(other.error.isEmpty()) << other.error.toStdString();
                const QString state = scalar(QStringLiteral("select 计划状态 from J_抄表计划")).toString();
                if (!settled.done())
                    EXPECT_EQ(settled.text, deleting ? goneSettlementPlanText(kPlan) : finishedSettlementPlanText(kPlan));
                if (deleting) {
                    // Deletion waits for a settlement under way and then deletes the plan.
                    EXPECT_TRUE(other.written);
                    EXPECT_TRUE(state.isEmpty());
                } else if (other.written) {
                    EXPECT_EQ(state, QStringLiteral("完成"));
                    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据状态 is null").arg(kTable)).toInt(), 0);
                    EXPECT_EQ(scalar(QStringLiteral("select count(*) from S_E未交用户")).toInt(), 2);
                } else {
                    // Submitted before the master meter was settled: refused, and the settlement went on.
                    EXPECT_EQ(other.message, reading::unsettledPlanText(kPlan, QStringLiteral("M1")));
                    EXPECT_TRUE(settled.done());
                }
            }
        }
    }
}

TEST_P(Settlement, ResettlesLateFeesOfSettledUnprintedRows)
{
    addRow("a", "M1", 1, kByVolume, sum("100.00"), 135, QStringLiteral("未分配"));
    addRow("b", "M1", 2, kByVolume, sum("10.00"), 135, QStringLiteral("未打印"));
    addRow("c", "M1", 3, kByVolume, sum("100.00"), 135, QStringLiteral("已打印"));
    addRow("d", "M1", 4, kByVolume, sum("100.00"));
    Items minimum = sum("10.00");
    minimum.minimum = QStringLiteral("5.00");
    addRow("e", "M1", 5, kByVolume, minimum, 135, QStringLiteral("未分配"));
    sql(QStringLiteral("update %1 set 制据日期 = '2010-05-02'").arg(kTable));

    const Outcome out = settleLateFees(conn(), kPlan, QStringLiteral("M1"), kToday);
    ASSERT_TRUE(out.done()) << out.text.toStdString();
    EXPECT_EQ(out.text, QStringLiteral("本期计划的总表[M1]下的用户滞纳金成功结算 !"));
    EXPECT_EQ(money("a", "滞纳金"), "5.70");
    EXPECT_EQ(money("a", "本期金额"), "105.70");
    EXPECT_EQ(money("a", "开票金额", 0), "106");
    EXPECT_EQ(money("a", "应收金额"), "106.00");
    EXPECT_EQ(money("a", "累积欠费"), "-0.30");
    EXPECT_EQ(money("b", "滞纳金"), "1.00");
    EXPECT_EQ(text("b", "票据状态"), "未打印");
    EXPECT_EQ(text("a", "制据日期"), "2010-05-02");
    // The minimum rule is settlement's: here the minimum stays in the sum.
    EXPECT_EQ(money("e", "最小需量"), "5.00");
    EXPECT_EQ(money("e", "本期金额"), "16.00");  // 15 + 1
    EXPECT_EQ(money("c", "滞纳金"), "NULL");
    EXPECT_EQ(money("d", "滞纳金"), "NULL");
    EXPECT_TRUE(lockList().isEmpty());
}

QUORVEL_DB_TEST(Settlement);
QUORVEL_DB_TEST(Resettlement);
QUORVEL_DB_TEST(SettlementRace);

}  // namespace
