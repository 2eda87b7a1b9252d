// On a real X server with a window manager: every dialog shows its own pixels on the screen, and a module
// window opens over the whole available screen. Run by ./test.sh under a virtual X server.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include "console_window.h"
#include "db_fixture.h"
#include "dialogs.h"
#include "display_support.h"
#include "module_window.h"
#include "provision.h"
#include "screen_checks.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlant = QStringLiteral("一水厂");

// SetUp adds the plant to the catalogue and employee 0001 with every role, then builds the console
// over the built module folder. logIn skips the login dialog: it connects to the plant database
// and writes the operator, number and plant into the login state directly.
class ConsoleDisplay : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), kPlant, plantDb(), &error)) << error.toStdString();
        // Every role flag is 1, so no module button is refused for lack of a role.
        sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, "
                           "总表维护, 检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
        console = std::make_unique<launcher::TFRM_SOFTKZT>();
        console->setModuleFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    }
    void TearDown() override
    {
        // The console and its connection go before the base fixture takes the databases down.
        console.reset();
        DbTest::TearDown();
    }
    void logIn()
    {
        // If the connection fails, the assertion stops logIn and the test goes no further.
        ASSERT_TRUE(console->connection().connectStep(plantDb()));
        console->loginState().OperatorName = QStringLiteral("张三");
        console->loginState().EmployeeNo = QStringLiteral("0001");
        console->loginState().WorkArea = kPlant;
    }

    std::unique_ptr<launcher::TFRM_SOFTKZT> console;
};

TEST_P(ConsoleDisplay, LoginDialogAndMessageBoxPaintOverTheConsole)
{
    showAndSettle(console.get());
    const bool dialogShown = whenShown(
        [](QWidget* w) { return qobject_cast<launcher::TFrm_GLDL*>(w) != nullptr; },
        [](QWidget* w) {
            expectPainted(w, "login dialog");
            static_cast<QDialog*>(w)->reject();
        },
        [&] { console->userLoginClick(); });
    EXPECT_TRUE(dialogShown);

    RealMessageBoxes boxes;
    const bool boxShown = whenShown(
        isMessageBox,
        [](QWidget* w) {
            expectPainted(w, "message box over the console");
            static_cast<QDialog*>(w)->accept();
        },
        [&] { console->moduleClick(0); });  // logged out: "没有成功连接服务器,请先登录后再试!"
    EXPECT_TRUE(boxShown);
}

// The frameless login dialog opens centred; its plant list and its message boxes open over it every time, where
// the X server shows them (with a stale idea of the dialog's place they went to the screen's top-left corner).
TEST_P(ConsoleDisplay, LoginDialogsPlantListAndMessageBoxOpenOverIt)
{
    showAndSettle(console.get());
    RealMessageBoxes boxes;
    // Ten openings in a row: the plant list and the message box must land over the dialog on every
    // opening, not only on the first.
    for (int opening = 1; opening <= 10; ++opening) {
        SCOPED_TRACE(opening);
        const bool shown = whenShown(
            [](QWidget* w) { return qobject_cast<launcher::TFrm_GLDL*>(w) != nullptr; },
            [&](QWidget* w) {
                auto* dialog = static_cast<launcher::TFrm_GLDL*>(w);
                ASSERT_TRUE(waitFor([&] { return exposed(dialog); }));
                const QRect at = shownByX(dialog);
                ASSERT_FALSE(at.isEmpty()) << "xwininfo (x11-utils) cannot tell where the dialog is";
                const QRect screen = dialog->screen()->geometry();
                // Centred means the centre X reports is within one pixel of the screen's centre on
                // each axis; one pixel allows for odd sizes, such as a 401-pixel-wide dialog on a
                // 1920-pixel screen.
                EXPECT_LE(qAbs(at.center().x() - screen.center().x()), 1) << describe(at);
                EXPECT_LE(qAbs(at.center().y() - screen.center().y()), 1) << describe(at);
                // The toolkit's own belief about the dialog's place goes into the failure
                // messages, so a mismatch with where X shows it is visible.
                const std::string believed = "the toolkit places the dialog at " + describe(dialog->windowHandle()->geometry());

                // The plant list drops down from the plant box.
                QComboBox* plants = dialog->sCmbBoxA;
                plants->showPopup();
                QWidget* list = plants->view()->window();
                EXPECT_TRUE(waitFor([&] { return exposed(list); }));
                // The plant box in screen terms: the dialog's place as X reports it plus the box's
                // position. With the dialog at (760, 390) and the box at (100, 60), 200×24, the
                // list's top-left must fall within (860, 450) to (1059, 473).
                const QRect box(at.topLeft() + plants->pos(), plants->size());
                QRect listAt;
                // listAt keeps the last reading, so a timeout reports where the list actually was.
                EXPECT_TRUE(waitFor([&] { listAt = shownByX(list); return box.contains(listAt.topLeft()); }, 2000))
                    << "plant list " << describe(listAt) << ", plant box " << describe(box) << "; " << believed;
                plants->hidePopup();

                // A number that is no employee's: the message box opens over the dialog.
                plants->setCurrentIndex(plants->findText(kPlant));
                // 9999 is an employee number the fixture never adds, so leaving the box raises the
                // message box.
                dialog->sEditA->setText(QStringLiteral("9999"));
                const bool boxShown = whenShown(
                    isMessageBox,
                    [&](QWidget* message) {
                        EXPECT_TRUE(waitFor([&] { return exposed(message); }));
                        QRect messageAt;
                        // The message box counts as over the dialog when its centre, as X shows
                        // it, lies inside the dialog's rectangle.
                        EXPECT_TRUE(waitFor([&] { messageAt = shownByX(message); return at.contains(messageAt.center()); }, 2000))
                            << "message box " << describe(messageAt) << ", dialog " << describe(at) << "; " << believed;
                        EXPECT_TRUE(static_cast<QMessageBox*>(message)->text().contains(QStringLiteral("职工工号不存在")))
                            << static_cast<QMessageBox*>(message)->text().toStdString();
                        static_cast<QDialog*>(message)->accept();
                    },
                    [&] { dialog->sEditAExit(); });
                EXPECT_TRUE(boxShown);
                // Each opening closes its dialog, so the next loop opens a fresh one through
                // userLoginClick.
                dialog->reject();
            },
            [&] { console->userLoginClick(); });
        // ASSERT ends the loop at the first opening where no dialog showed.
        ASSERT_TRUE(shown);
    }
}

