// On a real X server with a window manager: every dialog shows its own pixels on the screen, and a module
// window opens over the whole available screen. Run by ./test.sh under a virtual X server.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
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
// loop after `patience` ms, so that the test fails instead of hanging.
bool whenShown(const std::function<bool(QWidget*)>& match, const std::function<void(QWidget*)>& body,
               const std::function<void()>& trigger, int patience = 20000)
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
    guard.setInterval(patience);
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

// ---- Every panel of a window shows each control at least as high as its text, its caption whole ----

bool isPanel(const QObject* o) { return o->objectName().startsWith(QLatin1String("sPanFrm")); }

// The panel a widget belongs to: its nearest ancestor named sPanFrm…; null outside every panel.
QWidget* panelOf(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (isPanel(p))
            return p;
    return nullptr;
}

// A combo's edit, a grid's header or a tab bar's scroll button is checked as the control it belongs to.
bool pieceOfControl(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QPlainTextEdit*>(p) ||
            qobject_cast<const QTextEdit*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// The size a control needs for one line of its font and its whole caption; 0 where nothing is asked.
QSize needed(const QWidget* w)
{
    const QFontMetrics metrics = w->fontMetrics();
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return {0, w->minimumSizeHint().height()};
    if (auto* button = qobject_cast<const QPushButton*>(w)) {
        const QStyle* style = w->style();
        const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        return {metrics.horizontalAdvance(button->text()) + frame + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w),
                w->minimumSizeHint().height()};
    }
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->minimumSizeHint();
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        return label->wordWrap() ? QSize(0, label->heightForWidth(label->width())) : label->minimumSizeHint();
    }
    if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
        int width = 0;
        for (int i = 0; i < tabs->count(); ++i)
            width += metrics.horizontalAdvance(tabs->tabText(i)) + w->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, w);
        return {width, 0};
    }
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(w))
        return {0, metrics.lineSpacing() + 2 * memo->frameWidth() + 2 * int(memo->document()->documentMargin())};
    if (auto* view = qobject_cast<const QAbstractItemView*>(w)) {
        const auto* table = qobject_cast<const QTableView*>(w);
        const int header = table && !table->horizontalHeader()->isHidden() ? table->horizontalHeader()->sizeHint().height() : 0;
        return {0, 2 * view->frameWidth() + header + metrics.height()};
    }
    return {};
}

// The part of a widget that its ancestors leave visible, in its own coordinates.
QRect visiblePart(const QWidget* w)
{
    QRect part = w->rect();
    QPoint origin;
    for (const QWidget* c = w; !c->isWindow(); c = c->parentWidget()) {
        origin += c->pos();
        part &= c->parentWidget()->rect().translated(-origin);
    }
    return part;
}

// What a grid's visible part leaves out of its columns (all of them, or the first where the grid may scroll
// them) and of its first row; empty when it shows them.
QString gridHides(const QTableView* table, bool everyColumn)
{
    const QRect port = visiblePart(table->viewport());
    const QHeaderView* header = table->horizontalHeader();
    const int columns = everyColumn || header->count() == 0 ? header->length() : header->sectionSize(header->logicalIndex(0));
    if (port.width() < columns)
        return QStringLiteral("shows %1 px of its columns' %2").arg(port.width()).arg(columns);
    if (table->model() && table->model()->rowCount() > 0 && port.height() < table->rowHeight(0))
        return QStringLiteral("shows %1 px of its first row's %2").arg(port.height()).arg(table->rowHeight(0));
    return {};
}

QString controlName(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w))
        text = button->text();
    return QString::fromLatin1(w->metaObject()->className()) + (text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Shows every panel of a module window, first each as it was built, then as the window's own buttons open
// them: each function button of the left column and each button of the main panel it opens (questions are
// answered no, dialogs that open are closed). After each step every visible control of every panel is
// measured against what its font and caption need.
class PanelSweep {
public:
    explicit PanelSweep(ModuleWindow* window) : window_(window)
    {
        for (QWidget* w : window->findChildren<QWidget*>())
            if (isPanel(w))
                panels_ << w;
    }

    void run()
    {
        // A dialog a step opens (a file choice, a preview) is closed at once.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != window_ && !isModuleWindow(modal))
                modal->close();
        });
        closer.start(100);
        for (QWidget* panel : panels_)
            showAsBuilt(panel);
        hideAll();
        const QStringList frameOwn{QStringLiteral("更改用户"), QStringLiteral("重新登录"), QStringLiteral("断开连接"),
                                   QStringLiteral("关闭系统")};
        for (QPushButton* function : window_->findChild<QWidget*>(QStringLiteral("LeftColumn"))->findChildren<QPushButton*>()) {
            if (frameOwn.contains(function->text()) || !function->isEnabled())
                continue;
            hideAll();
            function->click();
            settle();
            look(function->text());
            QWidget* main = shownMainPanel();
            if (!main)
                continue;
            QList<QPushButton*> steps;
            for (QPushButton* b : main->findChildren<QPushButton*>())
                if (panelOf(b) == main && b->text() != QStringLiteral("关闭"))
                    steps << b;
            for (QPushButton* step : steps) {
                if (!main->isVisible()) {
                    hideAll();
                    function->click();
                    settle();
                }
                if (!step->isVisible() || !step->isEnabled())
                    continue;
                step->click();
                settle();
                look(function->text() + QStringLiteral(" → ") + step->text());
                for (QWidget* panel : panels_)
                    if (panel != main && panel->isVisible() && main->isAncestorOf(panel))
                        panel->hide();
            }
        }
        hideAll();
    }

    // Every fault once, in the order found.
    QStringList faults;
    // Panels never shown.
    QStringList unseen() const
    {
        QStringList names;
        for (QWidget* panel : panels_)
            if (!seen_.contains(panel))
                names << panel->objectName();
        return names;
    }

