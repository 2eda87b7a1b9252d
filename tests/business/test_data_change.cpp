#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include "data_change.h"
#include "owner_change.h"
#include "quorvel/fields.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class DataChangeTest : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        addOrder("KE-100001-1", "100001", "6", "W1");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values ('100001', '张三', '张三', '1', '一路')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 用户性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式) "
                           "values ('100001', '销户', '居民', '个人用户', 5, 'M1', 'B1', 3, '用水量*用水单价')"));
    }
    DataChange request()
    {
        return {"KE-100001-2", "100001", "2010-08-15", "李四", "李四", "2", "W1", "B2", "6", "7", "二路",
                "商业", "集体用户", "M2", "基数*用水单价"};
    }
};

TEST_P(DataChangeTest, SearchFindsClosedAccountsInBothModes)
{
    for (bool exact : {true, false}) {
        const auto q = dataChangeSearchQuery(QStringLiteral("水表编号 "), exact ? QStringLiteral("销户") : QStringLiteral("销"), exact);
        ASSERT_TRUE(q);
        QSqlQuery r = conn().exec(q->sql, q->params);
        EXPECT_TRUE(r.next());
    }
    EXPECT_FALSE(dataChangeSearchQuery(QStringLiteral("家庭住址"), QStringLiteral("x"), true));
}

TEST_P(DataChangeTest, AppliedSurveyedAndArchivedIntoTheRegister)
{
    DataChange d = request();
    d.owner = QStringLiteral("张三");
    ASSERT_TRUE(applyDataChange(conn(), d).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);
    ASSERT_TRUE(surveyDataChange(conn(), request()).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2 and 户主姓名='李四'"), 1);
    // Anything but "同意" does nothing at all.
    const Outcome no = archiveDataChange(conn(), "KE-100001-2", "100001", "不同意");
    EXPECT_FALSE(no.done());
    EXPECT_TRUE(no.text.isEmpty());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2"), 1);
    // No request chosen: nothing is written, the stored number included.
    ASSERT_TRUE(archiveDataChange(conn(), "", "100001", "同意").done());
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-1"));
    ASSERT_TRUE(archiveDataChange(conn(), "KE-100001-2", "999999", "同意").done());  // the box does not redirect it
    EXPECT_EQ(count("H_用户信息", "户主姓名='李四' and 家庭住址='二路'"), 1);
    EXPECT_EQ(count("G_抄表信息", "用水性质='商业' and 最小需量=6 and 本组序号=7 and 总表名称='M2' and 收费方式='基数*用水单价' "
                                "and 水表编号='销户'"),
              1);
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-2"));
}

TEST_P(DataChangeTest, StepsMoveTheChosenRequestOnly)
{
    // Two open requests under one number: the survey and the archive move the row the clerk opened.
    ASSERT_TRUE(applyDataChange(conn(), request()).done());
    ASSERT_TRUE(applyDataChange(conn(), request()).done());
    const QVariant second = scalar(QStringLiteral("select max(id) from H_用户信息修改"));
    DataChange d = request();
    d.rowId = second;
    ASSERT_TRUE(surveyDataChange(conn(), d).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);
    // Surveyed again (another desk got there first): refused, nothing written.
    const Outcome again = surveyDataChange(conn(), d);
    EXPECT_EQ(again.kind, Outcome::Kind::Refused);
    EXPECT_EQ(again.text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);

    ASSERT_TRUE(archiveDataChange(conn(), "KE-100001-2", "100001", "同意", second).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=3"), 1);
    const Outcome twice = archiveDataChange(conn(), "KE-100001-2", "100001", "同意", second);
    EXPECT_EQ(twice.kind, Outcome::Kind::Refused);
    EXPECT_EQ(twice.text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));
    EXPECT_EQ(count("H_用户信息修改", "传票状态=3"), 1);
}

TEST_P(DataChangeTest, WindowApplicationTakesTheFoundCustomer)
{
    auto w = openWindow();
    w->bsSkinButton16Click();
    EXPECT_EQ(w->listQuery()->columnCount(), 13);
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
    w->control<QPushButton>("sBut_M1")->click();
    w->control<QComboBox>("sCmbBox_M11")->setCurrentIndex(3);  // 用户编号
    w->control<QLineEdit>("sEdit_M11")->setText(QStringLiteral("100001"));
    w->control<QPushButton>("sBut_M11")->click();
    ASSERT_EQ(w->listQuery()->rowCount(), 1);
    w->control<QPushButton>("sBut_M2")->click();
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrm_M2")->isVisible());
    EXPECT_EQ(quorvel::fields::boxLimit(w->control<QLineEdit>("sEdit_M211")), 100);
    EXPECT_EQ(w->control<QLineEdit>("sEdit_M21")->text(), QStringLiteral("KE-100001-2"));
    EXPECT_EQ(w->control<QLineEdit>("sEdit_M24")->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->control<QComboBox>("sCmbBox_M24")->currentText(), QStringLiteral("用水量*用水单价"));
    w->control<QPushButton>("sBut_M22")->click();
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1 and 总表名称='M1' and 本组序号 in ('3', '3.0')"), 1);

    // Survey mode: a double-click opens the request's survey.
    w->control<QPushButton>("sBut_M3")->click();
    EXPECT_TRUE(w->surveyMode());
    w->sGrid_M1DblClick();
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrm_M3")->isVisible());
    w->control<QLineEdit>("sEdit_M34")->setText(QStringLiteral("王五"));
    w->control<QPushButton>("sBut_M32")->click();
    EXPECT_FALSE(w->surveyMode());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2 and 户主姓名='王五'"), 1);
}

}  // namespace

QUORVEL_DB_TEST(DataChangeTest);
