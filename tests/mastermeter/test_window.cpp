/*
 * Drives the master-meter business window through its button handlers against a fixture database,
 * then checks panels, captured messages, stored vouchers and grid edits. The MstmWindow fixture
 * inserts an employee with the rights a test asks for and attaches a shown window to the fixture
 * connection. Its helpers fill boxes by object name, pick grid rows and run the search panel of
 * module D, E or G. A test first opens a module with a bsSkinButton handler and then presses that
 * module's step buttons, which read and refill the shared MainQuery list. Dialogs go to the
 * fixture's messages() record, where answerNext sets the reply to the next question.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <functional>
#include <vector>

#include "inrb_list_model.h"
#include "inrb_window.h"
#include "mstm_fixture.h"
#include "paged_rows.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mstm;
using namespace quorvel::test;

namespace {

// The refusal text expected from any step whose right the operator lacks; both the step tests and
// the grid-right test compare against it.
const QString kNoRight = QStringLiteral("你没有权限进行此操作!");

// Each window made here belongs to a newly inserted employee, so several windows in one test run
// as different operators with their own rights.
class MstmWindow : public MasterMeterTest {
protected:
    // Rights 申请人员, 勘察人员, 施工人员, 总表维护.
    std::unique_ptr<TFrm_INRB> openWindow(int applicant = 1, int surveyor = 1, int builder = 1, int keeper = 1)
    {
        // Pre-increment numbers the employees from one, giving "001" for the first window and
        // "002" for the second, as StepsNeedTheirRight uses.
        const QString number = QStringLiteral("00%1").arg(++employees_);
        // The last four bound values fill the four right columns in parameter order, so
        // openWindow(0, 1, 0, 0) makes a surveyor with no other right.
        sql(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,操作密码,申请人员,勘察人员,施工人员,总表维护) "
                           "values(?,?,?,?,?,?,?)"),
            {number, QStringLiteral("员工%1").arg(employees_), QStringLiteral("pw"), applicant, surveyor, builder, keeper});
        auto w = std::make_unique<TFrm_INRB>();
        // The window needs the connection, the operator's number and the plant name before any
        // opener is called; the offline test passes a closed connection here.
        w->attach(&conn(), number, QStringLiteral("一水厂"));
        // Shown, so that isVisible on a panel reflects the panel itself; Qt reports children of a
        // hidden window as not visible.
        w->show();
        return w;
    }
    // Fills a box by its object name whatever its kind; a combo is set by its item text, so a text
    // that is not listed leaves index -1 selected.
    static void setText(TFrm_INRB& w, const char* name, const QString& value)
    {
        QObject* o = w.findChild<QObject*>(QString::fromLatin1(name));
        if (auto* e = qobject_cast<QLineEdit*>(o))
            e->setText(value);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(o))
            m->setPlainText(value);
        else if (auto* c = qobject_cast<QComboBox*>(o))
            c->setCurrentIndex(c->findText(value));
        else
            ADD_FAILURE() << name;
    }
    static QString textOf(TFrm_INRB& w, const char* name)
    {
        return w.control<QLineEdit>(QString::fromLatin1(name))->text();
    }
    static void chooseRow(TFrm_INRB& w, const char* gridName, int row)
    {
        // Column 1 is used only to build a valid index on the chosen row of MainQuery, the model
        // the named grid shows.
        w.grid(QString::fromLatin1(gridName))->setCurrentIndex(w.MainQuery->index(row, 1));
    }
    // Searches the master meters of a panel ("D", "E", "G").
    void searchMaster(TFrm_INRB& w, const QString& code, const QString& column, const QString& value, bool exact = true)
    {
        // The panel's search box is opened before its controls are filled, and the search button
        // is pressed last, after the match mode is chosen.
        if (code == u"D")
            w.sButD1Click();
        else if (code == u"E")
            w.sButE1Click();
        else
            w.sButG1Click();
        // Control names are built from the panel code, so code "E" fills sCmbBoxEA1 and sEditEA1.
        auto* combo = w.control<QComboBox>(QStringLiteral("sCmbBox%1A1").arg(code));
        combo->setCurrentIndex(combo->findText(column));
        w.control<QLineEdit>(QStringLiteral("sEdit%1A1").arg(code))->setText(value);
        // Radio button 1 asks for an exact match and 2 for a fuzzy one; for example code "G" with
        // exact false checks sRadioButtonGA2.
        w.control<QRadioButton>(QStringLiteral("sRadioButton%1A%2").arg(code).arg(exact ? 1 : 2))->setChecked(true);
        if (code == u"D")
            w.sButDA2Click();
        else if (code == u"E")
            w.sButEA2Click();
        else
            w.sButGA2Click();
    }
    // Counts the employees inserted so far; only openWindow reads and bumps it.
    int employees_ = 0;
};

TEST_P(MstmWindow, OpenersNeedAConnectionAndWriteTheLog)
{
    // A default-constructed connection that is never opened stands for an operator who has not
    // logged in.
    Connection closed;
    TFrm_INRB offline;
    offline.attach(&closed, QStringLiteral("001"), QString());
    // Any opener on such a window refuses with the login prompt before showing a panel.
    offline.bsSkinButton7Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有登陆，请先登陆！"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));

    auto w = openWindow();
    // The window's voucher prefix, which starts every voucher number checked later, as in
    // KE-ZB-1001 and KE-A-3.
    EXPECT_EQ(w->OrderPrefix, QStringLiteral("KE"));
    struct Case {
        void (TFrm_INRB::*opener)();
        const char* panel;
        const char* caption;
        const char* log;
    };
    // Each row pairs an opener with the panel it must show, the title that panel and status field
    // 2 carry, and the system-log text it writes.
    const Case cases[] = {{&TFrm_INRB::bsSkinButton4Click, "sPanFrmC", "总表新装", "进入内部业务->报装管理系统"},
                          {&TFrm_INRB::bsSkinButton5Click, "sPanFrmD", "排污管理", "进入内部业务->总表排污系统"},
                          {&TFrm_INRB::bsSkinButton6Click, "sPanFrmE", "销户管理", "进入内部业务->总表销户系统"},
                          {&TFrm_INRB::bsSkinButton7Click, "sPanFrmF", "分割管理", "进入内部业务->用户分割系统"},
                          {&TFrm_INRB::bsSkinButton8Click, "sPanFrmG", "故障管理", "进入内部业务->总表故障系统"}};
    for (const Case& c : cases) {
        (w.get()->*c.opener)();
        QGroupBox* panel = w->panel(QString::fromLatin1(c.panel));
        EXPECT_EQ(w->CurrentPanel, panel) << c.panel;
        EXPECT_TRUE(panel->isVisible()) << c.panel;
        EXPECT_EQ(panel->title(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:") + QString::fromUtf8(c.caption));
        // Exactly one log row per opener: the log texts differ, so a repeated or missing write
        // changes the count.
        EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志 where 操作=?"), {QString::fromUtf8(c.log)}), 1);
    }
    // None of the captured message texts may contain this text, checked across every opener above.
    EXPECT_TRUE(messages().texts().filter(QStringLiteral("QuorvelV2010")).isEmpty());
}

TEST_P(MstmWindow, StepsNeedTheirRight)
{
    // All four rights are zero, so every step button below must refuse.
    auto w = openWindow(0, 0, 0, 0);
    w->bsSkinButton4Click();
    const std::vector<void (TFrm_INRB::*)()> steps{&TFrm_INRB::sButC1Click, &TFrm_INRB::sButC2Click, &TFrm_INRB::sButC3Click,
                                                   &TFrm_INRB::sButC4Click, &TFrm_INRB::sButD3Click, &TFrm_INRB::sButE3Click,
                                                   &TFrm_INRB::sButF1Click, &TFrm_INRB::sButG5Click};
    for (auto step : steps) {
        // Cleared before each step so that last() is this step's message; the ASSERT stops the
        // loop before last() is read on an empty record.
        messages().clear();
        (w.get()->*step)();
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().text, kNoRight);
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    }
    // A surveyor who does not build is refused at the sewage survey.
    auto surveyor = openWindow(0, 1, 0, 0);
    surveyor->bsSkinButton5Click();
    messages().clear();
    surveyor->sButD3Click();
    EXPECT_EQ(messages().last().text, kNoRight);
}

TEST_P(MstmWindow, InstallationNumbersAndLookups)
{
    // Every right but 总表维护, so the staff list of the survey step has no keeper to offer.
    auto w = openWindow(1, 1, 1, 0);
    w->bsSkinButton4Click();
    w->sButC1Click();
    // The proposed number is 1001 plus the rows in Q_总表申请: with none yet it is KE-ZB-1001.
    EXPECT_EQ(textOf(*w, "sEditCA2"), QStringLiteral("KE-ZB-1001"));
    EXPECT_EQ(textOf(*w, "sEditCA1"), todayText());
    EXPECT_TRUE(w->panel(QStringLiteral("sPanFrmCA"))->isVisible());

    setText(*w, "sEditCA3", QStringLiteral("新城"));
    setText(*w, "sEditCA4", QStringLiteral("XC"));
    setText(*w, "sEditCA5", QStringLiteral("新城路"));
    // The level combo is still unset, so the save is refused and no application row is written.
    w->sButCA2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请")), 0);
    setText(*w, "sCmbBoxCA1", QStringLiteral("一级总表"));
    w->sButCA2Click();
    // A completed application is stored under the proposed number with voucher state '2' and the
    // entry panel closes.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请 where 传票编号='KE-ZB-1001' and 传票状态='2'")), 1);
    EXPECT_FALSE(w->panel(QStringLiteral("sPanFrmCA"))->isVisible());

    // Four more rows of any number and state raise the row count to five, so the next proposal is
    // 1001 + 5 = KE-ZB-1006.
    for (int i = 0; i < 4; ++i)
        sql(QStringLiteral("insert into Q_总表申请(传票编号,传票状态) values('X', '5')"));
    w->sButC1Click();
    EXPECT_EQ(textOf(*w, "sEditCA2"), QStringLiteral("KE-ZB-1006"));

    // No keeper yet: the survey's staff list holds one empty entry.
    w->sButC2Click();
    auto* staff = w->control<QComboBox>(QStringLiteral("sCmbBoxCB2"));
    ASSERT_EQ(staff->count(), 1);
    EXPECT_EQ(staff->itemText(0), QString());
    // Only the state-'2' application is offered for survey; the four 'X' rows in state '5' are not
    // listed.
    auto* vouchers = w->control<QComboBox>(QStringLiteral("sCmbBoxCB1"));
    ASSERT_EQ(vouchers->count(), 1);
    EXPECT_EQ(vouchers->itemText(0), QStringLiteral("KE-ZB-1001"));

    // Construction with the date box left blank.
    sql(QStringLiteral("update Q_总表申请 set 传票状态='3' where 传票编号='KE-ZB-1001'"));
    // A meter in stock, so the construction step's meter combo has an entry to pick.
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    w->sButC3Click();
    w->control<QComboBox>(QStringLiteral("sCmbBoxCC1"))->setCurrentIndex(0);
    w->control<QComboBox>(QStringLiteral("sCmbBoxCC2"))->setCurrentIndex(0);
    messages().clear();
    w->sButCC2Click();
    // With the date box blank the save is refused under this caption, and the test only checks the
    // caption.
    EXPECT_EQ(messages().last().caption, QStringLiteral("客户申请提示提示"));
    // Typed as digits without separators; the stored construction time reads 2026-12-14.
    w->control<QLineEdit>(QStringLiteral("sDateEditCC1"))->setText(QStringLiteral("20261214"));
    w->sButCC2Click();
    EXPECT_EQ(text(QStringLiteral("select 施工时间 from Q_总表申请 where 传票编号='KE-ZB-1001'")), QStringLiteral("2026-12-14"));
}

TEST_P(MstmWindow, SewageSearchApplicationAndAliasReadBack)
{
    // Two names contain 东 and one does not; 广东 has no alias, which the read-back check below
    // relies on.
    addMaster(QStringLiteral("东一"), QStringLiteral("A-3"), QStringLiteral("M1"));
    addMaster(QStringLiteral("广东"), QString(), QStringLiteral("M2"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M3"));
    auto w = openWindow();
    w->bsSkinButton5Click();
    w->sButD2Click();
    // Applying before any master is chosen is refused.
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));

    w->sButD1Click();
    EXPECT_EQ(w->panel(QStringLiteral("sPanFrmDA"))->title(), QStringLiteral("总表查找"));
    // A search with no value typed is refused and lists nothing.
    w->sButDA2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
    EXPECT_EQ(w->MainQuery->rowCount(), 0);

    // A fuzzy search for 东 on the name matches 东一 and 广东 but not 西一, and closes the search panel.
    searchMaster(*w, QStringLiteral("D"), QStringLiteral("总表名称"), QStringLiteral("东"), false);
    ASSERT_EQ(w->MainQuery->rowCount(), 2);
    EXPECT_FALSE(w->panel(QStringLiteral("sPanFrmDA"))->isVisible());

    // The row without an alias: nothing opens.
    const int noAlias = w->MainQuery->text(0, QStringLiteral("总表别名")).isEmpty() ? 0 : 1;
    chooseRow(*w, "sDBGridD", noAlias);
    w->sButD2Click();
    EXPECT_FALSE(w->panel(QStringLiteral("sPanFrmDB"))->isVisible());

    // An exact alias search narrows the list to 东一 alone, and the double-click opens the entry
    // panel as the apply button would.
    searchMaster(*w, QStringLiteral("D"), QStringLiteral("总表别名"), QStringLiteral("A-3"));
    ASSERT_EQ(w->MainQuery->rowCount(), 1);
    chooseRow(*w, "sDBGridD", 0);
    w->sDBGridDDblClick();
    EXPECT_TRUE(w->panel(QStringLiteral("sPanFrmDB"))->isVisible());
    // The voucher number is the prefix KE, a dash and the alias A-3.
    EXPECT_EQ(textOf(*w, "sEditDB1"), QStringLiteral("KE-A-3"));
    EXPECT_EQ(textOf(*w, "sEditDB3"), QStringLiteral("东一"));
    EXPECT_EQ(textOf(*w, "sEditDB4"), QStringLiteral("A-3"));
    // Without a reason in the memo the application is refused; once one is typed it is stored in
    // state '2'.
    w->sButDB2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请填写申请理由!"));
    setText(*w, "sMemoDB1", QStringLiteral("冲洗"));
    w->sButDB2Click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_D总表排污 where 传票编号='KE-A-3' and 传票状态='2'")), 1);

    // The survey step lists the one state-'2' sewage voucher, and choosing it fills the alias box
    // from the voucher.
    w->sButD3Click();
    auto* vouchers = w->control<QComboBox>(QStringLiteral("sCmbBoxDC1"));
    ASSERT_EQ(vouchers->count(), 1);
    vouchers->setCurrentIndex(0);
    EXPECT_EQ(textOf(*w, "sEditDC1"), QStringLiteral("A-3"));
}

TEST_P(MstmWindow, ClosingAsksBeforeWriting)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M2"));
    addCustomer(QStringLiteral("100001"), QStringLiteral("甲"), QStringLiteral("西一"), QStringLiteral("W1"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    // Pressing apply before any search is refused.
    w->sButE2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有确认总表,请先进行申请销户总表确认!"));

    searchMaster(*w, QStringLiteral("E"), QStringLiteral("总表名称"), QStringLiteral("东一"));
    chooseRow(*w, "sDBGridE", 0);
    w->sButE2Click();
    setText(*w, "sMemoEB1", QStringLiteral("拆迁"));
    // The next question is answered no, so the first press asks and then writes nothing.
    messages().answerNext(false);
    w->sButEB2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("确实要把该总表销户?"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户")), 0);
    // This press is not declined, so the closing voucher KE-D1 is stored in state '1' and the
    // entry panel stays open.
    w->sButEB2Click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户 where 传票编号='KE-D1' and 传票状态='1'")), 1);
    EXPECT_TRUE(w->panel(QStringLiteral("sPanFrmEB"))->isVisible());

    // Nothing clicked: the list stands on its first row, as it does after any search.
    searchMaster(*w, QStringLiteral("E"), QStringLiteral("总表名称"), QStringLiteral("西一"));
    // No row is chosen here; the entry panel is filled from the first row of the new search, which
    // is 西一.
    w->sButE2Click();
    EXPECT_EQ(textOf(*w, "sEditEB3"), QStringLiteral("西一"));
    setText(*w, "sMemoEB1", QStringLiteral("拆迁"));
    messages().clear();
    w->sButEB2Click();
    // 西一 has a customer, so closing is refused under the caption 申请提示 and the one stored voucher
    // stays alone.
    EXPECT_EQ(messages().last().text, QStringLiteral("该总表下有用户,不可以销户!"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("申请提示"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户")), 1);

    // The construction step makes the grid editable; an edit is written to the voucher row.
    w->sButE3Click();
    QTableView* grid = w->grid(QStringLiteral("sDBGridE"));
    EXPECT_NE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The column is found by name, because positions differ from list to list.
    const int fitter = w->MainQuery->columnOf(QStringLiteral("施工人员"));
    // setData on the list model writes straight to the voucher's database row.
    ASSERT_TRUE(w->MainQuery->setData(w->MainQuery->index(0, fitter), QStringLiteral("赵六")));
    EXPECT_EQ(text(QStringLiteral("select 施工人员 from R_B总表销户")), QStringLiteral("赵六"));
}

TEST_P(MstmWindow, SplitRemoveAndArchiveThroughTheGrid)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("M1"));
    addMaster(QStringLiteral("西一"), QStringLiteral("X1"), QStringLiteral("M2"));
    for (int i = 1; i <= 3; ++i)
        addCustomer(QStringLiteral("10000%1").arg(i), QStringLiteral("户%1").arg(i), QStringLiteral("东一"), QStringLiteral("W%1").arg(i));
    auto w = openWindow();
    w->bsSkinButton7Click();
    // The target combo of the split archive is filled when the module opens and lists both
    // masters.
    EXPECT_EQ(w->control<QComboBox>(QStringLiteral("sCmbBoxFC2"))->count(), 2);
    w->sButF1Click();
    // The application list of the split module is read-only.
    EXPECT_EQ(w->grid(QStringLiteral("sDBGridF"))->editTriggers(), QAbstractItemView::NoEditTriggers);
    setText(*w, "sCmbBoxFA1", QStringLiteral("东一"));
    // With only the source master chosen the listing is refused; choosing the target too lists the
    // three customers of 东一.
    w->sButFA2Click();
    EXPECT_EQ(messages().last().caption, QStringLiteral("申请提示"));
    setText(*w, "sCmbBoxFA2", QStringLiteral("西一"));
    w->sButFA2Click();
    ASSERT_EQ(w->MainQuery->rowCount(), 3);

    chooseRow(*w, "sDBGridF", 2);
    // The name is read before the row goes, so the confirmation text can be matched.
    const QString name = w->MainQuery->text(2, QStringLiteral("户主姓名"));
    // Declining leaves all three rows; the second press is not declined and drops the chosen row.
    messages().answerNext(false);
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你确信用户[") + name + QStringLiteral("]不在分割之列?"));
    EXPECT_EQ(w->MainQuery->rowCount(), 3);
    w->bsSkinSpeedButton1Click();
    EXPECT_EQ(w->MainQuery->rowCount(), 2);
    // Removing the last of three rows leaves the current row on the new last row, row 1.
    EXPECT_EQ(w->grid(QStringLiteral("sDBGridF"))->currentIndex().row(), 1);

    w->sButF2Click();
    setText(*w, "sCmbBoxFB1", QStringLiteral("东一"));
    setText(*w, "sCmbBoxFB2", QStringLiteral("西一"));
    w->sButFB2Click();
    w->sButF3Click();
    // After the move is applied, the archive list shows the two customers still in the split.
    ASSERT_EQ(w->MainQuery->rowCount(), 2);
    const int book = w->MainQuery->columnOf(QStringLiteral("新属账本"));
    const int pos = w->MainQuery->columnOf(QStringLiteral("新账序号"));
    const QString customer = w->MainQuery->text(0, QStringLiteral("用户编号"));
    // The new book and position typed into the first row are applied to that customer's reading
    // record when the split is archived.
    ASSERT_TRUE(w->MainQuery->setData(w->MainQuery->index(0, book), QStringLiteral("B7")));
    ASSERT_TRUE(w->MainQuery->setData(w->MainQuery->index(0, pos), QStringLiteral("3")));
    setText(*w, "sCmbBoxFC1", QStringLiteral("东一"));
    setText(*w, "sCmbBoxFC2", QStringLiteral("西一"));
    w->sButFC2Click();
    // Archiving empties the list and moves both listed customers to 西一, while the archive panel
    // stays open.
    EXPECT_EQ(w->MainQuery->rowCount(), 0);
    EXPECT_EQ(text(QStringLiteral("select 所属账本 from G_抄表信息 where 用户编号=?"), {customer}), QStringLiteral("B7"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from G_抄表信息 where 总表名称='西一'")), 2);
    EXPECT_TRUE(w->panel(QStringLiteral("sPanFrmFC"))->isVisible());
}

TEST_P(MstmWindow, FaultSearchListsEveryColumnAndArchives)
{
    // The master's meter OLD1 is in use and NEW1 is in stock, so the construction step can swap
    // them.
    addMaster(QStringLiteral("东一"), QStringLiteral("D1"), QStringLiteral("OLD1"));
    addMeter(QStringLiteral("OLD1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("NEW1"), QStringLiteral("正品"));
    // A staff member with survey and construction rights, so both staff combos below can name 王五.
    sql(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,勘察人员,施工人员) values('900','王五',1,1)"));
    auto w = openWindow();
    w->bsSkinButton8Click();
    searchMaster(*w, QStringLiteral("G"), QStringLiteral("水表编号"), QStringLiteral("OLD1"));
    ASSERT_EQ(w->MainQuery->rowCount(), 1);
    // The fault search list includes this column, which a narrower column set would not.
    EXPECT_GE(w->MainQuery->columnOf(QStringLiteral("水损定额")), 0);
    chooseRow(*w, "sDBGridG", 0);
    w->sButG2Click();
    EXPECT_EQ(textOf(*w, "sEditGB1"), QStringLiteral("KE-D1"));
    setText(*w, "sMemoGB1", QStringLiteral("表停"));
    w->sButGB2Click();

    w->sButG3Click();
    w->control<QComboBox>(QStringLiteral("sCmbBoxGC1"))->setCurrentIndex(0);
    EXPECT_EQ(textOf(*w, "sEditGC1"), QStringLiteral("D1"));
    setText(*w, "sCmbBoxGC2", QStringLiteral("王五"));
    w->sButGC2Click();
    // The survey is refused until the amount box is filled.
    EXPECT_EQ(messages().last().text, QStringLiteral("申请的有关信息还没有输入完整，请检查并输入完整!"));
    setText(*w, "sEditGC2", QStringLiteral("40"));
    w->sButGC2Click();

    w->sButG4Click();
    w->control<QComboBox>(QStringLiteral("sCmbBoxGD1"))->setCurrentIndex(0);
    setText(*w, "sCmbBoxGD2", QStringLiteral("NEW1"));
    setText(*w, "sCmbBoxGD3", QStringLiteral("王五"));
    messages().clear();
    w->sButGD2Click();
    // The construction step is refused until the new meter's reading is typed.
    EXPECT_EQ(messages().last().text, QStringLiteral("数据收集不全,请检查输入!"));
    setText(*w, "sEditGD2", QStringLiteral("9"));
    w->sButGD2Click();
    // The count helper reads the first column of the query as a number, so this checks that the
    // stored new reading is 9.
    EXPECT_EQ(count(QStringLiteral("select 新表示数 from R_C总表故障")), 9);

    w->sButG5Click();
    w->control<QComboBox>(QStringLiteral("sCmbBoxGE1"))->setCurrentIndex(0);
    setText(*w, "sMemoGE1", QStringLiteral("换表"));
    // Archiving sets the voucher to state '5', puts NEW1 on the master and empties the list.
    w->sButGE2Click();
    EXPECT_EQ(text(QStringLiteral("select 传票状态 from R_C总表故障")), QStringLiteral("5"));
    EXPECT_EQ(text(QStringLiteral("select 水表编号 from D_总表信息")), QStringLiteral("NEW1"));
    EXPECT_EQ(w->MainQuery->rowCount(), 0);
}

TEST_P(MstmWindow, VoucherListReadInPagesMatchesTheWholeSelectAndTakesEdits)
{
    // Repeated voucher numbers, and vouchers of another state among them.
    sql(QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < 30) "
                       "insert into R_B总表销户 (传票编号, 总表名称, 总表别名, 传票状态) "
                       "select 'KE-' || (i % 6), '东' || i, 'A' || i, case when i % 3 = 0 then '2' else '1' end from seq"));
    // Nulls become "NULL", so a null cell never compares equal to an empty text.
    const auto value = [](const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
    // The reference rows are read straight from the table in the list's order, the voucher number
    // and then id breaking ties between repeated numbers.
    QSqlQuery q = sql(QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,施工人员 from R_B总表销户 "
                                     "where 传票状态='1' order by 传票编号, id"));
    QStringList expected;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << value(q.value(c));
        expected << row.join(QLatin1Char('|'));
    }
    ASSERT_EQ(expected.size(), 20);
    auto w = openWindow();
    // Pages of four rows with a window of two pages, so the 20 rows need several page reads.
    w->MainQuery->setPageSize(4);
    w->MainQuery->setWindowPages(2);
    w->bsSkinButton6Click();
    w->sButE3Click();
    // Opening the list reads only its first page.
    EXPECT_EQ(w->MainQuery->rowCount(), 4);
    // Reads every remaining page; the rows must match the whole select in order and content.
    w->MainQuery->fetchUpTo(1000);
    QStringList listed;
    for (int r = 0; r < w->MainQuery->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < w->MainQuery->columnCount(); ++c)
            row << value(w->MainQuery->data(w->MainQuery->index(r, c)));
        listed << row.join(QLatin1Char('|'));
    }
    EXPECT_EQ(listed, expected);

    // A cell typed far down the list goes to its own row.
    const int fitter = w->MainQuery->columnOf(QStringLiteral("施工人员"));
    // The row's id is taken before the edit, to find the database row the edit must reach.
    const qint64 id = w->MainQuery->rowId(17);
    ASSERT_TRUE(w->MainQuery->setData(w->MainQuery->index(17, fitter), QStringLiteral("赵六")));
    EXPECT_EQ(w->MainQuery->text(17, QStringLiteral("施工人员")), QStringLiteral("赵六"));
    EXPECT_EQ(text(QStringLiteral("select 施工人员 from R_B总表销户 where id=%1").arg(id)), QStringLiteral("赵六"));
    // Only that one row changed, so the edit did not land on a row sharing its voucher number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_B总表销户 where 施工人员 is not null")), 1);
}

// The application's list holds every voucher of every year: it reads in pages, and the proposed number
// still counts every voucher.
TEST_P(MstmWindow, InstallationListReadInPagesNumbersFromEveryVoucher)
{
    sql(QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < 7) "
                       "insert into Q_总表申请 (传票编号, 总表名称, 传票状态) "
                       "select case when i = 4 then null else 'KE-ZB-' || (1000 + i % 3) end, '东' || i, '5' from seq"));
    const QList<QStringList> expected = selectRows(
        conn(), QStringLiteral("select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址 from Q_总表申请 order by 传票编号, id"));
    auto w = openWindow();
    // Pages of two rows with a window of two pages.
    w->MainQuery->setPageSize(2);
    w->MainQuery->setWindowPages(2);
    w->bsSkinButton4Click();
    w->sButC1Click();
    EXPECT_TRUE(w->MainQuery->isPaged());
    EXPECT_EQ(w->MainQuery->rowCount(), 2);
    // The proposal counts all seven rows, the null-numbered one included: 1001 + 7 = KE-ZB-1008,
    // though only two rows are read.
    EXPECT_EQ(textOf(*w, "sEditCA2"), QStringLiteral("KE-ZB-1008"));
    w->MainQuery->fetchUpTo(1000);
    QList<QStringList> listed;
    for (int r = 0; r < w->MainQuery->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < w->MainQuery->columnCount(); ++c) {
            const QVariant v = w->MainQuery->data(w->MainQuery->index(r, c));
            // Nulls are written as <null> so the listed rows compare with the rows selectRows
            // returns.
            row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        listed << row;
    }
    ASSERT_EQ(expected.size(), 7);
    EXPECT_EQ(listed, expected);
}

TEST_P(MstmWindow, GridsTakeOnlyTheColumnsTheirStepNames)
{
    addMaster(QStringLiteral("东一"), QStringLiteral("A-3"), QStringLiteral("M1"));
    addCustomer(QStringLiteral("100001"), QStringLiteral("甲"), QStringLiteral("东一"), QStringLiteral("W1"));
    sql(QStringLiteral("insert into R_D总表排污(传票编号,总表名称,总表别名,传票状态) values('KE-A-3','东一','A-3','3')"));
    sql(QStringLiteral("insert into R_B总表销户(传票编号,总表名称,总表别名,传票状态) values('KE-A-3','东一','A-3','1')"));
    sql(QStringLiteral("insert into R_B总表销户(传票编号,总表名称,总表别名,传票状态) values('KE-B-4','西一','B-4','2')"));
    sql(QStringLiteral("insert into R_A用户分割(用户编号,户主姓名,原总表,新总表,入库状态) values('100001','甲','东一','西一','3')"));
    auto w = openWindow();
    // One character over the 16-character limit named in the refusals.
    const QString longText(17, QLatin1Char('x'));
    struct Case {
        const char* what;
        // Some cases reopen only the step, because an earlier case already opened the module; the
        // cases must run in this order.
        std::function<void()> open;  // opens the list
        const char* column;
        QString typed;
        const char* table;  // where the typed value lands, "" when the cell takes no edit
        QString message;    // the refusal shown, "" when none
    };
    // Each case names a list, one of its columns and a typed value, and expects either a stored
    // value, a refusal message, or neither when the column takes no edit.
    const std::vector<Case> cases{
        {"search list", [&] { w->bsSkinButton5Click(); searchMaster(*w, QStringLiteral("D"), QStringLiteral("总表别名"), QStringLiteral("A-3")); },
         "总表别名", QStringLiteral("Z"), "", QString()},
        {"sewage archive", [&] { w->sButD4Click(); }, "入库说明", QStringLiteral("已冲洗"), "R_D总表排污", QString()},
        {"sewage archive", [&] { w->sButD4Click(); }, "总表名称", QStringLiteral("Z"), "", QString()},
        {"closing construction", [&] { w->bsSkinButton6Click(); w->sButE3Click(); }, "施工人员", QStringLiteral("赵六"), "R_B总表销户", QString()},
        {"closing construction", [&] { w->sButE3Click(); }, "施工人员", longText, "", QStringLiteral("施工人员最多只能输入16个字符！")},
        {"closing archive", [&] { w->sButE4Click(); }, "归档备注", QStringLiteral("完"), "R_B总表销户", QString()},
        {"closing archive", [&] { w->sButE4Click(); }, "施工人员", QStringLiteral("Z"), "", QString()},
        {"split archive", [&] { w->bsSkinButton7Click(); w->sButF3Click(); }, "新账序号", QStringLiteral("abc"), "", QStringLiteral("新账序号必须是整数！")},
        {"split archive", [&] { w->sButF3Click(); }, "新账序号", QStringLiteral("3"), "R_A用户分割", QString()},
        {"split archive", [&] { w->sButF3Click(); }, "新属账本", longText, "", QStringLiteral("新属账本最多只能输入16个字符！")},
        {"split archive", [&] { w->sButF3Click(); }, "户主姓名", QStringLiteral("乙"), "", QString()},
    };
    for (const Case& c : cases) {
        c.open();
        messages().clear();
        // Every list here holds exactly one row, so row 0 is the only listed voucher.
        ASSERT_EQ(w->MainQuery->rowCount(), 1) << c.what;
        const QString column = QString::fromUtf8(c.column);
        const QModelIndex cell = w->MainQuery->index(0, w->MainQuery->columnOf(column));
        const QString table = QString::fromUtf8(c.table);
        // A column is editable if it stores its value or refuses it with a message; columns with
        // neither expectation must not be editable.
        EXPECT_EQ(bool(w->MainQuery->flags(cell) & Qt::ItemIsEditable), !table.isEmpty() || !c.message.isEmpty()) << c.what << c.column;
        // setData reports true only when the value was written to the database.
        EXPECT_EQ(w->MainQuery->setData(cell, c.typed), !table.isEmpty()) << c.what << c.column;
        EXPECT_EQ(messages().empty() ? QString() : messages().last().text, c.message) << c.what << c.column;
        if (!table.isEmpty()) {
            // max() ignores the nulls of the table's unlisted rows, such as the state-'2' closing
            // voucher KE-B-4, so it returns the one value typed.
            EXPECT_EQ(text(QStringLiteral("select max(%1) from %2").arg(column, table)).trimmed(), c.typed) << c.what;
            EXPECT_EQ(w->MainQuery->text(0, column), c.typed) << c.what;
        }
    }
    // The refused and non-editable edits left every underlying value as it was, the too-long book
    // included.
    EXPECT_EQ(text(QStringLiteral("select 总表别名 from D_总表信息")), QStringLiteral("A-3"));
    EXPECT_EQ(text(QStringLiteral("select 总表名称 from R_D总表排污")), QStringLiteral("东一"));
    EXPECT_EQ(text(QStringLiteral("select 户主姓名 from R_A用户分割")), QStringLiteral("甲"));
    EXPECT_EQ(text(QStringLiteral("select 新属账本 from R_A用户分割")), QString());
}

TEST_P(MstmWindow, GridEditWritesItsRowWithoutListingAgain)
{
    sql(QStringLiteral("insert into R_B总表销户(传票编号,总表名称,总表别名,传票状态) values('KE-A','东一','A','1')"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    w->sButE3Click();
    const int fitter = w->MainQuery->columnOf(QStringLiteral("施工人员"));
    // Another desk adds a voucher and builds the listed one meanwhile.
    sql(QStringLiteral("insert into R_B总表销户(传票编号,总表名称,总表别名,传票状态) values('KE-0','南一','0','1')"));
    ASSERT_TRUE(w->MainQuery->setData(w->MainQuery->index(0, fitter), QStringLiteral("赵六")));
    EXPECT_EQ(w->MainQuery->rowCount(), 1);
    EXPECT_EQ(w->MainQuery->text(0, QStringLiteral("总表别名")), QStringLiteral("A"));
    EXPECT_EQ(w->MainQuery->text(0, QStringLiteral("施工人员")), QStringLiteral("赵六"));
    // Another desk moves the listed voucher to state '2', so a further edit must be refused.
    sql(QStringLiteral("update R_B总表销户 set 传票状态='2' where 总表别名='A'"));
    EXPECT_FALSE(w->MainQuery->setData(w->MainQuery->index(0, fitter), QStringLiteral("钱七")));
    EXPECT_EQ(messages().last().text, QStringLiteral("该传票已被其他操作员处理,请重新选择传票!"));
    // The refused edit leaves the value written by the first edit.
    EXPECT_EQ(text(QStringLiteral("select 施工人员 from R_B总表销户 where 总表别名='A'")), QStringLiteral("赵六"));
}

TEST_P(MstmWindow, GridEditsNeedTheStepsRight)
{
    sql(QStringLiteral("insert into R_D总表排污(传票编号,总表名称,总表别名,传票状态,入库说明) values('KE-A','东一','A','3','旧')"));
    sql(QStringLiteral("insert into R_A用户分割(用户编号,户主姓名,原总表,新总表,入库状态) values('100001','甲','东一','西一','3')"));
    sql(QStringLiteral("insert into R_A用户分割(用户编号,户主姓名,原总表,新总表,入库状态) values('100002','乙','东一','西一','2')"));
    // Every right but 总表维护.
    auto w = openWindow(1, 1, 1, 0);
    // Without 总表维护 the archive lists never open; what is listed takes no edit.
    w->bsSkinButton5Click();
    // Both archive openers refuse; the list still holds what the split module showed on opening.
    w->sButD4Click();
    w->bsSkinButton7Click();
    w->sButF3Click();
    EXPECT_EQ(messages().last().text, kNoRight);
    ASSERT_EQ(w->MainQuery->rowCount(), 1);  // the opening list, the applied row
    // No column of that row accepts a value, checked one column at a time.
    for (int c = 0; c < w->MainQuery->columnCount(); ++c)
        EXPECT_FALSE(w->MainQuery->setData(w->MainQuery->index(0, c), QStringLiteral("1"))) << c;
    EXPECT_EQ(text(QStringLiteral("select 入库说明 from R_D总表排污")), QStringLiteral("旧"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from R_A用户分割 where 新账序号 is null and 新属账本 is null")), 2);
}

TEST_P(MstmWindow, BoxesTakeNoMoreThanTheirColumns)
{
    auto w = openWindow();
    struct Case {
        const char* box;
        int max;
    };
    // Each box's length limit matches the width of the column it fills, for example 100 for
    // sEditCA5 and 32 for sEditGB1.
    for (const Case& c : {Case{"sEditCA3", 16}, Case{"sEditCA4", 16}, Case{"sEditCA5", 100}, Case{"sEditCB1", 16}, Case{"sEditDA1", 16},
                         Case{"sEditCA1", 20}, Case{"sEditDB2", 20}, Case{"sEditGB1", 32}, Case{"sEditEB4", 16}})
        EXPECT_EQ(quorvel::fields::boxLimit(w->control<QLineEdit>(QString::fromLatin1(c.box))), c.max) << c.box;

    // The construction date: a masked box whose calendar writes the chosen day.
    auto* date = w->control<QLineEdit>(QStringLiteral("sDateEditCC1"));
    auto* calendar = w->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    // Emitting the calendar's clicked signal stands in for the user picking a day, which the box
    // shows as 2026-12-14.
    emit calendar->clicked(QDate(2026, 12, 14));
    EXPECT_EQ(date->text(), QStringLiteral("2026-12-14"));
}

// Instantiates the parametrized MstmWindow tests.
QUORVEL_DB_TEST(MstmWindow);

}  // namespace
