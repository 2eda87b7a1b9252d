#include "halvex_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "amount_capitals.h"
#include "charging.h"
#include "invoice_layout.h"
#include "payment.h"
#include "plan_tables.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "ticket_printer.h"

namespace quorvel::counter {

namespace {

const QString kTip = QStringLiteral("提示");
const QString kNotLoggedIn = QStringLiteral("你还没有登陆，请先登陆！");
const QString kNoRight = QStringLiteral("你没有该功能的操作权限!");

FrameLayout frameLayout()
{
    FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INVM");
    layout.caption = QStringLiteral("Quorvel---大厅开票管理");
    layout.enterInPasswordLogsIn = false;  // the counter's own login runs on Enter
    layout.skinFromProgramFolder = true;
    return layout;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Fills a combo row by row; an empty list leaves one empty item, as the original's loop does.
void fillCombo(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items.isEmpty() ? QStringList{QString()} : items);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

void resetGrid(QTableWidget* grid, const QStringList& headers)
{
    // Filling a grid is no move of its row: the bill on display stays.
    const QSignalBlocker block(grid);
    grid->clear();
    grid->setColumnCount(headers.size() + 1);
    grid->setRowCount(1);
    grid->setHorizontalHeaderLabels(QStringList{QString()} + headers);
    grid->setColumnWidth(0, 8);
    for (int c = 1; c <= headers.size(); ++c)
        grid->setColumnWidth(c, 70);
    grid->setCurrentCell(-1, -1);
}

QString cellText(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QTableWidget* makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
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
    b->disconnect(this);
    b->setText(caption);
    b->setEnabled(true);
    connect(b, &QPushButton::clicked, this, handler);
}

void TFrm_INVM::showEvent(QShowEvent* event)
{
    // Not a module window: it opens with no connection and nobody logged in.
    QDialog::showEvent(event);
}

bool TFrm_INVM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEditA1 && event->type() == QEvent::FocusOut) {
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
            return true;
        }
    }
    return ModuleWindow::eventFilter(watched, event);
}

// ---- login panel and settings ----

void TFrm_INVM::buildLoginExtras()
{
    sCmbBoxA1 = new QComboBox(loginPanel);
    sCmbBoxA1->setObjectName(QStringLiteral("sCmbBoxA1"));
    sCmbBoxA1->setEditable(true);
    // The plant list goes above the employee boxes.
    auto* grid = static_cast<QGridLayout*>(loginPanel->layout());
    struct Item { QLayoutItem* item; int row, col, rows, cols; };
    std::vector<Item> items;
    while (grid->count() > 0) {
        int r, c, rs, cs;
        grid->getItemPosition(0, &r, &c, &rs, &cs);
        items.push_back({grid->takeAt(0), r, c, rs, cs});
    }
    grid->addWidget(new QLabel(QStringLiteral("登录水厂"), loginPanel), 0, 0);
    grid->addWidget(sCmbBoxA1, 0, 1);
    for (const Item& i : items)
        grid->addItem(i.item, i.row + 1, i.col, i.rows, i.cols);
    sEditA1->installEventFilter(this);
    sEditA3->installEventFilter(this);
    connect(sCmbBoxA1, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBoxA1Change);
}

