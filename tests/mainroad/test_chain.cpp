// One reading plan from generation to the next plan, through the business units the windows call.
#include <gtest/gtest.h>

#include <QDate>
#include <QMap>
#include <QSet>

#include "late_fee.h"
#include "mainroad_fixture.h"
#include "plans.h"
#include "prepayment.h"
#include "readings.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlan = QStringLiteral("2010N3_2010N4");
const QString kA = QStringLiteral("CB_2010N3_2010N4_A");
const QString kB = QStringLiteral("CB_2010N3_2010N4_B");
const QString kNextPlan = QStringLiteral("2010N5_2010N6");
const QString kNextA = QStringLiteral("CB_2010N5_2010N6_A");
const QString kNextB = QStringLiteral("CB_2010N5_2010N6_B");
const QDate kToday(2010, 5, 20);  // factor (20100520 − 20100501) × 0.003 = 0.057

// A customer's charge items as stored by the reading entry.
struct Bill {
    QString mode;
    Decimal water, subsidy, capacity, resource, minimum, sewage, arrears;
};

class MainRoad : public MainRoadTest {
protected:
    reading::GenerationInput planInput(const QString& name, int from, int to, const QString& date) const
    {
        reading::GenerationInput in;
        in.name = name;
        in.date = date;
        in.masters = masters;
        in.startMonth = QString::number(from);
        in.endMonth = QString::number(to);
        return in;
    }

    Decimal cell(const QString& table, const QString& customer, const QString& column, int scale = 2)
    {
        return amount(QStringLiteral("select %1 from %2 where 用户编号 = ?").arg(column, table), {customer}, scale);
    }

    Bill bill(const QString& customer)
    {
        Bill b;
        b.mode = text(QStringLiteral("select 收费方式 from %1 where 用户编号 = ?").arg(kA), {customer});
        b.water = cell(kA, customer, QStringLiteral("抄表水费"));
        b.subsidy = cell(kA, customer, QStringLiteral("贴补水费"));
        b.capacity = cell(kA, customer, QStringLiteral("容量水费"));
        b.resource = cell(kA, customer, QStringLiteral("水资源费"));
        b.minimum = cell(kA, customer, QStringLiteral("最小需量"));
        b.sewage = cell(kA, customer, QStringLiteral("排污水费"));
        b.arrears = cell(kA, customer, QStringLiteral("上期欠费"));
        return b;
    }
};

// The minimum rule as settlement applies it: none for metering alone, the larger of metered and minimum
// charge for the base mode (a tie keeps the metered charge), both for the base plus volume mode.
Bill afterMinimumRule(Bill b)
{
    if (b.mode == QStringLiteral("用水量*用水单价")) {
        b.minimum = Decimal();
    } else if (b.mode == QStringLiteral("基数*用水单价")) {
        if (b.water >= b.minimum)
            b.minimum = Decimal();
        else
            b.water = Decimal();
    }
    return b;
}

Decimal sumOf(const Bill& b)
{
    return b.water + b.subsidy + b.capacity + b.resource + b.minimum + b.sewage + b.arrears;
}

}  // namespace

