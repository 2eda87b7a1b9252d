// The screen checks of the display tests (screen_checks.h).
#include "screen_checks.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "display_support.h"
#include "module_window.h"

namespace quorvel::test {

namespace {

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

}  // namespace

void expectPainted(QWidget* window, const char* what)
{
    const bool painted = waitFor([&] { return window->isVisible() && shownShare(window) > 0.97; });
    const QImage shown = onScreen(window);
    EXPECT_TRUE(painted) << what << ": " << shownShare(window) << " of its pixels on the screen";
    EXPECT_FALSE(flat(shown)) << what << " shows one flat colour";
}

bool whenShown(const std::function<bool(QWidget*)>& match, const std::function<void(QWidget*)>& body,
               const std::function<void()>& trigger, int patience)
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

bool isModuleWindow(QWidget* w) { return w->inherits("quorvel::ModuleWindow"); }

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

void expectEveryPanelReadable(ModuleWindow* window)
{
    PanelSweep sweep(window);
    sweep.run();
    EXPECT_TRUE(sweep.faults.isEmpty()) << sweep.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sweep.unseen().isEmpty()) << window->objectName().toStdString() << " never showed "
                                          << sweep.unseen().join(QStringLiteral(", ")).toStdString();
}

}  // namespace quorvel::test