void TFrm_INVM::forgetCashier()
{
    // A new connection or none: the cashier logs in again before charging.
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
    Messages::info(kTip, kNotLoggedIn);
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
        plants = readCatalogue(MyAdoConnect);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    catalogue_ = plants;
    QStringList captions;
    for (const Plant& p : plants)
        captions << p.caption;
    fillCombo(sCmbBoxA1, captions);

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
    const QString caption = trimBlanks(sCmbBoxA1->currentText());
    if (caption.isEmpty())
        return;
    // Only a caption of the catalogue read at 系统登录 names a plant; a partly typed name waits.
    const auto plant = findPlant(catalogue_, caption);
    if (!plant)
        return;
    QString error;
    if (!connectPlant(MyAdoConnect, *plant, &error)) {
        Messages::info(QString::fromUtf8(kLoginCaption), QStringLiteral("请检查网络连接收否正确，或者你输入服务器地址是否正确"));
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
    // Without an employee row nobody can log in (an empty password would otherwise pass with no rights).
    if ((!cashier_ || cashier_->number != trimBlanks(sEditA1->text())) && !lookupCashier())
        return;
    const PasswordCheck check = verifyCashierPassword(MyAdoConnect, *cashier_, typed);
    if (check == PasswordCheck::Mismatch) {
        Messages::info(QString::fromUtf8(kLoginCaption), QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
        sEditA3->clear();
        sEditA3->setFocus();
        return;
    }
    RightFlags = cashier_->rights;
    setStatusText(0, QStringLiteral("连接信息：成功连接到服务器"));
    setStatusText(1, QStringLiteral("用户信息：当前用户[") + sEditA2->text() + QStringLiteral("]"));
    setStatusText(2, QStringLiteral("工作模块:无任何操作"));
    setStatusText(3, QStringLiteral("工作区域:") + sCmbBoxA1->currentText());
    OperatorName = sEditA2->text();
    EmployeeNo = cashier_->number;
    WorkArea = sCmbBoxA1->currentText();
    loggedIn_ = true;
    loginPanel->hide();
}

void TFrm_INVM::bsSkinButton2Click()
{
    if (!MyAdoConnect.isOpen()) {
        Messages::info(kTip, QStringLiteral("你还没有登陆，请登录！"));
        return;
    }
    switchPanel(loginPanel);
    placeOnImage(loginPanel);
    sEditA1->setReadOnly(false);
    sEditA2->setReadOnly(false);
    sEditA3->clear();
    loginPanel->show();
    loginPanel->raise();
}

void TFrm_INVM::bsSkinButton3Click()
{
    MyAdoConnect.close();
    forgetCashier();
    setStatusText(0, QStringLiteral("连接信息：NULL"));
    setStatusText(1, QStringLiteral("用户信息：NULL"));
    setStatusText(2, QStringLiteral("工作模块:NULL"));
    setStatusText(3, QStringLiteral("工作区域:NULL"));
    if (CurrentPanel)
        CurrentPanel->hide();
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
    a->addWidget(new QLabel(QStringLiteral("服务器地址"), sheetA), 0, 0);
    a->addWidget(sEdit_AA, 0, 1);
    a->addWidget(saveA, 1, 1, Qt::AlignRight);
    sPageControl->addTab(sheetA, QStringLiteral("服务器设置"));

    auto* sheetB = new QWidget;
    sheetB->setObjectName(QStringLiteral("sSheetB"));
    auto* b = new QGridLayout(sheetB);
    sEdit_BA = edit(sheetB, QStringLiteral("sEdit_BA"));
    sEdit_BB = edit(sheetB, QStringLiteral("sEdit_BB"));
    sEdit_BB->setEchoMode(QLineEdit::Password);
    auto* saveB = button(sheetB, QStringLiteral("sBut_BA"), QStringLiteral("保存"));
    b->addWidget(new QLabel(QStringLiteral("数据库用户"), sheetB), 0, 0);
    b->addWidget(sEdit_BA, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("数据库密码"), sheetB), 1, 0);
    b->addWidget(sEdit_BB, 1, 1);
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

// ---- invoice layouts ----

bool TFrm_INVM::layoutRightsOk()
{
    if (!loggedInOrRefuse())
        return false;
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kTip, kNoRight);
        return false;
    }
    return true;
}

void TFrm_INVM::buildLayoutPanel()
{
    sPanFrmD = new QGroupBox(QStringLiteral("票据样式管理"), clientArea());
    sPanFrmD->setObjectName(QStringLiteral("sPanFrmD"));
    auto* layout = new QHBoxLayout(sPanFrmD);
    auto* left = new QVBoxLayout;
    sListBox_D = new QListWidget(sPanFrmD);
    sListBox_D->setObjectName(QStringLiteral("sListBox_D"));
    sMemo_D = new QPlainTextEdit(sPanFrmD);
    sMemo_D->setObjectName(QStringLiteral("sMemo_D"));
    sMemo_D->setReadOnly(true);
    auto* remove = button(sPanFrmD, QStringLiteral("bsSkinSpeedButton1"), QStringLiteral("删除票样"));
    left->addWidget(sListBox_D, 1);
    left->addWidget(sMemo_D);
    left->addWidget(remove);
    layout->addLayout(left);
    auto* view = new QWidget(sPanFrmD);
    Img_D = new QLabel(view);
    Img_D->setObjectName(QStringLiteral("Img_D"));
    Img_D->setScaledContents(true);
    layout->addWidget(view, 1);
    connect(sListBox_D, &QListWidget::itemClicked, this, &TFrm_INVM::sListBox_DListBoxClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_INVM::bsSkinSpeedButton1Click);
    sPanFrmD->hide();
}

