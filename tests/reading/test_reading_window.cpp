#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

#include "mrdg_window.h"
#include "reading_fixture.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;
using quorvel::test::kPlan;
using quorvel::test::kTableA;
using quorvel::test::kTableB;

namespace {
std::string s(const QString& text) { return text.toStdString(); }
}  // namespace

class ReadingWindow : public test::ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        if (HasFatalFailure()) return;
        generate();
        window = open(QStringLiteral("001"));
    }
    void TearDown() override {
        window.reset();
        ReadingTest::TearDown();
    }
    std::unique_ptr<TFrm_MRDG> open(const QString& employee) {
        auto w = std::make_unique<TFrm_MRDG>();
        w->attach(&conn(), employee, QStringLiteral("一厂"));
        EXPECT_TRUE(w->readEmployee());
        return w;
    }
    // Opens the panel and loads plan / M1 / book 1 through the conditions dialog.
    void load() {
        window->bsSkinButton5Click();
        window->sButD1Click();
        window->sCmbBoxDA1->setCurrentText(kPlan);
        window->sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
        window->sCmbBoxDA3->setCurrentText(QStringLiteral("1"));
        window->sButDA2Click();
    }
    void type(StringGrid* grid, const QString& keys) {
        for (QChar ch : keys) {
            if (grid == window->sGrid_M) window->sGrid_MKeyPress(0, QString(ch));
            else window->sGrid_EKeyPress(0, QString(ch));
        }
    }
    std::unique_ptr<TFrm_MRDG> window;
};

TEST_P(ReadingWindow, PanelsNeedTheMasterMeterRight) {
    auto reader = open(QStringLiteral("002"));  // 抄表人员 only
    reader->bsSkinButton5Click();
    EXPECT_EQ(s(messages().last().text), "你没有该功能的操作权限!");
    reader->bsSkinButton6Click();
    EXPECT_EQ(s(messages().last().text), "你没有该功能的操作权限!");
    EXPECT_NE(reader->CurrentPanel, reader->sPanFrmD);
}

TEST_P(ReadingWindow, EntersAReadingAndComputesTheRow) {
    load();
    EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));
    StringGrid* g = window->sGrid_M;
    ASSERT_EQ(g->rowCountAll(), 2);  // the suspended meter is not in the plan
    EXPECT_EQ(g->cell(1, 1), QStringLiteral("100001"));
    EXPECT_EQ(window->sLab_DJH->toolTip(), kTableA);
    EXPECT_TRUE(window->statusText(2).endsWith(QStringLiteral("[当前用户数:1]")));

    // Only digits and backspace reach the reading cell, and only that cell.
    g->selectCell(5, 1);
    EXPECT_FALSE(window->sGrid_MKeyPress(0, QStringLiteral("7")));
    g->selectCell(6, 1);
    type(g, QStringLiteral("13a.59"));
    window->sGrid_MKeyPress(Qt::Key_Backspace, QString());
    EXPECT_EQ(g->cell(6, 1), QStringLiteral("135"));
    EXPECT_TRUE(window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r")));

    EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号='100001'").arg(kTableA)).toInt(), 15);
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("15"));
    EXPECT_EQ(g->cell(8, 1), QStringLiteral("37.5"));
    EXPECT_EQ(g->cell(12, 1), QStringLiteral("5"));
    EXPECT_EQ(g->item(1, 3)->background().color(), QColor(166, 202, 240));

    // A second load appends another count.
    window->sButD1Click();
    window->sCmbBoxDA1->setCurrentText(kPlan);
    window->sCmbBoxDA1->setCurrentText(kPlan);
    EXPECT_EQ(window->sCmbBoxDA3->count(), 5);
    window->sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
    window->sCmbBoxDA3->setCurrentText(QStringLiteral("1"));
    window->sButDA2Click();
    EXPECT_TRUE(window->statusText(2).endsWith(QStringLiteral("[当前用户数:1][当前用户数:1]")));
}

