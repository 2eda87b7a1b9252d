#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "mrdg_window.h"
#include "readings.h"
#include "settled_rows.h"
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
        beforePlan();
        generate();
        window = open(QStringLiteral("001"));
    }
    virtual void beforePlan() {}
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
    // Opens the panel and loads plan / M1 / `book` through the conditions dialog.
    void load(const QString& book = QStringLiteral("1")) {
        window->bsSkinButton5Click();
        window->sButD1Click();
        window->sCmbBoxDA1->setCurrentText(kPlan);
        window->sCmbBoxDA2->setCurrentText(QStringLiteral("M1"));
        window->sCmbBoxDA3->setCurrentText(book);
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
    // "否" is the default: Enter never prices a rollover.
    EXPECT_EQ(messages().last().buttons, MsgButtons::YesNoDefaultNo);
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
    EXPECT_EQ(messages().last().buttons, MsgButtons::YesNoDefaultNo);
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

namespace {

enum class Move { Click, MouseClick, Up, Down, PageUp, PageDown, Tab, Enter };

const char* nameOf(Move move) {
    switch (move) {
    case Move::Click: return "a click";
    case Move::MouseClick: return "a mouse click";
    case Move::Up: return "Up";
    case Move::Down: return "Down";
    case Move::PageUp: return "PageUp";
    case Move::PageDown: return "PageDown";
    case Move::Tab: return "Tab";
    case Move::Enter: return "Enter";
    }
    return "";
}

std::string cellName(int column, int row) { return "column " + std::to_string(column) + ", row " + std::to_string(row); }

}  // namespace

// The clerk's moves in book 2 of M1, whose last customer's reading is already stored: leaving a row computes
// it, and the cursor ends where the clerk moved; what is typed next is stored on that row alone.
class ReadingMoves : public ReadingWindow {
protected:
    void beforePlan() override { addBook(); }
    void SetUp() override {
        ReadingWindow::SetUp();
        if (HasFatalFailure()) return;
        // Tab moves among the cells of a shown grid; clicks land on cells laid out.
        window->resize(1400, 700);
        window->show();
    }
    // The book as at the start: only the last customer read, at 510. The cursor goes to a cell of no reading
    // first: emptying the grid when the panel opens leaves the current cell, which would store that row's
    // reading again.
    void resetBook() {
        window->sGrid_M->selectCell(8, 1);
        sql(QStringLiteral("update %1 set 本期示数 = null, 抄表水量 = null, 抄表水费 = null where 所属账本 = '2'").arg(kTableA));
        sql(QStringLiteral("update %1 set 本期示数 = 510, 抄表水量 = 10, 抄表水费 = 25 where 用户编号 = '100015'").arg(kTableA));
    }
    void showView(const QString& caption) {
        if (caption == QStringLiteral("未录用户")) window->sButD3Click();
        else window->sButD4Click();
        window->sCmbBoxDB1->setCurrentText(kPlan);
        window->sCmbBoxDB2->setCurrentText(QStringLiteral("M1"));
        window->sCmbBoxDB3->setEditText(QStringLiteral("2"));
        window->sButDB2Click();
    }
    void press(int key, const QString& text = QString()) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window->sGrid_M, &event);
    }
    void typeKeys(const QString& digits) {
        for (QChar ch : digits) press(Qt::Key_0 + ch.digitValue(), QString(ch));
    }
    void mouseClick(int column, int row) {
        StringGrid* g = window->sGrid_M;
        const QPoint at = g->visualRect(g->model()->index(row, column)).center();
        const QPoint global = g->viewport()->mapToGlobal(at);
        QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &up);
    }
    // The clerk's move; `row` is the row clicked.
    void move(Move how, int row) {
        switch (how) {
        case Move::Click: window->sGrid_M->selectCell(6, row); break;
        case Move::MouseClick: mouseClick(6, row); break;
        case Move::Up: press(Qt::Key_Up); break;
        case Move::Down: press(Qt::Key_Down); break;
        case Move::PageUp: press(Qt::Key_PageUp); break;
        case Move::PageDown: press(Qt::Key_PageDown); break;
        case Move::Tab: press(Qt::Key_Tab, QStringLiteral("\t")); break;
        case Move::Enter: press(Qt::Key_Return, QStringLiteral("\r")); break;
        }
    }
    void expectCurrent(int column, int row) {
        EXPECT_EQ(cellName(window->sGrid_M->col(), window->sGrid_M->row()), cellName(column, row));
        EXPECT_TRUE(window->sGrid_M->selectionModel()->isSelected(window->sGrid_M->currentIndex()));
    }
    // The book as at the start with the readings typed, by row.
    static QString expected(const std::map<int, QString>& typed) {
        QStringList out{"-", "-", "-", "-", "510"};
        for (const auto& [row, reading] : typed) out[row - 1] = reading;
        return out.join(QLatin1Char('|'));
    }
};

