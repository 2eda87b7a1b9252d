#include "console_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "dialogs.h"
#include "form_kit.h"
#include "module_window.h"
#include "pictures.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/module_loader.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"
#include "schema.h"

namespace quorvel::launcher {

const std::array<ModuleButton, 8> kModuleButtons = {{
    {"DATB", "Dll_DATB.dll", "DY_DATB", "基础数据", 0, 0},
    {"CUSV", "DLL_BUSM.dll", "DY_CUSV", "业务管理", 0, 2},
    {"MRDG", "DLL_MRDG.dll", "DY_MRDG", "抄表管理", 0, 4},
    {"INRB", "DLL_MSTM.dll", "DY_MSTM", "内部业务", 1, 2},
    {"FNCM", "DLL_FNCM.dll", "DY_FNCM", "财务管理", 1, 4},
    {"INVM", "DLL_INVM.dll", "DY_INVM", "票据管理", 2, 1},
    {"SYSQ", "DLL_QRYM.dll", "DY_QRYM", "信息查询", 2, 3},
    {"MTRM", "DLL_MTRM.dll", "DY_MTRM", "水表管理", 1, 0},
}};

namespace {

const QString kHint = QStringLiteral("提示");

QPushButton* commandButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMinimumHeight(26);
    return button;
}

QGroupBox* commandGroup(QWidget* parent)
{
    auto* group = new QGroupBox(parent);
    group->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #d8b800; margin-top: 2px; }"));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    return group;
}

}  // namespace

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit entered();
}

void ClickLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit left();
}

TFRM_SOFTKZT::TFRM_SOFTKZT(QWidget* parent)
    : QWidget(parent), MyAdoConnect(std::make_unique<Connection>()), moduleFolder_(programFolder())
{
    setObjectName(QStringLiteral("TFRM_SOFTKZT"));
    setWindowTitle(QStringLiteral("Quorvel V2010"));
    // No close box: "关闭" hides the console, "退出系统" ends the program.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    setFixedSize(687, 429);

    ensureSettingsFile();
    buildWindow();
    loadSkin(this, false);
    const QDate today = QDate::currentDate();
    LabDate->setText(dateText(today));
    LabWeek->setText(weekdayName(today));
    buildTray();
    centreOnScreen(this);
}

TFRM_SOFTKZT::~TFRM_SOFTKZT()
{
    MyAdoConnect->close();
}

