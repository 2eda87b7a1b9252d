/*
 * Drives the TFrm_MRDG reading window through its plan panel, plan dialog, submission, deletion
 * and grid export, and checks both the message boxes it raises and the rows it leaves in the
 * database. Each test starts from the ReadingTest fixture data and gets a fresh window attached to
 * the fixture connection, with the employee already read. Button handlers are called directly, in
 * the order a user would click them. The fixture's message log records every box shown and
 * supplies the next yes/no answer through answerNext, so each answer must be queued before the
 * click that asks.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTemporaryDir>

#include "mrdg_window.h"
#include "reading_fixture.h"
#include "quorvel/texts.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;
using quorvel::test::kPlan;

namespace {
// Turns a QString into std::string so EXPECT_EQ can compare it with the char literals below and
// print both sides when it fails.
std::string s(const QString& text) { return text.toStdString(); }
}  // namespace

class PlanWindow : public test::ReadingTest {
protected:
    // A fatal failure in the base SetUp leaves no usable fixture, so the window is not built;
    // readEmployee must succeed because the log row checked later carries the employee's name.
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        window = std::make_unique<TFrm_MRDG>();
        window->attach(&conn(), QStringLiteral("001"), QStringLiteral("一厂"));
        ASSERT_TRUE(window->readEmployee());
    }
    void TearDown() override {
        // The window holds a pointer to the fixture connection, so it is destroyed before the base
        // TearDown runs.
        window.reset();
        ReadingTest::TearDown();
    }
    // Opens the dialog, picks the months and every master meter and generates.
    void generateThroughDialog(const QString& m1, const QString& m2) {
        // The plan panel must be open before its dialog is opened; sButCA3Click fills the chosen
        // list with every master meter, and only then does sButCA2Click generate.
        window->bsSkinButton4Click();
        window->sButC1Click();
        window->sCmbBoxCA1->setEditText(m1);
        window->sCmbBoxCA2->setEditText(m2);
        window->sButCA3Click();
        window->sButCA2Click();
    }
    std::unique_ptr<TFrm_MRDG> window;
};

// Opening the panel makes sPanFrmC current, lists the one generated plan and writes a system log
// row whose operation text and employee name are checked.
TEST_P(PlanWindow, PlanPanelLogsAndListsThePlans) {
    generate();
    window->bsSkinButton4Click();
    EXPECT_EQ(window->CurrentPanel, window->sPanFrmC);
    EXPECT_EQ(window->listQuery()->rowCount(), 1);
    EXPECT_EQ(text(QStringLiteral("select 操作 from V_系统日志")), QStringLiteral("抄表系统生成抄表计划"));
    EXPECT_EQ(text(QStringLiteral("select 姓名 from V_系统日志")), QStringLiteral("张三"));
}

// The dialog lists both master meters. The name is built as yearN{start}_yearN{end}, and a start
// month above the end month is taken from the previous year: start 12 and end 1 in year Y give
// (Y-1)N12_YN1, while 3 and 3 give YN3_YN3.
TEST_P(PlanWindow, DialogNamesThePlanFromTheMonths) {
    window->bsSkinButton4Click();
    window->sButC1Click();
    EXPECT_EQ(window->sListBoxCA1->count(), 2);
    const QString year = todayText().left(4);
    const QString before = QString::number(year.toInt() - 1);
    // End month first, then the start month: the same name.
    window->sCmbBoxCA2->setEditText(QStringLiteral("1"));
    // Only the end month is set so far, so the name field is still empty.
    EXPECT_TRUE(window->sEditCA1->text().isEmpty());
    window->sCmbBoxCA1->setEditText(QStringLiteral("12"));
    EXPECT_EQ(window->sEditCA1->text(), before + QStringLiteral("N12_") + year + QStringLiteral("N1"));
    window->sCmbBoxCA1->setEditText(QStringLiteral("3"));
    window->sCmbBoxCA2->setEditText(QStringLiteral("3"));
    EXPECT_EQ(window->sEditCA1->text(), year + QStringLiteral("N3_") + year + QStringLiteral("N3"));
    // The second field is filled with today's date text.
    EXPECT_EQ(window->sEditCA2->text(), todayText());
}

// Generation through the dialog raises no message, leaves the plan in 录入示数 over both master meters
// and hides the dialog; the same months again are refused with a 提示 box and no second plan row.
TEST_P(PlanWindow, GeneratesThroughTheDialogAndRefusesTheSameAgain) {
    generateThroughDialog(QStringLiteral("3"), QStringLiteral("4"));
    // On failure, every recorded message text is printed, joined with '|'.
    EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));
    const QString name = todayText().left(4) + QStringLiteral("N3_") + todayText().left(4) + QStringLiteral("N4");
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划 where 计划名称 = ?"), {name}), QStringLiteral("录入示数"));
    EXPECT_EQ(text(QStringLiteral("select 抄表范围 from J_抄表计划")), QStringLiteral("M1;W1;"));
    // isVisibleTo checks the dialog relative to its parent panel, so the check holds even though
    // the window itself is never shown.
    EXPECT_FALSE(window->sPanFrmCA->isVisibleTo(window->sPanFrmC));

    generateThroughDialog(QStringLiteral("3"), QStringLiteral("4"));
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(s(messages().last().text), "数据库中该计划已经存在!");
    EXPECT_EQ(s(messages().last().caption), "提示");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);
}

// A plan still open over M1: the dialog's plan over every master meter is refused naming it; one over W1, to
// which 100001 moved meanwhile, is made and names the meter it left out.
TEST_P(PlanWindow, GenerationNamesWhatAnOpenPlanHolds) {
    // The open plan is written through generatePlan over M1 alone. Customer 100001 is then moved
    // to W1, so the dialog's plan over every master meter collides on M1.
    GenerationInput open = planInput();
    open.masters = {QStringLiteral("M1")};
    ASSERT_TRUE(generatePlan(conn(), open).written);
    sql(QStringLiteral("update G_抄表信息 set 总表名称 = 'W1' where 用户编号 = '100001'"));

    generateThroughDialog(QStringLiteral("3"), QStringLiteral("4"));
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(s(messages().last().text), s(masterInOpenPlanText(QStringLiteral("M1"), kPlan)));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt(), 1);

    // The dialog is reopened for months 5 and 6, and only W1 is moved into the chosen list. The
    // plan is made, but its message names 100001's meter S001 as left out, because kPlan still
    // holds it.
    window->sButC1Click();
    window->sCmbBoxCA1->setEditText(QStringLiteral("5"));
    window->sCmbBoxCA2->setEditText(QStringLiteral("6"));
    const QList<QListWidgetItem*> w1 = window->sListBoxCA1->findItems(QStringLiteral("W1"), Qt::MatchExactly);
    ASSERT_EQ(w1.size(), 1);
    window->sListBoxCA1->setCurrentItem(w1.first());
    window->sButCA4Click();
    window->sButCA2Click();
    const QString name = todayText().left(4) + QStringLiteral("N5_") + todayText().left(4) + QStringLiteral("N6");
    EXPECT_EQ(s(messages().last().text),
              s(leftOutMetersText(name, {leftOutMeterLine(QStringLiteral("100001"), QStringLiteral("S001"), kPlan)})));
    // Only W1 is in the range, and the dialog closes just as it does after a generation with no
    // message.
    EXPECT_EQ(text(QStringLiteral("select 抄表范围 from J_抄表计划 where 计划名称 = ?"), {name}), QStringLiteral("W1;"));
    EXPECT_FALSE(window->sPanFrmCA->isVisibleTo(window->sPanFrmC));
}

// With no entry selected, sButCA4Click is refused. Generating with an empty chosen list is refused
// as well.
TEST_P(PlanWindow, SelectionRefusalsAndEmptyRange) {
    window->bsSkinButton4Click();
    window->sButC1Click();
    window->sButCA4Click();
    EXPECT_EQ(s(messages().last().text), "还没有从所有总表中选中总表!");
    window->sCmbBoxCA1->setEditText(QStringLiteral("1"));
    window->sCmbBoxCA2->setEditText(QStringLiteral("2"));
    window->sButCA2Click();
    EXPECT_EQ(s(messages().last().text), "请选择你要抄表的所属总表");
    // "选择" moves one entry, "删除" drops it from both lists.
    window->sListBoxCA1->setCurrentRow(0);
    // Moving row 0 takes it out of the source list: 2 and 0 become 1 and 1.
    window->sButCA4Click();
    EXPECT_EQ(window->sListBoxCA2->count(), 1);
    EXPECT_EQ(window->sListBoxCA1->count(), 1);
    window->sListBoxCA2->setCurrentRow(0);
    // Deleting from the chosen list does not give the entry back to the source list, which stays
    // at one.
    window->sButCA5Click();
    EXPECT_EQ(window->sListBoxCA2->count(), 0);
    EXPECT_EQ(window->sListBoxCA1->count(), 1);
}

TEST_P(PlanWindow, SubmissionAsksAndRefusesAFinishedPlan) {
    generate();
    window->bsSkinButton4Click();
    // A No is queued for the question the next click asks, so the plan stays in 录入示数.
    messages().answerNext(false);
    window->sButC4Click();
    EXPECT_EQ(s(messages().last().text), "要提交的计划[2009N12_2010N1]所有任务都完成了?");
    // The question is shown without an icon.
    EXPECT_EQ(messages().last().icon, MsgIcon::None);
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划")), QStringLiteral("录入示数"));

    // With a Yes the plan becomes 完成 and the success text is shown.
    messages().answerNext(true);
    window->sButC4Click();
    EXPECT_EQ(s(messages().last().text), "计划[2009N12_2010N1]提交成功,该计划完全终结!");
    EXPECT_EQ(text(QStringLiteral("select 计划状态 from J_抄表计划")), QStringLiteral("完成"));

    // Clearing the log shows that the third click raises exactly one message: a finished plan is
    // refused without asking first.
    messages().clear();
    window->sButC4Click();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(s(messages().last().text), "计划[2009N12_2010N1]的所有操作都已经完成,请重新选中要提交的计划!");
}

// With an empty plan list, neither submitting nor deleting shows anything.
TEST_P(PlanWindow, DeletionAsksFirstAndAnEmptyListDoesNothing) {
    window->bsSkinButton4Click();
    window->sButC4Click();
    window->sButC2Click();
    EXPECT_TRUE(messages().empty());

    generate();
    // generate ran after the panel was opened, so the list is reloaded through
    // bsSkinSpeedButton4Click before deleting.
    window->bsSkinSpeedButton4Click();
    messages().answerNext(false);
    window->sButC2Click();
    EXPECT_EQ(s(messages().last().text), "数据删除不可逆转,你确实要抄表计划[2009N12_2010N1]吗?");
    EXPECT_TRUE(tableExists(test::kTableA));
    messages().clear();
    messages().answerNext(true);
    window->sButC2Click();
    // After a Yes, the only message is the question itself; the customer table is dropped and the
    // list empties.
    EXPECT_EQ(messages().messages.size(), 1u);
    EXPECT_FALSE(tableExists(test::kTableA));
    EXPECT_EQ(window->listQuery()->rowCount(), 0);
    EXPECT_EQ(window->listQuery()->columnCount(), 7);  // the state twice
}

// A plan with a printed bill is refused after the question; a submitted one before it, as the list shows it.
TEST_P(PlanWindow, DeletionRefusalsAreSaidInWords) {
    generate();
    // Marking 100001's bill as printed makes the deletion refuse after the Yes, with a second
    // message, and the customer table stays.
    sql(QStringLiteral("update %1 set 票据状态 = '已打印' where 用户编号 = '100001'").arg(test::kTableA));
    window->bsSkinButton4Click();
    messages().clear();
    messages().answerNext(true);
    window->sButC2Click();
    EXPECT_EQ(messages().texts(), (QStringList{QStringLiteral("数据删除不可逆转,你确实要抄表计划[2009N12_2010N1]吗?"),
                                               QStringLiteral("计划[2009N12_2010N1]中已有用户的发票已经打印,不能删除!")}));
    EXPECT_TRUE(tableExists(test::kTableA));

    // Submitting outside the window and then reloading the list gives a refusal with no question
    // first, and the plan remains listed.
    ASSERT_TRUE(submitPlan(conn(), kPlan).written);
    window->bsSkinSpeedButton4Click();
    messages().clear();
    window->sButC2Click();
    EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("计划[2009N12_2010N1]已经提交,不能删除!")});
    EXPECT_EQ(window->listQuery()->rowCount(), 1);
    EXPECT_TRUE(tableExists(test::kTableA));
}

TEST_P(PlanWindow, PlanPanelNeedsAConnection) {
    // With the connection closed the panel refuses to open, asks for a login, and CurrentPanel is
    // left as it was.
    conn().close();
    window->bsSkinButton4Click();
    EXPECT_EQ(s(messages().last().text), "你还没有登陆，请先登陆！");
    EXPECT_NE(window->CurrentPanel, window->sPanFrmC);
}

// FillStringGridFromQuery puts field names in row 0 and the records below, with one leading column
// added: three fields give four columns, and two customers give three rows. cell takes the column
// first, so cell(3, 2) is the 收费方式 of the second customer.
TEST_P(PlanWindow, GridFillerAndExport) {
    generate();
    StringGrid* grid = window->sGrid_M;
    QSqlQuery q = conn().exec(QStringLiteral("select 用户编号,水表编号,收费方式 from %1 order by 用户编号").arg(test::kTableA));
    FillStringGridFromQuery(q, grid);
    ASSERT_EQ(grid->colCount(), 4);
    ASSERT_EQ(grid->rowCountAll(), 3);
    EXPECT_EQ(grid->cell(1, 0), QStringLiteral("用户编号"));
    EXPECT_EQ(grid->cell(3, 2), QStringLiteral("用水量*用水单价"));
    EXPECT_EQ(grid->columnWidth(0), 5);
    EXPECT_EQ(grid->columnWidth(1), 58);
    EXPECT_EQ(grid->columnWidth(2), 90);
    EXPECT_EQ(grid->columnWidth(3), 150);

    QTemporaryDir dir;
    // chooseSaveFile replaces the save dialog. A path without an extension is saved with .xlsx
    // added, and a .txt path is kept as given.
    window->chooseSaveFile = [&] { return dir.filePath(QStringLiteral("plan1")); };
    window->sButD2Click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("plan1.xlsx"))));
    EXPECT_EQ(s(messages().last().caption), "导出提示");
    EXPECT_EQ(s(messages().last().text), "你已经成功导出列表中的数据!");
    EXPECT_EQ(messages().last().icon, MsgIcon::None);

    window->chooseSaveFile = [&] { return dir.filePath(QStringLiteral("plan1.txt")); };
    window->sButD2Click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("plan1.txt"))));

    // A path inside a directory that does not exist fails and is reported as a 警告 about the excel
    // format.
    window->chooseSaveFile = [&] { return dir.filePath(QStringLiteral("missing/x.xlsx")); };
    window->sButD2Click();
    EXPECT_EQ(s(messages().last().caption), "警告");
    EXPECT_EQ(s(messages().last().text), "系统发生不可预料的错误，请你检查excel的格式是否正确！");

    messages().clear();
    // An empty path shows no message at all.
    window->chooseSaveFile = [] { return QString(); };
    window->sButD2Click();
    EXPECT_TRUE(messages().empty());

    // No records: the title row and one empty row.
    QSqlQuery none = conn().exec(QStringLiteral("select 用户编号,水表编号 from %1 where 1=0").arg(test::kTableA));
    // A query with no records still yields the title row plus one blank row, and two fields give
    // three columns.
    FillStringGridFromQuery(none, grid);
    EXPECT_EQ(grid->rowCountAll(), 2);
    EXPECT_EQ(grid->colCount(), 3);
    EXPECT_TRUE(grid->cell(1, 1).isEmpty());
    EXPECT_TRUE(grid->cell(2, 1).isEmpty());
}

// The TEST_P cases above run only once this macro instantiates the suite.
QUORVEL_DB_TEST(PlanWindow);
