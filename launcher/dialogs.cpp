#include "dialogs.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "console_logic.h"
#include "form_kit.h"
#include "pictures.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"
#include "schema.h"

namespace quorvel::launcher {

namespace {

const QString kHint = QStringLiteral("提示");

QLineEdit* makeEdit(QWidget* parent, const QString& name, bool masked = false)
{
    QLineEdit* edit = form::edit(parent, name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A settings dialog's label/box rows over its "保存" and "关闭" (which rejects); returns "保存".
QPushButton* settingsForm(QDialog* dialog, std::initializer_list<std::pair<QString, QLineEdit*>> rows,
                          QPushButton** close)
{
    auto* grid = new QGridLayout(dialog);
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(new QLabel(label, dialog), row, 0);
        grid->addWidget(box, row++, 1);
    }
    QPushButton* save = form::button(dialog, QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("保存"));
    *close = form::button(dialog, QStringLiteral("bsSkinSpeedButton2"), QStringLiteral("关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(*close);
    grid->addLayout(buttons, row, 0, 1, 2);
    QObject::connect(*close, &QPushButton::clicked, dialog, &QDialog::reject);
    return save;
}

// The focus went to another control of the dialog: a message box or a menu taking the focus, or another
// window being activated, is no "exit" (otherwise the lookup's own message box would run it again).
bool leavesWithinDialog(const QFocusEvent* event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A fixed dialog without border icons.
void makeFixedDialog(QDialog* dialog, int width, int height)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setFixedSize(width, height);
}

}  // namespace

DragByPicture::DragByPicture(QWidget* window, QWidget* picture) : QObject(picture), window_(window)
{
    picture->installEventFilter(this);
}

bool DragByPicture::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        grab_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        dragging_ = true;
        break;
    case QEvent::MouseMove:
        if (dragging_) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            window_->move(window_->x() + at.x() - grab_.x(), window_->y() + at.y() - grab_.y());
        }
        break;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + area.width() / 2 - window->width() / 2, area.y() + area.height() / 2 - window->height() / 2);
}

// ---- Server settings ----

TFrm_DataBase::TFrm_DataBase(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_DataBase"));
    makeFixedDialog(this, 281, 116);
    bsSkinEdit1 = makeEdit(this, QStringLiteral("bsSkinEdit1"));
    bsSkinEdit3 = makeEdit(this, QStringLiteral("bsSkinEdit3"));
    // The original showed the password as typed; here it is masked.
    bsSkinEdit2 = makeEdit(this, QStringLiteral("bsSkinEdit2"), true);
    bsSkinSpeedButton1 = settingsForm(this,
                                      {{QStringLiteral("服务器地址:"), bsSkinEdit1},
                                       {QStringLiteral("数据库用户"), bsSkinEdit3},
                                       {QStringLiteral("数据库密码:"), bsSkinEdit2}},
                                      &bsSkinSpeedButton2);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TFrm_DataBase::saveClick);
}

void TFrm_DataBase::saveClick()
{
    const QString server = trimBlanks(bsSkinEdit1->text());
    const QString password = trimBlanks(bsSkinEdit2->text());
    const QString user = trimBlanks(bsSkinEdit3->text());
    if (!form::allGiven({{server, QStringLiteral("你还没有输入服务器地址,请输入服务器地址!")},
                         {password, QStringLiteral("数据库密码没有输入,请输入!")}}))
        return;
    if (!DatabaseSettings{server, user, password}.save()) {
        Messages::error(QStringLiteral("无法写入设置文件 %1").arg(settingsFilePath()));
        return;
    }
    Messages::info(kHint, QStringLiteral("服务器地址成功设置!"));
    accept();
}

// ---- Plant catalogue ----