void TFRM_SOFTKZT::buildWindow()
{
    auto* outer = form::flush(new QVBoxLayout(this));

    auto* top = new QLabel(this);
    top->setObjectName(QStringLiteral("Img_Top"));
    top->setFixedHeight(79);
    top->setScaledContents(true);
    top->setPixmap(makePicture(QSize(687, 79), QStringLiteral("Quorvel V2010 供水营业管理系统"), QString()));
    outer->addWidget(top);

    auto* body = form::flush(new QHBoxLayout);
    outer->addLayout(body, 1);

    // Left column: four groups of commands.
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("Img_Left"));
    column->setFixedWidth(154);
    column->setStyleSheet(QStringLiteral("#Img_Left { background-color: #2d5f94; }"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(8, 8, 8, 8);
    struct Command {
        const char* name;
        const char* caption;
        void (TFRM_SOFTKZT::*handler)();
        int group;
    };
    const Command commands[] = {
        {"bsSkinButton1", "用户登录", &TFRM_SOFTKZT::userLoginClick, 0},
        {"bsSkinButton2", "更改用户", &TFRM_SOFTKZT::changeUserClick, 0},
        {"bsSkinButton9", "密码更改", &TFRM_SOFTKZT::changePasswordClick, 0},
        {"bsSkinButton3", "断开连接", &TFRM_SOFTKZT::disconnectClick, 1},
        {"bsSkinButton8", "水厂设置", &TFRM_SOFTKZT::plantSettingsClick, 2},
        {"bsSkinButton4", "网络设置", &TFRM_SOFTKZT::networkSettingsClick, 2},
        {"bsSkinButton6", "关于...", &TFRM_SOFTKZT::aboutClick, 3},
        {"bsSkinButton7", "关闭", &TFRM_SOFTKZT::closeClick, 3},
    };
    QGroupBox* groups[4];
    for (auto& group : groups) {
        group = commandGroup(column);
        columnLayout->addWidget(group);
    }
    for (const Command& c : commands) {
        QPushButton* button = commandButton(column, c.name, QString::fromUtf8(c.caption));
        groups[c.group]->layout()->addWidget(button);
        connect(button, &QPushButton::clicked, this, c.handler);
    }
    columnLayout->addStretch(1);
    body->addWidget(column);

    // Middle: the eight module buttons and the plant label.
    auto* middle = new QWidget(this);
    middle->setObjectName(QStringLiteral("Img_Middle"));
    middle->setStyleSheet(QStringLiteral("#Img_Middle { background-color: #e6eef7; }"));
    auto* middleLayout = new QVBoxLayout(middle);
    auto* buttons = new QGridLayout;
    buttons->setHorizontalSpacing(10);
    buttons->setVerticalSpacing(14);
    for (int i = 0; i < static_cast<int>(kModuleButtons.size()); ++i) {
        const ModuleButton& b = kModuleButtons[i];
        auto* cell = new QWidget(middle);
        cell->setFixedSize(77, 77);
        auto* picture = new QLabel(cell);
        picture->setObjectName(QStringLiteral("Img_But_") + QLatin1String(b.code));
        picture->setGeometry(0, 0, 77, 77);
        picture->setPixmap(makeButtonPicture(QString::fromUtf8(b.caption)));
        auto* label = new ClickLabel(cell);
        label->setObjectName(QStringLiteral("Lab_But_") + QLatin1String(b.code));
        const int inset = i == 0 ? 1 : 2;
        label->setGeometry(inset, inset, 77 - 2 * inset, 77 - 2 * inset);
        label->setCursor(Qt::PointingHandCursor);
        label->setAttribute(Qt::WA_TranslucentBackground);
        pictures_[i] = picture;
        connect(label, &ClickLabel::clicked, this, [this, i] { moduleClick(i); });
        connect(label, &ClickLabel::entered, this, [this, i] { hover(i, true); });
        connect(label, &ClickLabel::left, this, [this, i] { hover(i, false); });
        buttons->addWidget(cell, b.row, b.column, 1, 2, Qt::AlignCenter);
    }
    middleLayout->addStretch(1);
    middleLayout->addLayout(buttons);
    middleLayout->addStretch(1);
    LabDlWater = new QLabel(QStringLiteral("登录水厂：NULL"), middle);
    LabDlWater->setObjectName(QStringLiteral("LabDlWater"));
    LabDlWater->setTextFormat(Qt::PlainText);  // a plant caption is shown as typed, never as markup
    LabDlWater->setAlignment(Qt::AlignCenter);
    LabDlWater->setFrameShape(QFrame::Box);
    LabDlWater->setStyleSheet(QStringLiteral("color: blue;"));
    middleLayout->addWidget(LabDlWater);
    body->addWidget(middle, 1);

    // Right: date, weekday, user and the web link.
    auto* right = new QWidget(this);
    right->setFixedWidth(150);
    auto* info = new QVBoxLayout(right);
    info->addWidget(new QLabel(QStringLiteral("温馨提示"), right));
    auto addRow = [&](const QString& title, QLabel*& value, const char* name) {
        info->addWidget(new QLabel(title, right));
        value = new QLabel(right);
        value->setObjectName(QString::fromLatin1(name));
        info->addWidget(value);
    };
    addRow(QStringLiteral("日期:"), LabDate, "LabDate");
    addRow(QStringLiteral("星期 :"), LabWeek, "LabWeek");
    addRow(QStringLiteral("登录用户:"), LabDlUser, "LabDlUser");
    LabDlUser->setText(QStringLiteral("<NULL>"));
    LabDlUser->setTextFormat(Qt::PlainText);
    LabDlUser->setStyleSheet(QStringLiteral("color: blue;"));
    info->addStretch(1);
    auto* link = new ClickLabel(QString::fromLatin1(kWebAddress), right);
    link->setObjectName(QStringLiteral("Lab_WzInfo"));
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &ClickLabel::clicked, this, [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebPage))); });
    Lab_WzInfo = link;
    info->addWidget(link);
    body->addWidget(right);
}

void TFRM_SOFTKZT::buildTray()
{
    bsSkinPopupMenu1 = new QMenu(this);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    auto item = [this](const QString& text, void (TFRM_SOFTKZT::*handler)()) {
        QAction* action = bsSkinPopupMenu1->addAction(text);
        connect(action, &QAction::triggered, this, [this, handler] {
            if (!moduleRunning_)
                (this->*handler)();
        });
    };
    // A line between every two items.
    item(QStringLiteral("用户登录"), &TFRM_SOFTKZT::userLoginClick);
    bsSkinPopupMenu1->addSeparator();
    item(QStringLiteral("更改用户"), &TFRM_SOFTKZT::changeUserClick);
    bsSkinPopupMenu1->addSeparator();
    item(QStringLiteral("断开连接"), &TFRM_SOFTKZT::disconnectClick);
    bsSkinPopupMenu1->addSeparator();
    item(QStringLiteral("服务器设置"), &TFRM_SOFTKZT::networkSettingsClick);
    bsSkinPopupMenu1->addSeparator();
    item(QStringLiteral("关于..."), &TFRM_SOFTKZT::aboutClick);
    bsSkinPopupMenu1->addSeparator();
    item(QStringLiteral("退出系统"), &TFRM_SOFTKZT::exitClick);

    bsTrayIcon1 = new QSystemTrayIcon(QIcon(makeTrayPicture()), this);
    bsTrayIcon1->setObjectName(QStringLiteral("bsTrayIcon1"));
    bsTrayIcon1->setToolTip(QStringLiteral("Quorvel V2010"));
    bsTrayIcon1->setContextMenu(bsSkinPopupMenu1);
    connect(bsTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (moduleRunning_ || reason == QSystemTrayIcon::Context)
            return;
        showNormal();
        raise();
        activateWindow();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        bsTrayIcon1->show();
}

bool TFRM_SOFTKZT::trayUsable() const
{
    return bsTrayIcon1 && bsTrayIcon1->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TFRM_SOFTKZT::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    centreOnScreen(this);
}

void TFRM_SOFTKZT::closeEvent(QCloseEvent* event)
{
    // A close from the window manager acts as "关闭": into the notification area, or, without one, the
    // end of the program (nothing else could end it then).
    if (!exiting_ && trayUsable()) {
        event->ignore();
        hide();
        return;
    }
    exiting_ = true;
    event->accept();
    QApplication::quit();
}

void TFRM_SOFTKZT::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayUsable())
        QTimer::singleShot(0, this, [this] {
            if (isMinimized())
                hide();
        });
}

