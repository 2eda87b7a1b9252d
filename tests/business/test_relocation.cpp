#include <gtest/gtest.h>

#include "business_fixture.h"
#include "carried_rows.h"
#include "owner_change.h"
#include "relocation.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class Relocation : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", "100001", "6", "W1");
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态) values ('W1', 'DN15', '在用')"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100001', '张三')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号) "
                           "values ('100001', 'W1', '居民', 5, 'M1', 'B1', 3)"));
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费) values ('居民', 2, 1)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('100001', 'W1', 100)"));
    }
};

TEST_P(Relocation, RoadFromApplicationToArchive)
{
    const QString order = QStringLiteral("KE-100001-2");
    ASSERT_TRUE(applyRelocation(conn(), {order, "100001", "2010-08-15", "移表", "改建", {"张三", "", "", ""}}).done());
    RelocationSurvey s{order, "100001", "90", "M2", "", "", "", {}};
    EXPECT_EQ(surveyRelocation(conn(), s).text, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    s.materials = {{"A-粗", "2", "3", "6"}, {"B-细", "5", "1", "5"}};
    // The position places the customer in the reading order: empty or not whole is refused.
    for (const char* position : {"", "3.5", "三", "-1"}) {
        s.position = QString::fromUtf8(position);
        const Outcome o = surveyRelocation(conn(), s);
        EXPECT_EQ(o.kind, Outcome::Kind::Refused) << position;
        EXPECT_EQ(o.text, *position == '-' ? QStringLiteral("账本序号不能小于0！") : QStringLiteral("账本序号必须是整数！"));
    }
    EXPECT_EQ(count("O_D移表营业", "执行情况='待勘查'"), 1);
    s.position = QStringLiteral("7");
    // The reading is stored in a whole-number column: a fraction would be rounded, 19 digits overflow.
    for (const auto& [reading, text] : {std::pair{"12.5", "水表示数必须是整数！"}, {"1234567890123456789", "水表示数最多只能有18位整数！"}}) {
        s.reading = QString::fromUtf8(reading);
        const Outcome o = surveyRelocation(conn(), s);
        EXPECT_EQ(o.kind, Outcome::Kind::Refused) << reading;
        EXPECT_EQ(o.text, QString::fromUtf8(text));
    }
    // Not a number: the conversion error of the fee that the reading prices.
    s.reading = QStringLiteral("abc");
    EXPECT_EQ(surveyRelocation(conn(), s).text, QStringLiteral("'abc' is not a valid floating point value"));
    EXPECT_EQ(count("O_D移表营业", "执行情况='待勘查'"), 1);
    // Below the carried reading: the rollover question, and nothing written.
    s.reading = QStringLiteral("90");
    bool question = false;
    EXPECT_EQ(surveyRelocation(conn(), s, &question).text, reading::customerRolloverQuestion(QStringLiteral("张三")));
    EXPECT_TRUE(question);
    EXPECT_EQ(count("O_D移表营业", "执行情况='待勘查' and 水表示数 is null"), 1);
    s.reading = QStringLiteral("105");
    s.customer = QStringLiteral("999999");  // the fee is the order's customer's, whatever the box shows
    ASSERT_TRUE(surveyRelocation(conn(), s).done());
    // d = 5 → 5 × 2 + 1 + 5 × 10 × 0.01 = 11.5.
    EXPECT_EQ(count("O_D移表营业", "应缴水费=11.5 and 账本序号=7 and 材料清单='B-细(5*1=5)#A-粗(2*3=6)#'"), 1);
    EXPECT_EQ(relocationMaterialList(conn(), order), QStringLiteral("B-细(5*1=5)#A-粗(2*3=6)#"));
    ASSERT_TRUE(payRelocation(conn(), order, "", "", "").done());
    EXPECT_EQ(count("O_D移表营业", "应缴费用=0 and 执行情况='待施工'"), 1);
    ASSERT_TRUE(buildRelocation(conn(), order, "老李").done());
    sql(QStringLiteral("update O_D移表营业 set 所属账本='B9', 账本序号=4"));
    ASSERT_TRUE(archiveRelocation(conn(), {order, "", "同意", "好", "", {}}).done());  // the box cleared
    EXPECT_EQ(count("G_抄表信息", "总表名称='M2' and 所属账本='B9' and 本组序号=4 and 水表编号='W1'"), 1);
    EXPECT_EQ(count("K_水表示数", "水表示数=105"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), order);
    EXPECT_EQ(meterState("W1"), QStringLiteral("在用"));
}

// The rates come from the use type as a plan takes them: without a capacity-fee row for the use type and the
// meter's model, the survey costs no capacity fee and everything else as before. d = 20: 20 × 2 + 1.
TEST_P(Relocation, SurveyWithoutACapacityFeeRowCostsNoCapacityFee)
{
    const char* const missing[] = {"delete from I_容量水费", "update E_水表信息 set 规格型号='DN99'", "delete from E_水表信息"};
    const QString order = QStringLiteral("KE-100001-2");
    for (const char* change : missing) {
        SCOPED_TRACE(change);
        for (const char* reset : {"delete from O_D移表营业", "delete from O_E暂停营业", "delete from I_容量水费", "delete from E_水表信息",
                                  "insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)",
                                  "insert into E_水表信息 (水表编号, 规格型号, 水表状态) values ('W1', 'DN15', '在用')"})
            sql(QString::fromUtf8(reset));
        sql(QString::fromUtf8(change));
        sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况) values (?, '100001', '移表', '待勘查')"), {order});
        sql(QStringLiteral("insert into O_E暂停营业 (传票号, 用户编号, 申请种类, 执行情况) values (?, '100001', '暂停', '待勘查')"), {order});
        const Outcome relocated = surveyRelocation(conn(), {order, "100001", "120", "M2", "", "1", "", {{"A", "1", "1", "1"}}, {}});
        EXPECT_TRUE(relocated.done()) << relocated.text.toStdString();
        const Outcome suspended = surveySuspension(conn(), order, "100001", "120", "老张");
        EXPECT_TRUE(suspended.done()) << suspended.text.toStdString();
        EXPECT_EQ(count("O_D移表营业", "执行情况='待缴费' and 应缴水费=41"), 1);
        EXPECT_EQ(count("O_E暂停营业", "执行情况='待缴费' and 应缴水费=41"), 1);
    }
    // With the reading equal to the carried one and no minimum only the sewage amount is due.
    sql(QStringLiteral("update G_抄表信息 set 最小需量=0"));
    EXPECT_EQ(outstandingWaterFee(conn(), "100001", "W1", "100")->toString(), QStringLiteral("1"));
}

TEST_P(Relocation, RefusedArchiveKeepsTheRegister)
{
    sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况, 总表名称) values ('KE-100001-2', '100001', '移表', '待入库', 'M2')"));
    ASSERT_TRUE(archiveRelocation(conn(), {"KE-100001-2", "100001", "不同意", "不行", ""}).done());
    EXPECT_EQ(count("O_D移表营业", "执行情况='未入库'"), 1);
    EXPECT_EQ(count("G_抄表信息", "总表名称='M1'"), 1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-1"));
}

}  // namespace

QUORVEL_DB_TEST(Relocation);