TEST_P(ReadingWindow, LowerReadingAsksForARollover) {
    sql(QStringLiteral("update %1 set 上期示数 = 99990").arg(kTableA));
    load();
    StringGrid* g = window->sGrid_M;
    g->selectCell(6, 1);
    type(g, QStringLiteral("5"));
    messages().answerNext(false);
    window->sGrid_MKeyPress(Qt::Key_Return, QString());
    EXPECT_EQ(s(messages().last().caption), "水表示数提示");
    EXPECT_EQ(s(messages().last().text),
              "用户[张一]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
    EXPECT_TRUE(g->cell(6, 1).isEmpty());
    EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1 where 用户编号='100001'").arg(kTableA)).isNull());

    type(g, QStringLiteral("5"));
    messages().answerNext(true);
    window->sGrid_MKeyPress(Qt::Key_Return, QString());
    EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号='100001'").arg(kTableA)).toInt(), 14);
}

TEST_P(ReadingWindow, ReleasedMasterMeterIsLockedAndTheViewsSplitTheRows) {
    sql(QStringLiteral("update J_抄表计划 set 加锁总表 = 'M1&'"));
    load();
    EXPECT_EQ(s(messages().last().text), "该总表已经提交出票,该总表不可做任何数据改动！");
    EXPECT_TRUE(window->MasterLocked);
    window->sGrid_M->selectCell(6, 1);
    EXPECT_FALSE(window->sGrid_MKeyPress(0, QStringLiteral("1")));
    EXPECT_TRUE(window->sGrid_M->cell(6, 1).isEmpty());

    sql(QStringLiteral("update %1 set 本期示数 = 130, 抄表水费 = 25 where 用户编号 = '100001'").arg(kTableA));
    window->sButD3Click();
    window->sCmbBoxDB1->setCurrentText(kPlan);
    window->sCmbBoxDB2->setCurrentText(QStringLiteral("M1"));
    window->sCmbBoxDB3->setEditText(QStringLiteral("1"));
    window->sButDB2Click();
    EXPECT_TRUE(window->sGrid_M->cell(1, 1).isEmpty());
    window->sButD4Click();
    window->sCmbBoxDB1->setCurrentText(kPlan);
    window->sCmbBoxDB2->setCurrentText(QStringLiteral("M1"));
    window->sCmbBoxDB3->setEditText(QStringLiteral("1"));
    window->sButDB2Click();
    EXPECT_EQ(window->sGrid_M->cell(1, 1), QStringLiteral("100001"));

    messages().clear();
    window->sButD4Click();
    window->sButDB2Click();
    EXPECT_EQ(s(messages().last().text), "你还没有设置录入数据的条件,请设置!");
}

TEST_P(ReadingWindow, ReleaseDialogAppendsToTheList) {
    window->bsSkinButton5Click();
    EXPECT_TRUE(window->sButD5->isHidden());
    window->sButD5Click();
    window->sCmbBoxDF1->setCurrentText(kPlan);
    window->sCmbBoxDF2->setCurrentText(QStringLiteral("M1"));
    window->bsSkinButton7Click();
    EXPECT_EQ(text(QStringLiteral("select 加锁总表 from J_抄表计划")), QStringLiteral("M1&"));
    EXPECT_EQ(window->sCmbBoxDF2->toolTip(), QStringLiteral("M1&"));
    window->bsSkinButton7Click();
    EXPECT_EQ(s(messages().last().text), "该总表已经提交出票");
}

TEST_P(ReadingWindow, MasterPanelRunsStatisticsAndTakesReadings) {
    sql(QStringLiteral("update %1 set 本期示数 = 135, 抄表水量 = 15 where 用户编号 = '100001'").arg(kTableA));
    window->bsSkinButton6Click();
    EXPECT_EQ(window->sCmbBoxE1->currentText(), QStringLiteral("选择计划"));
    window->sButE1Click();
    window->sBut_EA2Click();  // still "选择计划": nothing
    EXPECT_TRUE(messages().empty());
    window->sCmbBoxE1->setEditText(kPlan);
    window->sBut_EA2Click();
    StringGrid* g = window->sGrid_E;
    ASSERT_EQ(g->colCount(), 14);
    EXPECT_EQ(g->cell(2, 1), QStringLiteral("M1"));
    EXPECT_EQ(g->cell(8, 1), QStringLiteral("15"));

    g->selectCell(5, 1);
    type(g, QStringLiteral("1200"));
    EXPECT_TRUE(window->sGrid_EKeyPress(Qt::Key_Return, QString()));
    EXPECT_EQ(scalar(QStringLiteral("select 供水总量 from %1").arg(kTableB)).toInt(), 250);
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("250"));

    // A lower reading answered no stores nothing and keeps the typed text.
    g->selectCell(5, 1);
    window->sGrid_EKeyPress(Qt::Key_Backspace, QString());
    window->sGrid_EKeyPress(Qt::Key_Backspace, QString());
    EXPECT_EQ(g->cell(5, 1), QStringLiteral("12"));
    messages().answerNext(false);
    window->sGrid_EKeyPress(Qt::Key_Return, QString());
    EXPECT_EQ(s(messages().last().text), "总表[M1]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“,否则重新输入水表示数！");
    EXPECT_EQ(scalar(QStringLiteral("select 本期示数 from %1").arg(kTableB)).toInt(), 1200);
    EXPECT_EQ(g->cell(5, 1), QStringLiteral("12"));

    // The short lists take no keys.
    window->sButE2Click();
    EXPECT_EQ(g->colCount(), 6);
    EXPECT_EQ(g->cell(1, 1), QStringLiteral("M1"));
    g->selectCell(5, 1);
    EXPECT_FALSE(window->sGrid_EKeyPress(0, QStringLiteral("1")));
    window->sButE3Click();
    EXPECT_TRUE(g->cell(1, 1).isEmpty());
}