void TFRM_SOFTKZT::hover(int index, bool inside)
{
    // Pictures under the current folder's skin folder; a missing picture keeps the one shown.
    const QString file = QStringLiteral("skin/%1%2.bmp").arg(index + 1).arg(inside ? 2 : 1);
    QPixmap picture;
    if (picture.load(file))
        pictures_[index]->setPixmap(picture);
}

void TFRM_SOFTKZT::moduleClick(int index)
{
    if (index < 0 || index >= static_cast<int>(kModuleButtons.size()))
        return;
    if (!state_.loggedIn(*MyAdoConnect)) {
        Messages::info(kHint, QStringLiteral("没有成功连接服务器,请先登录后再试!"));
        return;
    }
    const ModuleButton& b = kModuleButtons[index];
    const QString file = QString::fromLatin1(b.file);
    const QString entry = QString::fromLatin1(b.entry);
    const QString employeeNo = state_.EmployeeNo;
    const QString workArea = state_.WorkArea;
    hide();
    moduleRunning_ = true;
    const ModuleCall result = callModule(moduleFolder_, file, entry, [&](ModuleEntry call) {
        call(MyAdoConnect.get(), &employeeNo, &workArea);
    });
    moduleRunning_ = false;
    show();
    if (result == ModuleCall::FileMissing)
        Messages::info(kHint, QStringLiteral("模块文件[") + file + QStringLiteral("]无法加载!"));
    else if (result == ModuleCall::ExportMissing)
        Messages::info(kHint, QStringLiteral("模块文件[") + file + QStringLiteral("]中没有找到入口[") + entry +
                                  QStringLiteral("]!"));
}

void TFRM_SOFTKZT::userLoginClick()
{
    TFrm_GLDL dialog(*MyAdoConnect, state_, LabDlUser, LabDlWater);
    dialog.setWindowTitle(QStringLiteral("用户登录"));
    QString error;
    const bool connected = MyAdoConnect->connectStep(centralDatabaseName(), &error);
    // The connect step has closed the connection: whoever was logged in is no longer.
    state_.endLogin();
    if (!connected) {
        Messages::error(error);
        return;
    }
    try {
        // A catalogue of another schema version offers no plant.
        if (const QString refusal = schema::versionRefusal(*MyAdoConnect); !refusal.isEmpty()) {
            MyAdoConnect->close();
            Messages::info(kLoginCaption, refusal);
            return;
        }
        dialog.fillPlants(readCatalogue(*MyAdoConnect));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    dialog.exec();
}

void TFRM_SOFTKZT::changeUserClick()
{
    if (!state_.loggedIn(*MyAdoConnect)) {
        Messages::info(kHint, QStringLiteral("没有成功连接服务器,请先登录后使用本功能!"));
        return;
    }
    userLoginClick();
}

void TFRM_SOFTKZT::disconnectClick()
{
    state_.endLogin();
    MyAdoConnect->close();
}

void TFRM_SOFTKZT::networkSettingsClick()
{
    TFrm_DataBase dialog;
    dialog.setWindowTitle(QStringLiteral("网络设置"));
    dialog.exec();
    state_.endLogin();
}

void TFRM_SOFTKZT::plantSettingsClick()
{
    TFrm_SjkInfo dialog(*MyAdoConnect, centralDatabaseName());
    dialog.setWindowTitle(QStringLiteral("水厂设置"));
    state_.endLogin();
    dialog.exec();
}

void TFRM_SOFTKZT::changePasswordClick()
{
    if (state_.OperatorName.isEmpty()) {
        Messages::info(kHint, QStringLiteral("你还没有成功登录服务器，请先登录再修改密码!"));
        return;
    }
    TFrm_XGMM dialog(*MyAdoConnect, state_);
    dialog.setWindowTitle(QStringLiteral("修改密码"));
    dialog.exec();
}

void TFRM_SOFTKZT::aboutClick()
{
    TFrm_About about;
    about.exec();
}

void TFRM_SOFTKZT::closeClick()
{
    if (trayUsable())
        hide();
    else
        exitClick();  // without a notification area "退出系统" could not be reached
}

void TFRM_SOFTKZT::exitClick()
{
    exiting_ = true;
    close();
    QApplication::quit();
}

}  // namespace quorvel::launcher