TEST_P(ReadingMoves, TheMoveStandsAndTheNextReadingLandsOnTheRowMovedTo) {
    const struct {
        int from;           // the row whose reading cell the clerk starts in
        const char* typed;  // typed there before the move
        Move move;
        int clicked;        // the row clicked
        int column, row;    // the cell current after the move
    } cases[] = {
        {5, "", Move::Click, 1, 6, 1},
        {5, "", Move::MouseClick, 1, 6, 1},
        {5, "", Move::Up, 0, 6, 4},
        {5, "", Move::PageUp, 0, 6, 1},
        {5, "", Move::Tab, 0, 7, 5},
        {5, "520", Move::Up, 0, 6, 4},
        {5, "520", Move::Enter, 0, 6, 5},
        {2, "210", Move::Up, 0, 6, 1},
        {2, "210", Move::Down, 0, 6, 3},
        {3, "310", Move::PageUp, 0, 6, 1},
        {2, "210", Move::Tab, 0, 7, 2},
        {2, "210", Move::Enter, 0, 6, 3},
        {3, "310", Move::Click, 1, 6, 1},
        {2, "210", Move::MouseClick, 4, 6, 4},
        // At the grid's edge the key cannot move: the row is computed all the same and the edit ends.
        {1, "110", Move::Up, 0, 6, 1},
        {1, "110", Move::PageUp, 0, 6, 1},
        {5, "520", Move::Down, 0, 6, 5},
        {5, "520", Move::PageDown, 0, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " typed in row " + std::to_string(c.from) + ", then " + nameOf(c.move));
        resetBook();
        load(QStringLiteral("2"));
        ASSERT_EQ(window->sGrid_M->rowCountAll(), 6);
        window->sGrid_M->selectCell(6, c.from);
        typeKeys(QString::fromLatin1(c.typed));
        move(c.move, c.clicked);
        expectCurrent(c.column, c.row);
        std::map<int, QString> typed;
        if (*c.typed) typed[c.from] = QString::fromLatin1(c.typed);
        EXPECT_EQ(s(bookReadings()), s(expected(typed)));
        EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));

        // The next reading, confirmed with Enter, goes to the row moved to, and Enter alone moves on.
        if (c.column != 6) continue;
        const QString next = QString::number(100 * c.row + 7);
        typeKeys(next);
        press(Qt::Key_Return, QStringLiteral("\r"));
        typed[c.row] = next;
        EXPECT_EQ(s(bookReadings()), s(expected(typed)));
        expectCurrent(6, std::min(c.row + 1, 5));
        EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));
    }
}

