// A row read before a fault or batch change replaced its meter keeps the old meter's reading: priced again on any
// path, it costs what it cost when read, and what holds its reading lasts until the plan's submission, whatever
// happens to the batch change's work list.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "account_closing.h"
#include "credits_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ReplacedReadRows : public CreditsAndMeters {
protected:
    // Each case on an empty plant; false when setting it up failed.
    bool freshCase()
    {
        fresh();
        return !HasFatalFailure();
    }
    // The second meter M009 of the use type 商业 (4 a m³, the sewage rate given) under `master`.
    void addCommercialMeter(int sewageRate = 0, const QString& master = QStringLiteral("ZB"))
    {
        addSecondMeter();
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费, 水资源费) values ('商业', 4, ?, 0)"), {sewageRate});
        sql(QStringLiteral("update G_抄表信息 set 用水性质='商业', 总表名称=? where 水表编号='M009'"), {master});
    }
    // Water, capacity fee and sewage charge of the plan row of `meter`.
    std::string items(const QString& meter)
    {
        const QList<QStringList> rows =
            selectRows(conn(), QStringLiteral("select 抄表水费, 容量水费, 排污水费 from %1 where 水表编号=?").arg(reading::customerTable(kPlan1)),
                       {meter});
        if (rows.size() != 1)
            return "rows: " + std::to_string(rows.size());
        QStringList out;
        for (const QString& v : rows.first())
            out << Decimal::fromVariant(v).rounded(2).toString(2);
        return out.join(u'|').toStdString();
    }
};

// M002 (DN15) read 100 → 120: 20 m³ at 2.50, the DN15 capacity fee 10 a month and the sewage charge. A fault then
// fits F2, a DN20 meter that has no capacity fee. The row is priced as when read when the grid passes over it, when
// another reading is typed and by finance's correction; for a customer with a second meter of another use type too,
// whose row the plan also holds, where a second fault replaced that meter after its reading too (F3), and where a
// second fault replaced F2 in turn (F3): each row takes the register row its own fault fitted, or the one fitted
// in place of that.
TEST_P(ReplacedReadRows, AReadRowIsPricedAsWhenReadAfterAFaultReplacedItsMeter)
{
    enum Meters { One, Two, TwoReplaced, FittedReplaced };
    for (const Meters meters : {One, Two, TwoReplaced, FittedReplaced}) {
        SCOPED_TRACE(meters == One                 ? "one meter"
                     : meters == Two               ? "one of two meters"
                     : meters == TwoReplaced       ? "both of two meters replaced"
                                                   : "the fitted meter replaced again");
        if (!freshCase())
            return;
        if (meters != One) {
            addCommercialMeter();
        }
        generate(kPlan1, "9", "10");
        readMeter(kPlan1, QStringLiteral("M002"), 20);
        ASSERT_EQ(items(QStringLiteral("M002")), "50.00|20.00|15.00");
        if (meters != One)
            readMeter(kPlan1, QStringLiteral("M009"), 10);
        const Outcome fault = archiveFaultOf(0, 5, QStringLiteral("M002"));
        ASSERT_TRUE(fault.done()) << fault.text.toStdString();
        sql(QStringLiteral("update E_水表信息 set 规格型号='DN20' where 水表编号='F2'"));
        if (meters == FittedReplaced) {
            const Outcome again = archiveFaultOf(0, 5, QStringLiteral("F2"));
            ASSERT_TRUE(again.done()) << again.text.toStdString();
        }
        if (meters == TwoReplaced) {
            const Outcome second = archiveFaultOf(0, 5, QStringLiteral("M009"));
            ASSERT_TRUE(second.done()) << second.text.toStdString();
            ASSERT_TRUE(typeReading(QStringLiteral("M009"), 300, 310).outcome.written);
            EXPECT_EQ(items(QStringLiteral("M009")), "40.00|0.00|0.00");
        }

        const reading::CustomerReadingResult passed = typeReading(QStringLiteral("M002"), 100, 120);
        ASSERT_TRUE(passed.outcome.written) << passed.outcome.message.toStdString();
        EXPECT_EQ(items(QStringLiteral("M002")), "50.00|20.00|15.00");
        const reading::CustomerReadingResult typed = typeReading(QStringLiteral("M002"), 100, 125);
        ASSERT_TRUE(typed.outcome.written) << typed.outcome.message.toStdString();
        EXPECT_EQ(items(QStringLiteral("M002")), "62.50|20.00|15.00");

        readMeter(kPlan1, QStringLiteral("M003"), 10, kOther);
        const Outcome settled = finance::settleMasterMeter(conn(), kPlan1, QStringLiteral("ZB"), QDate(2010, 11, 1));
        ASSERT_TRUE(settled.done()) << settled.text.toStdString();
        const Outcome corrected = finance::resettleCustomer(conn(), kPlan1, kCustomer, QStringLiteral("M002"),
                                                            QStringLiteral("128"), QDate(2010, 11, 2));
        ASSERT_TRUE(corrected.done()) << corrected.text.toStdString();
        EXPECT_EQ(items(QStringLiteral("M002")), "70.00|20.00|15.00");
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select 本期金额 from %1 where 水表编号='M002'")
                                                  .arg(reading::customerTable(kPlan1))))
                      .rounded(2)
                      .toString(2)
                      .toStdString(),
                  "105.00");
        if (meters != One)
            EXPECT_EQ(items(QStringLiteral("M009")), "40.00|0.00|0.00");
    }
}