TFrm_SjkInfo::TFrm_SjkInfo(Connection& connection, QString centralCatalogue, QWidget* parent)
    : QDialog(parent), connection_(connection), central_(std::move(centralCatalogue))
{
    setObjectName(QStringLiteral("TFrm_SjkInfo"));
    makeFixedDialog(this, 281, 99);
    bsSkinEdit1 = makeEdit(this, QStringLiteral("bsSkinEdit1"));
    bsSkinEdit2 = makeEdit(this, QStringLiteral("bsSkinEdit2"));
    fields::limitLength(bsSkinEdit1, kPlantCaptionSize);
    fields::limitLength(bsSkinEdit2, kPlantNameSize);
    bsSkinSpeedButton1 = settingsForm(
        this, {{QStringLiteral("水 厂 名 称"), bsSkinEdit1}, {QStringLiteral("水厂数据库"), bsSkinEdit2}}, &bsSkinSpeedButton2);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TFrm_SjkInfo::saveClick);
}

void TFrm_SjkInfo::saveClick()
{
    const QString caption = trimBlanks(bsSkinEdit1->text());
    const QString database = trimBlanks(bsSkinEdit2->text());
    if (!form::allGiven({{caption, QStringLiteral("你还没有输入登陆水厂的名称,请输入登陆水厂名称!")},
                         {database, QStringLiteral("你还没有输入登陆水厂的数据库名称，请输入数据库名称")}}))
        return;
    const Outcome added = addPlant(connection_, central_, caption, database);
    if (added.kind == Outcome::Kind::Refused)
        return Messages::info(added.caption, added.text);  // the dialog stays open
    if (added.done())
        Messages::info(kHint, QStringLiteral("你已经对水厂名称和数据库设置成功!"));
    else
        Messages::info(kLoginCaption, kConnectFailure);
    accept();
}

// ---- Login ----

TFrm_GLDL::TFrm_GLDL(Connection& connection, LoginState& state, QLabel* userLabel, QLabel* plantLabel,
                     QWidget* parent)
    : QDialog(parent), connection_(connection), state_(state), userLabel_(userLabel), plantLabel_(plantLabel)
{
    setObjectName(QStringLiteral("TFrm_GLDL"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(443, 271);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(0, 0, 443, 271);
    picture->setPixmap(makePicture(QSize(443, 271), QStringLiteral("用户登录"), QString()));
    new DragByPicture(this, picture);

    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: white;"));
        l->setGeometry(90, y, 90, 24);
    };
    // The rows start below the picture's caption "用户登录".
    label(QStringLiteral("登录水厂"), 96);
    label(QStringLiteral("工          号"), 126);
    label(QStringLiteral("用户姓名"), 156);
    label(QStringLiteral("密          码"), 186);
    sCmbBoxA = new QComboBox(this);
    sCmbBoxA->setObjectName(QStringLiteral("sCmbBoxA"));
    sCmbBoxA->setEditable(false);
    sCmbBoxA->setGeometry(185, 96, 170, 24);
    sEditA = makeEdit(this, QStringLiteral("sEditA"));
    sEditA->setGeometry(185, 126, 170, 24);
    sEditB = makeEdit(this, QStringLiteral("sEditB"));
    sEditB->setReadOnly(true);
    sEditB->setGeometry(185, 156, 170, 24);
    sEditC = makeEdit(this, QStringLiteral("sEditC"), true);
    sEditC->setGeometry(185, 186, 170, 24);
    bsSkinSpeedButton1 = form::button(this, QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("确定"));
    bsSkinSpeedButton1->setGeometry(185, 226, 80, 28);
    bsSkinSpeedButton2 = form::button(this, QStringLiteral("bsSkinSpeedButton2"), QStringLiteral("取消"));
    bsSkinSpeedButton2->setGeometry(275, 226, 80, 28);
    // Speed buttons take no focus: pressing one does not leave the number box.
    bsSkinSpeedButton1->setFocusPolicy(Qt::NoFocus);
    bsSkinSpeedButton2->setFocusPolicy(Qt::NoFocus);
    setTabOrder(sEditA, sEditB);
    setTabOrder(sEditB, sEditC);
    setTabOrder(sEditC, sCmbBoxA);

    sEditA->installEventFilter(this);
    sEditC->installEventFilter(this);
    // By entry, not by text: two entries of one caption are two plants.
    connect(sCmbBoxA, &QComboBox::currentIndexChanged, this, &TFrm_GLDL::sCmbBoxAChange);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TFrm_GLDL::bsSkinSpeedButton1Click);
    connect(bsSkinSpeedButton2, &QPushButton::clicked, this, &TFrm_GLDL::bsSkinSpeedButton2Click);
    // Placed before its native window exists. Moved while being shown, the frameless dialog's move reached the
    // toolkit after the window manager had framed it but not yet placed the frame: the toolkit took it to sit at
    // 0,0 for good (the window manager, not moving it, sends no later notice), and its plant list and message
    // boxes opened in the screen's top-left corner.
    centreOnScreen(this);
}

