/*
 * Runs the suspension and resumption work orders of one customer with one meter, W1, against a
 * seeded database. It checks the fee a survey charges, the rows each agreed archive writes, and
 * what a refusal leaves alone. SetUp seeds the meter, customer, register, price, capacity-fee and
 * carried-reading rows that the fee is computed from. Each test therefore starts from W1 carried
 * at 100, a DN15 residential meter with minimum demand 5. The full flow calls apply, survey, pay,
 * build and archive in that order on one order number. The archive tests instead insert an order
 * already waiting for its archive.
 */
#include <gtest/gtest.h>

#include "business_fixture.h"
#include "owner_change.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class Suspension : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", "100001", "6", "W1");
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态) values ('W1', 'DN15', '在用')"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100001', '张三')"));
        // The minimum demand of 5 is what lifts the 102 reading's fee to the minimum in the fee
        // test.
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 用户状态) values ('100001', 'W1', '居民', 5, '正常')"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费) values ('居民', 2.5, 3)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        // The carried reading of 100 is the base that every survey fee below is measured from.
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('100001', 'W1', 100)"));
    }
};

TEST_P(Suspension, OutstandingFeeBillsAtLeastTheMinimum)
{
    struct Case {
        const char* reading;
        const char* fee;
    } cases[] = {
        {"120", "55"},  // d 20: 20 × 2.5 + 3 + 20 × 10 × 0.01
        {"102", "16"},  // below the minimum: d 5 → 12.5 + 3 + 0.5
    };
    for (const Case& c : cases) {
        const auto fee = outstandingWaterFee(conn(), QStringLiteral("100001"), QStringLiteral("W1"), QString::fromUtf8(c.reading));
        // The reading is streamed into each message so that a failure names its case. ASSERT stops
        // the test before the optional is dereferenced on the next line.
        ASSERT_TRUE(fee) << c.reading;
        EXPECT_EQ(fee->toString(), QString::fromUtf8(c.fee)) << c.reading;
    }
    // Below the carried reading there is no fee until the rollover question is answered: then it runs over
    // the largest reading, d 999 + 90 − 100 = 989.
    QString error = QStringLiteral("-");
    // The error text is seeded with "-" so this check shows the call clears it: a reading below
    // the carried one gives no fee and an empty error, not a failure message.
    EXPECT_FALSE(outstandingWaterFee(conn(), QStringLiteral("100001"), QStringLiteral("W1"), QStringLiteral("90"), &error));
    EXPECT_EQ(error, QString());
    // With a largest reading set, the rollover flag lets the fee run over it: 989 × 2.5 = 2472.5,
    // plus 3, plus 989 × 10 × 0.01 = 98.9, gives 2574.4.
    sql(QStringLiteral("update E_水表信息 set 最大示数=999"));
    const auto rolledOver = outstandingWaterFee(conn(), QStringLiteral("100001"), QStringLiteral("W1"), QStringLiteral("90"), nullptr, true);
    ASSERT_TRUE(rolledOver);
    EXPECT_EQ(rolledOver->toString(), QStringLiteral("2574.4"));
    EXPECT_FALSE(outstandingWaterFee(conn(), QStringLiteral("100001"), QStringLiteral("W1"), QStringLiteral("x"), &error));
    // An unknown customer with no meter gives no fee at all.
    EXPECT_FALSE(outstandingWaterFee(conn(), QStringLiteral("999999"), QString(), QStringLiteral("120")));
}