TEST_P(ConsoleDisplay, ModuleWindowsOpenMaximisedAndTheirMessageBoxesPaint)
{
    logIn();
    showAndSettle(console.get());
    RealMessageBoxes boxes;
    // Every module button from kModuleButtons is tried in turn, each opening its own window.
    for (int button = 0; button < static_cast<int>(launcher::kModuleButtons.size()); ++button) {
        const QString code = QString::fromLatin1(launcher::kModuleButtons[button].code);
        bool boxShown = false;
        const bool windowShown = whenShown(
            isModuleWindow,
            [&](QWidget* w) {
                auto* window = static_cast<ModuleWindow*>(w);
                const QRect available = window->screen()->availableGeometry();
                // Maximised needs both the toolkit's flag and a frame covering the available area;
                // the window manager answers after the window maps, hence the wait.
                const bool maximised = waitFor([&] {
                    return window->isMaximized() && window->frameGeometry().contains(available);
                });
                EXPECT_TRUE(maximised) << code.toStdString() << ": frame " << window->frameGeometry().width() << "x"
                                       << window->frameGeometry().height() << " at " << window->frameGeometry().x()
                                       << "," << window->frameGeometry().y();
                expectPainted(window, "module window");
                // Connected: "重新登录" answers with a message box over the window.
                boxShown = whenShown(
                    isMessageBox,
                    [&](QWidget* box) {
                        expectPainted(box, "message box over a module window");
                        static_cast<QDialog*>(box)->accept();
                    },
                    [&] { window->reloginClick(); });
                window->close();
            },
            [&] { console->moduleClick(button); });
        EXPECT_TRUE(windowShown) << code.toStdString();
        EXPECT_TRUE(boxShown) << code.toStdString();
    }
}

TEST_P(ConsoleDisplay, RestoredModuleWindowKeepsItsPanelsAndStatusTexts)
{
    logIn();
    showAndSettle(console.get());
    const bool windowShown = whenShown(
        isModuleWindow,
        [&](QWidget* w) {
            auto* window = static_cast<ModuleWindow*>(w);
            waitFor([&] { return window->isMaximized(); });
            window->showNormal();
            // 400×300 is below every panel's size, so the about panel must make the window grow.
            window->resize(400, 300);  // smaller than anything it holds
            // Restoring goes through the window manager; the width falling under 1000 shows it
            // took effect.
            waitFor([&] { return !window->isMaximized() && window->width() < 1000; }, 3000);
            window->aboutClick();
            const auto clientRect = [&] {
                return QRect(window->clientArea()->mapTo(window, QPoint()), window->clientArea()->size());
            };
            const auto panelRect = [&] {
                return QRect(window->aboutPanel->mapTo(window, QPoint()), window->aboutPanel->size());
            };
            // The window grows to the panel through the window manager, which answers when it will.
            waitFor([&] { return window->rect().contains(panelRect()) && clientRect().contains(panelRect()); }, 3000);
            const QRect client = clientRect();
            const QRect panel = panelRect();
            EXPECT_TRUE(window->rect().contains(panel)) << "about panel outside the window";
            EXPECT_TRUE(client.contains(panel)) << "about panel outside the client area";
            for (QLabel* status : window->StatusBar1->findChildren<QLabel*>()) {
                if (!status->isVisible())
                    continue;
                // Each visible status label must fit its text plus its margin on both sides: text
                // 120 pixels wide with margin 2 needs a width of at least 124.
                EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()) +
                                               2 * status->margin())
                    << status->text().toStdString();
            }
            window->close();
        },
        [&] { console->moduleClick(5); });
    EXPECT_TRUE(windowShown);
}

TEST_P(ConsoleDisplay, EveryPanelOfEveryModuleShowsItsControlsWhole)
{
    logIn();
    showAndSettle(console.get());
    // Walking every panel can raise questions; each gets "no".
    messages().defaultAnswer = false;  // nothing is deleted or submitted on a question
    for (int button = 0; button < static_cast<int>(launcher::kModuleButtons.size()); ++button) {
        const std::string code = launcher::kModuleButtons[button].code;
        const bool windowShown = whenShown(
            isModuleWindow,
            [&](QWidget* w) {
                SCOPED_TRACE(code);
                auto* window = static_cast<ModuleWindow*>(w);
                waitFor([&] { return window->isMaximized(); });
                expectEveryPanelReadable(window);
                window->close();
            },
            [&] { console->moduleClick(button); }, 600000);
        EXPECT_TRUE(windowShown) << code;
    }
}

QUORVEL_DB_TEST(ConsoleDisplay);

}  // namespace
