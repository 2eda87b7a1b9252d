// The water-meter window: openers, the intake dialog, search/edit/delete on the grid, return and
// calibration panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QSqlRecord>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "db_fixture.h"
#include "mtrm_window.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Drives the meter window TFrm_MTRM against the database that DbTest supplies, with each TEST_P
// case running on a fresh fixture. A test seeds E_水表信息 through addMeter or raw SQL. It then opens
// a window through openWindow, which first inserts an employee holding the requested rights. It
// calls the window's click handlers directly and checks recorded message boxes, widget state and
// table contents. A panel's opener must run before that panel's buttons are pressed, and
// messages().answerNext scripts the answer to the next yes/no question.
class MeterWindow : public DbTest {
protected:
    // Rights in the frame's order; 总表维护 and 系统管理 are the module's two.
    std::unique_ptr<TFrm_MTRM> openWindow(int keeper = 1, int admin = 1)
    {
        // The counter gives each window in a test its own employee row: the first call uses 001
        // and the second 002.
        const QString number = QStringLiteral("00%1").arg(++employees_);
        // The row must exist before attach, which is given this number;
        // OpenersCheckConnectionAndRight opens windows with 0/0 and 1/0 here to test the refusals.
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 总表维护, 系统管理) values (?, ?, ?, ?, ?)"),
            {number, QStringLiteral("表员"), QStringLiteral("pw"), keeper, admin});
        auto window = std::make_unique<TFrm_MTRM>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        // Pinning Today makes the dates the window writes independent of the clock;
        // LogRowsCarryTheDayTheStepRuns resets it to a null date to test the unpinned path.
        window->Today = QDate(2010, 5, 20);
        return window;
    }
    void addMeter(const QString& number, const QString& state)
    {
        // Only the number and the state vary per meter; tests rely on the fixed top reading 99999,
        // which shows up in the edit dialog and in the range refusals.
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 初始示数, 示数位数, 最近校验, 水表状态, 最大示数) "
                           "values (?, 'LXS-15', 0, 5, '2010-01-01', ?, 99999)"),
            {number, state});
    }
    QString state(const QString& number)
    {
        return scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?"), {number}).toString();
    }
    // Reads only the rows the model reports; with paging (see the stock-grid test) that is the
    // rows fetched so far, in grid order.
    QStringList gridNumbers(TFrm_MTRM& w)
    {
        QStringList out;
        for (int r = 0; r < w.stockQuery->rowCount(); ++r)
            out << w.stockQuery->text(r, QStringLiteral("水表编号"));
        return out;
    }
    // Keeps empty entries, so a list holding one blank item compares equal to a list of one empty
    // string.
    QStringList items(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    void select(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        // A fatal assertion in a helper returns only from the helper, so a missing item leaves the
        // current item unchanged and the test goes on with a failure recorded.
        ASSERT_FALSE(found.isEmpty());
        list->setCurrentItem(found.first());
    }
    // The table name is formatted into the SQL, so it is only called with fixed table names.
    int count(const QString& table) { return scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

private:
    // Starts at zero for every test, because each test gets its own fixture object.
    int employees_ = 0;
};

// With neither right, all three openers give the same refusal and caption, and no system log row
// is written.
TEST_P(MeterWindow, OpenersCheckConnectionAndRight)
{
    auto none = openWindow(0, 0);
    // Member-function pointers let one loop press the three openers on the same window.
    for (auto handler : {&TFrm_MTRM::bsSkinButton4Click, &TFrm_MTRM::bsSkinButton5Click, &TFrm_MTRM::bsSkinButton6Click}) {
        ((*none).*handler)();
        EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    }
    EXPECT_EQ(count(QStringLiteral("V_系统日志")), 0);

    // 总表维护 alone opens return and calibration, not the intake.
    auto keeper = openWindow(1, 0);
    // Cleared so that last() cannot still hold a refusal from the previous window.
    messages().clear();
    keeper->bsSkinButton4Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你没有该功能的操作权限!"));
    // The third status-bar slot names the module now open.
    keeper->bsSkinButton5Click();
    EXPECT_EQ(keeper->statusText(2), QStringLiteral("工作模块:水表回库"));
    EXPECT_TRUE(keeper->sPanFrmD->isVisible());
    // Opening calibration hides the return panel, so only one of them is visible at a time.
    keeper->bsSkinButton6Click();
    EXPECT_EQ(keeper->statusText(2), QStringLiteral("工作模块:水表校验"));
    EXPECT_FALSE(keeper->sPanFrmD->isVisible());
    EXPECT_EQ(keeper->sPanFrmE->title(), QStringLiteral("水表校验"));

    // After disconnecting, the opener answers with the login message even though this employee
    // holds 总表维护.
    keeper->disconnectClick();
    messages().clear();
    keeper->bsSkinButton5Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有登陆，请先登陆！"));
}

TEST_P(MeterWindow, IntakeThroughTheDialog)
{
    // A meter in use sits in the table from the start: the grid below is still empty, and the
    // count after the refused add stays at 1.
    addMeter(QStringLiteral("OLD-1"), QStringLiteral("在用"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:新表入库"));
    EXPECT_EQ(w->sPanFrmC->title(), QStringLiteral("添加新表"));
    // On success the opener writes a system log row, unlike the refused openers in the previous
    // test.
    EXPECT_EQ(scalar(QStringLiteral("select 操作 from V_系统日志")).toString(), QStringLiteral("进入水表管理->新表入库系统"));
    // No model yet: one empty entry in both lists.
    EXPECT_EQ(w->sCmbBox_CA1->count(), 1);
    EXPECT_EQ(w->sCmbBox_CC1->count(), 1);
    EXPECT_EQ(w->sCmbBox_CA1->itemText(0), QString());
    // Text boxes take no more than their columns hold.
    EXPECT_EQ(quorvel::fields::boxLimit(w->sEdit_CA1), 16);
    EXPECT_EQ(quorvel::fields::boxLimit(w->sCmbBox_CA1->lineEdit()), 32);
    EXPECT_EQ(quorvel::fields::boxLimit(w->sEdit_CA6), 50);
    EXPECT_EQ(quorvel::fields::boxLimit(w->sEdit_CC6), 50);
    EXPECT_TRUE(gridNumbers(*w).isEmpty());
    // Column 0 holds the row id, as the column-by-column comparison in the paging test shows; the
    // grid hides it.
    EXPECT_TRUE(w->sDBGrid_C->isColumnHidden(0));

    w->sEdit_CA8->setText(QStringLiteral("7"));
    // Opens the add dialog.
    w->sBut_C1Click();
    EXPECT_TRUE(w->sPanFrm_CA->isVisible());
    EXPECT_EQ(w->sPanFrm_CA->title(), QStringLiteral("添加水表"));
    EXPECT_EQ(w->sEdit_CA8->text(), QStringLiteral("7"));  // the previous count stays

    // The prefix is A, the start number 8 and the count 3, so the meters added are A-8, A-9 and
    // A-10.
    w->sEdit_CA1->setText(QStringLiteral("A"));
    w->sCmbBox_CA1->setEditText(QStringLiteral("LXS-15"));
    w->sEdit_CA3->setText(QStringLiteral("5"));
    w->sEdit_CA7->setText(QStringLiteral("8"));
    w->sEdit_CA8->setText(QStringLiteral("3"));
    // sEdit_CA5 is still empty, so the add is refused: nothing is inserted and the dialog stays
    // open.
    w->sBut_CA2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入水表校验周期！"));
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 1);
    EXPECT_TRUE(w->sPanFrm_CA->isVisible());

    // The read-only calibration box takes its date from the calendar.
    w->showCalendarFor(w->sEdit_CA5);
    EXPECT_TRUE(w->sMCalendar_CA->isVisible());
    w->sMCalendar_CA->setSelectedDate(QDate(2010, 4, 1));
    // A double click writes the date as yyyy-MM-dd into the box and hides the calendar.
    w->sMCalendar_CADblClick();
    EXPECT_EQ(w->sEdit_CA5->text(), QStringLiteral("2010-04-01"));
    EXPECT_FALSE(w->sMCalendar_CA->isVisible());

    w->sBut_CA2Click();
    EXPECT_FALSE(w->sPanFrm_CA->isVisible());
    // The grid sorts numbers as text, so A-10 comes before A-8.
    EXPECT_EQ(gridNumbers(*w), (QStringList{"A-10", "A-8", "A-9"}));
    // The fitter is the name of the logged-in employee from openWindow's row, and each new meter
    // gets its own log row.
    EXPECT_EQ(scalar(QStringLiteral("select 检修人员 from E_水表信息 where 水表编号 = 'A-8'")).toString(), QStringLiteral("表员"));
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 3);

    // The start number is emptied each time the dialog opens.
    w->sBut_C1Click();
    EXPECT_TRUE(w->sEdit_CA7->text().isEmpty());
    EXPECT_EQ(w->sEdit_CA8->text(), QStringLiteral("3"));
}

TEST_P(MeterWindow, KeyFilterLetsNumbersThrough)
{
    auto w = openWindow();
    w->bsSkinButton4Click();
    w->sBut_C1Click();
    QLineEdit* box = w->sEdit_CA7;
    box->setFocus();
    // Each press carries only text and no key code. Of these seven, only 1, '.', ':' and ';' reach
    // the box.
    for (const QString& typed : {QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("."), QStringLiteral("水"),
                                 QStringLiteral(":"), QStringLiteral("-"), QStringLiteral(";")}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
        QApplication::sendEvent(box, &press);
    }
    // Return is consumed without adding "\r" to the text.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(box->text(), QStringLiteral("1.:;"));
}

TEST_P(MeterWindow, CalendarFollowsTheDateBoxes)
{
    auto w = openWindow();
    w->activateWindow();
    // Focus changes only take effect in the active window; processEvents then delivers the focus
    // events that show or hide the calendar.
    QApplication::setActiveWindow(w.get());
    w->bsSkinButton4Click();
    // Opens the edit dialog, whose sEdit_CC4 is a date box.
    w->sBut_C2Click();
    w->sEdit_CC4->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w->sEdit_CC4->hasFocus());
    EXPECT_TRUE(w->sMCalendar_CA->isVisible());
    // Beside the dialog: none of its controls is under the calendar.
    const QRect dialog(w->sPanFrm_CC->mapTo(w->sMCalendar_CA->parentWidget(), QPoint(0, 0)), w->sPanFrm_CC->size());
    EXPECT_FALSE(w->sMCalendar_CA->geometry().intersects(dialog));
    // Into the calendar: it stays; on to another box: it hides.
    w->sMCalendar_CA->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(w->sMCalendar_CA->isVisible());
    w->sMCalendar_CA->setSelectedDate(QDate(2009, 12, 31));
    w->sMCalendar_CADblClick();
    EXPECT_EQ(w->sEdit_CC4->text(), QStringLiteral("2009-12-31"));
    w->sEdit_CC4->setFocus();
    QApplication::processEvents();
    w->sEdit_CC6->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(w->sMCalendar_CA->isVisible());
    // A refusal sends the focus to its box.
    w->sBut_CC2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入水表编号的前缀"));
    QApplication::processEvents();
    EXPECT_TRUE(w->sEdit_CC1->hasFocus());
}

