#include "module_window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "form_kit.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/module_loader.h"
#include "quorvel/passwords.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"

namespace quorvel {

namespace {

constexpr int kLeftColumnWidth = 154;
constexpr int kPanelWidth = 445;
constexpr int kPanelHeight = 288;
const char* const kLoginCaption = "用户登录提示";

// `slot`, when given, is what a click calls.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, ModuleWindow* window = nullptr,
                        void (ModuleWindow::*slot)() = nullptr)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);  // Enter in a box must not press some button of the dialog
    button->setMinimumHeight(30);
    if (slot)
        QObject::connect(button, &QPushButton::clicked, window, slot);
    return button;
}

}  // namespace

FrameLayout FrameLayout::of(const QString& windowName, const QString& caption)
{
    FrameLayout layout;
    layout.windowName = windowName;
    layout.caption = caption;
    return layout;
}

FrameLayout& FrameLayout::frameButtons(int changeUser, int relogin, int disconnect, int about, int close)
{
    changeUserButton = QStringLiteral("bsSkinButton%1").arg(changeUser);
    reloginButton = QStringLiteral("bsSkinButton%1").arg(relogin);
    disconnectButton = QStringLiteral("bsSkinButton%1").arg(disconnect);
    return closingButtons(about, close);
}

FrameLayout& FrameLayout::closingButtons(int about, int close)
{
    aboutButton = QStringLiteral("bsSkinButton%1").arg(about);
    closeButton = QStringLiteral("bsSkinButton%1").arg(close);
    return *this;
}

FrameLayout& FrameLayout::queries(const QString& list, const QString& work)
{
    listQuery = list;
    workQuery = work;
    return *this;
}

FrameLayout& FrameLayout::skinBesideProgram()
{
    skinFromProgramFolder = true;
    return *this;
}

