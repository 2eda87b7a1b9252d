/*
 * Tests the data-change business, in which a request row in H_用户信息修改 moves from 传票状态 1 (applied)
 * to 2 (surveyed) to 3 (archived), and the archive writes its values into H_用户信息 and G_抄表信息. The
 * first fixture seeds a customer whose reading record holds '销户' as its meter. It drives the
 * search, the three steps, refusals for the wrong row or a repeat, and the window's application
 * and survey panels. The second fixture gives one customer two meters. Its cases check that the
 * archive writes only the request's meter row, and only the values the application or survey
 * changed.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <functional>

#include "data_change.h"
#include "meter_orders.h"
#include "owner_change.h"
#include "quorvel/fields.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// The customer's only reading record names '销户' as its meter, so these tests also show that data
// changes reach closed accounts. request() differs from the seeded data in almost every value.
class DataChangeTest : public BusinessWindowTest {
protected:
    void SetUp() override
    {
        BusinessWindowTest::SetUp();
        // A fatal failure in the base SetUp ends this one, so no rows are seeded on a fixture that
        // failed.
        if (HasFatalFailure())
            return;
        // KE-100001-1 is the stored number, so the next request is KE-100001-2 and the archive
        // later replaces it.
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
    // Unlike the customer search, both the exact and the fuzzy form must return the '销户' record.
    // The column name is accepted with its trailing space.
    for (bool exact : {true, false}) {
        const auto q = dataChangeSearchQuery(QStringLiteral("水表编号 "), exact ? QStringLiteral("销户") : QStringLiteral("销"), exact);
        ASSERT_TRUE(q);
        QSqlQuery r = conn().exec(q->sql, q->params);
        EXPECT_TRUE(r.next());
    }
    // A column outside those the search allows yields no query at all.
    EXPECT_FALSE(dataChangeSearchQuery(QStringLiteral("家庭住址"), QStringLiteral("x"), true));
}

TEST_P(DataChangeTest, AppliedSurveyedAndArchivedIntoTheRegister)
{
    // The application copies the customer's data as it stands; the survey changes every value.
    DataChange d{"KE-100001-2", "100001", "2010-08-15", "张三", "张三", "1", "销户", "B1", "5", "3", "一路",
                 "居民", "个人用户", "M1", "用水量*用水单价"};
    // A fresh application leaves its row at state 1.
    ASSERT_TRUE(applyDataChange(conn(), d).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);
    DataChange surveyed = request();
    // The survey may not change the meter the application copied, so it is set back to the
    // customer's '销户'.
    surveyed.meter = QStringLiteral("销户");
    ASSERT_TRUE(surveyDataChange(conn(), surveyed).done());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2 and 户主姓名='李四'"), 1);
    // Anything but "同意" does nothing at all.
    const Outcome no = archiveDataChange(conn(), "KE-100001-2", "100001", "不同意");
    EXPECT_FALSE(no.done());
    EXPECT_TRUE(no.text.isEmpty());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2"), 1);
    // No request chosen: nothing is written, the stored number included.
    ASSERT_TRUE(archiveDataChange(conn(), "", "100001", "同意").done());
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-1"));
    // The archive takes the customer from the request row, not from the typed 999999.
    ASSERT_TRUE(archiveDataChange(conn(), "KE-100001-2", "999999", "同意").done());  // the box does not redirect it
    EXPECT_EQ(count("H_用户信息", "户主姓名='李四' and 家庭住址='二路'"), 1);
    EXPECT_EQ(count("G_抄表信息", "用水性质='商业' and 最小需量=6 and 本组序号=7 and 总表名称='M2' and 收费方式='基数*用水单价' "
                                "and 水表编号='销户'"),
              1);
    // Archiving makes the request's number the customer's stored number.
    EXPECT_EQ(storedOrderNo(conn(), "100001"), QStringLiteral("KE-100001-2"));
}

TEST_P(DataChangeTest, StepsMoveTheChosenRequestOnly)
{
    // Two open requests under one number (older data): the survey and the archive move the row the clerk opened.
    ASSERT_TRUE(applyDataChange(conn(), request()).done());
    // A second application of a number already open is refused. The second open row is therefore
    // inserted directly.
    EXPECT_EQ(applyDataChange(conn(), request()).text, orderNoInUseText(QStringLiteral("KE-100001-2")));
    sql(QStringLiteral("insert into H_用户信息修改 (传票编号, 用户编号, 水表编号, 传票状态) values ('KE-100001-2', '100001', 'W1', 1)"));
    // max(id) is the row just inserted, the one the clerk "opened".
    const QVariant second = scalar(QStringLiteral("select max(id) from H_用户信息修改"));
    DataChange d = request();
    d.rowId = second;
    ASSERT_TRUE(surveyDataChange(conn(), d).done());
    // The first request is still at state 1, so only the row given by rowId moved.
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);
    // Surveyed again (another desk got there first): refused, nothing written.
    const Outcome again = surveyDataChange(conn(), d);
    EXPECT_EQ(again.kind, Outcome::Kind::Refused);
    EXPECT_EQ(again.text, QStringLiteral("该传票已被其他操作处理,请重新选择传票号!"));
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1"), 1);

    // The archive also follows rowId. A repeat then finds the row already at state 3 and is
    // refused.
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
    // The list starts empty with its 13 columns, before any search is run.
    EXPECT_EQ(w->listQuery()->columnCount(), 13);
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
    w->control<QPushButton>("sBut_M1")->click();
    w->control<QComboBox>("sCmbBox_M11")->setCurrentIndex(3);  // 用户编号
    w->control<QLineEdit>("sEdit_M11")->setText(QStringLiteral("100001"));
    w->control<QPushButton>("sBut_M11")->click();
    ASSERT_EQ(w->listQuery()->rowCount(), 1);
    w->control<QPushButton>("sBut_M2")->click();
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrm_M2")->isVisible());
    // The field box of the application panel takes at most 100 characters.
    EXPECT_EQ(quorvel::fields::boxLimit(w->control<QLineEdit>("sEdit_M211")), 100);
    // The panel proposes KE-100001-2, one above the stored KE-100001-1, and fills the rest from
    // the found customer.
    EXPECT_EQ(w->control<QLineEdit>("sEdit_M21")->text(), QStringLiteral("KE-100001-2"));
    EXPECT_EQ(w->control<QLineEdit>("sEdit_M24")->text(), QStringLiteral("张三"));
    EXPECT_EQ(w->control<QComboBox>("sCmbBox_M24")->currentText(), QStringLiteral("用水量*用水单价"));
    w->control<QPushButton>("sBut_M22")->click();
    // The boxes as the list showed them change nothing.
    EXPECT_EQ(count("H_用户信息修改", "传票状态=1 and 总表名称='M1' and 本组序号 in ('3', '3.0') and 申请项目=''"), 1);

    // Survey mode: a double-click opens the request's survey.
    w->control<QPushButton>("sBut_M3")->click();
    EXPECT_TRUE(w->surveyMode());
    // In survey mode the double-click opens the survey panel of the listed request instead of
    // doing anything else.
    w->sGrid_M1DblClick();
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrm_M3")->isVisible());
    w->control<QLineEdit>("sEdit_M34")->setText(QStringLiteral("王五"));
    w->control<QPushButton>("sBut_M32")->click();
    // Saving the survey ends survey mode and moves the row to state 2 with the new owner name.
    EXPECT_FALSE(w->surveyMode());
    EXPECT_EQ(count("H_用户信息修改", "传票状态=2 and 户主姓名='王五'"), 1);
}

// A customer with two meters: the request names the first.
class DataChangeRowsTest : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        // addOrder stores KE-100002-1 with M001, the meter the request copies. M001B is the
        // second, untouched row.
        addOrder("KE-100002-1", "100002", "6", "M001");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values ('100002', '赵六', '赵六', '1', '三路')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 用户性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式) "
                           "values ('100002', 'M001', '居民', '个人用户', 5, 'ZB-A', '1', 3, '用水量*用水单价'), "
                           "('100002', 'M001B', '商业', '集体用户', 2, 'ZB-C', '4', 9, '基数*用水单价')"));
    }
    // The application's copy of the first meter's data.
    static DataChange applied()
    {
        return {"KE-100002-2", "100002", "2010-08-15", "赵六", "赵六", "1", "M001", "1", "5", "3", "三路",
                "居民", "个人用户", "ZB-A", "用水量*用水单价"};
    }
    QString row(const QString& meter)
    {
        QSqlQuery q = conn().exec(QStringLiteral("select 用水性质, 用户性质, 最小需量, 总表名称, 所属账本, 本组序号, 收费方式 "
                                                 "from G_抄表信息 where 用户编号='100002' and 水表编号=?"),
                                  {meter});
        if (!q.next())
            return QString();
        QStringList v;
        for (int i = 0; i < 7; ++i)
            v << (i == 2 || i == 5 ? QString::number(q.value(i).toDouble()) : q.value(i).toString());
        return v.join(QLatin1Char('/'));
    }
};

TEST_P(DataChangeRowsTest, TheArchiveWritesWhatTheApplicationOrSurveyChangedOnTheRequestsMeter)
{
    const QString first = QStringLiteral("居民/个人用户/5/ZB-A/1/3/用水量*用水单价");
    const QString second = QStringLiteral("商业/集体用户/2/ZB-C/4/9/基数*用水单价");
    struct Case {
        const char* name;
        const char* between;  // run after the application (another business moving the meter)
        std::function<void(DataChange&)> survey;
        QString refusal;      // of the survey
        QString firstAfter;   // the first meter's row after the archive
        const char* phone;
        bool older = false;   // surveyed before the survey kept what it changed
        std::function<void(DataChange&)> application = nullptr;  // what the application typed over the copy
        bool appliedBefore = false;  // applied before the application kept what it changed
    };
    // This stands for another business moving M001 between the application and the survey.
    const char* relocated = "update G_抄表信息 set 总表名称='ZB-B', 所属账本='2', 本组序号=8 where 水表编号='M001'";
    const QString relocatedRow = QStringLiteral("居民/个人用户/5/ZB-B/2/8/用水量*用水单价");
    const Case cases[] = {
        {"the other meter keeps its row", nullptr,
         [](DataChange& d) {
             d.useType = QStringLiteral("商业");
             d.minimum = QStringLiteral("8");
         },
         QString(), QStringLiteral("商业/个人用户/8/ZB-A/1/3/用水量*用水单价"), "1"},
        {"a relocation archived meanwhile stays", relocated, [](DataChange& d) { d.phone = QStringLiteral("139"); }, QString(),
         relocatedRow, "139"},
        {"surveyed texts are trimmed", nullptr,
         [](DataChange& d) {
             d.master = QStringLiteral("ZB-B ");
             d.book = QStringLiteral("2 ");
             d.position = QStringLiteral(" 8");
             d.phone = QStringLiteral(" 139 ");
         },
         QString(), QStringLiteral("居民/个人用户/5/ZB-B/2/8/用水量*用水单价"), "139"},
        {"the survey keeps the applied meter", nullptr, [](DataChange& d) { d.meter = QStringLiteral("M001B"); },
         QStringLiteral("水表编号是申请时用户的水表[M001],勘察不能修改!"), first, "1"},
        {"a survey that changes nothing archives nothing", relocated, [](DataChange&) {}, QString(), relocatedRow, "1"},
        {"a request surveyed before writes every value", relocated, [](DataChange&) {}, QString(), first, "1", true},
        {"what the application typed is written beside the survey's change", nullptr,
         [](DataChange& d) { d.phone = QStringLiteral("139"); }, QString(),
         QStringLiteral("商业/个人用户/5/ZB-A/1/3/用水量*用水单价"), "139", false,
         [](DataChange& d) { d.useType = QStringLiteral("商业"); }},
        {"numbers typed as the list shows them change nothing", relocated, [](DataChange&) {}, QString(), relocatedRow, "1",
         false,
         [](DataChange& d) {
             d.minimum = QStringLiteral("5.0");
             d.position = QStringLiteral("3.0");
         }},
        {"a request applied before writes what its survey changed", nullptr,
         [](DataChange& d) { d.phone = QStringLiteral("139"); }, QString(), first, "139", false,
         [](DataChange& d) { d.useType = QStringLiteral("商业"); }, true},
    };
    // Each case resets M001's row, the phone and the stored number, so no case sees another's
    // archive.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("delete from H_用户信息修改"));
        sql(QStringLiteral("update G_抄表信息 set 用水性质='居民', 用户性质='个人用户', 最小需量=5, 总表名称='ZB-A', 所属账本='1', "
                           "本组序号=3, 收费方式='用水量*用水单价' where 水表编号='M001'"));
        sql(QStringLiteral("update H_用户信息 set 联系电话='1'"));
        sql(QStringLiteral("update F_报装申请 set 传票号='KE-100002-1'"));
        DataChange d = applied();
        if (c.application)
            c.application(d);
        ASSERT_TRUE(applyDataChange(conn(), d).done());
        // Clearing 申请项目 makes the request look applied before applications recorded their changes.
        // The applied 商业 is then not written, and the expected row stays first.
        if (c.appliedBefore)
            sql(QStringLiteral("update H_用户信息修改 set 申请项目=null"));
        if (c.between)
            sql(QString::fromUtf8(c.between));
        // The survey edits the same copy the application used, so unchanged fields match the
        // application's values.
        c.survey(d);
        const Outcome surveyed = surveyDataChange(conn(), d);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(surveyed.kind, Outcome::Kind::Refused);
            EXPECT_EQ(surveyed.text, c.refusal);
            // A refused survey leaves the request at state 1 on M001 and the register row as
            // seeded.
            EXPECT_EQ(count("H_用户信息修改", "传票状态=1 and 水表编号='M001'"), 1);
            EXPECT_EQ(row(QStringLiteral("M001")), first);
            continue;
        }
        ASSERT_TRUE(surveyed.done()) << surveyed.text.toStdString();
        // Clearing 修改项目 makes the request look surveyed before surveys recorded their changes. The
        // archive then writes every value and overwrites the relocation, so M001 reads as first
        // again.
        if (c.older)
            sql(QStringLiteral("update H_用户信息修改 set 修改项目=null"));
        // No row id is given here. The single open request KE-100002-2 is the one archived.
        ASSERT_TRUE(archiveDataChange(conn(), "KE-100002-2", "100002", "同意").done());
        EXPECT_EQ(row(QStringLiteral("M001")), c.firstAfter);
        // The second meter's row keeps its values in every case.
        EXPECT_EQ(row(QStringLiteral("M001B")), second);
        EXPECT_EQ(scalar(QStringLiteral("select 联系电话 from H_用户信息 where 用户编号='100002'")).toString(),
                  QString::fromUtf8(c.phone));
        // The owner name is never changed by these cases and must survive the archive.
        EXPECT_EQ(scalar(QStringLiteral("select 户主姓名 from H_用户信息 where 用户编号='100002'")).toString(), QStringLiteral("赵六"));
    }
}

}  // namespace

QUORVEL_DB_TEST(DataChangeTest);
QUORVEL_DB_TEST(DataChangeRowsTest);
