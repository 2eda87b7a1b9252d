// On a real X server with a window manager: every dialog shows its own pixels on the screen, and a module
// window opens over the whole available screen. Run by ./test.sh under a virtual X server.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "busm_window.h"
#include "console_window.h"
#include "counter_fixture.h"
#include "dialogs.h"
#include "display_support.h"
#include "halvex_window.h"
#include "provision.h"
#include "quorvel/messages.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlant = QStringLiteral("一水厂");

// The window's area as the screen shows it.
QImage onScreen(const QWidget* window)
{
    const QRect area = window->geometry();
    return window->screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool flat(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// Share of the window's own pixels (its grab()) that the screen shows alike; a caret or a focus frame
// may differ.
double shownShare(QWidget* window)
{
    const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = onScreen(window);
    if (own.size() != shown.size() || own.isNull())
        return 0;
    qint64 alike = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) <= 24 && qAbs(qGreen(a) - qGreen(b)) <= 24 && qAbs(qBlue(a) - qBlue(b)) <= 24)
                ++alike;
        }
    return double(alike) / (double(own.width()) * own.height());
}

// Waits until the window is painted on the screen and checks it: its own pixels, not one flat colour.
void expectPainted(QWidget* window, const char* what)
{
    const bool painted = waitFor([&] { return window->isVisible() && shownShare(window) > 0.97; });
    const QImage shown = onScreen(window);
    EXPECT_TRUE(painted) << what << ": " << shownShare(window) << " of its pixels on the screen";
    EXPECT_FALSE(flat(shown)) << what << " shows one flat colour";
}

// Runs `body` on the first visible top-level widget that `match` accepts, once one shows; `trigger`
// opens it (usually a modal loop). Returns whether `body` ran; a window that never shows ends the modal
// loop after a while, so that the test fails instead of hanging.
bool whenShown(const std::function<bool(QWidget*)>& match, const std::function<void(QWidget*)>& body,
               const std::function<void()>& trigger)
{
    bool ran = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !match(w))
                continue;
            poll.stop();
            ran = true;
            body(w);
            return;
        }
    });
    QTimer guard;
    guard.setInterval(20000);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    guard.start();
    trigger();
    return ran;
}

// Where the X server shows a window (its client area, in root coordinates), asked of X itself: the toolkit's
// own idea of a window's place can be stale. Empty when xwininfo (x11-utils) cannot tell.
QRect shownByX(const QWidget* window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!info.waitForFinished(5000) || info.exitCode() != 0)
        return {};
    const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto value = [&](const QString& key, bool* ok) {
        return QRegularExpression(key + QStringLiteral(":\\s*(-?\\d+)")).match(out).captured(1).toInt(ok);
    };
    bool ok[4] = {};
    const QRect shown(value(QStringLiteral("Absolute upper-left X"), &ok[0]), value(QStringLiteral("Absolute upper-left Y"), &ok[1]),
                      value(QStringLiteral("Width"), &ok[2]), value(QStringLiteral("Height"), &ok[3]));
    return ok[0] && ok[1] && ok[2] && ok[3] ? shown : QRect();
}

std::string describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()).toStdString();
}

bool exposed(const QWidget* window) { return window->windowHandle() && window->windowHandle()->isExposed(); }

// Each module library carries its own copy of the frame: its windows are known by class name.
bool isModuleWindow(QWidget* w) { return w->inherits("quorvel::ModuleWindow"); }

class ConsoleDisplay : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), kPlant, plantDb(), &error)) << error.toStdString();
        sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, "
                           "总表维护, 检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
        console = std::make_unique<launcher::TFRM_SOFTKZT>();
        console->setModuleFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    }
    void TearDown() override
    {
        console.reset();
        DbTest::TearDown();
    }
    void logIn()
    {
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
                EXPECT_LE(qAbs(at.center().x() - screen.center().x()), 1) << describe(at);
                EXPECT_LE(qAbs(at.center().y() - screen.center().y()), 1) << describe(at);
                const std::string believed = "the toolkit places the dialog at " + describe(dialog->windowHandle()->geometry());

                // The plant list drops down from the plant box.
                QComboBox* plants = dialog->sCmbBoxA;
                plants->showPopup();
                QWidget* list = plants->view()->window();
                EXPECT_TRUE(waitFor([&] { return exposed(list); }));
                const QRect box(at.topLeft() + plants->pos(), plants->size());
                QRect listAt;
                EXPECT_TRUE(waitFor([&] { listAt = shownByX(list); return box.contains(listAt.topLeft()); }, 2000))
                    << "plant list " << describe(listAt) << ", plant box " << describe(box) << "; " << believed;
                plants->hidePopup();

                // A number that is no employee's: the message box opens over the dialog.
                plants->setCurrentIndex(plants->findText(kPlant));
                dialog->sEditA->setText(QStringLiteral("9999"));
                const bool boxShown = whenShown(
                    isMessageBox,
                    [&](QWidget* message) {
                        EXPECT_TRUE(waitFor([&] { return exposed(message); }));
                        QRect messageAt;
                        EXPECT_TRUE(waitFor([&] { messageAt = shownByX(message); return at.contains(messageAt.center()); }, 2000))
                            << "message box " << describe(messageAt) << ", dialog " << describe(at) << "; " << believed;
                        EXPECT_TRUE(static_cast<QMessageBox*>(message)->text().contains(QStringLiteral("职工工号不存在")))
                            << static_cast<QMessageBox*>(message)->text().toStdString();
                        static_cast<QDialog*>(message)->accept();
                    },
                    [&] { dialog->sEditAExit(); });
                EXPECT_TRUE(boxShown);
                dialog->reject();
            },
            [&] { console->userLoginClick(); });
        ASSERT_TRUE(shown);
    }
}