// A reading below the row's previous one asks, when the row is left, about the customer of that row. Yes stores
// the rollover and lets the move stand; no empties the cell and keeps the clerk on it to retype.
TEST_P(ReadingMoves, TheRolloverQuestionNamesTheRowLeft) {
    const struct {
        Move move;
        int clicked;
        bool rollover;
        int column, row;
    } cases[] = {
        {Move::Up, 0, true, 6, 2},          {Move::Up, 0, false, 6, 3},   {Move::Down, 0, true, 6, 4},
        {Move::PageUp, 0, true, 6, 1},      {Move::Tab, 0, true, 7, 3},   {Move::Tab, 0, false, 6, 3},
        {Move::MouseClick, 1, true, 6, 1},  {Move::MouseClick, 1, false, 6, 3},
        {Move::Click, 5, true, 6, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.move)) + (c.rollover ? ", a rollover" : ", no rollover"));
        resetBook();
        load(QStringLiteral("2"));
        window->sGrid_M->selectCell(6, 3);
        typeKeys(QStringLiteral("290"));
        messages().clear();
        messages().answerNext(c.rollover);
        move(c.move, c.clicked);
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(s(messages().last().text), "用户[王三]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
        EXPECT_EQ(messages().last().buttons, MsgButtons::YesNoDefaultNo);
        expectCurrent(c.column, c.row);
        EXPECT_EQ(s(window->sGrid_M->cell(6, 3)), c.rollover ? "290" : "");
        EXPECT_EQ(s(bookReadings()), s(c.rollover ? expected({{3, "290"}}) : expected({})));
        if (c.rollover) {
            EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号 = '100013'").arg(kTableA)).toInt(), 99989);
            EXPECT_EQ(s(window->sGrid_M->cell(7, 3)), "99989");
        }
    }

    // A reading typed and Up, then a reading below the previous one of the row moved to: the question names
    // that row's customer, and the rollover is stored there.
    resetBook();
    load(QStringLiteral("2"));
    window->sGrid_M->selectCell(6, 2);
    typeKeys(QStringLiteral("210"));
    press(Qt::Key_Up);
    expectCurrent(6, 1);
    typeKeys(QStringLiteral("90"));
    messages().clear();
    messages().answerNext(true);
    press(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(s(messages().last().text), s(customerRolloverQuestion(QStringLiteral("王一"))));
    EXPECT_EQ(s(bookReadings()), s(expected({{1, "90"}, {2, "210"}})));
    EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 用户编号 = '100011'").arg(kTableA)).toInt(), 99989);
    expectCurrent(6, 2);
}

// The two views hold some of the book's rows: a reading goes to the customer of the row it was typed into and
// the clerk's move stands there too.
TEST_P(ReadingMoves, TheViewsKeepTheMoveAndTheRowTyped) {
    resetBook();
    window->bsSkinButton5Click();
    showView(QStringLiteral("未录用户"));
    StringGrid* g = window->sGrid_M;
    ASSERT_EQ(g->rowCountAll(), 5);
    ASSERT_EQ(g->cell(1, 2), QStringLiteral("100012"));
    g->selectCell(6, 2);
    typeKeys(QStringLiteral("210"));
    press(Qt::Key_Up);
    expectCurrent(6, 1);
    EXPECT_EQ(s(bookReadings()), s(expected({{2, "210"}})));
    typeKeys(QStringLiteral("110"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    expectCurrent(6, 2);
    EXPECT_EQ(s(bookReadings()), s(expected({{1, "110"}, {2, "210"}})));
    mouseClick(6, 4);
    expectCurrent(6, 4);
    typeKeys(QStringLiteral("410"));
    press(Qt::Key_PageUp);
    expectCurrent(6, 1);
    EXPECT_EQ(s(bookReadings()), s(expected({{1, "110"}, {2, "210"}, {4, "410"}})));

    // Read so far: 100011, 100012, 100014 and 100015.
    showView(QStringLiteral("已录用户"));
    ASSERT_EQ(g->rowCountAll(), 5);
    ASSERT_EQ(g->cell(1, 4), QStringLiteral("100015"));
    g->selectCell(6, 4);
    typeKeys(QStringLiteral("530"));
    mouseClick(6, 1);
    expectCurrent(6, 1);
    typeKeys(QStringLiteral("115"));
    press(Qt::Key_Tab, QStringLiteral("\t"));
    expectCurrent(7, 1);
    EXPECT_EQ(s(bookReadings()), s(expected({{1, "115"}, {2, "210"}, {4, "410"}, {5, "530"}})));
    EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));
}

