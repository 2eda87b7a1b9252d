/*
 * Tests the business window's customer panels for meter faults, sewage credits, relocation, owner
 * change, closing, suspension and resumption. Each test plants rows with `sql`, `addOrder` and
 * `addMeter`, opens a window, and presses tool bar and sub-panel buttons by object name. It then
 * checks the last message box text, panel visibility, list row counts and table counts.
 * `CustomerWindow` supplies the click and typing helpers, and `RelocationWindow` and `OwnerWindow`
 * build on it with their own plants and search steps. Across the panels, an application is refused
 * until the customer search sub-panel has found the customer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTableView>
#include <QTableWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQueryModel>

#include "quorvel/fields.h"
#include "shared_steps.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Base fixture for these window tests; it adds only the lookup-by-name helpers that the other
// fixtures share.
class CustomerWindow : public BusinessWindowTest {
protected:
    // Finds the push button by object name and clicks it. A failed `ASSERT_NE` leaves only this
    // helper, so the calling test runs on and reports the name.
    void click(TFrm_BUSM& w, const char* name)
    {
        auto* b = w.control<QPushButton>(QString::fromUtf8(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // Types into whichever control carries the name, tried in the order combo box, line edit,
    // plain text edit. On a combo box `setEditText` sets the typed text rather than choosing an
    // item.
    void setText(TFrm_BUSM& w, const char* name, const QString& text)
    {
        const QString n = QString::fromUtf8(name);
        if (auto* c = w.control<QComboBox>(n))
            c->setEditText(text);
        else if (auto* e = w.control<QLineEdit>(n))
            e->setText(text);
        else if (auto* m = w.control<QPlainTextEdit>(n))
            m->setPlainText(text);
        else
            FAIL() << name;
    }
};

// Customer 100001 owns meter OLD, with one earlier order KE-100001-1 on it. The fault module is
// taken from application through survey.
TEST_P(CustomerWindow, FaultRoadThroughThePanel)
{
    addOrder("KE-100001-1", "100001", "6", "OLD");
    addMeter("OLD", 0, QStringLiteral("在用"));
    addMeter("NEW", 0);
    sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values ('100001', '张三', '李四', '555', '一路')"));
    sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values ('100001', 'OLD')"));
    auto w = openWindow();
    // Opening the fault module sets the status bar's third field and writes one system-log row.
    w->bsSkinButton6Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:故障管理"));
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->故障管理系统'"), 1);

    // The application needs the search sub-panel first.
    click(*w, "sBut2");
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
    // `sBut1` opens the search sub-panel. Searching with an empty box is refused before the
    // customer number is typed.
    click(*w, "sBut1");
    EXPECT_TRUE(w->control<QGroupBox>("sPanFrmE1")->isVisible());
    click(*w, "sButE12");
    EXPECT_EQ(messages().last().text, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
    w->control<QComboBox>("sCmbBoxE11")->setCurrentIndex(4);  // 用户编号
    setText(*w, "sEditE11", QStringLiteral("100001"));
    click(*w, "sButE12");
    // Searching by customer number finds the single customer row, which unlocks the application.
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    click(*w, "sBut2");
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmE2")->isVisible());
    // The planted order ends in -1, so the application proposes the next number, ending in -2.
    EXPECT_EQ(w->control<QLineEdit>("sEditE21")->text(), QStringLiteral("KE-100001-2"));
    EXPECT_EQ(w->control<QLineEdit>("sEditE23")->text(), QStringLiteral("2010-08-15"));
    setText(*w, "sCmbBoxE21", QStringLiteral("水表故障"));
    setText(*w, "sMemoE21", QStringLiteral("漏水"));
    click(*w, "sButE22");
    EXPECT_FALSE(w->control<QGroupBox>("sPanFrmE2")->isVisible());
    // The stored order takes the owner name and home address from the `H_用户信息` row, not from
    // anything typed.
    EXPECT_EQ(count("O_F故障营业", "户主姓名='张三' and 联系地址='一路' and 执行情况='待勘查'"), 1);

    // The survey offers the new order; choosing it fills the customer box.
    click(*w, "sBut3");
    // The survey combo lists the orders waiting for survey; only the one just applied for
    // qualifies.
    auto* orders = w->control<QComboBox>("sCmbBoxE31");
    ASSERT_EQ(orders->count(), 1);
    orders->setCurrentIndex(0);
    EXPECT_EQ(w->control<QLineEdit>("sEditE31")->text(), QStringLiteral("100001"));
    setText(*w, "sEditE32", QStringLiteral("8"));
    setText(*w, "sCmbBoxE32", QStringLiteral("老张"));
    click(*w, "sButE32");
    // The typed subsidy volume 8 is stored and the order moves on to waiting for payment.
    EXPECT_EQ(count("O_F故障营业", "执行情况='待缴费' and 贴补水量=8"), 1);

    // After a step the application is refused until the search is opened again.
    click(*w, "sBut2");
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
    // After the survey step, the customer box of the survey panel stays read-only.
    EXPECT_TRUE(w->control<QLineEdit>("sEditE31")->isReadOnly());
}

// The application offers a meter only to a customer with several; the order keeps the meter chosen, or
// the customer's only one.
TEST_P(CustomerWindow, ApplicationNamesTheMeterOfACustomerWithSeveral)
{
    // Customer 100001 gets meters W1 and W2, and customer 100002 gets only W3.
    for (const auto& [customer, meter] : {std::pair{"100001", "W1"}, {"100001", "W2"}, {"100002", "W3"}})
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values (?, ?)"),
            {QString::fromUtf8(customer), QString::fromUtf8(meter)});
    for (const char* customer : {"100001", "100002"}) {
        addOrder(QStringLiteral("KE-%1-1").arg(QString::fromUtf8(customer)), QString::fromUtf8(customer), "6");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, '张三')"), {QString::fromUtf8(customer)});
    }
    auto w = openWindow();
    w->bsSkinButton6Click();
    auto* meters = w->control<QComboBox>("sCmbBoxE22");
    // Repeats search, confirmation and the filling of the application's kind and remark for one
    // customer, leaving the submit to the caller.
    auto apply = [&](const char* customer) {
        click(*w, "sBut1");
        w->control<QComboBox>("sCmbBoxE11")->setCurrentIndex(4);  // 用户编号
        setText(*w, "sEditE11", QString::fromUtf8(customer));
        click(*w, "sButE12");
        click(*w, "sBut2");
        setText(*w, "sCmbBoxE21", QStringLiteral("水表故障"));
        setText(*w, "sMemoE21", QStringLiteral("漏水"));
    };
    apply("100002");
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmE2")->isVisible());
    // With a single meter the choice box stays hidden, and the order is stored with W3.
    EXPECT_FALSE(meters->isVisible());
    click(*w, "sButE22");
    EXPECT_EQ(count("O_F故障营业", "用户编号='100002' and 原表编号='W3'"), 1);

    apply("100001");
    ASSERT_TRUE(meters->isVisible());
    // Both of the customer's meters are offered, in the order they were inserted.
    EXPECT_EQ((QStringList{meters->itemText(0), meters->itemText(1)}), (QStringList{"W1", "W2"}));
    EXPECT_EQ(meters->count(), 2);
    click(*w, "sButE22");
    // Submitting before a meter is chosen shows the choose-meter text and keeps the application
    // panel open.
    EXPECT_EQ(messages().last().text, quorvel::business::chooseMeterText());
    EXPECT_TRUE(w->control<QGroupBox>("sPanFrmE2")->isVisible());
    // Index 1 is W2, which the stored order then names.
    meters->setCurrentIndex(1);
    click(*w, "sButE22");
    EXPECT_EQ(count("O_F故障营业", "用户编号='100001' and 原表编号='W2'"), 1);
}

TEST_P(CustomerWindow, OrderCombosCarryTheRowAndEmptyListsAnswerADoubleClick)
{
    // Two orders share the same number, so the survey combo must tell them apart by row rather
    // than by text.
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况) values "
                       "('KE-1-2', '1', '水表故障', '待勘查'), ('KE-1-2', '1', '水表故障', '待勘查')"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    click(*w, "sBut3");
    auto* orders = w->control<QComboBox>("sCmbBoxE31");
    // Choosing index 1 must change only the second row: the newest id becomes 待缴费 and exactly one
    // 待勘查 row remains.
    ASSERT_EQ(orders->count(), 2);
    orders->setCurrentIndex(1);
    setText(*w, "sEditE32", QStringLiteral("8"));
    setText(*w, "sCmbBoxE32", QStringLiteral("老张"));
    click(*w, "sButE32");
    EXPECT_EQ(scalar("select 执行情况 from O_F故障营业 where id=(select max(id) from O_F故障营业)").toString(),
              QStringLiteral("待缴费"));
    EXPECT_EQ(count("O_F故障营业", "执行情况='待勘查'"), 1);

    // Runs once for the fault module and once for the sewage module, each time over an emptied
    // order table.
    for (auto open : {&TFrm_BUSM::bsSkinButton6Click, &TFrm_BUSM::bsSkinButton7Click}) {
        sql(QStringLiteral("delete from O_F故障营业"));
        (w.get()->*open)();
        ASSERT_EQ(w->listQuery()->rowCount(), 0);
        messages().clear();
        // The fault module's grid is `sDBGridE1` and the sewage module's is `sDBGridF1`.
        QTableView* grid = w->findChild<QTableView*>(open == &TFrm_BUSM::bsSkinButton6Click ? QStringLiteral("sDBGridE1")
                                                                                              : QStringLiteral("sDBGridF1"));
        ASSERT_NE(grid, nullptr);
        // A double-click at (5,5) lands on the empty viewport, yet it still answers with the
        // confirm-the-customer message.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &dbl);
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
    }
}

TEST_P(CustomerWindow, StepsTestTheirRightsAndEmptyListsOfferOneEmptyItem)
{
    // Every step button of a window opened with this argument answers with the no-rights message.
    // The window from the plain `openWindow` below is let through.
    auto w = openWindow(QStringLiteral("100000000"));
    w->bsSkinButton6Click();
    for (const char* step : {"sBut3", "sBut4", "sBut5", "sBut6"}) {
        messages().clear();
        click(*w, step);
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有权限进行此操作!")) << step;
    }
    auto admin = openWindow();
    admin->bsSkinButton6Click();
    click(*admin, "sBut5");
    EXPECT_EQ(admin->control<QComboBox>("sCmbBoxE52")->count(), 1);  // no stock meter: one empty item
    // With no orders waiting, the order combo likewise holds a single item.
    EXPECT_EQ(admin->control<QComboBox>("sCmbBoxE51")->count(), 1);
}

TEST_P(CustomerWindow, SewagePanelOpensOnArchivedOrdersAndTicksTheDeduction)
{
    // One order is archived and one waits for survey. The sewage module's list shows only the
    // archived one.
    sql(QStringLiteral("insert into O_A排污营业 (传票号, 用户编号, 执行情况) values ('KE-1-2', '1', '已入库'), ('KE-1-3', '1', '待勘查')"));
    auto w = openWindow();
    w->bsSkinButton7Click();
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->排污管里系统'"), 1);
    // `sButF1` leaves the list with no rows.
    click(*w, "sButF1");
    EXPECT_EQ(w->listQuery()->rowCount(), 0);  // the register's titles over no rows
    click(*w, "sButF3");
    EXPECT_TRUE(w->control<QGroupBox>("sPanFrmF3")->isVisible());
    // The `sButF3` panel opens with one entry in its order combo.
    EXPECT_EQ(w->control<QComboBox>("sCmbBoxF31")->count(), 1);
}

}  // namespace

QUORVEL_DB_TEST(CustomerWindow);

namespace {

// Fixture for the relocation module, built on the customer helpers.
class RelocationWindow : public CustomerWindow {
protected:
    // Customer 100001 on meter W1 (read 100) with a relocation order waiting for its survey.
    void relocationPlant()
    {
        addOrder("KE-100001-1", "100001", "6", "W1");
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态) values ('W1', 'DN15', '在用')"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values ('100001', '张三')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量) values ('100001', 'W1', '居民', 5)"));
        // Water price 2 and sewage fee 1 for the residential use type that the survey charges
        // against.
        sql(QStringLiteral("insert into B_用水性质 (用水性质, 水费单价, 排污水费) values ('居民', 2, 1)"));
        sql(QStringLiteral("insert into I_容量水费 (用水性质, 水表型号, 容量水费) values ('居民', 'DN15', 10)"));
        sql(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数) values ('100001', 'W1', 100)"));
        // M2 is the only master meter, so index 0 of the survey's master combo picks it.
        sql(QStringLiteral("insert into D_总表信息 (总表名称, 总表性质) values ('M2', '一级总表')"));
        sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况) values ('KE-100001-2', '100001', '移表', '待勘查')"));
    }
    // The survey's order and place, then "提交缴费".
    void submitSurvey(TFrm_BUSM& w)
    {
        // Picks the first order and the master at index 0, types reading 120 and position 5, then
        // submits.
        w.control<QComboBox>("sCmbBoxJ31")->setCurrentIndex(0);
        setText(w, "sEditJ32", QStringLiteral("120"));
        w.control<QComboBox>("sCmbBoxJ32")->setCurrentIndex(0);
        setText(w, "sEditJ34", QStringLiteral("5"));
        click(w, "sButJ33");
    }
};

TEST_P(RelocationWindow, SurveyCollectsMaterialsAndChargesTheWater)
{
    relocationPlant();
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2)"));
    auto w = openWindow();
    w->bsSkinButton11Click();
    EXPECT_EQ(w->listQuery()->rowCount(), 1);
    click(*w, "sButJ3");
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmJ3")->isVisible());
    // The box takes at most 16 characters, the length of its column.
    EXPECT_EQ(quorvel::fields::boxLimit(w->control<QLineEdit>("sEditJ33")), 16);
    click(*w, "sButJ32");
    // Adding a material with none chosen is refused.
    EXPECT_EQ(messages().last().text, QStringLiteral("请选择要用的材料!"));
    w->control<QComboBox>("sCmbBoxJ34")->setCurrentIndex(0);
    setText(*w, "sEditJ35", QStringLiteral("3"));
    click(*w, "sButJ32");
    w->control<QComboBox>("sCmbBoxJ31")->setCurrentIndex(0);
    EXPECT_EQ(w->control<QLineEdit>("sEditJ31")->text(), QStringLiteral("100001"));
    setText(*w, "sEditJ32", QStringLiteral("120"));
    w->control<QComboBox>("sCmbBoxJ32")->setCurrentIndex(0);
    click(*w, "sButJ33");
    EXPECT_EQ(messages().last().text, QStringLiteral("账本序号必须是整数！"));  // the position is needed
    setText(*w, "sEditJ34", QStringLiteral("5"));
    click(*w, "sButJ33");
    // The material list is stored in the form name-spec(price*quantity=total)# and the position as
    // 5.
    EXPECT_EQ(count("O_D移表营业", "执行情况='待缴费' and 应缴水费=43 and 账本序号=5 and 材料清单='水管-DN20(2*3=6)#'"), 1);

    click(*w, "sButJ4");
    w->control<QComboBox>("sCmbBoxJ41")->setCurrentIndex(0);
    // The material grid shows below the fees only while the payment is open to its full height (or taller
    // where the desktop's font needs it).
    auto* payment = w->control<QGroupBox>("sPanFrmJ4");
    // `isVisibleTo(payment)` tests visibility relative to the panel, so it holds whether or not
    // the window itself is on screen.
    const auto gridShown = [&] { return w->control<QTableWidget>("sStringGridJ41")->isVisibleTo(payment); };
    EXPECT_FALSE(gridShown());
    EXPECT_GE(payment->height(), 121);
    click(*w, "sButJ43");
    EXPECT_TRUE(gridShown());
    EXPECT_GE(payment->height(), 249);
    click(*w, "sButJ45");
    // The payment's fee box shows the material total of 6, which the step then stores as 应缴费用.
    EXPECT_EQ(w->control<QLineEdit>("sEditJ42")->text(), QStringLiteral("6"));
    EXPECT_FALSE(gridShown());
    EXPECT_GE(payment->height(), 121);
    click(*w, "sButJ42");
    EXPECT_EQ(count("O_D移表营业", "执行情况='待施工' and 应缴费用=6"), 1);
}

// "删除所选" deletes the row the clerk moved to with the keys after a click, and the survey stores the rest.
TEST_P(RelocationWindow, SurveyMaterialGridDeletesTheRowMovedTo)
{
    relocationPlant();
    // Three materials are priced: pipe 2, valve 5, elbow 1.
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2), ('阀门', 'DN15', 5), ('弯头', 'DN20', 1)"));
    auto w = openWindow();
    w->bsSkinButton11Click();
    click(*w, "sButJ3");
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmJ3")->isVisible());
    // Adds each material once, with quantities 1, 2 and 3, giving material rows 1 to 3 of a 5-row
    // grid.
    for (int i = 0; i < 3; ++i) {
        w->control<QComboBox>("sCmbBoxJ34")->setCurrentIndex(i);
        setText(*w, "sEditJ35", QString::number(i + 1));
        click(*w, "sButJ32");
    }
    auto* grid = w->control<QTableWidget>("sStringGridJ31");
    ASSERT_EQ(grid->rowCount(), 5);
    // A click on row 3 followed by Up moves the current row to 2, the valve, which is then
    // deleted.
    clickCell(grid, 3, 1);
    ASSERT_EQ(grid->currentRow(), 3);
    pressKeys(grid, {Qt::Key_Up});
    // Answers yes in advance to the delete confirmation that `sButJ31` raises.
    messages().answerNext(true);
    click(*w, "sButJ31");
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("水管-DN20"));
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("弯头-DN20"));
    submitSurvey(*w);
    // The stored list holds elbow 1*3=3 and pipe 2*1=2; the deleted valve is gone.
    EXPECT_EQ(count("O_D移表营业", "执行情况='待缴费' and 材料清单='弯头-DN20(1*3=3)#水管-DN20(2*1=2)#'"), 1);
}

// Opening the survey again forgets the material row chosen in the one before.
TEST_P(RelocationWindow, ReopenedSurveyForgetsTheChosenMaterial)
{
    relocationPlant();
    sql(QStringLiteral("insert into C_材料设置 (材料, 规格, 单价) values ('水管', 'DN20', 2), ('阀门', 'DN15', 5), ('弯头', 'DN20', 1)"));
    auto w = openWindow();
    w->bsSkinButton11Click();
    auto* grid = w->control<QTableWidget>("sStringGridJ31");
    // The first pass selects row 2 and presses `sButJ34`; the second reopens the survey and adds
    // the same three materials again.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        click(*w, "sButJ3");
        for (int i = 0; i < 3; ++i) {
            w->control<QComboBox>("sCmbBoxJ34")->setCurrentIndex(i);
            setText(*w, "sEditJ35", QStringLiteral("1"));
            click(*w, "sButJ32");
        }
        if (open == 0) {
            clickCell(grid, 2, 1);
            click(*w, "sButJ34");
        }
    }
    messages().clear();
    messages().answerNext(true);
    // Deleting right after the reopen finds no chosen row, so it asks for one and the grid keeps
    // all five rows.
    click(*w, "sButJ31");
    EXPECT_EQ(messages().last().text, QStringLiteral("请选择你要删除的材料!"));
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("阀门-DN15"));
}

}  // namespace

QUORVEL_DB_TEST(RelocationWindow);

namespace {

// Fixture for the owner change, closing, suspension and resumption modules, which share one
// planted customer.
class OwnerWindow : public CustomerWindow {
protected:
    // Customer 100001 with meter W1 in use and an earlier order KE-100001-1.
    void addCustomer()
    {
        addOrder("KE-100001-1", "100001", "6", "W1");
        addMeter("W1", 0, QStringLiteral("在用"));
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values ('100001', '张三', '张三', '1', '一路')"));
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values ('100001', 'W1')"));
    }
    // Builds the search controls' names from the panel letter, for example `sCmbBoxH11`,
    // `sEditH11` and `sButH12`. It searches by the field at index 4 for customer 100001.
    void search(TFrm_BUSM& w, const char* letter)
    {
        const QString l = QString::fromUtf8(letter);
        w.control<QComboBox>(QStringLiteral("sCmbBox") + l + QStringLiteral("11"))->setCurrentIndex(4);
        w.control<QLineEdit>(QStringLiteral("sEdit") + l + QStringLiteral("11"))->setText(QStringLiteral("100001"));
        w.control<QPushButton>(QStringLiteral("sBut") + l + QStringLiteral("12"))->click();
    }
};

TEST_P(OwnerWindow, OwnerChangeShowsTheStoredNumberAndTakesTheNewOwner)
{
    addCustomer();
    auto w = openWindow();
    w->bsSkinButton9Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:过户更名"));
    click(*w, "sButH1");
    search(*w, "H");
    messages().clear();
    click(*w, "sButH2");
    ASSERT_FALSE(messages().empty());
    // Opening the application first shows the stored order number, under the application's
    // caption.
    EXPECT_EQ(messages().messages[0].text, QStringLiteral("KE-100001-1"));
    EXPECT_EQ(messages().messages[0].caption, QStringLiteral("QuorvelV2010"));
    // The new order takes the next number, and the new-owner box starts from the stored owner
    // name.
    EXPECT_EQ(w->control<QLineEdit>("sEditH21")->text(), QStringLiteral("KE-100001-2"));
    EXPECT_EQ(w->control<QLineEdit>("sEditH28")->text(), QStringLiteral("张三"));
    // The boxes take no more than their columns hold.
    for (const auto& [box, length] : {std::pair{"sEditH24", 16}, {"sEditH26", 32}, {"sEditH27", 100}})
        EXPECT_EQ(quorvel::fields::boxLimit(w->control<QLineEdit>(QString::fromUtf8(box))), length) << box;
    // Fills the four new-owner boxes with the same name.
    for (const char* e : {"sEditH24", "sEditH25", "sEditH26", "sEditH27"})
        setText(*w, e, QStringLiteral("李四"));
    w->control<QComboBox>("sCmbBoxH21")->setCurrentIndex(1);
    setText(*w, "sMemoH21", QStringLiteral("卖房"));
    click(*w, "sButH22");
    EXPECT_EQ(count("O_B更名营业", "执行情况='待入库' and 申请种类='过户' and 户主姓名='李四'"), 1);
    click(*w, "sButH3");
    w->control<QComboBox>("sCmbBoxH31")->setCurrentIndex(0);
    w->control<QComboBox>("sCmbBoxH32")->setCurrentIndex(0);
    click(*w, "sButH32");
    // Archiving through `sButH3` writes the new owner into the customer row and leaves the list
    // empty.
    EXPECT_EQ(count("H_用户信息", "户主姓名='李四'"), 1);
    EXPECT_EQ(w->listQuery()->rowCount(), 0);
}

TEST_P(OwnerWindow, ClosingSuspensionAndResumptionPanelsOpenAndNumber)
{
    addCustomer();
    auto w = openWindow();
    // Each case names the opener of one module, the letter its control names use and the status
    // text it sets.
    struct Case {
        void (TFrm_BUSM::*opener)();
        const char* letter;
        const char* status;
    } cases[] = {{&TFrm_BUSM::bsSkinButton10Click, "I", "工作模块:销户管理"},
                 {&TFrm_BUSM::bsSkinButton12Click, "K", "工作模块:暂停管理"},
                 {&TFrm_BUSM::bsSkinButton15Click, "L", "工作模块:暂停恢复"}};
    // For each module, the application is refused before the search. After a search by customer
    // number it proposes the order number ending in -2.
    for (const Case& c : cases) {
        (w.get()->*c.opener)();
        EXPECT_EQ(w->statusText(2), QString::fromUtf8(c.status));
        const QString l = QString::fromUtf8(c.letter);
        // The application needs the search first; a double-click without it does nothing.
        messages().clear();
        w->control<QPushButton>(QStringLiteral("sBut") + l + QStringLiteral("2"))->click();
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
        w->control<QPushButton>(QStringLiteral("sBut") + l + QStringLiteral("1"))->click();
        search(*w, c.letter);
        w->control<QPushButton>(QStringLiteral("sBut") + l + QStringLiteral("2"))->click();
        EXPECT_EQ(w->control<QLineEdit>(QStringLiteral("sEdit") + l + QStringLiteral("21"))->text(), QStringLiteral("KE-100001-2"))
            << c.letter;
    }
    // The closing panel's kind combo still shows 销户 after the other modules have been opened.
    EXPECT_EQ(w->control<QComboBox>("sCmbBoxI21")->currentText(), QStringLiteral("销户"));
}

}  // namespace

QUORVEL_DB_TEST(OwnerWindow);