// A master meter as basic data adds it (no reading, no subsidy volume, no deduction) is read in its first
// plan from its meter's initial reading, else its first reading is stored and supplies nothing: the loss
// stays as generation left it. Its customers billed 15.
TEST_P(ReadingWindow, AMasterMetersFirstPlanTakesItsReading) {
    const struct {
        const char* reading;  // D_总表信息.抄表示数
        const char* initial;  // 初始示数 of its meter Z001
        const char* subsidy;  // D_总表信息.贴补水量, deducted where given
        const char* shown;    // 上期示数 in the grid
        int supply;
        const char* loss;
    } cases[] = {
        {"1000", "", "", "1000", 200, "92.50"},
        {"", "30", "", "30", 1170, "98.72"},
        {"", "", "", "", 0, "0.00"},
        {"", "", "50", "", 0, "0.00"},
    };
    const auto value = [](const char* text) { return *text ? QVariant(QString::fromLatin1(text)) : QVariant(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reading) + "|" + c.initial + "|" + c.subsidy);
        sql(QStringLiteral("update D_总表信息 set 抄表示数 = ?, 抄表计划 = NULL, 贴补水量 = ?, 是否核减 = ? where 总表名称 = 'M1'"),
            {value(c.reading), value(c.subsidy), *c.subsidy ? QVariant(1) : QVariant()});
        sql(QStringLiteral("update E_水表信息 set 初始示数 = ? where 水表编号 = 'Z001'"), {value(c.initial)});
        ASSERT_TRUE(deletePlan(conn(), kPlan).written);
        generate();
        sql(QStringLiteral("update %1 set 本期示数 = 135, 抄表水量 = 15 where 用户编号 = '100001'").arg(kTableA));

        window->bsSkinButton6Click();
        window->sCmbBoxE1->setEditText(kPlan);
        window->sBut_EA2Click();
        StringGrid* g = window->sGrid_E;
        ASSERT_EQ(g->cell(2, 1), QStringLiteral("M1"));
        EXPECT_EQ(s(g->cell(4, 1)), c.shown);
        messages().clear();
        g->selectCell(5, 1);
        type(g, QStringLiteral("1200"));
        EXPECT_TRUE(window->sGrid_EKeyPress(Qt::Key_Return, QStringLiteral("\r")));
        EXPECT_TRUE(messages().messages.empty()) << s(messages().texts().join(QLatin1Char('|')));
        QSqlQuery q = sql(QStringLiteral("select 本期示数, 供水总量, 本期水损 from %1").arg(kTableB));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1200);
        EXPECT_EQ(q.value(1).toInt(), c.supply);
        EXPECT_EQ(s(Decimal::fromVariant(q.value(2)).rounded(2).toString(2)), c.loss);
        EXPECT_EQ(g->cell(5, 1), QStringLiteral("1200"));
        EXPECT_EQ(g->cell(7, 1), QString::number(c.supply));
    }
}

TEST_P(ReadingWindow, TitleRowsTakeNoKeys) {
    load();
    StringGrid* g = window->sGrid_M;
    g->selectCell(6, 0);
    EXPECT_FALSE(window->sGrid_MKeyPress(0, QStringLiteral("5")));
    EXPECT_FALSE(window->sGrid_MKeyPress(Qt::Key_Backspace, QString()));
    EXPECT_FALSE(window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r")));
    EXPECT_EQ(g->cell(6, 0), QStringLiteral("本期示数"));
    EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));

    window->bsSkinButton6Click();
    window->sCmbBoxE1->setEditText(kPlan);
    window->sBut_EA2Click();
    window->sGrid_E->selectCell(5, 0);
    EXPECT_FALSE(window->sGrid_EKeyPress(Qt::Key_Backspace, QString()));
    EXPECT_EQ(window->sGrid_E->cell(5, 0), QStringLiteral("本期示数"));
}

