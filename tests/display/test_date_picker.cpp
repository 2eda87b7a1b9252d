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
#include <QTimer>

#include "business_fixture.h"
#include "datb_window.h"
#include "display_support.h"
#include "x_input.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

QPoint centreOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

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

}  // namespace

QUORVEL_DB_TEST(DatePicking);