TEST_P(Suspension, SuspendedThenResumed)
{
    const QString order = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applySuspension(conn(), {order, "100001", "2010-08-15", "暂停", "外出", {"张三", "", "", ""}}).done());
    // A survey with no reading is refused, and a non-numeric reading is refused with the parser's
    // own message.
    EXPECT_EQ(surveySuspension(conn(), order, "100001", "", "老张").kind, Outcome::Kind::Refused);
    EXPECT_EQ(surveySuspension(conn(), order, "100001", "abc", "老张").text,
              QStringLiteral("'abc' is not a valid floating point value"));
    ASSERT_TRUE(surveySuspension(conn(), order, "100001", "120", "老张").done());
    // The survey stores the same 55 as the 120 case in the fee test, with the order now waiting
    // for payment.
    EXPECT_EQ(count("O_E暂停营业", "执行情况='待缴费' and 应缴水费=55 and 水表示数=120"), 1);
    ASSERT_TRUE(paySuspension(conn(), order, "20").done());
    ASSERT_TRUE(buildSuspension(conn(), order, "老李").done());
    ASSERT_TRUE(archiveSuspension(conn(), {order, "100001", "同意", "好", "2010-08-15"}).done());
    EXPECT_EQ(meterState("W1"), QStringLiteral("暂停"));
    EXPECT_EQ(count("G_抄表信息", "用户状态='暂停'"), 1);
    EXPECT_EQ(count("E_水表日志", "操作状态='暂停' and 操作备注='用户暂停水表暂停不拆' and 用户编号='100001'"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), order);
    // The water up to 120 was charged: the next plan starts there.
    EXPECT_EQ(scalar("select 水表示数 from K_水表示数 where 用户编号='100001'").toInt(), 120);

    const QString resume = QStringLiteral("KE-100001-3");
    // A resumption without a reason is refused before anything is stored.
    EXPECT_EQ(applyResumption(conn(), resume, "100001", "2010-09-01", "暂停恢复", "").kind, Outcome::Kind::Refused);
    ASSERT_TRUE(applyResumption(conn(), resume, "100001", "2010-09-01", "暂停恢复", "回来").done());
    ASSERT_TRUE(surveyResumption(conn(), resume, "老张", "可以").done());
    ASSERT_TRUE(payResumption(conn(), resume, "10").done());
    // The build must name a meter.
    EXPECT_EQ(buildResumption(conn(), resume, "老李", "", "装").text, QStringLiteral("你没有选择传票号或者确认施工人员!"));
    ASSERT_TRUE(buildResumption(conn(), resume, "老李", "W1", "装").done());
    // Refused: nothing written, the order stays in state 4.
    ASSERT_TRUE(archiveResumption(conn(), {resume, "100001", "不同意", "再等", "2010-09-02"}).done());
    EXPECT_EQ(count("O_G暂停恢复", "传票状态='4'"), 1);
    ASSERT_TRUE(archiveResumption(conn(), {resume, "100001", "同意", "好", "2010-09-02"}).done());
    EXPECT_EQ(count("O_G暂停恢复", "传票状态='5' and 入库备注='好'"), 1);
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));
    EXPECT_EQ(count("G_抄表信息", "用户状态='正常'"), 1);
    EXPECT_EQ(count("E_水表日志", "操作备注='用户暂停回复操作'"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), resume);
    // Two log rows in total, one per agreed archive, so the refused archive wrote none.
    EXPECT_EQ(count("E_水表日志"), 2);
}

TEST_P(Suspension, ArchivesLogNoRowForAClosedAccountOrAMissingMeter)
{
    // The register's meter is set to "销户" and then to NULL, since the empty string is bound as a
    // null QVariant below.
    for (const char* meter : {"销户", ""}) {
        sql(QStringLiteral("delete from O_E暂停营业"));
        sql(QStringLiteral("update G_抄表信息 set 水表编号=? where 用户编号='100001'"),
            {*meter ? QVariant(QString::fromUtf8(meter)) : QVariant()});
        sql(QStringLiteral("insert into O_E暂停营业 (传票号, 用户编号, 申请种类, 执行情况) values "
                           "('KE-100001-2', '100001', '暂停', '待入库')"));
        // The box names another customer: the order's customer is the one archived.
        ASSERT_TRUE(archiveSuspension(conn(), {"KE-100001-2", "999999", "同意", "好", "2010-08-15", {}}).done());
        EXPECT_EQ(count("G_抄表信息", "用户编号='100001' and 用户状态='暂停'"), 1);
        // The register row is still suspended in both cases, but no meter log row is written.
        EXPECT_EQ(count("E_水表日志"), 0) << meter;
    }
}

TEST_P(Suspension, RefusedSuspensionLeavesTheCustomer)
{
    // The order is inserted already waiting for its archive, so only the archive step runs.
    sql(QStringLiteral("insert into O_E暂停营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-2', '100001', '暂停', '待入库')"));
    ASSERT_TRUE(archiveSuspension(conn(), {"KE-100001-2", "100001", "不同意", "不行", "2010-08-15"}).done());
    EXPECT_EQ(count("O_E暂停营业", "执行情况='未入库'"), 1);
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));
    EXPECT_EQ(count("E_水表日志"), 0);
}

}  // namespace

// googletest runs TEST_P cases only for an instantiated suite; the suite is handed to the project
// macro here.
QUORVEL_DB_TEST(Suspension);
