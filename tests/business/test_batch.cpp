/*
 * Tests the batch new-connection flow on the database fixture. createBatchOrders writes numbered
 * orders from a count given as text, and submitBatchStage moves them on one stage at a time. Stage
 * 4 hands stock meters to the orders that name one and leaves the rest behind. Stage 5 archives
 * the orders into the register, reading, carried and balance tables. Each refusal must leave the
 * tables as they were, and the next single customer number must follow the batch.
 */
#include <gtest/gtest.h>

#include "batch_connection.h"
#include "business_fixture.h"
#include "numbering.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class BatchConnection : public BusinessTest {
protected:
    // The count stays text so that blank and non-numeric entries can be refused or fail in the
    // cases below.
    BatchApplication input(const QString& count)
    {
        return {QStringLiteral("2010-05-01"), count, QStringLiteral("居民"), QStringLiteral("个人用户")};
    }
};

TEST_P(BatchConnection, CreatesNumberedOrdersFromTheCount)
{
    // Ten existing orders hold 100001 to 100010, so a batch of three must take 100011 to 100013.
    for (int i = 1; i <= 10; ++i)
        addOrder(QStringLiteral("KE-%1-1").arg(100000 + i), QString::number(100000 + i), "6");
    int created = 0;
    ASSERT_TRUE(createBatchOrders(conn(), input("3"), &created).done());
    EXPECT_EQ(created, 3);
    for (int n : {100011, 100012, 100013})
        EXPECT_EQ(count("F_报装申请", "传票号=? and 用户编号=? and 传票状态='集1' and 用户性质='个人用户'",
                        {QStringLiteral("KE-%1-1").arg(n), QString::number(n)}),
                  1);
    // A count of 0 is done and adds nothing: 10 seeded orders plus 3 make 13.
    ASSERT_TRUE(createBatchOrders(conn(), input("0")).done());
    EXPECT_EQ(count("F_报装申请"), 13);
}

TEST_P(BatchConnection, RefusalsStoreNothing)
{
    struct Case {
        BatchApplication in;
        Outcome::Kind kind;
        const char* text;
    } cases[] = {
        {{"2010-05-01", " ", "居民", "个人用户"}, Outcome::Kind::Refused, "请你输入要集体申请的用户数!"},
        {{"2010-05-01", "2", "", "个人用户"}, Outcome::Kind::Refused, "请选择用水性质或者用户性质!"},
        {{"2010-05-01", "2", "居民", ""}, Outcome::Kind::Refused, "请选择用水性质或者用户性质!"},
        {{"2010-05-01", "两", "居民", "个人用户"}, Outcome::Kind::Failed, nullptr},
    };
    for (const Case& c : cases) {
        const Outcome o = createBatchOrders(conn(), c.in);
        EXPECT_EQ(o.kind, c.kind);
        // Only the refusals carry a checked text and caption; the non-numeric count fails with no
        // text compared.
        if (c.text) {
            EXPECT_EQ(o.text, QString::fromUtf8(c.text));
            EXPECT_EQ(o.caption, QStringLiteral("客户申请提示"));
        }
    }
    EXPECT_EQ(count("F_报装申请"), 0);
}

TEST_P(BatchConnection, AfterABatchOfFiveTheNextSingleNumberIs100006)
{
    ASSERT_TRUE(createBatchOrders(conn(), input("5")).done());
    // Five orders on an empty table take 100001 to 100005, so a count of five must lead to 100006.
    EXPECT_EQ(customerNumberFor(connectionOrderCount(conn())), QStringLiteral("100006"));
}