void TFrm_INVM::bsSkinButton4Click()
{
    if (!layoutRightsOk())
        return;
    // The designer belongs to the invoice module's window; the counter lists and applies layouts.
    bsSkinButton5Click();
}

void TFrm_INVM::bsSkinButton5Click()
{
    if (!layoutRightsOk())
        return;
    QStringList names;
    try {
        names = invoice::layoutNames(MyAdoConnect);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    sListBox_D->clear();
    sListBox_D->addItems(names);
    sMemo_D->clear();
    switchPanel(sPanFrmD);
    fillClientArea(sPanFrmD);
    sPanFrmD->setTitle(QStringLiteral("票据样式管理"));
    sPanFrmD->show();
    sPanFrmD->raise();
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    const QListWidgetItem* item = sListBox_D->currentItem();
    if (!item)
        return;
    try {
        shownLayout_ = invoice::loadLayout(MyAdoConnect, item->text());
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!shownLayout_)
        return;
    sMemo_D->setPlainText(QStringLiteral("票据名：") + shownLayout_->name + QStringLiteral("\n票据宽：") +
                          QString::number(shownLayout_->widthMm) + QStringLiteral("\n票据长：") +
                          QString::number(shownLayout_->lengthMm));
    const int height = static_cast<int>(shownLayout_->lengthMm * 3.3);
    const int width = static_cast<int>(shownLayout_->widthMm * 3.3);
    QWidget* view = Img_D->parentWidget();
    Img_D->setGeometry(view->width() / 2 - width / 2, view->height() / 2 - height / 2, width, height);
    QImage picture;
    picture.loadFromData(shownLayout_->picture);
    Img_D->setPixmap(QPixmap::fromImage(picture));
}

void TFrm_INVM::bsSkinSpeedButton1Click()
{
    if (!shownLayout_)
        return;
    if (!Messages::ask(QStringLiteral("提示"), QStringLiteral("删除票据将不可能回复，你确实要删除吗？")))
        return;
    const invoice::Outcome out = invoice::deleteLayout(MyAdoConnect, shownLayout_->id);
    if (out.kind == invoice::Outcome::Kind::Failed) {
        out.show();
        return;
    }
    for (QListWidgetItem* item : sListBox_D->findItems(shownLayout_->name, Qt::MatchExactly))
        delete item;
    Img_D->clear();
    shownLayout_.reset();
}

// ---- charging panel ----

void TFrm_INVM::buildChargingPanel()
{
    sPanFrmE = new QGroupBox(QStringLiteral("票据打印"), clientArea());
    sPanFrmE->setObjectName(QStringLiteral("sPanFrmE"));
    auto* layout = new QHBoxLayout(sPanFrmE);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    auto* today = new QGroupBox(QStringLiteral("今日统计"), sPanFrmE);
    sMemo_E = new QPlainTextEdit(today);
    sMemo_E->setObjectName(QStringLiteral("sMemo_E"));
    sMemo_E->setReadOnly(true);
    (new QVBoxLayout(today))->addWidget(sMemo_E);
    left->addWidget(today);

    auto* format = new QGroupBox(QStringLiteral("票据打印格式"), sPanFrmE);
    auto* f = new QGridLayout(format);
    sCmbBox_EB = new QComboBox(format);
    sCmbBox_EB->setObjectName(QStringLiteral("sCmbBox_EB"));
    sCmbBox_EA = new QComboBox(format);
    sCmbBox_EA->setObjectName(QStringLiteral("sCmbBox_EA"));
    f->addWidget(new QLabel(QStringLiteral("票据格式"), format), 0, 0);
    f->addWidget(sCmbBox_EB, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("开票计划"), format), 1, 0);
    f->addWidget(sCmbBox_EA, 1, 1);
    left->addWidget(format);

    auto* search = new QGroupBox(QStringLiteral("客户查找"), sPanFrmE);
    auto* s = new QGridLayout(search);
    sCmbBox_EC = new QComboBox(search);
    sCmbBox_EC->setObjectName(QStringLiteral("sCmbBox_EC"));
    sCmbBox_EC->setEditable(true);
    sCmbBox_EC->addItems(searchKeys());
    sEdit_ED = edit(search, QStringLiteral("sEdit_ED"));
    auto* find = button(search, QStringLiteral("sButEA2"), QStringLiteral("查找"));
    s->addWidget(new QLabel(QStringLiteral("查询条件"), search), 0, 0);
    s->addWidget(sCmbBox_EC, 0, 1);
    s->addWidget(new QLabel(QStringLiteral("查询值"), search), 1, 0);
    s->addWidget(sEdit_ED, 1, 1);
    s->addWidget(find, 2, 1, Qt::AlignRight);
    left->addWidget(search);

    auto* print = new QGroupBox(QStringLiteral("发票打印"), sPanFrmE);
    auto* p = new QGridLayout(print);
    sEdit_EE = edit(print, QStringLiteral("sEdit_EE"));
    sEdit_EF = edit(print, QStringLiteral("sEdit_EF"));
    sRadBox_EA = new QCheckBox(QStringLiteral("打印票据背景"), print);
    sRadBox_EA->setObjectName(QStringLiteral("sRadBox_EA"));
    auto* reset = button(print, QStringLiteral("sButEB3"), QStringLiteral("修改打印状态"));
    auto* doPrint = button(print, QStringLiteral("sButEB2"), QStringLiteral("打印"));
    p->addWidget(new QLabel(QStringLiteral("票据编号"), print), 0, 0);
    p->addWidget(sEdit_EE, 0, 1);
    p->addWidget(new QLabel(QStringLiteral("实收金额"), print), 1, 0);
    p->addWidget(sEdit_EF, 1, 1);
    p->addWidget(sRadBox_EA, 2, 0, 1, 2);
    p->addWidget(reset, 3, 0);
    p->addWidget(doPrint, 3, 1);
    left->addWidget(print);

    auto* history = new QGroupBox(QStringLiteral("历史未交"), sPanFrmE);
    sGrid_E = makeGrid(history, QStringLiteral("sGrid_E"));
    (new QVBoxLayout(history))->addWidget(sGrid_E);
    left->addWidget(history, 1);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    auto* customers = new QGroupBox(QStringLiteral("收费用户信息"), sPanFrmE);
    sGrid_EB = makeGrid(customers, QStringLiteral("sGrid_EB"));
    (new QVBoxLayout(customers))->addWidget(sGrid_EB);
    right->addWidget(customers);
    sPanel_E = new QWidget(sPanFrmE);
    sPanel_E->setObjectName(QStringLiteral("sPanel_E"));
    sPanel_E->setMinimumHeight(360);
    right->addWidget(sPanel_E, 1);
    Img_Pj = new QLabel(sPanel_E);
    Img_Pj->setObjectName(QStringLiteral("Img_Pj"));
    Img_Pj->setScaledContents(true);
    for (const invoice::Field& field : invoice::fields()) {
        auto* label = new QLabel(field.previewCaption, sPanel_E);
        label->setObjectName(QStringLiteral("LabE_") + field.code);
        label->hide();
        previewLabels.insert(field.code, label);
    }

    // The print-state reset.
    sPanFrmEC = new QGroupBox(QStringLiteral("修改打印状态"), sPanFrmE);
    sPanFrmEC->setObjectName(QStringLiteral("sPanFrmEC"));
    sPanFrmEC->resize(300, 170);
    auto* ec = new QGridLayout(sPanFrmEC);
    sCmbBox_EC1 = new QComboBox(sPanFrmEC);
    sCmbBox_EC1->setObjectName(QStringLiteral("sCmbBox_EC1"));
    sCmbBox_EC1->setEditable(true);
    sEdit_EC1 = edit(sPanFrmEC, QStringLiteral("sEdit_EC1"));
    sEdit_EC2 = edit(sPanFrmEC, QStringLiteral("sEdit_EC2"));
    auto* ok = button(sPanFrmEC, QStringLiteral("sBut_EC2"), QStringLiteral("确定"));
    auto* closeEc = button(sPanFrmEC, QStringLiteral("sBut_EC1"), QStringLiteral("关闭"));
    ec->addWidget(new QLabel(QStringLiteral("总表名称"), sPanFrmEC), 0, 0);
    ec->addWidget(sCmbBox_EC1, 0, 1);
    ec->addWidget(new QLabel(QStringLiteral("开始序号"), sPanFrmEC), 1, 0);
    ec->addWidget(sEdit_EC1, 1, 1);
    ec->addWidget(new QLabel(QStringLiteral("结束序号"), sPanFrmEC), 2, 0);
    ec->addWidget(sEdit_EC2, 2, 1);
    ec->addWidget(ok, 3, 0);
    ec->addWidget(closeEc, 3, 1);
    sPanFrmEC->hide();

    connect(sCmbBox_EA, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_EAChange);
    connect(sCmbBox_EB, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_EBChange);
    connect(find, &QPushButton::clicked, this, &TFrm_INVM::sButEA2Click);
    connect(doPrint, &QPushButton::clicked, this, &TFrm_INVM::sButEB2Click);
    connect(reset, &QPushButton::clicked, this, &TFrm_INVM::sButEB3Click);
    connect(ok, &QPushButton::clicked, this, &TFrm_INVM::sBut_EC2Click);
    connect(closeEc, &QPushButton::clicked, this, &TFrm_INVM::sBut_EC1Click);
    // The bill follows the grid's current row, moved by the mouse or the keys.
    for (QTableWidget* grid : {sGrid_EB, sGrid_E}) {
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int row, int, int previousRow, int) { gridRowMoved(grid, row, previousRow); });
        connect(grid, &QTableWidget::cellClicked, this, [this, grid](int row, int) { gridRowClicked(grid, row); });
    }
    sPanFrmE->hide();
}