TEST_P(ConsoleDisplay, ModuleWindowsOpenMaximisedAndTheirMessageBoxesPaint)
{
    logIn();
    showAndSettle(console.get());
    RealMessageBoxes boxes;
    for (int button = 0; button < static_cast<int>(launcher::kModuleButtons.size()); ++button) {
        const QString code = QString::fromLatin1(launcher::kModuleButtons[button].code);
        bool boxShown = false;
        const bool windowShown = whenShown(
            isModuleWindow,
            [&](QWidget* w) {
                auto* window = static_cast<ModuleWindow*>(w);
                const QRect available = window->screen()->availableGeometry();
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
            window->resize(400, 300);  // smaller than anything it holds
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
                EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()) +
                                               2 * status->margin())
                    << status->text().toStdString();
            }
            window->close();
        },
        [&] { console->moduleClick(5); });
    EXPECT_TRUE(windowShown);
}

QUORVEL_DB_TEST(ConsoleDisplay);

class CashDeskDisplay : public CounterTest {
protected:
    void SetUp() override
    {
        CounterTest::SetUp();
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), kPlant, plantDb(), &error)) << error.toStdString();
        addCashier(QStringLiteral("007"), QStringLiteral("王五"), QStringLiteral("pw"), 1, 0);
        // No printer: the page would go to a PDF file; the test stops at the preview.
        previousChooser_ = invoice::setPrintTargetChooser(
            [](const QString& job) { return invoice::PrintTarget{QString(), invoice::newPdfPath(job)}; });
        window = std::make_unique<counter::TFrm_INVM>();
        window->today = [] { return kToday; };
    }
    void TearDown() override
    {
        window.reset();
        invoice::setPrintTargetChooser(previousChooser_);
        CounterTest::TearDown();
    }

    std::unique_ptr<counter::TFrm_INVM> window;
    invoice::PrintTargetChooser previousChooser_;
};

TEST_P(CashDeskDisplay, PrintPreviewPaintsOverTheDesk)
{
    addRow(kTable, QStringLiteral("100001"), 1, metered("87.50"));
    showAndSettle(window.get());
    counter::TFrm_INVM& w = *window;
    w.bsSkinButton1Click();
    w.sCmbBoxA1->setCurrentText(kPlant);
    w.sEditA1->setText(QStringLiteral("007"));
    w.sEditA1Exit();
    w.sEditA3->setText(QStringLiteral("pw"));
    w.sButA1Click();
    w.bsSkinButton6Click();
    w.sCmbBox_EA->setCurrentIndex(w.sCmbBox_EA->findText(kPlan));
    w.sButEA2Click();
    ASSERT_GE(w.sGrid_EB->model()->rowCount(), 1);
    w.sGrid_EBClick(0);
    w.sEdit_EE->setText(QStringLiteral("5001"));
    w.sEdit_EF->setText(QStringLiteral("100"));
    QString title;
    const bool previewShown = whenShown(
        [&](QWidget* candidate) {
            return candidate->parentWidget() == &w && qobject_cast<QDialog*>(candidate) && !isMessageBox(candidate);
        },
        [&](QWidget* preview) {
            title = preview->windowTitle();
            expectPainted(preview, "print preview");
            static_cast<QDialog*>(preview)->reject();  // nothing printed, nothing booked
        },
        [&] { w.sButEB2Click(); });
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(title, QStringLiteral("打印预览"));
}

QUORVEL_DB_TEST(CashDeskDisplay);

// The work order's print preview opens over most of the screen with its page readable, not at the dialog's
// own size with the whole page at a third of its size.
class WorkOrderPreviewDisplay : public DbTest {};

TEST_P(WorkOrderPreviewDisplay, OpensOverMostOfTheScreenWithThePageAsWideAsTheView)
{
    sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                       "检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
    sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 申请日期, 申请户主, 联系人, 联系电话, 家庭住址, 用水性质, 用户性质, "
                       "收费方式, 传票状态, 所属总表, 所属账本, 账本序号, 最小需量) values ('KE-100001-1', '100001', '2010-05-01', "
                       "'王五', '王五', '555', '一路1号', '居民', '个人用水', '用水量*用水单价', '2', 'M1', '1', '3', '5')"));
    TFrm_BUSM window;
    window.attach(&conn(), QStringLiteral("0001"), kPlant);
    showAndSettle(&window);
    messages().answerNext(true);  // "你确实要打印报装勘察单?"
    const bool previewShown = whenShown(
        [](QWidget* w) { return qobject_cast<QPrintPreviewDialog*>(w) != nullptr; },
        [&](QWidget* w) {
            auto* preview = static_cast<QPrintPreviewDialog*>(w);
            expectPainted(preview, "print preview");
            const QRect available = preview->screen()->availableGeometry();
            const QRect shown = shownByX(preview);
            EXPECT_GE(shown.width(), available.width() * 8 / 10) << describe(shown);
            EXPECT_GE(shown.height(), available.height() * 8 / 10) << describe(shown);
            EXPECT_TRUE(available.contains(shown)) << describe(shown) << " beyond " << describe(available);
            auto* page = preview->findChild<QPrintPreviewWidget*>();
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->zoomMode(), QPrintPreviewWidget::FitToWidth);
            // The A4 page at least at its own size on the screen.
            EXPECT_GE(page->zoomFactor(), 1.0);
            preview->reject();  // nothing printed
        },
        [&] { window.PrintConnectionWorkOrder(QStringLiteral("KE-100001-1"), QStringLiteral("新装勘察"), false, false, false); });
    EXPECT_TRUE(previewShown);
    window.close();
}

QUORVEL_DB_TEST(WorkOrderPreviewDisplay);

}  // namespace