TEST_P(BatchConnection, StagesMoveOnAndConstructionSkipsRowsWithoutMeter)
{
    ASSERT_TRUE(createBatchOrders(conn(), input("3")).done());
    for (int stage = 1; stage <= 3; ++stage) {
        EXPECT_EQ(batchRowsInStage(conn(), stage), 3);
        ASSERT_TRUE(submitBatchStage(conn(), stage, QStringLiteral("2010-08-15")).done());
    }
    addMeter("W1", 4);
    addMeter("W2", 9);
    sql(QStringLiteral("insert into E_水表日志 (水表编号, 操作状态, 操作时间, 操作备注) values ('W1', '正品', '2010-01-01', '入库')"));
    sql(QStringLiteral("update F_报装申请 set 水表编号='W1', 最小需量='5', 账本序号='2' where 用户编号='100001'"));
    sql(QStringLiteral("update F_报装申请 set 水表编号='W2' where 用户编号='100002'"));
    // A reading row of a customer outside the batch, which stage 5 must leave as it is.
    sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 抄表计划, 抄表时间) values ('900000', 'X', 'P1', '03')"));
    ASSERT_TRUE(submitBatchStage(conn(), 4, QStringLiteral("2010-08-15")).done());
    // 100003 has no meter, so it stays at stage 4 while the two with meters move on, and no meter
    // log row names it.
    EXPECT_EQ(batchRowsInStage(conn(), 4), 1);
    EXPECT_EQ(batchRowsInStage(conn(), 5), 2);
    EXPECT_EQ(meterState("W1"), QStringLiteral("待装"));
    EXPECT_EQ(count("E_水表日志", "操作状态='待装' and 操作备注='批量新装领表'"), 2);
    EXPECT_EQ(count("E_水表日志", "用户编号='100003'"), 0);

    ASSERT_TRUE(submitBatchStage(conn(), 5, QStringLiteral("2010-08-15")).done());
    EXPECT_EQ(batchRowsInStage(conn(), 6), 2);
    EXPECT_EQ(count("H_用户信息"), 2);
    EXPECT_EQ(count("G_抄表信息", "用户编号='100001' and 最小需量=5 and 本组序号=2 and 用户性质='个人用户'"), 1);
    // The two new reading rows get plan NEW and time '08', matching the month of the stage date.
    EXPECT_EQ(count("K_水表示数", "抄表计划='NEW' and 抄表时间='08'"), 2);
    // 100002's carried reading starts at 9, which is W2's initial reading from addMeter.
    EXPECT_EQ(scalar("select 水表示数 from K_水表示数 where 用户编号='100002'").toInt(), 9);
    EXPECT_EQ(count("K_水表示数", "用户编号='900000' and 抄表计划='P1' and 抄表时间='03'"), 1);
    EXPECT_EQ(meterState("W2"), QStringLiteral("在用"));
    EXPECT_EQ(count("E_水表日志", "水表编号='W1'"), 3);  // intake, 待装, 在用
    // Each archived customer gets a balance row with a NULL amount.
    EXPECT_EQ(count("E_预存水费", "预存金额 is null"), 2);
    // What the first plan needs: no NULL arrears or credits, and the archive date for the statistics.
    EXPECT_EQ(count("K_水表示数", "用户编号 in ('100001','100002') and 累积欠费=0 and 贴补水量=0 and 贴补核减=0"), 2);
    EXPECT_EQ(count("F_报装申请", "传票状态='集6' and 归档日期='2010-08-15'"), 2);
}

TEST_P(BatchConnection, ConstructionAndArchiveRefuseWhatTheRegisterCannotTake)
{
    ASSERT_TRUE(createBatchOrders(conn(), input("2")).done());
    for (int stage = 1; stage <= 3; ++stage)
        ASSERT_TRUE(submitBatchStage(conn(), stage, QStringLiteral("2010-08-15")).done());
    addMeter("W1");
    addMeter("W2", 5, QStringLiteral("在用"));
    struct Case {
        // Two refusals at stage 4: the same meter on both orders, and a meter already 在用 rather
        // than 正品.
        const char *first, *second, *message;
    } cases[] = {
        {"W1", "W1", "水表W1不能同时装给两个用户,请重新选择水表!"},
        {"W1", "W2", "水表W2已经不是正品,请重新选择水表!"},
    };
    for (const Case& c : cases) {
        sql(QStringLiteral("update F_报装申请 set 水表编号=? where 用户编号='100001'"), {QString::fromUtf8(c.first)});
        sql(QStringLiteral("update F_报装申请 set 水表编号=? where 用户编号='100002'"), {QString::fromUtf8(c.second)});
        const Outcome o = submitBatchStage(conn(), 4, QStringLiteral("2010-08-15"));
        EXPECT_EQ(o.kind, Outcome::Kind::Refused);
        EXPECT_EQ(o.text, QString::fromUtf8(c.message));
        // A refused stage moves no row, leaves W1 正品 and writes no meter log row.
        EXPECT_EQ(batchRowsInStage(conn(), 4), 2);
        EXPECT_EQ(meterState("W1"), QStringLiteral("正品"));
        EXPECT_EQ(count("E_水表日志"), 0);
    }
    addMeter("W3");
    sql(QStringLiteral("update F_报装申请 set 水表编号='W3' where 用户编号='100002'"));
    ASSERT_TRUE(submitBatchStage(conn(), 4, QStringLiteral("2010-08-15")).done());

    // A customer number already in the register: nothing is archived.
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100002', '旧户')"));
    const Outcome o = submitBatchStage(conn(), 5, QStringLiteral("2010-08-15"));
    EXPECT_EQ(o.kind, Outcome::Kind::Refused);
    EXPECT_EQ(o.text, QStringLiteral("用户编号100002已经存在,不能归档!"));
    EXPECT_EQ(count("H_用户信息"), 1);
    // The refused archive writes to none of the three tables, so the register keeps only the 旧户
    // row inserted above.
    EXPECT_EQ(count("G_抄表信息") + count("K_水表示数") + count("E_预存水费"), 0);
    EXPECT_EQ(batchRowsInStage(conn(), 5), 2);
    // Without it the archive goes through, with one balance row per customer even where one exists.
    sql(QStringLiteral("delete from H_用户信息"));
    sql(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values ('100001', 30)"));
    ASSERT_TRUE(submitBatchStage(conn(), 5, QStringLiteral("2010-08-15")).done());
    // 100001's existing balance of 30 is kept and no second row is added for it, while 100002 gets
    // a new one.
    EXPECT_EQ(count("E_预存水费"), 2);
    EXPECT_EQ(count("E_预存水费", "用户编号='100001' and 预存金额=30"), 1);
}

}  // namespace

QUORVEL_DB_TEST(BatchConnection);