void TFrm_GLDL::fillPlants(const std::vector<Plant>& plants)
{
    const QSignalBlocker block(sCmbBoxA);
    sCmbBoxA->clear();
    for (const Plant& plant : plants)
        sCmbBoxA->addItem(plant.caption, plant.database);
    sCmbBoxA->setCurrentIndex(-1);  // nothing chosen until the user picks a plant
}

void TFrm_GLDL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    sEditB->clear();
    sEditA->setFocus();
}

bool TFrm_GLDL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEditA) {
        if (event->type() == QEvent::FocusOut && leavesWithinDialog(static_cast<QFocusEvent*>(event)))
            sEditAExit();
        else if (isEnter(event)) {
            sEditC->setFocus();
            return true;
        }
    } else if (watched == sEditC && isEnter(event)) {
        bsSkinSpeedButton1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrm_GLDL::sCmbBoxAChange()
{
    const int chosen = sCmbBoxA->currentIndex();
    if (chosen < 0)
        return;
    const Plant plant{sCmbBoxA->itemText(chosen), sCmbBoxA->itemData(chosen).toString()};
    if (!connectPlant(connection_, plant)) {
        Messages::info(kLoginCaption, kConnectFailure);
        reject();
    }
}

void TFrm_GLDL::sEditAExit()
{
    const QString number = trimBlanks(sEditA->text());
    if (number.isEmpty())
        return;
    if (!connection_.isOpen()) {
        sEditA->clear();
        sEditB->clear();
        sEditC->clear();
        Messages::info(kLoginCaption, QStringLiteral("请检查网络连接收否正确，或者选择登陆水厂"));
        return;
    }
    try {
        const auto row = findEmployee(connection_, number);
        if (row) {
            sEditC->clear();
            sEditB->setText(row->name);
            return;
        }
    } catch (const DbError&) {
        Messages::info(kLoginCaption, kConnectFailure);
        return;
    }
    Messages::info(kLoginCaption, QStringLiteral("你输入的该职工工号不存在！重新输入职工工号 "));
    sEditA->clear();
    sEditB->clear();
    sEditC->clear();
    sEditA->setFocus();
}

void TFrm_GLDL::bsSkinSpeedButton1Click()
{
    const QString typed = trimBlanks(sEditC->text());
    if (typed.isEmpty()) {
        Messages::info(QStringLiteral("登录提示"), QStringLiteral("你还没有输入用户密码！"));
        sEditC->setFocus();
        return;
    }
    // A plant of another schema version is refused before anything on it is read or written.
    if (connection_.isOpen()) {
        const QString refusal = schema::versionRefusal(connection_, QString::fromUtf8(kConnectFailure));
        if (!refusal.isEmpty()) {
            Messages::info(kLoginCaption, refusal);
            sEditC->clear();
            return;
        }
    }
    // The password is checked against the row of the number now in the box, on the plant now open.
    std::optional<EmployeeRow> row;
    try {
        if (connection_.isOpen())
            row = findEmployee(connection_, trimBlanks(sEditA->text()));
    } catch (const DbError&) {
        row.reset();
    }
    const bool matches = row && verifyConsolePassword(connection_, *row, typed) != PasswordCheck::Mismatch;
    if (!matches) {
        Messages::info(kLoginCaption, QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
        sEditC->clear();
        sEditC->setFocus();
        return;
    }
    const QString plant = trimBlanks(sCmbBoxA->currentText());
    state_.OperatorName = trimBlanks(row->name);
    state_.EmployeeNo = trimBlanks(row->number);
    state_.WorkArea = plant;
    if (userLabel_)
        userLabel_->setText(state_.OperatorName);
    if (plantLabel_)
        plantLabel_->setText(QStringLiteral("登录水厂：") + plant);
    accept();
}

void TFrm_GLDL::bsSkinSpeedButton2Click()
{
    if (userLabel_)
        userLabel_->setText(QStringLiteral("NULL"));
    if (plantLabel_)
        plantLabel_->setText(QStringLiteral("登录水厂：NULL"));
    reject();
}

// ---- Password change ----

TFrm_XGMM::TFrm_XGMM(Connection& connection, const LoginState& state, QWidget* parent)
    : QDialog(parent), connection_(connection), state_(state)
{
    setObjectName(QStringLiteral("TFrm_XGMM"));
    makeFixedDialog(this, 283, 94);
    auto* form = new QGridLayout(this);
    sEdit_A = makeEdit(this, QStringLiteral("sEdit_A"), true);
    sEdit_B = makeEdit(this, QStringLiteral("sEdit_B"), true);
    form::labelledRow(form, 0, QStringLiteral("输入新密码"), sEdit_A);
    form::labelledRow(form, 1, QStringLiteral("新密码确认"), sEdit_B);
    bsSkinSpeedButton1 = form::button(this, QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("修改"));
    bsSkinSpeedButton2 = form::button(this, QStringLiteral("bsSkinSpeedButton2"), QStringLiteral("关闭"));
    form::closingRow(form, 2, bsSkinSpeedButton1, bsSkinSpeedButton2);
    connect(bsSkinSpeedButton1, &QPushButton::clicked, this, &TFrm_XGMM::changeClick);
    connect(bsSkinSpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrm_XGMM::changeClick()
{
    const QString first = trimBlanks(sEdit_A->text());
    const QString again = trimBlanks(sEdit_B->text());
    if (!form::allGiven({{first, QStringLiteral("请输入你需要修改的新密码！")},
                         {again, QStringLiteral("请再次输入你需要修改的新密码")}}))
        return;
    if (first != again) {
        Messages::info(kHint, QStringLiteral("你两次输入的需要修改的新密码不一致，请重新输入密码"));
        sEdit_A->clear();
        sEdit_B->clear();
        return;
    }
    const Outcome changed = changePassword(connection_, state_.EmployeeNo, first);
    if (changed.kind == Outcome::Kind::Failed)
        Messages::info(kLoginCaption, kConnectFailure);
    else
        changed.show();
    accept();
}

// ---- About box ----

TFrm_About::TFrm_About(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_About"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(443, 271);
    auto* picture = new QLabel(this);
    picture->setGeometry(0, 0, 443, 271);
    picture->setPixmap(makePicture(QSize(443, 271), QStringLiteral("Quorvel V2010"), QStringLiteral("供水营业管理系统")));
    new DragByPicture(this, picture);
    auto* address = new QLabel(QString::fromLatin1(kWebAddress), this);
    address->setStyleSheet(QStringLiteral("color: white;"));
    address->setGeometry(20, 200, 300, 20);
    auto* ok = form::button(this, QStringLiteral("bsSkinButton1"), QStringLiteral("确定"));
    ok->setGeometry(343, 226, 80, 28);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    centreOnScreen(this);
}

// ---- Splash ----

TFrm_QdLog::TFrm_QdLog(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFrm_QdLog"));
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(724, 420);
    centreOnScreen(this);
}

void TFrm_QdLog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, makePicture(size(), QStringLiteral("Quorvel V2010"), QStringLiteral("供水营业管理系统  正在启动……")));
}

}  // namespace quorvel::launcher