// A reading the unit refuses, left with a move: the refusal shows, nothing is stored, the cell shows again what
// the table holds (none, or the stored reading) and the move stands.
TEST_P(ReadingMoves, ARefusedReadingShowsWhatTheTableHoldsAndKeepsTheMove) {
    for (const int from : {4, 5}) {
        for (const Move how : {Move::Up, Move::PageUp, Move::MouseClick, Move::Tab}) {
            SCOPED_TRACE(std::string(nameOf(how)) + " from row " + std::to_string(from));
            resetBook();
            load(QStringLiteral("2"));
            window->sGrid_M->selectCell(6, from);
            typeKeys(QStringLiteral("1234567"));
            messages().clear();
            move(how, 2);
            ASSERT_EQ(messages().messages.size(), 1u);
            EXPECT_EQ(s(messages().last().text), "本期示数不能大于水表的最大示数99999！");
            const int row = how == Move::Up ? from - 1 : how == Move::PageUp ? 1 : how == Move::MouseClick ? 2 : from;
            expectCurrent(how == Move::Tab ? 7 : 6, row);
            EXPECT_EQ(s(window->sGrid_M->cell(6, from)), from == 5 ? "510" : "");
            EXPECT_EQ(s(bookReadings()), s(expected({})));
        }
    }
    // The same on Enter: the clerk stays on the row, and the next digits start a new reading.
    resetBook();
    load(QStringLiteral("2"));
    window->sGrid_M->selectCell(6, 5);
    typeKeys(QStringLiteral("1234567"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(s(window->sGrid_M->cell(6, 5)), "510");
    expectCurrent(6, 5);
    typeKeys(QStringLiteral("530"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(s(bookReadings()), s(expected({{5, "530"}})));
}

// 导出列表 while a reading is still being typed: the row is taken or refused first, so the list holds only
// readings the table holds.
TEST_P(ReadingMoves, TheExportTakesOrRefusesAReadingBeingTyped) {
    QTemporaryDir dir;
    window->chooseSaveFile = [&] { return dir.filePath(QStringLiteral("book2")); };
    const struct {
        const char* typed;
        const char* shown;   // in the cell after the export
        const char* stored;  // the book after it
    } cases[] = {
        {"1234567", "510", "-|-|-|-|510"},
        {"530", "530", "-|-|-|-|530"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        resetBook();
        load(QStringLiteral("2"));
        window->sGrid_M->selectCell(6, 5);
        typeKeys(QString::fromLatin1(c.typed));
        window->sButD2Click();
        EXPECT_EQ(s(window->sGrid_M->cell(6, 5)), c.shown);
        EXPECT_EQ(s(bookReadings()), c.stored);
        EXPECT_EQ(s(messages().last().text), "你已经成功导出列表中的数据!");
    }
}

// Once a row is settled its reading and charge items stay as billed: every way of the grid to store it is
// refused in words and the cell shows the stored reading again; passing over the row says nothing.
TEST_P(ReadingMoves, ASettledRowKeepsItsReading) {
    enum class Way { Enter, Down, RolloverEnter, RolloverDown, RolloverClick, EdgeUp };
    const struct {
        Way way;
        const char* name;
        int row;            // the settled row, read at 10 × row + 300 … as set below
        const char* typed;  // "" passes over the row untouched
    } cases[] = {
        {Way::Enter, "Enter", 3, "320"},          {Way::Down, "Down", 3, "320"},
        {Way::RolloverEnter, "a lower reading and Enter", 3, "290"},
        {Way::RolloverDown, "a lower reading and Down", 3, "290"},
        {Way::RolloverClick, "a lower reading and a click", 3, "290"},
        {Way::EdgeUp, "Up in the first row", 1, "120"},
        {Way::Down, "passing over", 3, ""},         {Way::Enter, "Enter on the stored reading", 3, ""},
    };
    for (const char* state : {"未分配", "未打印", "已打印"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(state) + ", " + c.name);
            resetBook();
            const QString customer = bookCustomer(c.row);
            const int stored = 100 * c.row + 10;
            sql(QStringLiteral("update %1 set 本期示数 = ?, 抄表水量 = 10, 抄表水费 = 25, 容量水费 = 6, 票据状态 = ? "
                               "where 用户编号 = ?").arg(kTableA),
                {stored, QString::fromUtf8(state), customer});
            const QString before = bookReadings();
            load(QStringLiteral("2"));
            window->sGrid_M->selectCell(6, c.row);
            typeKeys(QString::fromLatin1(c.typed));
            messages().clear();
            switch (c.way) {
            case Way::Enter:
            case Way::RolloverEnter: press(Qt::Key_Return, QStringLiteral("\r")); break;
            case Way::Down:
            case Way::RolloverDown: press(Qt::Key_Down); break;
            case Way::RolloverClick: mouseClick(6, 1); break;
            case Way::EdgeUp: press(Qt::Key_Up); break;
            }
            if (*c.typed) {
                ASSERT_EQ(messages().messages.size(), 1u) << s(messages().texts().join(QLatin1Char('|')));
                EXPECT_EQ(s(messages().last().text), s(settledReadingText(customer)));
            } else {
                EXPECT_TRUE(messages().empty()) << s(messages().texts().join(QLatin1Char('|')));
            }
            EXPECT_EQ(s(window->sGrid_M->cell(6, c.row)), std::to_string(stored));
            EXPECT_EQ(s(bookReadings()), s(before));
            QSqlQuery q = sql(QStringLiteral("select 抄表水量, 抄表水费, 容量水费, 票据状态 from %1 where 用户编号 = ?").arg(kTableA),
                              {customer});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 10);
            EXPECT_EQ(Decimal::fromVariant(q.value(1)).toString(2), "25.00");
            EXPECT_EQ(Decimal::fromVariant(q.value(2)).toString(2), "6.00");
            EXPECT_EQ(s(q.value(3).toString()), state);
            sql(QStringLiteral("update %1 set 票据状态 = null").arg(kTableA));
        }
    }
}

// A double click whose first click was on a cell the keys have left since: the second click goes there too.
TEST_P(ReadingMoves, AQuickSecondClickOnACellTheKeysLeftGoesThere) {
    resetBook();
    load(QStringLiteral("2"));
    mouseClick(6, 1);
    typeKeys(QStringLiteral("110"));
    press(Qt::Key_Down);
    typeKeys(QStringLiteral("210"));
    press(Qt::Key_Down);
    expectCurrent(6, 3);
    // The window system turns the second press of a quick pair into a double click.
    StringGrid* g = window->sGrid_M;
    const QPoint at = g->visualRect(g->model()->index(1, 6)).center();
    const QPoint global = g->viewport()->mapToGlobal(at);
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g->viewport(), &twice);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g->viewport(), &up);
    expectCurrent(6, 1);
    typeKeys(QStringLiteral("120"));
    press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(s(bookReadings()), s(expected({{1, "120"}, {2, "210"}})));
    expectCurrent(6, 2);
}

// With the master meter released for invoicing, leaving a row that holds a reading writes nothing and the
// move stands.
TEST_P(ReadingMoves, ALockedMasterMeterKeepsTheMove) {
    resetBook();
    sql(QStringLiteral("update J_抄表计划 set 加锁总表 = 'M1&'"));
    load(QStringLiteral("2"));
    EXPECT_TRUE(window->MasterLocked);
    StringGrid* g = window->sGrid_M;
    g->selectCell(6, 5);
    press(Qt::Key_Up);
    expectCurrent(6, 4);
    g->selectCell(6, 5);
    mouseClick(6, 1);
    expectCurrent(6, 1);
    EXPECT_EQ(s(bookReadings()), s(expected({})));
}

QUORVEL_DB_TEST(ReadingMoves);
