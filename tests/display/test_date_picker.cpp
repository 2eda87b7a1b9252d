// The calendar of the date boxes, with the window system's own clicks and keys: it covers none of the
// dialog's controls, and leaving the date box (a click elsewhere, Tab) hides it, so that a clerk using the
// mouse fills the meter dialog and presses its button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include "business_fixture.h"
#include "datb_window.h"
#include "display_support.h"
#include "mtrm_window.h"
#include "quorvel/texts.h"
#include "x_input.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

QPoint centreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

// Where `day` of the month the calendar shows stands on the screen.
QPoint dayOnScreen(const QCalendarWidget* calendar, int day)
{
    const auto* view = calendar->findChild<QTableView*>();
    const QAbstractItemModel* model = view->model();
    const int firstRow = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    // A day past 14 shows once: the days of the months around it stay below that.
    for (int r = firstRow; r < model->rowCount(); ++r)
        for (int c = firstColumn; c < model->columnCount(); ++c)
            if (model->index(r, c).data().toInt() == day)
                return view->viewport()->mapToGlobal(view->visualRect(model->index(r, c)).center());
    ADD_FAILURE() << "the calendar shows no day " << day;
    return {};
}

class DatePicking : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(x::available()) << "the X server has no XTest extension";
        sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 检修人员, 系统管理) values ('0901', '管理员', 'pw', 1, 1)"));
        sql(QStringLiteral("insert into E_水表型号 (水表型号) values ('C20')"));
    }

    // Runs `session` in the window's own modal loop once it has the keyboard. A box that shows meanwhile is
    // closed and its text kept: none should show.
    void runModal(QDialog* window, const std::function<void()>& session)
    {
        RealMessageBoxes boxes;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->done(0);
            }
        });
        poll.start();
        QTimer::singleShot(0, window, [&] {
            EXPECT_TRUE(waitFor([&] { return x::hasFocus(window); })) << x::focusNow();
            // The window manager maximises the window after it maps: clicks wait for its place.
            const QRect available = window->screen()->availableGeometry();
            EXPECT_TRUE(waitFor([&] {
                return window->isMaximized() && window->frameGeometry().contains(available) && x::placed(window);
            }));
            session();
            window->done(0);
        });
        window->exec();
        EXPECT_EQ(shown.join(QLatin1Char('\n')).toStdString(), "");
    }

    // A click on `box`: it takes the keyboard.
    static void clickInto(QWidget* box)
    {
        x::click(centreOf(box));
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == box; }))
            << box->objectName().toStdString() << "; " << x::focusNow();
    }

    QStringList shown;
};

// The calendar opens beside the meter dialog for either date box and hides when the clerk clicks on into
// the calibration period, the maker or the button, or tabs on; the clicked boxes take the typing, and the
// button adds the meter.
TEST_P(DatePicking, MeterDialogTakesTheClerksClicksAroundTheCalendar)
{
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    runModal(&basic, [&] {
        basic.bsSkinButton11->click();
        basic.sButH1->click();
        ASSERT_TRUE(waitFor([&] { return basic.sPanFrmHA->isVisible(); }));
        QCalendarWidget* calendar = basic.sMCalendarHA;
        const auto covers = [&](const QWidget* control) {
            const QRect shown(calendar->mapToGlobal(QPoint(0, 0)), calendar->size());
            return shown.intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
        };
        basic.sEditHA1->setText(QStringLiteral("D-1"));
        basic.sCmbBoxHA1->setEditText(QStringLiteral("C20"));
        basic.sEditHA2->setText(QStringLiteral("0"));
        basic.sEditHA3->setText(QStringLiteral("5"));
        basic.sCmbBoxHA2->setEditText(QStringLiteral("管理员"));

        struct Step {
            const char* what;
            QLineEdit* box;  // clicked, then typed into
            const char* typed;  // none: the box keeps its text
            bool calendarShown;  // after the click
        };
        const Step steps[] = {
            {"into 初始日期", basic.sEditHA4, "2024-01-05", true},
            {"on to 校验周期", basic.sEditHA6, "12", false},
            {"back to 最近校验", basic.sEditHA5, "2024-02-06", true},
            {"on to 生产厂家", basic.sEditHA7, "ABC", false},
            {"back to 初始日期", basic.sEditHA4, nullptr, true},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            clickInto(s.box);
            EXPECT_TRUE(waitFor([&] { return calendar->isVisible() == s.calendarShown; }));
            if (s.calendarShown) {
                for (QWidget* control : std::initializer_list<QWidget*>{basic.sEditHA4, basic.sEditHA5, basic.sEditHA6,
                                                                        basic.sEditHA7, basic.sButHA2})
                    EXPECT_FALSE(covers(control)) << control->objectName().toStdString();
            }
            if (!s.typed)
                continue;
            x::type(QString::fromUtf8(s.typed));
            EXPECT_TRUE(waitFor([&] { return s.box->text() == QString::fromUtf8(s.typed); }))
                << s.box->text().toStdString();
        }
        // The button takes the click with the calendar open, and the meter is added.
        x::click(centreOf(basic.sButHA2));
        EXPECT_TRUE(waitFor([&] { return count(QStringLiteral("E_水表信息")) == 1; }));
        EXPECT_FALSE(calendar->isVisible());
        EXPECT_EQ(count(QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'D-1' and 最近校验 = '2024-02-06' and "
                                                                 "初始日期 = '2024-01-05' and 校验周期 = 12 and 生产厂家 = 'ABC'")),
                  1);

        // Tab out of a date box hides the calendar too; Tab into one shows it.
        clickInto(basic.sEditHA5);
        EXPECT_TRUE(waitFor([&] { return calendar->isVisible(); }));
        x::key(Qt::Key_Tab);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == basic.sEditHA6 && !calendar->isVisible(); }))
            << x::focusNow();
        x::key(Qt::Key_Backtab);
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == basic.sEditHA5 && calendar->isVisible(); }))
            << x::focusNow();
    });
}