TEST_P(MeterWindow, SearchEditAndDeleteOnTheGrid)
{
    // Neither meter is 正品, so the stock grid starts empty, but the search below still finds both
    // states.
    addMeter(QStringLiteral("U1"), QStringLiteral("在用"));
    addMeter(QStringLiteral("X1"), QStringLiteral("作废"));
    auto w = openWindow();
    w->bsSkinButton4Click();

    // Delete and edit with an empty list.
    messages().clear();
    // With the grid empty, delete answers with the in-use message.
    w->sBut_C3Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("水表正在使用,不可以删除!"));
    w->sBut_C2Click();
    EXPECT_TRUE(w->sEdit_CC1->text().isEmpty());
    w->sBut_CC2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入水表编号的前缀"));

    w->sBut_C4Click();
    EXPECT_EQ(w->sCmbBox_CB1->count(), 10);
    EXPECT_EQ(w->sCmbBox_CB1->itemText(0), QStringLiteral("水表编号"));
    EXPECT_TRUE(w->sCheckBox_CB1->isChecked());
    // No column is chosen when the dialog opens: "查找" asks for one.
    EXPECT_EQ(w->sCmbBox_CB1->currentIndex(), -1);
    messages().clear();
    w->sBut_CB2Click();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().text, QStringLiteral("请选择你要查找的范围."));
    EXPECT_EQ(messages().last().caption, QStringLiteral("查找提示"));
    EXPECT_TRUE(w->sPanFrm_CB->isVisible());
    w->sCmbBox_CB1->setCurrentText(QStringLiteral("水表状态"));
    w->sEdit_CB1->setText(QStringLiteral("在用"));
    // An exact match on state 在用 finds U1 only.
    w->sBut_CB2Click();
    EXPECT_EQ(gridNumbers(*w), QStringList{"U1"});

    // Edit the meter in use: its data change, its state stays.
    w->sBut_C2Click();
    EXPECT_EQ(w->sEdit_CC1->text(), QStringLiteral("U1"));
    EXPECT_EQ(w->sEdit_CC3->text(), QStringLiteral("99999"));
    w->sEdit_CC6->setText(QStringLiteral("新厂家"));
    w->sBut_CC2Click();
    EXPECT_EQ(scalar(QStringLiteral("select 生产厂家 from E_水表信息 where 水表编号 = 'U1'")).toString(), QStringLiteral("新厂家"));
    EXPECT_EQ(state(QStringLiteral("U1")), QStringLiteral("在用"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作备注 from E_水表日志")).toString(), QStringLiteral("修改水表有关信息"));
    // After saving, the grid reloads the stock list, which excludes U1 because U1 is still 在用.
    EXPECT_TRUE(gridNumbers(*w).isEmpty());  // back to the stock list

    // Delete a scrapped meter found by a fuzzy search; "no" keeps it.
    w->sBut_C4Click();
    w->sCmbBox_CB1->setCurrentText(QStringLiteral("水表编号"));
    w->sEdit_CB1->setText(QStringLiteral("X"));
    // sCheckBox_CB2 switches to a fuzzy match, so the prefix X finds X1 and not U1.
    w->sCheckBox_CB2->setChecked(true);
    w->sBut_CB2Click();
    ASSERT_EQ(gridNumbers(*w), QStringList{"X1"});
    // The scripted "no" answers the confirmation, which names the meter in brackets; the row count
    // stays at 2.
    messages().answerNext(false);
    w->sBut_C3Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("数据删除不可回复,你确实要删除水表:[X1]的信息吗?"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("删除提示"));
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 2);
    messages().answerNext(true);
    w->sBut_C3Click();
    EXPECT_EQ(count(QStringLiteral("E_水表信息")), 1);
    EXPECT_TRUE(gridNumbers(*w).isEmpty());
}

