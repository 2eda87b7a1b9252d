#include "halvex_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "form_kit.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "schema.h"

namespace quorvel::counter {

using namespace quorvel::form;

void TFrm_INVM::buildLoginExtras()
{
    sCmbBoxA1 = new QComboBox(loginPanel);
    sCmbBoxA1->setObjectName(QStringLiteral("sCmbBoxA1"));
    sCmbBoxA1->setEditable(true);
    // The plant list goes above the employee boxes, which the desk labels in its own words.
    const QString labels[] = {QStringLiteral("工      号"), QStringLiteral("用户名"), QStringLiteral("密     码")};
    auto* grid = static_cast<QGridLayout*>(loginPanel->layout());
    struct Item { QLayoutItem* item; int row, col, rows, cols; };
    std::vector<Item> items;
    while (grid->count() > 0) {
        int r, c, rs, cs;
        grid->getItemPosition(0, &r, &c, &rs, &cs);
        items.push_back({grid->takeAt(0), r, c, rs, cs});
    }
    form::labelledRow(grid, 0, QStringLiteral("登录水厂"), sCmbBoxA1);
    for (const Item& i : items) {
        if (auto* label = qobject_cast<QLabel*>(i.item->widget()); label && i.col == 0 && i.row < 3)
            label->setText(labels[i.row]);
        grid->addItem(i.item, i.row + 1, i.col, i.rows, i.cols);
    }
    // The name is the employee's, shown by the lookup; never typed.
    sEditA2->setReadOnly(true);
    sEditA1->installEventFilter(this);
    sEditA3->installEventFilter(this);
    connect(sCmbBoxA1, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBoxA1Change);
    // An entry of the same caption as the one shown changes no text, and is another plant all the same.
    connect(sCmbBoxA1, &QComboBox::currentIndexChanged, this, [this](int chosen) {
        if (chosen != plantEntryHandled_)
            sCmbBoxA1Change();
    });
}

void TFrm_INVM::forgetCashier()
{
    // A new connection or none: the cashier logs in again before charging.
    sPanFrmEC->hide();
    cashier_.reset();
    loggedIn_ = false;
    OperatorName.clear();
    EmployeeNo.clear();
    RightFlags = {};
}

bool TFrm_INVM::loggedInOrRefuse()
{
    if (MyAdoConnect.isOpen() && loggedIn_)
        return true;
    Messages::info(kHint, kNotLoggedIn);
    return false;
}

void TFrm_INVM::bsSkinButton1Click()
{
    forgetCashier();
    QString error;
    std::vector<Plant> plants;
    if (!connectCentral(MyAdoConnect, &error)) {
        Messages::error(error);
        return;
    }
    try {
        // A catalogue of another schema version offers no plant.
        if (const QString refusal = schema::versionRefusal(MyAdoConnect); !refusal.isEmpty()) {
            MyAdoConnect.close();
            Messages::info(QString::fromUtf8(kLoginCaption), refusal);
            return;
        }
        plants = readCatalogue(MyAdoConnect);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    catalogue_ = plants;
    QStringList captions;
    for (const Plant& p : plants)
        captions << p.caption;
    fillCombo(sCmbBoxA1, captions, true);

    switchPanel(loginPanel);
    {
        const QSignalBlocker block(sCmbBoxA1);
        sCmbBoxA1->setEditText(QString());
    }
    sEditA1->clear();
    sEditA2->clear();
    sEditA3->clear();
    sEditA1->setReadOnly(false);
    placeOnImage(loginPanel);
    setStatusText(2, QStringLiteral("工作模块:系统登录"));
    loginPanel->show();
    loginPanel->raise();
    sEditA1->setFocus();
}

void TFrm_INVM::sCmbBoxA1Change()
{
    plantEntryHandled_ = sCmbBoxA1->currentIndex();
    const QString caption = trimBlanks(sCmbBoxA1->currentText());
    if (caption.isEmpty())
        return;
    // Only a caption of the catalogue read at 系统登录 names a plant; a partly typed name waits.
    const auto plant = findPlant(catalogue_, sCmbBoxA1->currentIndex(), caption);
    if (!plant)
        return;
    QString error;
    if (!connectPlant(MyAdoConnect, *plant, &error)) {
        Messages::info(QString::fromUtf8(kLoginCaption), QString::fromUtf8(kConnectFailure));
        close();
        return;
    }
    forgetCashier();
}

void TFrm_INVM::sEditA1Exit()
{
    if (!trimBlanks(sEditA1->text()).isEmpty())
        lookupCashier();
}

bool TFrm_INVM::lookupCashier()
{
    const QString number = trimBlanks(sEditA1->text());
    cashier_.reset();
    try {
        if (!number.isEmpty())
            cashier_ = findCashier(MyAdoConnect, number);
    } catch (const DbError& e) {
        cashier_.reset();
        Messages::error(e.message());
        return false;
    }
    if (!cashier_) {
        Messages::info(QString::fromUtf8(kLoginCaption), QStringLiteral("你输入的该用户不存在！重新输入职工工号！"));
        sEditA1->clear();
        sEditA2->clear();
        sEditA3->clear();
        sEditA1->setFocus();
        return false;
    }
    sEditA2->setText(trimBlanks(cashier_->name));
    sEditA3->clear();
    sEditA3->setFocus();
    return true;
}

void TFrm_INVM::sButA1Click()
{
    const QString typed = sEditA3->text();
    // A plant of another schema version is refused before anything on it is read or written.
    if (MyAdoConnect.isOpen()) {
        const QString refusal = schema::versionRefusal(MyAdoConnect, QString::fromUtf8(kConnectFailure));
        if (!refusal.isEmpty()) {
            Messages::info(QString::fromUtf8(kLoginCaption), refusal);
            sEditA3->clear();
            return;
        }
    }
    // Without an employee row nobody can log in (an empty password would otherwise pass with no rights).
    if ((!cashier_ || cashier_->number != trimBlanks(sEditA1->text())) && !lookupCashier())
        return;
    // As at the console: an empty password opens nothing, and without a stored one nothing typed is checked.
    if (trimBlanks(typed).isEmpty()) {
        Messages::info(QStringLiteral("登录提示"), QStringLiteral("你还没有输入用户密码！"));
        sEditA3->setFocus();
        return;
    }
    if (trimBlanks(cashier_->storedPassword).isEmpty()) {
        Messages::info(QString::fromUtf8(kLoginCaption), kNoPasswordSet);
        sEditA3->clear();
        return;
    }
    const PasswordCheck check = verifyCashierPassword(MyAdoConnect, *cashier_, typed);
    if (check == PasswordCheck::Mismatch) {
        Messages::info(QString::fromUtf8(kLoginCaption), QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
        sEditA3->clear();
        sEditA3->setFocus();
        return;
    }
    RightFlags = cashier_->rights;
    // The cashier is the employee whose password was checked: his stored name is shown and booked.
    OperatorName = trimBlanks(cashier_->name);
    sEditA2->setText(OperatorName);
    setStatusText(0, QStringLiteral("连接信息：成功连接到服务器"));
    setStatusText(1, QStringLiteral("用户信息：当前用户[") + OperatorName + QStringLiteral("]"));
    setStatusText(2, QStringLiteral("工作模块:无任何操作"));
    setStatusText(3, QStringLiteral("工作区域:") + sCmbBoxA1->currentText());
    EmployeeNo = cashier_->number;
    WorkArea = sCmbBoxA1->currentText();
    loggedIn_ = true;
    loginPanel->hide();
}

void TFrm_INVM::bsSkinButton2Click()
{
    if (!MyAdoConnect.isOpen()) {
        Messages::info(kHint, QStringLiteral("你还没有登陆，请登录！"));
        return;
    }
    switchPanel(loginPanel);
    placeOnImage(loginPanel);
    // The sub-panel the last cashier opened does not stay for the next.
    sPanFrmEC->hide();
    sEditA1->setReadOnly(false);
    sEditA3->clear();
    loginPanel->show();
    loginPanel->raise();
}

void TFrm_INVM::bsSkinButton3Click()
{
    MyAdoConnect.close();
    forgetCashier();
    showDisconnected(4);
}

void TFrm_INVM::buildSettingsPanel()
{
    sPanFrmG = new QGroupBox(QStringLiteral("系统设置"), clientArea());
    sPanFrmG->setObjectName(QStringLiteral("sPanFrmG"));
    sPanFrmG->resize(445, 288);
    auto* layout = new QVBoxLayout(sPanFrmG);
    sPageControl = new QTabWidget(sPanFrmG);
    sPageControl->setObjectName(QStringLiteral("sPageControl1"));
    layout->addWidget(sPageControl);

    auto* sheetA = new QWidget;
    sheetA->setObjectName(QStringLiteral("sSheetA"));
    auto* a = new QGridLayout(sheetA);
    sEdit_AA = edit(sheetA, QStringLiteral("sEdit_AA"));
    auto* saveA = button(sheetA, QStringLiteral("sBut_AA"), QStringLiteral("保存"));
    form::labelledRow(a, 0, QStringLiteral("服务器地址"), sEdit_AA);
    a->addWidget(saveA, 1, 1, Qt::AlignRight);
    sPageControl->addTab(sheetA, QStringLiteral("服务器设置"));

    auto* sheetB = new QWidget;
    sheetB->setObjectName(QStringLiteral("sSheetB"));
    auto* b = new QGridLayout(sheetB);
    sEdit_BA = edit(sheetB, QStringLiteral("sEdit_BA"));
    sEdit_BB = edit(sheetB, QStringLiteral("sEdit_BB"));
    sEdit_BB->setEchoMode(QLineEdit::Password);
    auto* saveB = button(sheetB, QStringLiteral("sBut_BA"), QStringLiteral("保存"));
    form::labelledRow(b, 0, QStringLiteral("数据库用户"), sEdit_BA);
    form::labelledRow(b, 1, QStringLiteral("数据库密码"), sEdit_BB);
    b->addWidget(saveB, 2, 1, Qt::AlignRight);
    sPageControl->addTab(sheetB, QStringLiteral("数据库设置"));

    connect(sPageControl, &QTabWidget::currentChanged, this, &TFrm_INVM::clearSettingsTab);
    connect(saveA, &QPushButton::clicked, this, &TFrm_INVM::sBut_AAClick);
    connect(saveB, &QPushButton::clicked, this, &TFrm_INVM::sBut_BAClick);
    sPanFrmG->hide();
}

void TFrm_INVM::bsSkinButton7Click()
{
    switchPanel(sPanFrmG);
    placeOnImage(sPanFrmG);
    setStatusText(2, QStringLiteral("工作模块:系统登录"));
    // The tab on top is shown again.
    clearSettingsTab(sPageControl->currentIndex());
    sPanFrmG->show();
    sPanFrmG->raise();
}

void TFrm_INVM::clearSettingsTab(int index)
{
    if (index == 0) {
        sEdit_AA->clear();
    } else {
        sEdit_BA->clear();
        sEdit_BB->clear();
    }
}

void TFrm_INVM::sBut_AAClick()
{
    if (sEdit_AA->text().isEmpty())
        return;
    SettingsFile.writeString(QString::fromUtf8(kSettingsSection), QStringLiteral("IPDRESS"), sEdit_AA->text());
    sEdit_AA->clear();
}

void TFrm_INVM::sBut_BAClick()
{
    if (sEdit_BA->text().isEmpty() || sEdit_BB->text().isEmpty())
        return;
    SettingsFile.writeString(QString::fromUtf8(kSettingsSection), QStringLiteral("USERNAME"), sEdit_BA->text());
    SettingsFile.writeString(QString::fromUtf8(kSettingsSection), QStringLiteral("PASSWORD"), sEdit_BB->text());
    sEdit_BA->clear();
    sEdit_BB->clear();
}

}  // namespace quorvel::counter