private:
    bool isMain(const QWidget* panel) const { return panel->parentWidget() == window_->clientArea(); }

    QWidget* shownMainPanel() const
    {
        for (QWidget* panel : panels_)
            if (isMain(panel) && panel->isVisible() && panel != window_->aboutPanel && panel != window_->loginPanel)
                return panel;
        return nullptr;
    }

    void hideAll()
    {
        for (QWidget* panel : panels_)
            if (isMain(panel))
                panel->hide();
    }

    // The panel and the panels around it as the window shows them: a main panel over the client area, the
    // login and about panels on the picture, a dialog panel centred on the panel that holds it.
    void showAsBuilt(QWidget* panel)
    {
        hideAll();
        QList<QWidget*> chain;
        for (QWidget* p = panel; p; p = panelOf(p))
            chain.prepend(p);
        QList<bool> hidden;
        for (QWidget* p : chain)
            hidden << p->isHidden();
        for (QWidget* p : chain) {
            QWidget* holder = p->parentWidget();
            if (p == window_->loginPanel || p == window_->aboutPanel)
                window_->placeOnImage(p);
            else if (isMain(p))
                window_->fillClientArea(p);
            else if (!holder->layout() || holder->layout()->indexOf(p) < 0)
                p->move((holder->width() - p->width()) / 2, (holder->height() - p->height()) / 2);
            p->show();
            p->raise();
        }
        settle();
        look(QStringLiteral("as built"));
        for (int i = 0; i < chain.size(); ++i)
            chain[i]->setHidden(hidden[i]);
    }

    void look(const QString& step)
    {
        for (QWidget* panel : panels_)
            if (panel->isVisible())
                seen_.insert(panel);
        // A layout still on its way (a loaded machine) is given a moment; what stays squeezed is a fault.
        QStringList found = measure(step);
        if (!found.isEmpty())
            waitFor([&] { return (found = measure(step)).isEmpty(); }, 2000);
        for (const QString& f : found) {
            const qsizetype colon = f.indexOf(QStringLiteral(": "));
            fault(f.left(colon), f.mid(colon + 2));
        }
    }

    QStringList measure(const QString& step) const
    {
        QStringList found;
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisible() || pieceOfControl(w))
                continue;
            QWidget* panel = panelOf(w);
            const QSize need = needed(w);
            const QRect shown = visiblePart(w);
            if (!panel || (need.width() <= 0 && need.height() <= 0) || shown.isEmpty())
                continue;
            const QString where = QStringLiteral("%1 / %2 / %3").arg(window_->objectName(), panel->objectName(), controlName(w));
            if (shown.height() < need.height())
                found << where + QStringLiteral(": %1 px high, its text needs %2 (%3)").arg(shown.height()).arg(need.height()).arg(step);
            if (shown.width() < need.width())
                found << where + QStringLiteral(": %1 px wide, its caption needs %2 (%3)").arg(shown.width()).arg(need.width()).arg(step);
            // A list over the window's client area scrolls its columns as a database grid does; a dialog
            // panel's grid shows all of them.
            if (auto* table = qobject_cast<QTableView*>(w)) {
                const QString hidden = gridHides(table, !isMain(panel));
                if (!hidden.isEmpty())
                    found << where + QStringLiteral(": %1 (%2)").arg(hidden, step);
            }
        }
        return found;
    }

    void fault(const QString& where, const QString& what)
    {
        if (faulted_.contains(where))
            return;
        faulted_.insert(where);
        faults << where + QStringLiteral(": ") + what;
    }

    ModuleWindow* window_;
    QList<QWidget*> panels_;
    QSet<QWidget*> seen_;
    QSet<QString> faulted_;
};

// Runs the sweep over `window` and reports what it found.
void expectEveryPanelReadable(ModuleWindow* window)
{
    PanelSweep sweep(window);
    sweep.run();
    EXPECT_TRUE(sweep.faults.isEmpty()) << sweep.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sweep.unseen().isEmpty()) << window->objectName().toStdString() << " never showed "
                                          << sweep.unseen().join(QStringLiteral(", ")).toStdString();
}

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