ModuleWindow::ModuleWindow(const FrameLayout& layout, QWidget* parent) : QDialog(parent), layout_(layout)
{
    setObjectName(layout_.windowName);
    setWindowTitle(layout_.caption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    buildFrame();
    loadSkin(this, layout_.skinFromProgramFolder);
    setWindowState(Qt::WindowMaximized);
    CurrentPanel = loginPanel;
    CurrentSubPanel = aboutPanel;
}

ModuleWindow::~ModuleWindow() = default;

void ModuleWindow::buildFrame()
{
    auto* outer = form::flush(new QVBoxLayout(this));
    auto* body = form::flush(new QHBoxLayout);
    outer->addLayout(body, 1);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("LeftColumn"));
    column->setFixedWidth(kLeftColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    auto* changeUser = makeButton(column, layout_.changeUserButton, QStringLiteral("更改用户"));
    changeUser->setEnabled(false);
    auto* relogin =
        makeButton(column, layout_.reloginButton, QStringLiteral("重新登录"), this, &ModuleWindow::reloginClick);
    auto* disconnect =
        makeButton(column, layout_.disconnectButton, QStringLiteral("断开连接"), this, &ModuleWindow::disconnectClick);
    columnLayout->addWidget(changeUser);
    columnLayout->addWidget(relogin);
    columnLayout->addWidget(disconnect);
    columnLayout->addSpacing(12);
    functionColumn_ = new QVBoxLayout;
    columnLayout->addLayout(functionColumn_);
    columnLayout->addStretch(1);
    auto* about = makeButton(column, layout_.aboutButton, QStringLiteral("关于..."), this, &ModuleWindow::aboutClick);
    auto* closeSystem =
        makeButton(column, layout_.closeButton, QStringLiteral("关闭系统"), this, &ModuleWindow::closeSystemClick);
    columnLayout->addWidget(about);
    columnLayout->addWidget(closeSystem);
    body->addWidget(column);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    clientArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    clientArea_->installEventFilter(this);
    body->addWidget(clientArea_, 1);

    Image5 = new QLabel(clientArea_);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setAlignment(Qt::AlignCenter);
    Image5->setStyleSheet(QStringLiteral("background-color: #dfe8f2;"));

    // Login panel.
    loginPanel = new QGroupBox(QStringLiteral("系统登录"), clientArea_);
    loginPanel->setObjectName(layout_.loginPanel);
    loginPanel->resize(kPanelWidth, kPanelHeight);
    auto* grid = new QGridLayout(loginPanel);
    grid->setContentsMargins(40, 30, 40, 20);
    sEditA1 = form::edit(loginPanel, QStringLiteral("sEditA1"), true);
    sEditA2 = form::edit(loginPanel, QStringLiteral("sEditA2"), true);
    sEditA3 = form::edit(loginPanel, QStringLiteral("sEditA3"));
    sEditA3->setEchoMode(QLineEdit::Password);
    sEditA3->installEventFilter(this);
    form::labelledRows(grid, {QStringLiteral("职工工号"), QStringLiteral("职工姓名"), QStringLiteral("登录密码")},
                       {sEditA1, sEditA2, sEditA3});
    form::closingRow(grid, 3, makeButton(loginPanel, layout_.loginButton, QStringLiteral("登录"), this, &ModuleWindow::loginClick),
                     makeButton(loginPanel, layout_.loginCancelButton, QStringLiteral("取消"), this,
                                &ModuleWindow::cancelClick));
    loginPanel->hide();

    // About panel.
    aboutPanel = new QGroupBox(QStringLiteral("关于程序"), clientArea_);
    aboutPanel->setObjectName(layout_.aboutPanel);
    aboutPanel->resize(kPanelWidth, kPanelHeight);
    auto* aboutLayout = new QVBoxLayout(aboutPanel);
    auto* aboutPicture = new QLabel(QStringLiteral("Quorvel V2010\n\n供水营业管理系统"), aboutPanel);
    aboutPicture->setAlignment(Qt::AlignCenter);
    aboutPicture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    aboutLayout->addWidget(aboutPicture, 1);
    auto* aboutOk =
        makeButton(aboutPanel, layout_.aboutOkButton, QStringLiteral("确定"), this, &ModuleWindow::cancelClick);
    aboutLayout->addWidget(aboutOk, 0, Qt::AlignHCenter);
    aboutPanel->hide();

    // Status bar: three fixed panels, the work area takes the rest.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[4] = {250, 250, 250, 50};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel(StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i < 3)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(panel, i < 3 ? 0 : 1);
        statusPanels_[i] = panel;
    }
    outer->addWidget(StatusBar1);

    listQuery_ = new PagedListModel(this);
    listQuery_->setObjectName(layout_.listQuery);
    if (!layout_.workQuery.isEmpty()) {
        workQuery_ = new PagedListModel(this);
        workQuery_->setObjectName(layout_.workQuery);
    }
}

void ModuleWindow::attach(Connection* connection, const QString& employeeNo, const QString& workArea)
{
    SharedConnection = connection;
    if (SharedConnection) {
        SharedConnection->registerModel(listQuery_);
        if (workQuery_)
            SharedConnection->registerModel(workQuery_);
    }
    EmployeeNo = employeeNo;
    WorkArea = workArea;
}

bool ModuleWindow::isConnected() const
{
    return SharedConnection && SharedConnection->isOpen();
}

bool ModuleWindow::readEmployee()
{
    if (!SharedConnection)
        return false;
    try {
        // Several rows may share a number; the first in insertion order is the employee everywhere.
        QSqlQuery row = SharedConnection->exec(
            QStringLiteral("select 职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, "
                           "检修人员, 抄表人员, 财务查询, 系统管理, id from A_职工信息 where 职工工号 = ? order by id"),
            {EmployeeNo});
        if (!row.next())
            return false;
        std::array<int, kRightCount> flags{};
        for (int i = 0; i < kRightCount; ++i) {
            const QVariant value = row.value(3 + i);
            if (value.isNull())
                continue;
            bool whole = false;
            flags[i] = value.toString().toInt(&whole);
            if (!whole)
                return false;
        }
        RightFlags = flags;
        sEditA1->setText(row.value(0).toString());
        OperatorName = row.value(1).toString();
        storedPassword_ = row.value(2).toString();
        employeeRowId_ = row.value(12);
        sEditA2->setText(OperatorName);
    } catch (...) {
        return false;
    }
    setStatusText(0, QStringLiteral("连接信息：成功连接到服务器"));
    setStatusText(1, QStringLiteral("用户信息：当前用户") + OperatorName);
    setStatusText(2, QStringLiteral("工作模块:无任何操作"));
    setStatusText(3, QStringLiteral("工作区域:") + WorkArea);
    return true;
}

void ModuleWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shownOnce_ || event->spontaneous())
        return;
    opened_.start();
    shownOnce_ = true;
    form::holdPanelContents(this);
    bool ok = false;
    try {
        beforeEmployeeRead();
        ok = readEmployee();
    } catch (...) {
        ok = false;
    }
    // Closing from inside show would leave the modal loop running: close once it runs.
    if (!ok)
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
}

void ModuleWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The window opens maximised. Some window managers drop the state the window was mapped with while
    // the console hides (the window then shows at its smallest size); ask again while the window is
    // opening, never after, so a window the user restores stays restored.
    constexpr qint64 kOpening = 3000;
    if (event->type() != QEvent::WindowStateChange || !opened_.isValid() || opened_.elapsed() > kOpening)
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
            setWindowState(windowState() | Qt::WindowMaximized);
    });
}

void ModuleWindow::keyPressEvent(QKeyEvent* event)
{
    // Only "关闭系统" and the window's close box end the module.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // Enter in a list grid moves the grid; it presses no button of the window (a panel's first button
    // would open its dialog over the grid).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QWidget* w = QApplication::focusWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(w)) {
                event->accept();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

bool ModuleWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == clientArea_ && event->type() == QEvent::Resize) {
        Image5->setGeometry(clientArea_->rect());
        Image5->lower();
        followClientArea();
    } else if (watched == sEditA3 && event->type() == QEvent::KeyPress && layout_.enterInPasswordLogsIn) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loginClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString ModuleWindow::statusText(int panel) const
{
    return panel >= 0 && panel < 4 ? statusPanels_[panel]->text() : QString();
}

void ModuleWindow::setStatusText(int panel, const QString& text)
{
    if (panel < 0 || panel >= 4)
        return;
    QLabel* label = statusPanels_[panel];
    label->setText(text);
    // A panel is as wide as the frame says, wider when its text needs it, so a restored window shows it whole.
    const int widths[4] = {250, 250, 250, 50};
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() + label->frameWidth() * 2 + 4;
    if (panel < 3)
        label->setFixedWidth(qMax(widths[panel], needed));
    else
        label->setMinimumWidth(qMax(widths[panel], needed));
}

void ModuleWindow::fillClientArea(QWidget* panel)
{
    panel->setGeometry(clientArea_->rect());
    if (!filled_.contains(panel))
        filled_.append(panel);
}

void ModuleWindow::placeOnImage(QWidget* panel)
{
    const QRect picture = Image5->geometry();
    panel->move(picture.left() + picture.width() / 2 - panel->width() / 2,
                picture.height() / 2 - panel->height() / 2);
    keepInside(panel, nullptr);
}

void ModuleWindow::showCentred(QWidget* panel, const QWidget* host)
{
    panel->move(host->width() / 2 - panel->width() / 2, host->height() / 2 - panel->height() / 2);
    keepInside(panel, host);
    panel->show();
    panel->raise();
}

void ModuleWindow::keepInside(QWidget* panel, const QWidget* host)
{
    // A restored window never gets smaller than a dialog panel it shows.
    clientArea_->setMinimumSize(clientArea_->minimumSize().expandedTo(panel->size()));
    for (const Placed& p : placed_)
        if (p.panel == panel && p.host == host)
            return;
    placed_.append({panel, host});
}

void ModuleWindow::followClientArea()
{
    // Main panels keep filling the client area and dialog panels stay centred when the window's size changes.
    for (const QPointer<QWidget>& panel : filled_)
        if (panel && panel->isVisibleTo(this))
            panel->setGeometry(clientArea_->rect());
    for (const Placed& p : placed_) {
        if (!p.panel || !p.panel->isVisibleTo(this) || (p.host && !p.host->isVisibleTo(this)))
            continue;
        const QSize around = p.host ? p.host->size() : clientArea_->size();
        p.panel->move(around.width() / 2 - p.panel->width() / 2, around.height() / 2 - p.panel->height() / 2);
    }
}

