/*
 * Tests the owner change and account closing flows against a seeded database. Each step function
 * takes the connection and a record, and returns an outcome. On refusal the test checks the
 * outcome's text or kind; after archiving it counts table rows to see what changed. Setup gives
 * customer 100001 the order KE-100001-1, meter W1 in use, a customer row and one reading record,
 * and each test starts from that state.
 */
#include <gtest/gtest.h>

#include "account_closing.h"
#include "business_fixture.h"
#include "meter_orders.h"
#include "owner_change.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class OwnerAndClosing : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        // A fatal failure in the base setup leaves no database to seed, so seeding stops here
        // instead of piling further failures on it.
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", "100001", "6", "W1");
        addMeter("W1", 0, QStringLiteral("在用"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values ('100001', '张三', '张三', '1', '一路')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用户状态) values ('100001', 'W1', '正常')"));
    }
};

TEST_P(OwnerAndClosing, OwnerChangeArchivedCopiesTheNewDataOrCancels)
{
    OwnerChange a{"KE-100001-2", "2010-08-15", "100001", "李四", "李四", "2", "二路", "过户", "卖房"};
    OwnerChange missing = a;
    missing.address.clear();
    EXPECT_EQ(applyOwnerChange(conn(), missing).text, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    ASSERT_TRUE(applyOwnerChange(conn(), a).done());
    // Applying alone leaves the stored order number on the setup order; only the archive below
    // moves it to KE-100001-2.
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-1"));
    EXPECT_EQ(archiveOwnerChange(conn(), {"", "100001", "同意", "", ""}).text, QStringLiteral("请选择你要入库的传票号!"));
    ASSERT_TRUE(archiveOwnerChange(conn(), {"KE-100001-2", "100001", "同意", "", ""}).done());
    EXPECT_EQ(count("H_用户信息", "户主姓名='李四' and 联系电话='2' and 家庭住址='二路'"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-2"));
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));

    // A second order with the same number (older data), archived without a decision, is cancelled alone.
    a.owner = QStringLiteral("王五");
    // The number is now held by the archived change, so a new application with it is refused. The
    // pending row with the same number is therefore inserted directly to reach the archive step.
    EXPECT_EQ(applyOwnerChange(conn(), a).text, orderNoTakenText(QStringLiteral("KE-100001-2")));
    sql(QStringLiteral("insert into O_B更名营业 (传票号, 用户编号, 户主姓名, 申请种类, 执行情况) "
                       "values ('KE-100001-2', '100001', '王五', '过户', '待入库')"));
    // With no customer number and no decision, archiving cancels the pending 王五 row. The archived
    // 李四 row and the customer data it wrote stay as they were.
    ASSERT_TRUE(archiveOwnerChange(conn(), {"KE-100001-2", "", "", "撤了", ""}).done());
    EXPECT_EQ(count("O_B更名营业", "执行情况='撤销' and 户主姓名='王五'"), 1);
    EXPECT_EQ(count("O_B更名营业", "执行情况='已入库' and 户主姓名='李四'"), 1);
    EXPECT_EQ(count("H_用户信息", "户主姓名='李四'"), 1);
}

TEST_P(OwnerAndClosing, ClosingMarksTheReadingRecordAndSendsTheMeterToCalibration)
{
    const QString order = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applyClosing(conn(), {order, "100001", "2010-08-15", "销户", "搬走", {"张三", "张三", "1", "一路"}}).done());
    // A survey with an empty third argument is refused; with both values filled it passes.
    EXPECT_EQ(surveyClosing(conn(), order, "", "5", "老张").kind, Outcome::Kind::Refused);
    ASSERT_TRUE(surveyClosing(conn(), order, "120", "35.5", "老张").done());
    EXPECT_EQ(buildClosing(conn(), order, "").text, QStringLiteral("你没有选择传票号或者确认施工人员!"));
    ASSERT_TRUE(buildClosing(conn(), order, "老李").done());
    // Archiving is refused until its settings are complete. The call below fills the fourth field
    // and passes a sixth.
    EXPECT_EQ(archiveClosing(conn(), {order, "100001", "同意", "", ""}).text,
              QStringLiteral("你的有关设置还没有完成,请检查并设置完整"));
    ASSERT_TRUE(archiveClosing(conn(), {order, "999999", "同意", "好", "", {}}).done());  // the box typed over
    // Although 999999 is typed as the customer, the checks find the effects on customer 100001.
    // Its meter goes to 待校, its reading record's meter number becomes 销户 while 用户状态 stays 正常, and
    // no meter log row is written.
    EXPECT_EQ(meterState("W1"), QStringLiteral("待校"));
    EXPECT_EQ(count("G_抄表信息", "水表编号='销户' and 用户状态='正常'"), 1);
    EXPECT_EQ(count("H_用户信息"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), order);
    EXPECT_EQ(count("E_水表日志"), 0);
}

TEST_P(OwnerAndClosing, RefusedClosingChangesNothingOfTheCustomer)
{
    sql(QStringLiteral("insert into O_C销户营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-2', '100001', '销户', '待入库')"));
    // A refusal archives the order as 未入库 with the given note. Meter, reading record and stored
    // order number keep their setup values.
    ASSERT_TRUE(archiveClosing(conn(), {"KE-100001-2", "100001", "不同意", "不行", ""}).done());
    EXPECT_EQ(count("O_C销户营业", "执行情况='未入库' and 执行说明='不行'"), 1);
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));
    EXPECT_EQ(count("G_抄表信息", "水表编号='W1'"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-1"));
}

}  // namespace

QUORVEL_DB_TEST(OwnerAndClosing);