// A closed account's read row is billed by the closing's own amount: priced again, it costs nothing, as before,
// also where the customer keeps a meter of another use type under a master meter the plan does not read (no
// fault or batch change fitted that one in place of the closed meter).
TEST_P(ReplacedReadRows, AClosedAccountsReadRowIsNotPricedAgain)
{
    for (const bool secondMeter : {false, true}) {
        SCOPED_TRACE(secondMeter ? "the other meter of another type outside the plan" : "one meter");
        if (!freshCase())
            return;
        if (secondMeter) {
            addCommercialMeter(1, QStringLiteral("ZB2"));
        }
        generate(kPlan1, "9", "10");
        readMeter(kPlan1, QStringLiteral("M002"), 20);
        sql(QStringLiteral("insert into O_C销户营业 (传票号, 用户编号, 申请种类, 执行情况, 水表编号, 水表示数, 应缴水费) "
                           "values ('KE-100002-2', ?, '销户', '待入库', 'M002', 120, 95)"),
            {kCustomer});
        const Outcome closed = business::archiveClosing(conn(), {QStringLiteral("KE-100002-2"), kCustomer, QStringLiteral("同意"),
                                                                 QStringLiteral("好"), QStringLiteral("2010-10-15")});
        ASSERT_TRUE(closed.done()) << closed.text.toStdString();
        const reading::CustomerReadingResult passed = typeReading(QStringLiteral("M002"), 100, 120);
        ASSERT_TRUE(passed.outcome.written) << passed.outcome.message.toStdString();
        EXPECT_EQ(items(QStringLiteral("M002")), "0.00|0.00|0.00");
    }
}

// 100002 read 20 m³ on M002 (居民, 2.50) and 10 on M009 (商业, 4), 100003 10 on M003 (居民); then a fault replaced
// M002, once or twice. The master statistics count M002's row under the use type it is priced at.
TEST_P(ReplacedReadRows, TheMasterStatisticsCountAReplacedMetersReadRowUnderItsType)
{
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "the fitted meter replaced again" : "one fault");
        if (!freshCase())
            return;
        addCommercialMeter();
        generate(kPlan1, "9", "10");
        readMeter(kPlan1, QStringLiteral("M002"), 20);
        readMeter(kPlan1, QStringLiteral("M009"), 10);
        readMeter(kPlan1, QStringLiteral("M003"), 10, kOther);
        ASSERT_TRUE(archiveFaultOf(0, 5, QStringLiteral("M002")).done());
        if (twice)
            ASSERT_TRUE(archiveFaultOf(0, 5, QStringLiteral("F2")).done());

        const reading::Outcome counted = reading::computeMasterStatistics(conn(), kPlan1);
        ASSERT_TRUE(counted.written) << counted.error.toStdString() << counted.message.toStdString();
        const Dialect& d = conn().dialect();
        const QList<QStringList> rows = selectRows(
            conn(), QStringLiteral("select cast(%1 as text), %2, cast(%3 as text), %4, cast(实收水量 as text), 水费金额 from %5")
                        .arg(d.quote(QStringLiteral("居民")), d.quote(QStringLiteral("居民水费")), d.quote(QStringLiteral("商业")),
                             d.quote(QStringLiteral("商业水费")), reading::masterTable(kPlan1)));
        ASSERT_EQ(rows.size(), 1);
        QStringList figures = rows.first();
        for (const int money : {1, 3, 5})
            figures[money] = Decimal::fromVariant(figures[money]).rounded(2).toString(2);
        EXPECT_EQ(figures.join(u'|').toStdString(), "30|75.00|10|40.00|40|115.00");
    }
}