void ModuleWindow::switchPanel(QWidget* panel)
{
    if (CurrentPanel)
        CurrentPanel->hide();
    CurrentPanel = panel;
}

QPushButton* ModuleWindow::addFunctionButton(const QString& objectName, const QString& caption)
{
    auto* button = makeButton(this, objectName, caption);
    functionColumn_->addWidget(button);
    return button;
}

void ModuleWindow::loginClick()
{
    const QString typed = sEditA3->text();  // the window does not trim what was typed
    const PasswordCheck check = checkPassword(typed, trimBlanks(storedPassword_));
    if (check == PasswordCheck::Mismatch) {
        Messages::info(kLoginCaption, QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
        sEditA3->clear();
        sEditA3->setFocus();
        return;
    }
    if (!SharedConnection)
        return;
    QString error;
    if (!SharedConnection->open(SharedConnection->params(), &error)) {
        Messages::error(error);
        return;
    }
    if (check == PasswordCheck::MatchPlainText)
        upgradeStoredPassword(typed);
    setStatusText(0, QStringLiteral("连接信息：成功连接到服务器"));
    setStatusText(1, QStringLiteral("用户信息：当前用户[") + sEditA2->text() + QStringLiteral("]"));
    setStatusText(2, QStringLiteral("工作模块:无任何操作"));
    if (CurrentPanel)
        CurrentPanel->hide();
}

void ModuleWindow::upgradeStoredPassword(const QString& typed)
{
    if (const std::optional<QString> hash = replacePlainPassword(*SharedConnection, employeeRowId_, storedPassword_, typed))
        storedPassword_ = *hash;
}

void ModuleWindow::cancelClick()
{
    if (CurrentPanel)
        CurrentPanel->hide();
}

void ModuleWindow::reloginClick()
{
    if (isConnected()) {
        Messages::info(kLoginCaption, QStringLiteral("网络没有断开，不需要重新连接！"));
        return;
    }
    switchPanel(loginPanel);
    placeOnImage(loginPanel);
    sEditA3->clear();
    loginPanel->show();
    loginPanel->raise();
    sEditA3->setFocus();
}

void ModuleWindow::disconnectClick()
{
    if (SharedConnection)
        SharedConnection->close();
    showDisconnected(3);
}

void ModuleWindow::showDisconnected(int statusPanels)
{
    const QString texts[] = {QStringLiteral("连接信息：NULL"), QStringLiteral("用户信息：NULL"),
                             QStringLiteral("工作模块:NULL"), QStringLiteral("工作区域:NULL")};
    for (int i = 0; i < statusPanels; ++i)
        setStatusText(i, texts[i]);
    if (CurrentPanel)
        CurrentPanel->hide();
}

void ModuleWindow::aboutClick()
{
    switchPanel(aboutPanel);
    placeOnImage(aboutPanel);
    setStatusText(2, QStringLiteral("工作模块:关于程序"));
    aboutPanel->show();
    aboutPanel->raise();
}

void ModuleWindow::closeSystemClick()
{
    close();
}

void loadSkin(QWidget* window, bool fromProgramFolder)
{
    const QString folder = (fromProgramFolder ? programFolder() : QDir::currentPath()) + QStringLiteral("/skin/");
    if (!QFileInfo::exists(folder + QStringLiteral("skin.ini")))
        return;
    const QString sheet =
        ProfileFile(folder + QStringLiteral("skin.ini")).readString(QStringLiteral("Skin"), QStringLiteral("StyleSheet"));
    if (sheet.isEmpty())
        return;
    QFile file(folder + QFileInfo(sheet).fileName());
    if (file.open(QIODevice::ReadOnly))
        window->setStyleSheet(QString::fromUtf8(file.readAll()));
}

}  // namespace quorvel
