// The basic-data window: who may open its panels, what opening writes, the numeric key filter.
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "datb_fixture.h"

namespace quorvel::test {
namespace {

class DatbWindow : public DatbTest {};

// The twelve function buttons that the access tests click in turn; bsSkinButton4 is left out, and
// the key-filter test expects it to be disabled.
QList<QPushButton*> functionButtons(TFRM_DATB& w) {
    return {w.bsSkinButton3,  w.bsSkinButton6,  w.bsSkinButton7,  w.bsSkinButton9,
            w.bsSkinButton10, w.bsSkinButton11, w.bsSkinButton17, w.bsSkinButton12,
            w.bsSkinButton13, w.bsSkinButton14, w.bsSkinButton15, w.bsSkinButton16};
}

// Employee 002 opens the window without administrator rights, so every button must give exactly
// one information box with the refusal. No button may write to V_系统日志, and the login panel must
// stay current.
TEST_P(DatbWindow, NonAdministratorIsRefusedEveryFunctionWithoutLogRow) {
    addEmployee(QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("111111110"));
    auto w = openWindow(QStringLiteral("002"));
    for (QPushButton* b : functionButtons(*w)) {
        // Clearing before each click makes the count of one hold per button, and the object name
        // in the failure output tells which button broke it.
        messages().clear();
        b->click();
        ASSERT_EQ(messages().messages.size(), 1u) << b->objectName().toStdString();
        EXPECT_EQ(messages().last().text, QStringLiteral("你不是系统管理员,没有操作权限！"));
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(messages().last().icon, MsgIcon::Information);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from V_系统日志")), 0);
    EXPECT_EQ(w->CurrentPanel, w->loginPanel);
}

TEST_P(DatbWindow, AfterDisconnectEveryFunctionAsksForLogin) {
    auto w = openWindow();
    w->disconnectClick();
    for (QPushButton* b : functionButtons(*w)) {
        messages().clear();
        b->click();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().text, QStringLiteral("你还没有登陆，请先登陆！"));
    }
}

// The third status field (index 2) must name the module, and the log count must rise by exactly
// one where a log text is given. It must not rise at all for the meter-model panel.
TEST_P(DatbWindow, OpeningWritesOneLogRowWhereThePanelHasOne) {
    auto w = openWindow();
    struct Case {
        QPushButton* button;
        QString status;
        QString log;  // empty: no row
    };
    const QList<Case> cases{
        {w->bsSkinButton7, QStringLiteral("工作模块:员工信息管理"), QStringLiteral("进入基础数据员工信息模块")},
        {w->bsSkinButton10, QStringLiteral("工作模块:用水性质管理"), QStringLiteral("进入基础数据用水性质模块")},
        {w->bsSkinButton9, QStringLiteral("工作模块:容量水费管理"), QStringLiteral("进入基础数据容量水费设置模块")},
        {w->bsSkinButton11, QStringLiteral("工作模块:表务管理"), QStringLiteral("进入基础数据水表管理模块")},
        {w->bsSkinButton17, QStringLiteral("工作模块:水表型号管理"), QString()},
    };
    for (const Case& c : cases) {
        // Counting before and after each click ties a new row to that one button.
        const int before = count(QStringLiteral("select count(*) from V_系统日志"));
        c.button->click();
        EXPECT_EQ(w->statusText(2), c.status);
        EXPECT_TRUE(w->CurrentPanel->isVisibleTo(w.get()));
        const int after = count(QStringLiteral("select count(*) from V_系统日志"));
        if (c.log.isEmpty()) {
            EXPECT_EQ(after, before) << c.status.toStdString();
        } else {
            EXPECT_EQ(after, before + 1);
            EXPECT_EQ(logRows(c.log), 1) << c.log.toStdString();
        }
    }
    // The row carries the name of the user that openWindow() logs in with, 张三 here.
    EXPECT_EQ(scalar(QStringLiteral("select 姓名 from V_系统日志 where 操作 = ?"),
                     {QStringLiteral("进入基础数据员工信息模块")})
                  .toString(),
              QStringLiteral("张三"));
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(DatbWindow, NumericKeyFilterLetsDigitsPointColonAndSemicolonThrough) {
    auto w = openWindow();
    QLineEdit* box = w->sEditGB5;
    // Each character goes to the box as a key press with Key_unknown and the character as text, so
    // the filter decides by the text alone. sendEvent delivers the press at once.
    auto type = [&](const QString& text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(box, &press);
        }
    };
    type(QStringLiteral("12.5"));
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    box->clear();
    // Of "a-/ 7:;" the letter, minus, slash and space are dropped, and "7:;" is kept.
    type(QStringLiteral("a-/ 7:;"));
    EXPECT_EQ(box->text(), QStringLiteral("7:;"));
    EXPECT_TRUE(TFRM_DATB::numericKeyAllowed(QString(QChar(8))));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("bsSkinButton4"))->isEnabled() == false);
}

TEST_P(DatbWindow, TabLeavesANumericBox) {
    auto w = openWindow();
    w->show();
    // Focus counts only in the active window, so the window is shown and activated before hasFocus
    // is asserted.
    QApplication::setActiveWindow(w.get());
    w->bsSkinButton10->click();
    w->sButG2->click();
    ASSERT_TRUE(w->sEditGB5->isVisible());
    w->sEditGB5->setFocus();
    ASSERT_TRUE(w->sEditGB5->hasFocus());
    // Tab must move focus off the numeric box rather than be dropped like a letter.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(w->sEditGB5, &tab);
    EXPECT_FALSE(w->sEditGB5->hasFocus());
}

QUORVEL_DB_TEST(DatbWindow);

}  // namespace
}  // namespace quorvel::test
