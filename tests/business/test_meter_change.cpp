#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QSqlQueryModel>

#include "batch_connection.h"
#include "batch_meter_change.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class MeterChange : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        sql(QStringLiteral("insert into D_总表信息 (总表名称) values ('M1')"));
        for (const auto& [customer, meter] : {std::pair{"100001", "O1"}, {"100002", "O2"}, {"100003", "销户"}, {"100009", "O9"}}) {
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, ?)"),
                {QString::fromUtf8(customer), QStringLiteral("户") + QString::fromUtf8(customer)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, ?)"),
                {QString::fromUtf8(customer), QString::fromUtf8(meter),
                 QString::fromUtf8(customer) == QStringLiteral("100009") ? QStringLiteral("M9") : QStringLiteral("M1")});
            sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 贴补水量, 贴补核减) values (?, ?, 200, 0, 0)"),
                {QString::fromUtf8(customer), QString::fromUtf8(meter)});
            addMeter(QString::fromUtf8(meter), 0, QStringLiteral("在用"));
        }
        addMeter("N1", 0);
        addMeter("N2", 0);
    }
};

TEST_P(MeterChange, BatchFilledCheckedAndApplied)
{
    EXPECT_EQ(fillMeterChange(conn(), "").text, QStringLiteral("你没有选择要轮回表计所属的总表!"));
    ASSERT_TRUE(fillMeterChange(conn(), "M1").done());
    EXPECT_EQ(count("P_批量换表", "换表状态='待换表'"), 2);  // the closed account stays out
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::MissingMeter);
    sql(QStringLiteral("update P_批量换表 set 新表编号='N1', 新表示数=0, 老表示数=250, 贴补核减=1 where 用户编号='100001'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号='O9', 新表示数=5, 老表示数=210, 贴补核减=0 where 用户编号='100002'"));
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::NotInStock);  // O9 is in use
    sql(QStringLiteral("update P_批量换表 set 新表编号='N2' where 用户编号='100002'"));
    EXPECT_EQ(checkMeterChange(conn()), MeterChangeCheck::Ready);
    ASSERT_TRUE(applyMeterChange(conn()).done());
    EXPECT_EQ(meterState("O1"), QStringLiteral("待校"));
    EXPECT_EQ(meterState("N1"), QStringLiteral("在用"));
    EXPECT_EQ(meterState("O9"), QStringLiteral("在用"));
    EXPECT_EQ(count("G_抄表信息", "用户编号='100001' and 水表编号='N1'"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100001' and 贴补水量=50 and 水表示数=0 and 贴补核减=1"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100002' and 贴补水量=10 and 水表示数=5"), 1);
    EXPECT_EQ(count("K_水表示数", "用户编号='100009' and 贴补水量=0 and 水表示数=200"), 1);
    EXPECT_EQ(count("P_批量换表", "换表状态='已入库'"), 2);
    EXPECT_EQ(count("E_水表日志"), 0);
}

TEST_P(MeterChange, WindowRefusesANewBatchUntilTheOldRowsAreRemoved)
{
    auto w = openWindow();
    w->bsSkinButton8Click();
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->批量换表系统'"), 1);
    w->sButG1Click();
    ASSERT_TRUE(w->sPanFrmG1->isVisible());
    w->sCmbBoxG11->setCurrentIndex(w->sCmbBoxG11->findText(QStringLiteral("M1")));
    w->sButG12Click();
    EXPECT_EQ(w->meterChangeModel->rowCount(), 2);
    w->sButG3Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还有这些用户得信息没有输入完整!"));
    EXPECT_TRUE(w->meterChangeModel->editable());
    w->sButG1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("上期换表的用户你还没有提交入库,不可再添加用户!"));
    messages().answerNext(true);
    w->sButG4Click();
    messages().answerNext(true);
    w->sButG4Click();
    EXPECT_EQ(count("P_批量换表"), 0);
}

}  // namespace

QUORVEL_DB_TEST(MeterChange);