void TFrm_INVM::FillStringGridFromQuery(const GridData& data, QTableWidget* grid)
{
    const QSignalBlocker block(grid);
    grid->clear();
    grid->setColumnCount(data.headers.size() + 1);
    grid->setHorizontalHeaderLabels(QStringList{QString()} + data.headers);
    for (int c = 1; c <= data.headers.size(); ++c)
        grid->setColumnWidth(c, 70);
    grid->setRowCount(data.rows.isEmpty() ? 1 : static_cast<int>(data.rows.size()));
    for (int r = 0; r < data.rows.size(); ++r)
        for (int c = 0; c < data.rows[r].size(); ++c)
            grid->setItem(r, c + 1, new QTableWidgetItem(data.rows[r][c]));
    grid->setCurrentCell(-1, -1);
}

void TFrm_INVM::bsSkinButton6Click()
{
    if (!loggedInOrRefuse())
        return;
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kTip, kNoRight);
        return;
    }
    QStringList plans, layouts;
    std::optional<Decimal> factor;
    QString error;
    try {
        plans = openPlans(MyAdoConnect);
        layouts = invoice::layoutNames(MyAdoConnect);
        factor = chargingFactor(MyAdoConnect, today(), &error);
    } catch (const DbError& e) {
        error = e.message();
    }
    if (!factor) {
        Messages::error(error);
        return;
    }
    fillCombo(sCmbBox_EA, plans);
    {
        // The layout's name stays shown, as the layout applied stays applied.
        const QString shown = sCmbBox_EB->currentText();
        fillCombo(sCmbBox_EB, layouts);
        const QSignalBlocker block(sCmbBox_EB);
        sCmbBox_EB->setCurrentIndex(sCmbBox_EB->findText(shown));
    }
    LateFeeFactor = *factor;

    switchPanel(sPanFrmE);
    fillClientArea(sPanFrmE);
    sPanFrmE->setTitle(QStringLiteral("票据打印"));
    resetGrid(sGrid_E, {QStringLiteral("用户编号"), QStringLiteral("未交计划"), QStringLiteral("滞纳时间")});
    resetGrid(sGrid_EB, {QStringLiteral("用户编号"), QStringLiteral("用户姓名"), QStringLiteral("水表编号"),
                         QStringLiteral("所属总表"), QStringLiteral("本组序号")});
    sPanFrmE->show();
    sPanFrmE->raise();
}