enum class Gesture { Click, DoubleClick, Enter };

// A day picked by a click, a double click or Enter is written into the date box, and the keyboard goes on
// there, in the dialog: typing lands in the box, Tab moves on to the dialog's next box. Each dialog opens with
// the keyboard in its first box.
TEST_P(DatePicking, KeysGoOnInTheDialogAfterAPickedDay)
{
    TFRM_DATB basic;
    basic.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));
    TFrm_MTRM meters;
    meters.attach(&conn(), QStringLiteral("0901"), QStringLiteral("一水厂"));

    struct Case {
        const char* what;
        QDialog* window;
        QLineEdit* box;  // the calendar serves it
        Gesture gesture;
        bool tab;  // Tab after the pick; else Backspace, taking the day's last digit off
        const char* typed;
        QLineEdit* lands;  // has the keyboard and the typed text
    };
    const Case cases[] = {
        {"基础数据 初始日期, double click, Tab", &basic, basic.sEditHA4, Gesture::DoubleClick, true, "2", basic.sEditHA5},
        {"基础数据 最近校验, click, Tab", &basic, basic.sEditHA5, Gesture::Click, true, "12", basic.sEditHA6},
        {"基础数据 初始日期, Enter, typing", &basic, basic.sEditHA4, Gesture::Enter, false, "9", basic.sEditHA4},
        {"新表入库 初始日期, double click, typing", &meters, meters.sEdit_CA4, Gesture::DoubleClick, false, "9",
         meters.sEdit_CA4},
        {"新表入库 最近校验, click, Tab", &meters, meters.sEdit_CA5, Gesture::Click, true, "ABC", meters.sEdit_CA6},
        {"新表入库 最近校验, Enter, Tab", &meters, meters.sEdit_CA5, Gesture::Enter, true, "ABC", meters.sEdit_CA6},
    };

    struct Dialog {
        QDialog* window;
        std::function<void()> openPanel;
        QPushButton* opener;  // 添加水表
        QLineEdit* first;
        QCalendarWidget* calendar;
    };
    const Dialog dialogs[] = {
        {&basic, [&] { basic.bsSkinButton11->click(); }, basic.sButH1, basic.sEditHA1, basic.sMCalendarHA},
        {&meters, [&] { meters.bsSkinButton4Click(); }, meters.sBut_C1, meters.sEdit_CA1, meters.sMCalendar_CA},
    };
    for (const Dialog& d : dialogs) {
        runModal(d.window, [&] {
            d.openPanel();
            for (const Case& c : cases) {
                if (c.window != d.window)
                    continue;
                SCOPED_TRACE(c.what);
                // 添加水表 empties the dialog and puts the keyboard in its first box.
                x::click(centreOf(d.opener));
                ASSERT_TRUE(waitFor([&] {
                    return QApplication::focusWidget() == d.first && x::hasFocus(d.window) && c.box->text().isEmpty();
                })) << x::focusNow();
                clickInto(c.box);
                ASSERT_TRUE(waitFor([&] { return d.calendar->isVisible(); }));
                switch (c.gesture) {
                    case Gesture::Click:
                        x::click(dayOnScreen(d.calendar, 15));
                        break;
                    case Gesture::DoubleClick:
                        x::doubleClick(dayOnScreen(d.calendar, 16));
                        break;
                    case Gesture::Enter: {
                        // The calendar takes the keyboard with a click on its header; the arrow moves the day.
                        auto* next = d.calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth"));
                        ASSERT_TRUE(next);
                        x::click(centreOf(next));
                        ASSERT_TRUE(waitFor([&] { return d.calendar->isAncestorOf(QApplication::focusWidget()); }))
                            << x::focusNow();
                        x::key(Qt::Key_Right);
                        x::key(Qt::Key_Return);
                        break;
                    }
                }
                // The day is in the box, the box has the keyboard; a single click leaves the calendar open.
                EXPECT_TRUE(waitFor([&] {
                    return QApplication::focusWidget() == c.box && x::hasFocus(d.window) &&
                           c.box->text() == dateText(d.calendar->selectedDate()) &&
                           d.calendar->isVisible() == (c.gesture == Gesture::Click);
                })) << c.box->text().toStdString() << "; " << x::focusNow();
                if (c.gesture != Gesture::Click) {
                    // A click on the box, at its end, opens the calendar again.
                    x::click(c.box->mapToGlobal(QPoint(c.box->width() - 4, c.box->height() / 2)));
                    EXPECT_TRUE(waitFor([&] { return d.calendar->isVisible(); }));
                }
                const QString picked = c.box->text();
                const QString typed = QString::fromUtf8(c.typed);
                x::key(c.tab ? Qt::Key_Tab : Qt::Key_Backspace);
                x::type(typed);
                EXPECT_TRUE(waitFor([&] {
                    return QApplication::focusWidget() == c.lands && c.lands->text() == (c.tab ? typed : picked.chopped(1) + typed);
                })) << c.lands->text().toStdString() << "; " << x::focusNow();
                EXPECT_EQ(c.box->text(), c.tab ? picked : picked.chopped(1) + typed);
            }
        });
    }
}

}  // namespace

QUORVEL_DB_TEST(DatePicking);