TEST_P(ConsoleDisplay, EveryPanelOfEveryModuleShowsItsControlsWhole)
{
    logIn();
    showAndSettle(console.get());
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

    // The cashier logs in at the shown desk, as at the counter.
    static void logIn(counter::TFrm_INVM& w)
    {
        w.bsSkinButton1Click();
        w.sCmbBoxA1->setCurrentText(kPlant);
        w.sEditA1->setText(QStringLiteral("007"));
        w.sEditA1Exit();
        w.sEditA3->setText(QStringLiteral("pw"));
        w.sButA1Click();
    }

    std::unique_ptr<counter::TFrm_INVM> window;
    invoice::PrintTargetChooser previousChooser_;
};

TEST_P(CashDeskDisplay, PrintPreviewPaintsOverTheDesk)
{
    addRow(kTable, QStringLiteral("100001"), 1, metered("87.50"));
    showAndSettle(window.get());
    counter::TFrm_INVM& w = *window;
    logIn(w);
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

TEST_P(CashDeskDisplay, EveryPanelShowsItsControlsWhole)
{
    showAndSettle(window.get());
    counter::TFrm_INVM& w = *window;
    logIn(w);
    messages().defaultAnswer = false;
    expectEveryPanelReadable(&w);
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

// After "材料清单" the fee panels show the stored material list: the title row, at least three materials and
// all four columns, each cell whole, at the desktop's font and at a 25 % larger one. A longer list scrolls
// its rows, never its columns.
class MaterialListDisplay : public DbTest {
protected:
    // The grid's first `shown` rows are whole in every column; with `shown` its every row, nothing scrolls.
    static void expectShown(QTableWidget* grid, int rows, int shown)
    {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_TRUE(grid->horizontalHeader()->isHidden()) << "numbered column header";
        EXPECT_TRUE(grid->verticalHeader()->isHidden()) << "numbered row header";
        ASSERT_EQ(grid->rowCount(), rows);
        ASSERT_EQ(grid->columnCount(), 4);
        const auto cellShown = [&](int r, int c) {
            const QRect cell = grid->visualRect(grid->model()->index(r, c));
            return visiblePart(grid->viewport()).contains(cell) &&
                   cell.width() >= grid->fontMetrics().horizontalAdvance(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        };
        const auto allShown = [&] {
            for (int r = 0; r < shown; ++r)
                for (int c = 0; c < 4; ++c)
                    if (!cellShown(r, c))
                        return false;
            return true;
        };
        waitFor(allShown, 3000);  // the panel may still be growing to the grid on a loaded machine
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(cellShown(r, c)) << "row " << r << ", column " << c << ": cell "
                                             << describe(grid->visualRect(grid->model()->index(r, c))) << ", the grid shows "
                                             << describe(visiblePart(grid->viewport()));
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
        if (shown == rows)
            EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
    }
};

TEST_P(MaterialListDisplay, FeePanelsShowTheirTitlesMaterialsAndColumns)
{
    // Three materials for the new connection, five for the relocation.
    const QString three = QStringLiteral("镀锌钢管-DN20(15.5*12=186)#球阀-DN20(35*2=70)#水表箱-标准型(120*1=120)#");
    const QString five = three + QStringLiteral("生料带-小卷(1.5*4=6)#弯头-DN20(3.25*6=19.5)#");
    sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                       "检修人员, 抄表人员, 财务查询, 系统管理) values('0001','张三','abc',1,1,1,1,1,1,1,1,1)"));
    sql(QStringLiteral("insert into F_报装申请 (传票号, 用户编号, 申请日期, 联系人, 用水性质, 传票状态, 材料清单) "
                       "values ('KE-100001-1', '100001', '2010-05-01', '王五', '居民', '3', ?)"),
        {three});
    sql(QStringLiteral("insert into O_D移表营业 (传票号, 用户编号, 申请种类, 执行情况, 材料清单) "
                       "values ('KE-100002-2', '100002', '移表', '待缴费', ?)"),
        {five});
    const QFont desktop = QApplication::font();
    for (const double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        QFont font = desktop;
        if (desktop.pointSizeF() > 0)
            font.setPointSizeF(desktop.pointSizeF() * scale);
        else
            font.setPixelSize(qRound(desktop.pixelSize() * scale));
        QApplication::setFont(font);
        TFrm_BUSM w;
        w.attach(&conn(), QStringLiteral("0001"), kPlant);
        w.showMaximized();
        showAndSettle(&w);
        waitFor([&] { return w.isMaximized(); });

        w.bsSkinButton4Click();
        w.bsSkinSpeedButton3Click();
        w.sCmbBoxC31->setCurrentIndex(w.sCmbBoxC31->findText(QStringLiteral("KE-100001-1")));
        w.sButC34Click();
        expectShown(w.sStringGridC31, 5, 5);  // the titles, three materials and the empty row

        w.bsSkinButton11Click();
        w.control<QPushButton>(QStringLiteral("sButJ4"))->click();
        w.control<QComboBox>(QStringLiteral("sCmbBoxJ41"))->setCurrentIndex(0);
        w.control<QPushButton>(QStringLiteral("sButJ43"))->click();
        expectShown(w.control<QTableWidget>(QStringLiteral("sStringGridJ41")), 7, 4);
        w.close();
    }
    QApplication::setFont(desktop);
}

QUORVEL_DB_TEST(MaterialListDisplay);

}  // namespace