void TFrm_INVM::showDayTotals(const QString& plan)
{
    sMemo_E->clear();
    if (plan.isEmpty())
        return;
    try {
        if (!reading::isValidPlanName(plan))
            throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        sMemo_E->setPlainText(dayTotals(MyAdoConnect, plan, OperatorName, today()).memoLines().join(QLatin1Char('\n')));
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

void TFrm_INVM::sCmbBox_EAChange()
{
    const QString plan = trimBlanks(sCmbBox_EA->currentText());
    if (plan.isEmpty())
        return;
    showDayTotals(plan);
    try {
        const QStringList masters = planMasters(MyAdoConnect, plan);
        const QSignalBlocker block(sCmbBox_EC1);
        sCmbBox_EC1->clear();
        sCmbBox_EC1->addItems(masters);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

void TFrm_INVM::sCmbBox_EBChange()
{
    const QString name = sCmbBox_EB->currentText();
    if (name.isEmpty())
        return;
    std::optional<invoice::InvoiceLayout> layout;
    try {
        layout = invoice::loadLayout(MyAdoConnect, name);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!layout || !invoice::applyLayout(*layout, InvoicePicture, ticket))
        return;
    const int height = invoice::mmToPixels(layout->lengthMm);
    const int width = invoice::mmToPixels(layout->widthMm);
    Img_Pj->clear();
    Img_Pj->setGeometry(sPanel_E->width() / 2 - width / 2, sPanel_E->height() / 2 - height / 2, width, height);
    Img_Pj->setPixmap(QPixmap::fromImage(InvoicePicture.image()));
    for (auto it = previewLabels.begin(); it != previewLabels.end(); ++it) {
        it.value()->move(layout->position(it.key()) + Img_Pj->pos());
        it.value()->adjustSize();
        it.value()->show();
        it.value()->raise();
    }
}

void TFrm_INVM::sButEA2Click()
{
    if (sCmbBox_EA->currentText().isEmpty()) {
        Messages::info(kTip, QStringLiteral("请选择你要收费的计划！"));
        return;
    }
    const SearchOutcome found = searchCustomers(MyAdoConnect, trimBlanks(sCmbBox_EA->currentText()),
                                                trimBlanks(sCmbBox_EC->currentText()), trimBlanks(sEdit_ED->text()));
    if (!found.ok) {
        Messages::error(found.error);
        return;
    }
    FillStringGridFromQuery(found.grid, sGrid_EB);
}

void TFrm_INVM::showBill(const Bill& loaded)
{
    bill = loaded;
    ticketValues = invoice::ticketValues(bill.record, OperatorName, today());
    for (auto it = previewLabels.begin(); it != previewLabels.end(); ++it) {
        it.value()->setText(ticketValues.value(it.key()));
        it.value()->adjustSize();
    }
    CurrentBillState = bill.state;
    if (bill.printed())
        Messages::info(kTip, QStringLiteral("该用户发票已经打印！"));
    else
        CurrentBillState = kUnprinted;
}

void TFrm_INVM::gridRowMoved(QTableWidget* grid, int row, int previousRow)
{
    if (row < 0 || row == previousRow)
        return;
    // A press moves the row before its click arrives: the click then loads nothing more.
    pressMovedRow_ = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (grid == sGrid_EB)
        sGrid_EBClick(row);
    else
        sGrid_EClick(row);
}

void TFrm_INVM::gridRowClicked(QTableWidget* grid, int row)
{
    if (std::exchange(pressMovedRow_, false))
        return;
    if (grid == sGrid_EB)
        sGrid_EBClick(row);
    else
        sGrid_EClick(row);
}

void TFrm_INVM::sGrid_EBClick(int row)
{
    const QString customer = cellText(sGrid_EB, row, 1);
    CurrentCustomerNo = customer;
    const QString plan = trimBlanks(sCmbBox_EA->currentText());
    try {
        FillStringGridFromQuery(unpaidBills(MyAdoConnect, customer), sGrid_E);
        if (!reading::isValidPlanName(plan))
            throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        showBill(loadCurrentBill(MyAdoConnect, plan, customer, LateFeeFactor, today()));
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

void TFrm_INVM::sGrid_EClick(int row)
{
    const QString customer = cellText(sGrid_E, row, 1);
    if (customer.isEmpty())
        return;
    const QString plan = cellText(sGrid_E, row, 2);
    try {
        if (!reading::isValidPlanName(plan))
            throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        showBill(loadEarlierBill(MyAdoConnect, plan, customer, cellText(sGrid_E, row, 3), today()));
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

bool TFrm_INVM::showPreview(const QImage& page)
{
    if (previewInvoice)
        return previewInvoice(page);
    QDialog preview(this);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    auto* layout = new QVBoxLayout(&preview);
    auto* picture = new QLabel(&preview);
    picture->setPixmap(QPixmap::fromImage(page));
    layout->addWidget(picture, 1);
    auto* buttons = new QHBoxLayout;
    auto* print = button(&preview, QStringLiteral("PreviewPrint"), QStringLiteral("打印"));
    auto* close = button(&preview, QStringLiteral("PreviewClose"), QStringLiteral("关闭"));
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, &preview, &QDialog::accept);
    connect(close, &QPushButton::clicked, &preview, &QDialog::reject);
    return preview.exec() == QDialog::Accepted;
}

bool TFrm_INVM::printInvoice(const QImage& background, QString* pdfPath, QString* error)
{
    const invoice::PrintTarget target = invoice::choosePrintTarget(QStringLiteral("invoice"));
    if (target.isPdf()) {
        // No printer: the page goes to a PDF file, no dialog.
        invoice::PrintTarget written;
        if (!invoice::printTicket(ticket, ticketValues, background, &written, error))
            return false;
        *pdfPath = written.pdfPath;
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("invoice"));
    printer.setFullPage(true);
    printer.setPageLayout(
        QPageLayout(invoice::ticketPageSize(ticket), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    printer.setPrinterName(target.printerName);
    const bool printed = printDialog ? printDialog(printer) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!printed)
        return false;  // the cashier cancelled: nothing printed, nothing to say
    QPainter painter;
    if (!painter.begin(&printer)) {
        *error = QStringLiteral("无法打开打印机：") + printer.printerName();
        return false;
    }
    invoice::paintTicket(painter, ticket, ticketValues, background);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        *error = QStringLiteral("打印失败：invoice");
        return false;
    }
    return true;
}

void TFrm_INVM::sButEB2Click()
{
    if (!loggedInOrRefuse())
        return;
    const PrintCheck check =
        checkPrint({CurrentBillState, ticketValues.value(QStringLiteral("je"), QStringLiteral(".00")), sEdit_EE->text(),
                    sEdit_EF->text()});
    if (!check.outcome.done()) {
        check.outcome.show();
        return;
    }
    // Without the background only the fields go onto the pre-printed form.
    const QImage background = sRadBox_EA->isChecked() ? InvoicePicture.image() : QImage();
    QImage page(ticket.pixelSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        invoice::paintTicket(painter, ticket, ticketValues, background);
    }
    if (!showPreview(page))
        return;
    QString pdfPath, error;
    if (!printInvoice(background, &pdfPath, &error)) {
        if (!error.isEmpty())
            Messages::error(error);
        return;
    }
    if (!pdfPath.isEmpty())
        invoice::tellPdfWritten(pdfPath);
    // Booked only now that the page has been handed to the printer.
    Booking booking{bill.plan, bill.customer, sEdit_EE->text(), check.due, check.received, OperatorName, today()};
    const Outcome booked = bookPayment(MyAdoConnect, booking);
    if (!booked.done()) {
        booked.show();
        return;
    }
    // The bill is paid: a second print of it is refused.
    CurrentBillState = kPrinted;
    showDayTotals(trimBlanks(sCmbBox_EA->currentText()));
    sEdit_ED->clear();
    sEdit_EE->clear();
    sEdit_EF->clear();
}

void TFrm_INVM::sButEB3Click()
{
    if (trimBlanks(sCmbBox_EA->currentText()).isEmpty()) {
        Messages::info(kTip, QStringLiteral("选择你要打印的抄表计划"));
        return;
    }
    if (!hasRight(Right::SystemAdmin)) {
        Messages::info(kTip, kNoRight);
        return;
    }
    CurrentSubPanel = sPanFrmEC;
    sCmbBox_EC1->setEditText(QString());
    sEdit_EC1->clear();
    sEdit_EC2->clear();
    sPanFrmEC->setTitle(QStringLiteral("修改打印状态"));
    sPanFrmEC->move(sPanFrmE->width() / 2 - sPanFrmEC->width() / 2, sPanFrmE->height() / 2 - sPanFrmEC->height() / 2);
    sPanFrmEC->show();
    sPanFrmEC->raise();
}

void TFrm_INVM::sBut_EC2Click()
{
    const QString master = sCmbBox_EC1->currentText();
    if (master.isEmpty() || sEdit_EC1->text().isEmpty() || sEdit_EC2->text().isEmpty()) {
        Messages::info(kTip, QStringLiteral("请设置完整信息后再修改为未打印"));
        return;
    }
    // The master meter is compared as typed: a name typed with a blank matches no row.
    const Outcome out = resetPrintState(MyAdoConnect, trimBlanks(sCmbBox_EA->currentText()), master,
                                        sEdit_EC1->text(), sEdit_EC2->text());
    if (!out.done()) {
        out.show();
        return;
    }
    sPanFrmEC->hide();
}

void TFrm_INVM::sBut_EC1Click()
{
    sPanFrmEC->hide();
}

}  // namespace quorvel::counter