TEST_P(MeterWindow, GridCellWritesThroughToTheRow)
{
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    // The column is looked up by name, so the test does not depend on the column order.
    const int column = w->stockQuery->record().indexOf(QStringLiteral("生产厂家"));
    // setData on the model writes straight through to the table row.
    ASSERT_TRUE(w->stockQuery->setData(w->stockQuery->index(0, column), QStringLiteral("杭州")));
    EXPECT_EQ(scalar(QStringLiteral("select 生产厂家 from E_水表信息")).toString(), QStringLiteral("杭州"));
}

// Numbers, dates and texts typed into the grid are read as the dialogs read them: refused by the column's
// name, nothing stored; what they take is stored exactly.
TEST_P(MeterWindow, GridNumbersAreReadStrictlyAndStoredExactly)
{
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    // These build the expected refusal texts; a reading must lie between 0 and 999999999.
    const auto whole = [](const char* label) { return fields::notWholeText(QString::fromUtf8(label)); };
    const auto reading = [](const char* label) {
        return fields::rangeText(QString::fromUtf8(label), 0, 999999999);
    };
    struct Case {
        const char* column;
        const char* typed;
        // Cases run in order against one row, so each later case sees the values stored by the
        // earlier accepted ones.
        QString refusal;  // empty: stored as `stored`
        const char* stored;
    };
    const Case cases[] = {
        {"最大示数", "abc", whole("最大示数"), nullptr},
        {"最大示数", "-5", reading("最大示数"), nullptr},
        {"最大示数", "12.5", whole("最大示数"), nullptr},
        {"最大示数", "12.345", whole("最大示数"), nullptr},
        {"最大示数", "1234567890123456789", whole("最大示数"), nullptr},
        {"初始示数", "-5", reading("初始示数"), nullptr},
        {"初始示数", "1e3", whole("初始示数"), nullptr},
        {"初始日期", "2026-02-30", fields::notDateText(QStringLiteral("初始日期")), nullptr},
        {"最近校验", "0000-00-00", fields::notDateText(QStringLiteral("最近校验")), nullptr},
        {"最近校验", "１２", fields::notDateText(QStringLiteral("最近校验")), nullptr},
        {"生产厂家", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", fields::tooLongText(QStringLiteral("生产厂家"), 50), nullptr},
        {"规格型号", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", fields::tooLongText(QStringLiteral("规格型号"), 32), nullptr},
        // The boxes the edit dialog requires.
        {"最大示数", "", QStringLiteral("请输入水表示数最大示数！"), nullptr},
        {"规格型号", "", QStringLiteral("请选择水表型号！"), nullptr},
        {"最近校验", "", QStringLiteral("请输入水表最近校验！"), nullptr},
        {"最近校验", "2026-2-3", QString(), "2026-02-03"},
        {"生产厂家", "杭州", QString(), "杭州"},
        {"初始日期", "", QString(), ""},
        {"最大示数", "999999999", QString(), "999999999"},
        {"初始示数", "123456789", QString(), "123456789"},
        // Every reading column holds a reading of nine digits, none of ten.
        {"最大示数", "1000000000", reading("最大示数"), nullptr},
        {"初始示数", "1000000000", reading("初始示数"), nullptr},
        // The initial reading stays within the top reading, whichever of the two cells is typed.
        {"初始示数", "5", QString(), "5"},
        {"最大示数", "99999", QString(), "99999"},
        {"初始示数", "100000", QStringLiteral("初始示数不能大于水表的最大示数99999！"), nullptr},
        {"最大示数", "4", QStringLiteral("初始示数不能大于水表的最大示数4！"), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString column = QString::fromUtf8(c.column);
        // Reading the value back as text compares numbers and dates as typed strings, for example
        // 2026-2-3 read back as 2026-02-03.
        const QString stored = QStringLiteral("select cast(%1 as text) from E_水表信息").arg(column);
        // The value before the write, which a refused write must leave unchanged.
        const QString before = scalar(stored).toString();
        // An accepted write must add no message, so the count taken here is compared afterwards.
        const size_t messagesBefore = messages().messages.size();
        // Walk through the last four cases. The top reading is 999999999 and the initial reading
        // becomes 5. The top reading is then lowered to 99999. An initial reading of 100000 is
        // then refused, citing 99999. Finally a top reading of 4 is refused, because the initial
        // reading is 5.
        const bool written =
            w->stockQuery->setData(w->stockQuery->index(0, w->stockQuery->record().indexOf(column)), QString::fromUtf8(c.typed));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(written);
            EXPECT_EQ(scalar(stored).toString(), QString::fromUtf8(c.stored));
            EXPECT_EQ(messages().messages.size(), messagesBefore);
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(messages().last().text, c.refusal);
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(scalar(stored).toString(), before);
    }
}

// The grid edits what the edit dialog edits: the number, the number of digits, the state and the fitter
// take no typing and are never written from the grid.
TEST_P(MeterWindow, GridKeyStateDigitsAndFitterAreReadOnly)
{
    addMeter(QStringLiteral("S1"), QStringLiteral("正品"));
    auto w = openWindow();
    w->bsSkinButton4Click();
    // One string holds all four protected columns, with coalesce for a null fitter, so a single
    // scalar check shows whether any of them changed.
    const QString row = QStringLiteral("select 水表编号 || '|' || cast(示数位数 as text) || '|' || coalesce(检修人员, '') || '|' || "
                                       "水表状态 from E_水表信息");
    const QString before = scalar(row).toString();
    for (const char* column : {"水表编号", "示数位数", "检修人员", "水表状态"}) {
        SCOPED_TRACE(column);
        const QModelIndex cell = w->stockQuery->index(0, w->stockQuery->record().indexOf(QString::fromUtf8(column)));
        ASSERT_TRUE(cell.isValid());
        // The columns are neither editable in the view nor writable through setData.
        EXPECT_FALSE(w->stockQuery->flags(cell) & Qt::ItemIsEditable);
        EXPECT_FALSE(w->stockQuery->setData(cell, QStringLiteral("7")));
        EXPECT_EQ(scalar(row).toString(), before);
    }
    EXPECT_EQ(w->stockQuery->text(0, QStringLiteral("水表编号")), QStringLiteral("S1"));
}

TEST_P(MeterWindow, StockGridReadInPagesMatchesTheWholeSelectAndKeepsItsRowsAfterAnEdit)
{
    // Repeated and missing numbers, and meters out of stock among them.
    sql(QStringLiteral("with recursive seq(i) as (select 1 union all select i + 1 from seq where i < 60) "
                       "insert into E_水表信息 (水表编号, 规格型号, 初始示数, 示数位数, 最近校验, 水表状态, 最大示数) "
                       "select case when i % 5 = 0 then null else 'N' || (i % 9) end, 'LXS-15', i, 5, '2010-01-01', "
                       "case when i % 4 = 0 then '待回' else '正品' end, 99999 from seq"));
    const auto rows = [](QSqlQuery q) {
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < q.record().count(); ++c)
                values << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    const auto gridRows = [](mtrm::StockModel& m) {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < m.columnCount(); ++c) {
                const QVariant v = m.data(m.index(r, c));
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    auto w = openWindow();
    // Seven rows per page, so opening the panel loads exactly one page.
    w->stockQuery->setPageSize(7);
    w->stockQuery->setWindowPages(2);
    w->bsSkinButton4Click();
    EXPECT_EQ(w->stockQuery->rowCount(), 7);
    // Loads everything, so the grid can be compared row by row, id included, with the single
    // select.
    w->stockQuery->fetchUpTo(1000);
    const QString whole = QStringLiteral(
        "select id,水表编号,规格型号,初始示数,示数位数,初始日期,最近校验,生产厂家,检修人员,水表状态,最大示数 "
        "from E_水表信息 where 水表状态 = '正品' order by 水表编号, id");
    const QStringList expected = rows(sql(whole));
    ASSERT_EQ(expected.size(), 45);
    EXPECT_EQ(gridRows(*w->stockQuery), expected);

    // An edit far down the list writes that row only and the grid still holds the rows it had.
    w->stockQuery->fetchUpTo(40);
    // The row id is kept to show that the same meter is still at row 38 after the write.
    const QVariant id = w->stockQuery->rowId(38);
    const int column = w->stockQuery->record().indexOf(QStringLiteral("生产厂家"));
    int read = w->stockQuery->pagesRead();
    ASSERT_TRUE(w->stockQuery->setData(w->stockQuery->index(38, column), QStringLiteral("杭州")));
    // Only one page is read again after the write, not every page from the top of the list.
    EXPECT_EQ(w->stockQuery->pagesRead() - read, 1);  // the row's page, not the list from its start
    EXPECT_GE(w->stockQuery->rowCount(), 39);
    EXPECT_EQ(w->stockQuery->rowId(38), id);
    EXPECT_EQ(w->stockQuery->text(38, QStringLiteral("生产厂家")), QStringLiteral("杭州"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from E_水表信息 where 生产厂家 = '杭州'")).toInt(), 1);
    w->stockQuery->fetchUpTo(1000);
    EXPECT_EQ(gridRows(*w->stockQuery), rows(sql(whole)));

    // A meter another desk took out of the stock leaves the list with the edit of its row: the grid's
    // current row is the meter after it.
    w->sDBGrid_C->setCurrentIndex(w->stockQuery->index(30, column));
    const QVariant next = w->stockQuery->rowId(31);
    sql(QStringLiteral("update E_水表信息 set 水表状态 = '待回' where id = ?"), {w->stockQuery->rowId(30)});
    read = w->stockQuery->pagesRead();
    ASSERT_TRUE(w->stockQuery->setData(w->stockQuery->index(30, column), QStringLiteral("宁波")));
    EXPECT_EQ(w->stockQuery->pagesRead() - read, 1);
    // Rereading the edited row's page drops that meter, so 45 rows become 44. The current row
    // stays 30, which now holds the meter that was at 31.
    EXPECT_EQ(w->stockQuery->rowCount(), 44);
    EXPECT_EQ(w->sDBGrid_C->currentIndex().row(), 30);
    EXPECT_EQ(w->stockQuery->rowId(30), next);
    EXPECT_EQ(gridRows(*w->stockQuery), rows(sql(whole)));
}

TEST_P(MeterWindow, ReturnPanelKeepsItsRightList)
{
    addMeter(QStringLiteral("R1"), QStringLiteral("待回"));
    addMeter(QStringLiteral("R2"), QStringLiteral("待回"));
    auto w = openWindow();
    w->bsSkinButton5Click();
    EXPECT_EQ(w->sPanFrmD->title(), QStringLiteral("水表回库"));
    EXPECT_EQ(items(w->sListBox_D1), (QStringList{"R1", "R2"}));
    EXPECT_EQ(scalar(QStringLiteral("select 操作 from V_系统日志")).toString(), QStringLiteral("进入水表管理->水表回库系统"));

    // Clearing both the current row and the selection leaves nothing to move, so D1 refuses.
    w->sListBox_D1->setCurrentRow(-1);
    w->sListBox_D1->clearSelection();
    messages().clear();
    w->sBut_D1Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("请选择你需要处理的水表编号!"));

    select(w->sListBox_D1, QStringLiteral("R1"));
    // Moving a meter removes it from the left list and appends it to the right list.
    w->sBut_D1Click();
    EXPECT_EQ(items(w->sListBox_D2), QStringList{"R1"});
    EXPECT_EQ(items(w->sListBox_D1), QStringList{"R2"});

    // Closing and opening again keeps the right list; the left one lists R1 again.
    w->sBut_D5Click();
    EXPECT_FALSE(w->sPanFrmD->isVisible());
    w->bsSkinButton5Click();
    EXPECT_EQ(items(w->sListBox_D2), QStringList{"R1"});
    EXPECT_EQ(items(w->sListBox_D1), (QStringList{"R1", "R2"}));
    select(w->sListBox_D1, QStringLiteral("R2"));
    w->sBut_D1Click();

    // D3 scraps every meter in the right list, writing one log row each, and then empties the
    // right list.
    w->sBut_D3Click();
    EXPECT_EQ(state(QStringLiteral("R1")), QStringLiteral("作废"));
    EXPECT_EQ(state(QStringLiteral("R2")), QStringLiteral("作废"));
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 2);
    EXPECT_EQ(w->sListBox_D2->count(), 0);
    EXPECT_EQ(items(w->sListBox_D1), QStringList{"R1"});  // not reloaded
    w->sBut_D3Click();  // empty right list: nothing
    EXPECT_EQ(count(QStringLiteral("E_水表日志")), 2);

    // No meter waiting: one empty entry.
    w->bsSkinButton5Click();
    EXPECT_EQ(items(w->sListBox_D1), QStringList{QString()});
}

TEST_P(MeterWindow, LogRowsCarryTheDayTheStepRuns)
{
    addMeter(QStringLiteral("R1"), QStringLiteral("待回"));
    auto w = openWindow();
    w->Today = QDate();  // not pinned: the window may stay open past midnight
    w->bsSkinButton5Click();
    select(w->sListBox_D1, QStringLiteral("R1"));
    w->sBut_D1Click();
    // D4 sends the right list to 待校; the log date is today's date, because Today was cleared.
    w->sBut_D4Click();
    EXPECT_EQ(state(QStringLiteral("R1")), QStringLiteral("待校"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作时间 from E_水表日志 where 水表编号 = 'R1'")).toString(),
              dateText(QDate::currentDate()));
}

TEST_P(MeterWindow, CalibrationPassesMetersAsGood)
{
    addMeter(QStringLiteral("C1"), QStringLiteral("待校"));
    addMeter(QStringLiteral("C2"), QStringLiteral("待校"));
    auto w = openWindow();
    w->bsSkinButton6Click();
    select(w->sListBox_E1, QStringLiteral("C1"));
    w->sBut_E1Click();
    // E4 hides the calibration panel and opens the pass panel, listing the meters in E's right
    // list.
    w->sBut_E4Click();
    EXPECT_TRUE(w->sPanFrmF->isVisible());
    EXPECT_FALSE(w->sPanFrmE->isVisible());
    EXPECT_EQ(w->sPanFrmF->title(), QStringLiteral("校为正品"));
    EXPECT_EQ(items(w->sListBox_F1), QStringList{"C1"});
    EXPECT_EQ(items(w->sListBox_E2), QStringList{"C1"});

    w->sEdit_F1->setText(QStringLiteral("2010-05-18"));
    w->sMemo_F1->setPlainText(QStringLiteral("  合格  "));
    // The note is trimmed and joined to a fixed prefix. The log date comes from sEdit_F1 (05-18),
    // not from the pinned Today (05-20).
    w->sBut_F2Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("水表校验成为正品操作成功!"));
    EXPECT_EQ(state(QStringLiteral("C1")), QStringLiteral("正品"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作时间 from E_水表日志")).toString(), QStringLiteral("2010-05-18"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作备注 from E_水表日志")).toString(), QStringLiteral("校验为正品--校验说明：合格"));
    EXPECT_EQ(w->sListBox_F1->count(), 0);
    // After success the pass panel stays open with its list emptied.
    EXPECT_TRUE(w->sPanFrmF->isVisible());

    // Opening the calibration panel again empties its right list.
    w->bsSkinButton6Click();
    EXPECT_EQ(w->sListBox_E2->count(), 0);
    // C1 is now 正品, so only C2 still waits for calibration.
    EXPECT_EQ(items(w->sListBox_E1), QStringList{"C2"});
    select(w->sListBox_E1, QStringLiteral("C2"));
    w->sBut_E1Click();
    // E3 scraps the right list directly, without the pass panel.
    w->sBut_E3Click();
    EXPECT_EQ(state(QStringLiteral("C2")), QStringLiteral("作废"));
    EXPECT_EQ(scalar(QStringLiteral("select 操作备注 from E_水表日志 where 水表编号 = 'C2'")).toString(), QStringLiteral("校验作废"));
}

}  // namespace

QUORVEL_DB_TEST(MeterWindow);
