/*
 * The counter's invoicing window, built on the ModuleWindow frame with its own settings file. The
 * constructor attaches the connection, shows a disconnected status, and points the frame's login
 * buttons at this window's handlers. It then adds four function buttons, builds the panels and
 * makes sure the settings file exists. eventFilter drives the login boxes: leaving sEditA1 runs
 * its lookup, Enter in sEditA1 moves on to sEditA3, and Enter in sEditA3 logs in.
 * FillStringGridFromQuery copies a GridData into a QTableWidget, keeping column 0 empty as a
 * marker.
 */
#include "halvex_window.h"

#include <QDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include "charging.h"
#include "form_kit.h"

namespace quorvel::counter {

using namespace quorvel::form;

namespace {

FrameLayout frameLayout()
{
    FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INVM");
    layout.caption = QStringLiteral("Quorvel---大厅开票管理");
    // eventFilter handles Enter in the password box instead of the frame.
    layout.enterInPasswordLogsIn = false;  // the counter's own login runs on Enter
    layout.skinFromProgramFolder = true;
    return layout;
}

}  // namespace

TFrm_INVM::TFrm_INVM(QWidget* parent) : ModuleWindow(frameLayout(), parent), SettingsFile(settingsFilePath())
{
    attach(&MyAdoConnect, QString(), QString());
    setStatusText(0, QStringLiteral("连接信息：与服务器断开"));
    setStatusText(1, QStringLiteral("当前用户:与服务器断开"));
    setStatusText(2, QStringLiteral("工作模块:与服务器断开"));
    setStatusText(3, QStringLiteral("工作区域:与服务器断开"));

    // The frame's first button is this program's "系统登录"; 重新登录 and 断开连接 differ from a module's.
    rewire(QStringLiteral("bsSkinButton1"), QStringLiteral("系统登录"), &TFrm_INVM::bsSkinButton1Click);
    rewire(QStringLiteral("bsSkinButton2"), QStringLiteral("重新登录"), &TFrm_INVM::bsSkinButton2Click);
    rewire(QStringLiteral("bsSkinButton3"), QStringLiteral("断开连接"), &TFrm_INVM::bsSkinButton3Click);
    rewire(QStringLiteral("sButA1"), QStringLiteral("登录"), &TFrm_INVM::sButA1Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("票样入库 ")), &QPushButton::clicked, this,
            &TFrm_INVM::bsSkinButton4Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("票样管理")), &QPushButton::clicked, this,
            &TFrm_INVM::bsSkinButton5Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("打印收费")), &QPushButton::clicked, this,
            &TFrm_INVM::bsSkinButton6Click);
    connect(addFunctionButton(QStringLiteral("bsSkinButton7"), QStringLiteral("系统设置")), &QPushButton::clicked, this,
            &TFrm_INVM::bsSkinButton7Click);

    buildLoginExtras();
    buildSettingsPanel();
    buildLayoutPanel();
    buildChargingPanel();
    // The settings file exists from the start, empty when it was missing.
    ensureSettingsFile();
}

TFrm_INVM::~TFrm_INVM() = default;

void TFrm_INVM::rewire(const QString& buttonName, const QString& caption, void (TFrm_INVM::*handler)())
{
    auto* b = findChild<QPushButton*>(buttonName);
    if (!b)
        return;
    // Drops only the button's connections to this window, so the frame's handler no longer runs
    // alongside the new one.
    b->disconnect(this);
    b->setText(caption);
    // Enabled whatever state the frame left it in.
    b->setEnabled(true);
    connect(b, &QPushButton::clicked, this, handler);
}

// ModuleWindow's own show handling is passed over.
void TFrm_INVM::showEvent(QShowEvent* event)
{
    // Not a module window: it opens with no connection and nobody logged in.
    QDialog::showEvent(event);
}

bool TFrm_INVM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEditA1 && event->type() == QEvent::FocusOut) {
        // Leaving the box because the whole window lost focus or a popup opened does not run the
        // lookup. The lookup also runs only while the login panel is visible.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box for another control of the window, not switching windows.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && loginPanel->isVisible())
            sEditA1Exit();
    } else if ((watched == sEditA1 || watched == sEditA3) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == sEditA1)
                sEditA3->setFocus();  // the exit runs the lookup
            else
                sButA1Click();
            // The key is consumed here, so the dialog's default button does not also react to
            // Enter.
            return true;
        }
    }
    return ModuleWindow::eventFilter(watched, event);
}

void TFrm_INVM::FillStringGridFromQuery(const GridData& data, QTableWidget* grid)
{
    // Blocks signals such as cell changes while the grid is rebuilt.
    const QSignalBlocker block(grid);
    grid->clear();
    grid->setColumnCount(data.headers.size() + 1);
    grid->setHorizontalHeaderLabels(QStringList{QString()} + data.headers);
    for (int c = 1; c <= data.headers.size(); ++c)
        grid->setColumnWidth(c, 70);
    // An empty result still gets one blank row; three rows give three.
    grid->setRowCount(data.rows.isEmpty() ? 1 : static_cast<int>(data.rows.size()));
    for (int r = 0; r < data.rows.size(); ++r)
        for (int c = 0; c < data.rows[r].size(); ++c)
            grid->setItem(r, c + 1, new QTableWidgetItem(data.rows[r][c]));
    // No cell is left current after the fill.
    grid->setCurrentCell(-1, -1);
}

}  // namespace quorvel::counter