// 100002's carried credit of 6 m³ (billed) was taken by the plan's M002 row, which was read; a fault then replaced
// M002 and the carried row went on to F2. A sewage credit of the other flag finds nothing waiting: the 6 m³ reached
// M002's bill. With a second meter whose own row took 3 m³, that credit counts for M009's carried row alone.
TEST_P(ReplacedReadRows, ACreditTheReplacedMetersReadRowTookWaitsNoMore)
{
    for (const bool secondMeter : {false, true}) {
        SCOPED_TRACE(secondMeter ? "two meters" : "one meter");
        if (!freshCase())
            return;
        if (secondMeter) {
            addSecondMeter();
            sql(QStringLiteral("update K_水表示数 set 贴补水量=3, 贴补核减=1 where 水表编号='M009'"));
        }
        sql(QStringLiteral("update K_水表示数 set 贴补水量=6, 贴补核减=1 where 水表编号='M002'"));
        generate(kPlan1, "9", "10");
        readMeter(kPlan1, QStringLiteral("M002"), 20);
        ASSERT_TRUE(archiveFaultOf(0, 5, QStringLiteral("M002")).done());

        const Outcome sewage = archiveSewageOf(4, 0);
        ASSERT_TRUE(sewage.done()) << sewage.text.toStdString();
        EXPECT_EQ(carriedRows(), secondMeter ? "F2|5|10|0;M009|300|3|1" : "F2|5|10|0");
        settleAndSubmit(kPlan1);
        EXPECT_EQ(carriedRows(), secondMeter ? "F2|5|4|0;M009|310|0|1" : "F2|5|4|0");
    }
}

// M002 read 100 → 120, then the batch change credited 130 − 120 = 10 m³ to N2. The clerk removes the applied rows,
// as the next batch needs an empty work list, and starts and clears the next one: the grid, finance's correction
// and the plan's deletion still refuse, in words naming the batch, until the plan is submitted, and the old meter's
// water is billed once.
TEST_P(ReplacedReadRows, ABatchChangeHoldsItsReadRowAfterTheWorkListIsCleared)
{
    generate(kPlan1, "9", "10");
    readMeter(kPlan1, QStringLiteral("M002"), 20);
    readMeter(kPlan1, QStringLiteral("M003"), 10, kOther);
    const Outcome applied = applyBatchOf(30, 1);
    ASSERT_TRUE(applied.done()) << applied.text.toStdString();
    ASSERT_EQ(carriedRows(), "N2|0|10|1");
    const auto clearWorkList = [&] {
        QList<std::pair<QVariant, QString>> rows;
        QSqlQuery q = sql(QStringLiteral("select id, 换表状态 from P_批量换表 where 换表状态 in ('待换表', '已入库')"));
        while (q.next())
            rows.append({q.value(0), q.value(1).toString()});
        for (const auto& [id, state] : rows)
            ASSERT_TRUE(business::removeMeterChangeRow(conn(), id, state).done());
        EXPECT_EQ(business::meterChangeRowsWithState(conn()), 0);
    };
    clearWorkList();
    ASSERT_TRUE(business::fillMeterChange(conn(), QStringLiteral("ZB")).done());
    EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 2);
    clearWorkList();

    const std::string held = reading::batchCreditedText(QStringLiteral("M002"), QStringLiteral("ZB")).toStdString();
    const reading::CustomerReadingResult grid = typeReading(QStringLiteral("M002"), 100, 125);
    EXPECT_FALSE(grid.outcome.written);
    EXPECT_EQ(grid.outcome.message.toStdString(), held);
    const reading::Outcome deleted = reading::deletePlan(conn(), kPlan1);
    EXPECT_FALSE(deleted.written);
    EXPECT_EQ(deleted.message.toStdString(),
              reading::replacedMeterPlanText(kPlan1, QStringLiteral("M002"), reading::batchChangeName(QStringLiteral("ZB")))
                  .toStdString());
    const Outcome settled = finance::settleMasterMeter(conn(), kPlan1, QStringLiteral("ZB"), QDate(2010, 11, 1));
    ASSERT_TRUE(settled.done()) << settled.text.toStdString();
    const Outcome corrected =
        finance::resettleCustomer(conn(), kPlan1, kCustomer, QStringLiteral("M002"), QStringLiteral("128"), QDate(2010, 11, 2));
    EXPECT_EQ(corrected.text.toStdString(), held);
    EXPECT_EQ(planRow(kPlan1, QStringLiteral("M002")).join(u'|').toStdString(), "M002|100|120|20|0|0.00");

    const reading::Outcome submitted = reading::submitPlan(conn(), kPlan1);
    ASSERT_TRUE(submitted.written) << submitted.message.toStdString();
    EXPECT_EQ(carriedRows(), "N2|0|10|1");
    generate(kPlan2, "11", "12");
    readMeter(kPlan2, QStringLiteral("N2"), 30);
    EXPECT_EQ(planRow(kPlan2, QStringLiteral("N2")).join(u'|').toStdString(), "N2|0|30|30|10|25.00");
}

}  // namespace

QUORVEL_DB_TEST(ReplacedReadRows);