TEST_P(ReadingWindow, TypingReplacesACellThatIsNotBeingEdited) {
    // Keys reach the grids as a clerk's keyboard sends them.
    const auto press = [](StringGrid* grid, int key, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(grid, &event);
    };
    const auto typeKeys = [&](StringGrid* grid, const QString& digits) {
        for (QChar ch : digits) press(grid, Qt::Key_0 + ch.digitValue(), QString(ch));
    };
    const auto stored = [&](const QString& table) {
        return scalar(QStringLiteral("select 本期示数 from %1").arg(table) +
                      (table == kTableA ? QStringLiteral(" where 用户编号='100001'") : QString()))
            .toInt();
    };

    sql(QStringLiteral("update %1 set 本期示数 = 130 where 用户编号 = '100001'").arg(kTableA));
    load();
    StringGrid* g = window->sGrid_M;
    g->selectCell(6, 1);
    ASSERT_EQ(g->cell(6, 1), QStringLiteral("130"));
    typeKeys(g, QStringLiteral("136"));
    EXPECT_EQ(g->cell(6, 1), QStringLiteral("136"));
    press(g, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(g->cell(6, 1), QStringLiteral("130"));
    typeKeys(g, QStringLiteral("135"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(stored(kTableA), 135);
    // A corrected reading after Enter replaces the one just taken.
    typeKeys(g, QStringLiteral("136"));
    EXPECT_EQ(g->cell(6, 1), QStringLiteral("136"));
    press(g, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(stored(kTableA), 136);
    EXPECT_EQ(g->cell(7, 1), QStringLiteral("16"));

    window->bsSkinButton6Click();
    window->sCmbBoxE1->setEditText(kPlan);
    window->sBut_EA2Click();
    StringGrid* e = window->sGrid_E;
    e->selectCell(5, 1);
    typeKeys(e, QStringLiteral("1200"));
    press(e, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(stored(kTableB), 1200);
    // A lower reading answered no keeps its text; typing again replaces it.
    e->selectCell(5, 1);
    typeKeys(e, QStringLiteral("30"));
    messages().answerNext(false);
    press(e, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(e->cell(5, 1), QStringLiteral("30"));
    typeKeys(e, QStringLiteral("1300"));
    EXPECT_EQ(e->cell(5, 1), QStringLiteral("1300"));
    press(e, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_EQ(e->cell(5, 1), QStringLiteral("30"));
    EXPECT_EQ(stored(kTableB), 1200);
}

TEST_P(ReadingWindow, GridsTakeOnlyWhatTheUnitsTake) {
    load();
    StringGrid* g = window->sGrid_M;
    g->selectCell(6, 1);
    // Signs, grouping, decimal points, exponents and fullwidth digits never reach the cell.
    type(g, QStringLiteral("-+,.e １'"));
    EXPECT_TRUE(g->cell(6, 1).isEmpty());
    // Digits do, and a reading above the meter's largest is refused by the unit.
    type(g, QStringLiteral("100000"));
    window->sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(s(messages().last().text), "本期示数不能大于水表的最大示数99999！");
    EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1 where 用户编号='100001'").arg(kTableA)).isNull());

    window->bsSkinButton6Click();
    window->sCmbBoxE1->setEditText(kPlan);
    window->sBut_EA2Click();
    window->sGrid_E->selectCell(5, 1);
    type(window->sGrid_E, QStringLiteral("-２e+"));
    EXPECT_TRUE(window->sGrid_E->cell(5, 1).isEmpty());
    type(window->sGrid_E, QStringLiteral("999999"));
    window->sGrid_EKeyPress(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(s(messages().last().text), "本期示数不能大于水表的最大示数99999！");
    EXPECT_TRUE(scalar(QStringLiteral("select 本期示数 from %1").arg(kTableB)).isNull());
}

TEST_P(ReadingWindow, NumbersShowWithoutTrailingZerosOnEveryBackend) {
    // 水费单价 2.50, 上期欠费 0.30, 滞纳金 0 and 本期水损 0 in the master list.
    QSqlQuery q = conn().exec(
        QStringLiteral("select 水费单价,上期欠费,滞纳金 from %1 where 用户编号='100001'").arg(kTableA));
    FillStringGridFromQuery(q, window->sGrid_M);
    EXPECT_EQ(window->sGrid_M->cell(1, 1), QStringLiteral("2.5"));
    EXPECT_EQ(window->sGrid_M->cell(2, 1), QStringLiteral("0.3"));
    EXPECT_EQ(window->sGrid_M->cell(3, 1), QStringLiteral("0"));

    window->bsSkinButton6Click();
    window->sCmbBoxE1->setEditText(kPlan);
    window->sBut_EA2Click();
    EXPECT_EQ(window->sGrid_E->cell(13, 1), QStringLiteral("0"));  // drawn as nothing
}

QUORVEL_DB_TEST(ReadingWindow);