TEST_P(MainRoad, PlanReadingsSettlementPrepaymentSubmissionAndTheNextPlan)
{
    // --- Generation: every customer in use under the chosen master meters, carried state brought in.
    {
        const reading::Outcome out = reading::generatePlan(conn(), planInput(kPlan, 3, 4, QStringLiteral("2010-04-28")));
        ASSERT_TRUE(out.written) << out.error.toStdString() << out.message.toStdString();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kA)).toInt(), 50);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(kB)).toInt(), 3);
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划 where 计划名称 = ?"), {kPlan}), QStringLiteral("录入示数"));
    EXPECT_EQ(cell(kA, rollover(), QStringLiteral("上期示数"), 0), Decimal(99990));
    EXPECT_EQ(cell(kA, owing(), QStringLiteral("上期欠费")), *Decimal::parse(QStringLiteral("0.45")));
    EXPECT_EQ(cell(kA, inCredit(), QStringLiteral("上期欠费")), *Decimal::parse(QStringLiteral("-0.30")));
    EXPECT_EQ(text(QStringLiteral("select 上期计划 from %1 where 用户编号 = ?").arg(kA), {owing()}), QStringLiteral("NEW"));
    EXPECT_EQ(text(QStringLiteral("select 本期计划 from %1 where 用户编号 = ?").arg(kA), {owing()}), kPlan);

    // --- Readings for every customer of the master meter; volumes are chosen, charges follow.
    QMap<QString, long long> volumeOf, readingOf;
    long long totalVolume = 0;
    for (int i = 0; i < customers.size(); ++i) {
        const QString& c = customers[i];
        reading::CustomerReading in;
        in.plan = kPlan;
        in.master = master;
        in.customer = c;
        in.meter = text(QStringLiteral("select 水表编号 from %1 where 用户编号 = ?").arg(kA), {c});
        in.previous = cell(kA, c, QStringLiteral("上期示数"), 0).toLongLong();
        in.subsidy = cell(kA, c, QStringLiteral("贴补水量"), 0).toLongLong();
        long long volume = 4 + 3 * i;
        if (c == rollover()) {
            in.current = 15;  // past 99999
            in.rollover = true;
            volume = 99999 + 15 - 99990;
        } else if (c == baseOnly()) {
            volume = 2;  // under its minimum of 30
            in.current = in.previous + volume;
        } else {
            in.current = in.previous + volume;
        }
        in.readingText = QString::number(in.current);
        const reading::CustomerReadingResult r = reading::storeCustomerReading(conn(), in);
        ASSERT_TRUE(r.outcome.written) << c.toStdString() << r.outcome.error.toStdString();
        volumeOf[c] = volume;
        readingOf[c] = in.current;
        totalVolume += volume;

        EXPECT_EQ(cell(kA, c, QStringLiteral("抄表水量"), 0), Decimal(volume)) << c.toStdString();
        const Decimal price =
            amount(QStringLiteral("select T.水费单价 from G_抄表信息 G join B_用水性质 T on T.用水性质 = G.用水性质 "
                                  "where G.用户编号 = ?"),
                   {c});
        EXPECT_EQ(cell(kA, c, QStringLiteral("抄表水费")), (Decimal(volume) * price).rounded(2)) << c.toStdString();
    }
    // Two months of the base customer's minimum of 30.
    {
        const Decimal price =
            amount(QStringLiteral("select T.水费单价 from G_抄表信息 G join B_用水性质 T on T.用水性质 = G.用水性质 "
                                  "where G.用户编号 = ?"),
                   {baseOnly()});
        EXPECT_EQ(cell(kA, baseOnly(), QStringLiteral("最小需量")), (Decimal(60) * price).rounded(2));
    }

    // --- Statistics, then the master meter's reading with its supply and loss.
    {
        const reading::Outcome out = reading::computeMasterStatistics(conn(), kPlan);
        ASSERT_TRUE(out.written) << out.error.toStdString();
    }
    const auto masterCell = [&](const QString& table, const QString& column, int scale = 2) {
        return amount(QStringLiteral("select %1 from %2 where 总表名称 = ?").arg(column, table), {master}, scale);
    };
    EXPECT_EQ(masterCell(kB, QStringLiteral("收费水量"), 0), Decimal(totalVolume));
    EXPECT_EQ(masterCell(kB, QStringLiteral("实收水量"), 0), Decimal(totalVolume));
    EXPECT_EQ(masterCell(kB, QStringLiteral("收费户数"), 0), Decimal(qlonglong(customers.size())));
    {
        // Charge per use type: the type's volume times its price, rounded once.
        Decimal waterCharge;
        QSqlQuery q = sql(QStringLiteral("select sum(A.抄表水量), T.水费单价 from %1 A join G_抄表信息 G on G.用户编号 = A.用户编号 "
                                         "join B_用水性质 T on T.用水性质 = G.用水性质 where A.所属总表 = ? "
                                         "group by T.用水性质, T.水费单价")
                              .arg(kA),
                          {master});
        while (q.next())
            waterCharge += (Decimal::fromVariant(q.value(0)).rounded(0) * Decimal::fromVariant(q.value(1), 2).rounded(2))
                               .rounded(2);
        Decimal capacity, sewage;
        for (const QString& c : customers) {
            capacity += cell(kA, c, QStringLiteral("容量水费"));
            sewage += cell(kA, c, QStringLiteral("排污水费"));
        }
        EXPECT_EQ(masterCell(kB, QStringLiteral("水费金额")), waterCharge);
        EXPECT_EQ(masterCell(kB, QStringLiteral("容量水费")), capacity);
        EXPECT_EQ(masterCell(kB, QStringLiteral("排污水费")), sewage);
        EXPECT_EQ(masterCell(kB, QStringLiteral("实收金额")), waterCharge + capacity + sewage);
    }
    const long long masterPrevious = masterCell(kB, QStringLiteral("上期示数"), 0).toLongLong();
    const long long masterSubsidy = masterCell(kB, QStringLiteral("贴补水量"), 0).toLongLong();
    const long long masterReading = masterPrevious + totalVolume + 100;
    {
        reading::MasterReading in;
        in.plan = kPlan;
        in.master = master;
        in.meter = text(QStringLiteral("select 水表编号 from %1 where 总表名称 = ?").arg(kB), {master});
        in.previous = masterPrevious;
        in.current = masterReading;
        in.subsidy = masterSubsidy;
        in.readingText = QString::number(masterReading);
        long long supply = -1;
        const reading::Outcome out = reading::storeMasterReading(conn(), in, &supply);
        ASSERT_TRUE(out.written) << out.error.toStdString();
        EXPECT_EQ(supply, totalVolume + 100 + masterSubsidy);
        EXPECT_EQ(masterCell(kB, QStringLiteral("供水总量"), 0), Decimal(supply));
        EXPECT_EQ(masterCell(kB, QStringLiteral("本期水损")),
                  (Decimal(supply - totalVolume) * Decimal(100) / Decimal(supply)).rounded(2));
    }

    // --- A top-up before settlement: the balance is shown beside the bill, it pays nothing of it.
    ASSERT_TRUE(finance::ensureBalanceRow(conn(), owing()).done());
    ASSERT_TRUE(finance::topUp(conn(), owing(), QStringLiteral("50"), kEmployee, kToday).done());

    // --- Settlement of the master meter.
    QMap<QString, Bill> before;
    for (const QString& c : customers)
        before[c] = bill(c);
    {
        // Another master meter has no readings yet: refused, nothing locked.
        const Outcome out = finance::settleMasterMeter(conn(), kPlan, masters[1], kToday);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.text, QStringLiteral("本期计划的总表[") + masters[1] + QStringLiteral("]下还有一些用户还没有输入水表示数!"));
    }
    {
        const Outcome out = finance::settleMasterMeter(conn(), kPlan, master, kToday);
        ASSERT_TRUE(out.done()) << out.text.toStdString();
        EXPECT_EQ(out.text, QStringLiteral("本期计划的总表[") + master + QStringLiteral("]下的用户水费成功结算，该总表可以出票!"));
    }
    const Decimal factor = *Decimal::parse(QStringLiteral("0.057"));
    const Decimal half = *Decimal::parse(QStringLiteral("0.50"));
    for (const QString& c : customers) {
        SCOPED_TRACE(c.toStdString());
        const Bill expected = afterMinimumRule(before[c]);
        const Bill settled = bill(c);
        EXPECT_EQ(settled.water, expected.water);
        EXPECT_EQ(settled.minimum, expected.minimum);
        const Decimal sum = sumOf(expected);
        const Decimal fee = finance::lateFee(sum, factor, true);
        const finance::BillAmounts amounts = finance::billAmounts(sum, fee);
        const Decimal storedFee = cell(kA, c, QStringLiteral("滞纳金"));
        const Decimal period = cell(kA, c, QStringLiteral("本期金额"));
        const Decimal invoiced = cell(kA, c, QStringLiteral("开票金额"), 0);
        const Decimal carried = cell(kA, c, QStringLiteral("累积欠费"));
        EXPECT_EQ(storedFee, fee);
        EXPECT_EQ(period, amounts.periodAmount);
        EXPECT_EQ(invoiced, amounts.invoiceAmount);
        EXPECT_EQ(carried, amounts.carried);
        // The identities, to the cent, from what is stored.
        EXPECT_EQ(period, sumOf(settled) + storedFee);
        EXPECT_EQ(invoiced, invoiced.rounded(0));
        EXPECT_EQ(invoiced + carried, period);
        EXPECT_TRUE(carried <= half && carried >= -half) << carried.toString(2).toStdString();
        EXPECT_EQ(cell(kA, c, QStringLiteral("应收金额"), 0), invoiced);
        EXPECT_EQ(text(QStringLiteral("select 票据状态 from %1 where 用户编号 = ?").arg(kA), {c}), QStringLiteral("未分配"));
        EXPECT_EQ(text(QStringLiteral("select 制据日期 from %1 where 用户编号 = ?").arg(kA), {c}), QStringLiteral("2010-05-20"));
        EXPECT_EQ(cell(kA, c, QStringLiteral("预存余额")),
                  c == owing() ? Decimal(50) : Decimal()) ;
    }
    // The cases did what they are there for.
    EXPECT_EQ(cell(kA, baseOnly(), QStringLiteral("抄表水费")), Decimal());
    EXPECT_GT(cell(kA, baseOnly(), QStringLiteral("最小需量")), Decimal());
    EXPECT_GT(cell(kA, baseAndVolume(), QStringLiteral("抄表水费")), Decimal());
    EXPECT_GT(cell(kA, baseAndVolume(), QStringLiteral("最小需量")), Decimal());
    EXPECT_EQ(cell(kA, rollover(), QStringLiteral("抄表水量"), 0), Decimal(24));
    EXPECT_GT(scalar(QStringLiteral("select count(*) from %1 where 所属总表 = ? and 累积欠费 <> 0").arg(kA), {master}).toInt(), 0);
    // The late fee's limits show on the customers: at least 1, at most half the sum.
    {
        const Decimal sum = sumOf(afterMinimumRule(before[owing()]));
        EXPECT_GE(cell(kA, owing(), QStringLiteral("滞纳金")), Decimal(1));
        EXPECT_LE(cell(kA, owing(), QStringLiteral("滞纳金")), (sum / Decimal(2)).rounded(2));
    }
    // Locked: listed whole, a second settlement refused and nothing rewritten.
    EXPECT_EQ(text(QStringLiteral("select 结算加锁 from J_抄表计划 where 计划名称 = ?"), {kPlan}), master + QStringLiteral("&"));
    {
        sql(QStringLiteral("update T_滞纳设置 set 收取标准 = 0.01"));
        const Decimal feeBefore = cell(kA, owing(), QStringLiteral("滞纳金"));
        const Outcome out = finance::settleMasterMeter(conn(), kPlan, master, kToday.addDays(3));
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.text, QStringLiteral("本期计划下的总表[") + master + QStringLiteral("]已经结算成功，不可再进行结算!"));
        EXPECT_EQ(cell(kA, owing(), QStringLiteral("滞纳金")), feeBefore);
        EXPECT_EQ(text(QStringLiteral("select 制据日期 from %1 where 用户编号 = ?").arg(kA), {owing()}), QStringLiteral("2010-05-20"));
        EXPECT_EQ(text(QStringLiteral("select 结算加锁 from J_抄表计划 where 计划名称 = ?"), {kPlan}), master + QStringLiteral("&"));
        sql(QStringLiteral("update T_滞纳设置 set 收取标准 = 0.003"));
    }

    // --- Another top-up adds to the stored balance; the settled bill keeps the balance it was shown.
    ASSERT_TRUE(finance::ensureBalanceRow(conn(), owing()).done());
    ASSERT_TRUE(finance::topUp(conn(), owing(), QStringLiteral("30.5"), kEmployee, kToday).done());
    EXPECT_EQ(amount(QStringLiteral("select 预存金额 from E_预存水费 where 用户编号 = ?"), {owing()}),
              *Decimal::parse(QStringLiteral("80.50")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_预存日志 where 用户编号 = ?"), {owing()}).toInt(), 2);
    EXPECT_EQ(cell(kA, owing(), QStringLiteral("预存余额")), Decimal(50));

    // --- Submission. One bill was paid at the counter meanwhile (the counter marks the row printed).
    sql(QStringLiteral("update %1 set 票据状态 = '已打印' where 用户编号 = ?").arg(kA), {paidAtCounter()});
    QMap<QString, Decimal> carriedOf;
    for (const QString& c : customers)
        carriedOf[c] = cell(kA, c, QStringLiteral("累积欠费"));
    const QString unreadCustomer =
        text(QStringLiteral("select 用户编号 from G_抄表信息 where 总表名称 = ? order by 所属账本, 本组序号"), {masters[1]});
    const Decimal unreadCarried =
        amount(QStringLiteral("select 水表示数 from K_水表示数 where 用户编号 = ?"), {unreadCustomer}, 0);
    {
        const reading::Outcome out = reading::submitPlan(conn(), kPlan);
        ASSERT_TRUE(out.written) << out.error.toStdString() << out.message.toStdString();
        EXPECT_EQ(out.message, QStringLiteral("计划[") + kPlan + QStringLiteral("]提交成功,该计划完全终结!"));
    }
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划 where 计划名称 = ?"), {kPlan}), QStringLiteral("完成"));
    {
        const reading::Outcome again = reading::submitPlan(conn(), kPlan);
        EXPECT_FALSE(again.written);
        EXPECT_EQ(again.message, reading::finishedPlanText(kPlan));
    }
    for (const QString& c : customers) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(amount(QStringLiteral("select 水表示数 from K_水表示数 where 用户编号 = ?"), {c}, 0), Decimal(readingOf[c]));
        EXPECT_EQ(amount(QStringLiteral("select 累积欠费 from K_水表示数 where 用户编号 = ?"), {c}), carriedOf[c]);
        EXPECT_EQ(text(QStringLiteral("select 抄表计划 from K_水表示数 where 用户编号 = ?"), {c}), kPlan);
        EXPECT_EQ(text(QStringLiteral("select 抄表时间 from K_水表示数 where 用户编号 = ?"), {c}).trimmed(), QStringLiteral("4"));
    }
    // An unread customer keeps its carried row.
    EXPECT_EQ(text(QStringLiteral("select 抄表计划 from K_水表示数 where 用户编号 = ?"), {unreadCustomer}), QStringLiteral("NEW"));
    EXPECT_EQ(text(QStringLiteral("select 抄表计划 from D_总表信息 where 总表名称 = ?"), {master}), kPlan);
    EXPECT_EQ(amount(QStringLiteral("select 抄表示数 from D_总表信息 where 总表名称 = ?"), {master}, 0), Decimal(masterReading));

    // The unpaid list: the settled bills not printed, none of the unsettled master meters.
    {
        QStringList expected = customers;
        expected.removeAll(paidAtCounter());
        expected.sort();
        QStringList listed = column(QStringLiteral("select 用户编号 from S_E未交用户 order by 用户编号"));
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(column(QStringLiteral("select distinct 未交计划 from S_E未交用户")), QStringList{kPlan});
        EXPECT_EQ(column(QStringLiteral("select distinct 滞纳时间 from S_E未交用户")), QStringList{QStringLiteral("2010-05-01")});
    }

    // --- The next plan starts from the carried readings and brings the remainders in as arrears.
    {
        const reading::Outcome out =
            reading::generatePlan(conn(), planInput(kNextPlan, 5, 6, QStringLiteral("2010-06-28")));
        ASSERT_TRUE(out.written) << out.error.toStdString() << out.message.toStdString();
    }
    for (const QString& c : customers) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_EQ(cell(kNextA, c, QStringLiteral("上期示数"), 0), Decimal(readingOf[c]));
        EXPECT_EQ(cell(kNextA, c, QStringLiteral("上期欠费")), carriedOf[c]);
        EXPECT_EQ(text(QStringLiteral("select 上期计划 from %1 where 用户编号 = ?").arg(kNextA), {c}), kPlan);
        EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1 where 用户编号 = ?").arg(kNextA), {c}).isNull());
    }
    EXPECT_EQ(cell(kNextA, rollover(), QStringLiteral("上期示数"), 0), Decimal(15));
    EXPECT_EQ(cell(kNextA, unreadCustomer, QStringLiteral("上期示数"), 0), unreadCarried);
    EXPECT_EQ(text(QStringLiteral("select 上期计划 from %1 where 用户编号 = ?").arg(kNextA), {unreadCustomer}),
              QStringLiteral("NEW"));
    EXPECT_EQ(amount(QStringLiteral("select 上期示数 from %1 where 总表名称 = ?").arg(kNextB), {master}, 0),
              Decimal(masterReading));
    EXPECT_EQ(text(QStringLiteral("select 上期计划 from %1 where 总表名称 = ?").arg(kNextB), {master}), kPlan);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

QUORVEL_DB_TEST(MainRoad);
