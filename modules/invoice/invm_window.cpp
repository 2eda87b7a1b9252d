#include "invm_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "amount_capitals.h"
#include "printing.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "stock.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::invoice;

namespace {

const QString kTip = QStringLiteral("提示");

quorvel::FrameLayout frameLayout()
{
    quorvel::FrameLayout layout;
    layout.windowName = QStringLiteral("TFrm_INVM");
    layout.caption = QStringLiteral("Quorvel---票据管理");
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

QComboBox* combo(QWidget* parent, const QString& name, bool editable = true)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->setMinimumContentsLength(10);
    return c;
}

QTableView* grid(QWidget* parent, const QString& name, QSqlQueryModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

QGroupBox* mainPanel(QWidget* parent, const QString& name)
{
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->hide();
    return p;
}

QGroupBox* subPanel(QWidget* parent, const QString& name, int width, int height)
{
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->resize(width, height);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

void setDisplayWidths(QTableView* g)
{
    const int width = g->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 8;
    const int columns = g->model() ? g->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        g->setColumnWidth(c, width);
}

void setItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

void clearText(QComboBox* box)
{
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

QStringList column(Connection& connection, const QString& sql, const QVariantList& params = {})
{
    QStringList out;
    QSqlQuery q = connection.exec(sql, params);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The capitalised code of a field as the designer labels are named (bzxh → Bzxh).
QString labelName(const QString& prefix, const QString& code, bool capital)
{
    return prefix + (capital ? code.left(1).toUpper() + code.mid(1) : code);
}

}  // namespace

TFrm_INVM::TFrm_INVM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent)
{
    auto* design = addFunctionButton(QStringLiteral("bsSkinButton8"), QStringLiteral("票样入库"));
    auto* manage = addFunctionButton(QStringLiteral("bsSkinButton4"), QStringLiteral("票样管理 "));
    auto* stock = addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("票据维护"));
    auto* print = addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("票据打印"));
    auto* card = addFunctionButton(QStringLiteral("bsSkinButton7"), QStringLiteral("用户水卡"));
    connect(design, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton8Click);
    connect(manage, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton4Click);
    connect(stock, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton5Click);
    connect(print, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton6Click);
    connect(card, &QPushButton::clicked, this, &TFrm_INVM::bsSkinButton7Click);

    buildDesignerPanels();
    buildStockPanel();
    buildPrintPanel();
    buildCardPanel();
    wireTakenBoxes();
    CurrentPanel = loginPanel;
    CurrentSubPanel = aboutPanel;
    setWindowState(windowState() | Qt::WindowMaximized);
}

TFrm_INVM::~TFrm_INVM() = default;

// ---- building ----------------------------------------------------------------------------------

void TFrm_INVM::buildDesignerPanels()
{
    sPanFrmC = new LayoutDesigner([this] { return SharedConnection; }, clientArea());
    sEdit_CC = sPanFrmC->sEdit_CC;
    sEdit_CA = sPanFrmC->sEdit_CA;
    sEdit_CB = sPanFrmC->sEdit_CB;
    Img_CA = sPanFrmC->Img_CA;
    designerLabels = sPanFrmC->designerLabels;

    sPanFrmF = mainPanel(clientArea(), QStringLiteral("sPanFrmF"));
    auto* manager = new QHBoxLayout(sPanFrmF);
    auto* left = new QVBoxLayout;
    auto* names = new QGroupBox(QStringLiteral("票样名称"), sPanFrmF);
    sListBox_D = new QListWidget(names);
    sListBox_D->setObjectName(QStringLiteral("sListBox_D"));
    (new QVBoxLayout(names))->addWidget(sListBox_D);
    auto* format = new QGroupBox(QStringLiteral("票样格式"), sPanFrmF);
    sMemo_D = new QPlainTextEdit(format);
    sMemo_D->setObjectName(QStringLiteral("sMemo_D"));
    sMemo_D->setReadOnly(true);
    (new QVBoxLayout(format))->addWidget(sMemo_D);
    auto* manage = new QGroupBox(QStringLiteral("票样管理"), sPanFrmF);
    auto* remove = button(manage, QStringLiteral("sBut_F"), QStringLiteral("删除票样"));
    (new QVBoxLayout(manage))->addWidget(remove);
    left->addWidget(names, 1);
    left->addWidget(format);
    left->addWidget(manage);
    manager->addLayout(left);
    sPanel_D4 = new QWidget(sPanFrmF);
    sPanel_D4->setObjectName(QStringLiteral("sPanel_D4"));
    manager->addWidget(sPanel_D4, 1);
    Img_D = new QLabel(sPanel_D4);
    Img_D->setObjectName(QStringLiteral("Img_D"));
    Img_D->setScaledContents(true);
    connect(sListBox_D, &QListWidget::itemClicked, this, &TFrm_INVM::sListBox_DListBoxClick);
    connect(remove, &QPushButton::clicked, this, &TFrm_INVM::sBut_FClick);
}

void TFrm_INVM::buildStockPanel()
{
    sPanFrmD = mainPanel(clientArea(), QStringLiteral("sPanFrmD"));
    auto* layout = new QVBoxLayout(sPanFrmD);
    auto* tools = new QHBoxLayout;
    auto* intake = button(sPanFrmD, QStringLiteral("sButD1"), QStringLiteral("票据入库"));
    auto* change = button(sPanFrmD, QStringLiteral("sButD3"), QStringLiteral("修改状态"));
    sButD4 = button(sPanFrmD, QStringLiteral("sButD4"), QStringLiteral("票据分配"));
    sButD4->setEnabled(false);
    auto* view = button(sPanFrmD, QStringLiteral("sButD2"), QStringLiteral("票据查看"));
    for (QPushButton* b : {intake, change, sButD4, view})
        tools->addWidget(b);
    tools->addStretch(1);
    layout->addLayout(tools);
    sDBGridD = grid(sPanFrmD, QStringLiteral("sDBGridD"), listQuery());
    layout->addWidget(sDBGridD, 1);

    sPanFrmDA = subPanel(sPanFrmD, QStringLiteral("sPanFrmDA"), 320, 150);
    auto* a = new QGridLayout(sPanFrmDA);
    sEditDA1 = edit(sPanFrmDA, QStringLiteral("sEditDA1"));
    sEditDA2 = edit(sPanFrmDA, QStringLiteral("sEditDA2"));
    a->addWidget(new QLabel(QStringLiteral("开始票号"), sPanFrmDA), 0, 0);
    a->addWidget(sEditDA1, 0, 1);
    a->addWidget(new QLabel(QStringLiteral("终止票号"), sPanFrmDA), 1, 0);
    a->addWidget(sEditDA2, 1, 1);
    auto* intakeOk = button(sPanFrmDA, QStringLiteral("sButDA2"), QStringLiteral("新票入库"));
    auto* intakeClose = button(sPanFrmDA, QStringLiteral("sButDA1"), QStringLiteral("关闭"));
    a->addWidget(intakeOk, 2, 0);
    a->addWidget(intakeClose, 2, 1);

    sPanFrmDB = subPanel(sPanFrmD, QStringLiteral("sPanFrmDB"), 320, 180);
    auto* b = new QGridLayout(sPanFrmDB);
    sEditDB1 = edit(sPanFrmDB, QStringLiteral("sEditDB1"));
    sEditDB2 = edit(sPanFrmDB, QStringLiteral("sEditDB2"));
    sCmbBoxDB1 = combo(sPanFrmDB, QStringLiteral("sCmbBoxDB1"));
    {
        const QSignalBlocker blocker(sCmbBoxDB1);
        sCmbBoxDB1->addItems({QStringLiteral("未用"), QStringLiteral("作废"), QStringLiteral("已打印")});
    }
    b->addWidget(new QLabel(QStringLiteral("开始票号"), sPanFrmDB), 0, 0);
    b->addWidget(sEditDB1, 0, 1);
    b->addWidget(new QLabel(QStringLiteral("终止票号"), sPanFrmDB), 1, 0);
    b->addWidget(sEditDB2, 1, 1);
    b->addWidget(new QLabel(QStringLiteral("票据状态"), sPanFrmDB), 2, 0);
    b->addWidget(sCmbBoxDB1, 2, 1);
    auto* changeOk = button(sPanFrmDB, QStringLiteral("sButDB2"), QStringLiteral("修改"));
    auto* changeClose = button(sPanFrmDB, QStringLiteral("sButDB1"), QStringLiteral("关闭"));
    b->addWidget(changeOk, 3, 0);
    b->addWidget(changeClose, 3, 1);

    sPanFrmDD = subPanel(sPanFrmD, QStringLiteral("sPanFrmDD"), 320, 160);
    auto* d = new QVBoxLayout(sPanFrmDD);
    sCheckBoxDD1 = new QRadioButton(QStringLiteral("未分配票据"), sPanFrmDD);
    sCheckBoxDD1->setObjectName(QStringLiteral("sCheckBoxDD1"));
    sCheckBoxDD1->setChecked(true);
    sCheckBoxDD2 = new QRadioButton(QStringLiteral("未打印票据"), sPanFrmDD);
    sCheckBoxDD2->setObjectName(QStringLiteral("sCheckBoxDD2"));
    sCheckBoxDD3 = new QRadioButton(QStringLiteral("已作废票据"), sPanFrmDD);
    sCheckBoxDD3->setObjectName(QStringLiteral("sCheckBoxDD3"));
    auto* viewOk = button(sPanFrmDD, QStringLiteral("sButDD2"), QStringLiteral("查看"));
    auto* viewClose = button(sPanFrmDD, QStringLiteral("sButDD1"), QStringLiteral("关闭"));
    for (QWidget* w : std::initializer_list<QWidget*>{sCheckBoxDD1, sCheckBoxDD2, sCheckBoxDD3, viewOk, viewClose})
        d->addWidget(w);

    // 票据分配: the button stays disabled; the sub-panel is built as it would work.
    sPanFrmDC = subPanel(sPanFrmD, QStringLiteral("sPanFrmDC"), 420, 240);
    sPageControl1 = new QTabWidget(sPanFrmDC);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    (new QVBoxLayout(sPanFrmDC))->addWidget(sPageControl1);
    struct Tab {
        const char* name;
        const char* caption;
    };
    const Tab tabs[] = {{"sTabSheetDC1", "计划分配"}, {"sTabSheetDC2", "总表分配"}, {"sTabSheetDC3", "户号分配"},
                        {"sTabSheetDC4", "管理分配"}};
    QList<QGridLayout*> forms;
    for (const Tab& t : tabs) {
        auto* page = new QWidget(sPageControl1);
        page->setObjectName(QString::fromLatin1(t.name));
        forms << new QGridLayout(page);
        sPageControl1->addTab(page, QString::fromUtf8(t.caption));
    }
    auto row = [](QGridLayout* form, int r, const QString& caption, QWidget* w) {
        form->addWidget(new QLabel(caption, w->parentWidget()), r, 0);
        form->addWidget(w, r, 1);
    };
    QWidget* p1 = sPageControl1->widget(0);
    QWidget* p2 = sPageControl1->widget(1);
    QWidget* p3 = sPageControl1->widget(2);
    QWidget* p4 = sPageControl1->widget(3);
    sCmbBoxDC11 = combo(p1, QStringLiteral("sCmbBoxDC11"));
    row(forms[0], 0, QStringLiteral("需分配打印的计划  "), sCmbBoxDC11);
    sCmbBoxDC21 = combo(p2, QStringLiteral("sCmbBoxDC21"));
    sCmbBoxDC22 = combo(p2, QStringLiteral("sCmbBoxDC22"));
    row(forms[1], 0, QStringLiteral("打印计划  "), sCmbBoxDC21);
    row(forms[1], 1, QStringLiteral("打印总表  "), sCmbBoxDC22);
    sCmbBoxDC31 = combo(p3, QStringLiteral("sCmbBoxDC31"));
    sCmbBoxDC32 = combo(p3, QStringLiteral("sCmbBoxDC32"));
    sEditDC31 = edit(p3, QStringLiteral("sEditDC31"));
    sEditDC32 = edit(p3, QStringLiteral("sEditDC32"));
    row(forms[2], 0, QStringLiteral("打印计划  "), sCmbBoxDC31);
    row(forms[2], 1, QStringLiteral("打印总表  "), sCmbBoxDC32);
    row(forms[2], 2, QStringLiteral("开始户号  "), sEditDC31);
    row(forms[2], 3, QStringLiteral("终止户号  "), sEditDC32);
    sCmbBoxDC41 = combo(p4, QStringLiteral("sCmbBoxDC41"));
    sCmbBoxDC42 = combo(p4, QStringLiteral("sCmbBoxDC42"));
    row(forms[3], 0, QStringLiteral("打印计划  "), sCmbBoxDC41);
    row(forms[3], 1, QStringLiteral("管理人员"), sCmbBoxDC42);
    const std::array<void (TFrm_INVM::*)(), 4> oks{&TFrm_INVM::sButDC12Click, &TFrm_INVM::sButDC22Click,
                                                   &TFrm_INVM::sButDC32Click, &TFrm_INVM::sButDC42Click};
    for (int i = 0; i < 4; ++i) {
        QWidget* page = sPageControl1->widget(i);
        auto* ok = button(page, QStringLiteral("sButDC%12").arg(i + 1), QStringLiteral("确定"));
        auto* closeTab = button(page, QStringLiteral("sButDC%11").arg(i + 1), QStringLiteral("关闭"));
        forms[i]->addWidget(ok, 4, 0);
        forms[i]->addWidget(closeTab, 4, 1);
        connect(ok, &QPushButton::clicked, this, oks[i]);
        connect(closeTab, &QPushButton::clicked, this, &TFrm_INVM::sButDC11Click);
    }
    sPageControl1->setCurrentIndex(1);
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const std::array<void (TFrm_INVM::*)(), 4> shows{&TFrm_INVM::sTabSheetDC1Show, &TFrm_INVM::sTabSheetDC2Show,
                                                         &TFrm_INVM::sTabSheetDC3Show, &TFrm_INVM::sTabSheetDC4Show};
        if (index >= 0 && index < 4)
            (this->*shows[index])();
    });
    connect(sCmbBoxDC21, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBoxDC21Change);
    connect(sCmbBoxDC31, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBoxDC31Change);

    connect(intake, &QPushButton::clicked, this, &TFrm_INVM::sButD1Click);
    connect(change, &QPushButton::clicked, this, &TFrm_INVM::sButD3Click);
    connect(sButD4, &QPushButton::clicked, this, &TFrm_INVM::sButD4Click);
    connect(view, &QPushButton::clicked, this, &TFrm_INVM::sButD2Click);
    connect(intakeOk, &QPushButton::clicked, this, &TFrm_INVM::sButDA2Click);
    connect(changeOk, &QPushButton::clicked, this, &TFrm_INVM::sButDB2Click);
    connect(viewOk, &QPushButton::clicked, this, &TFrm_INVM::sButDD2Click);
    for (QPushButton* c : {intakeClose, changeClose, viewClose})
        connect(c, &QPushButton::clicked, this, &TFrm_INVM::sButDA1Click);
}

void TFrm_INVM::buildPrintPanel()
{
    sPanFrmE = mainPanel(clientArea(), QStringLiteral("sPanFrmE"));
    auto* layout = new QVBoxLayout(sPanFrmE);
    auto* tools = new QHBoxLayout;
    sCmbBoxE1 = combo(sPanFrmE, QStringLiteral("sCmbBoxE1"));
    sCmbBoxE1->setMinimumContentsLength(16);
    auto* conditions = button(sPanFrmE, QStringLiteral("sButE1"), QStringLiteral("出票条件"));
    auto* start = button(sPanFrmE, QStringLiteral("sButE2"), QStringLiteral("开始出票"));
    auto* settings = button(sPanFrmE, QStringLiteral("sButE5"), QStringLiteral("打印属性"));
    auto* printed = button(sPanFrmE, QStringLiteral("sButE3"), QStringLiteral("已出票据"));
    auto* unprinted = button(sPanFrmE, QStringLiteral("sButE4"), QStringLiteral("未出票据"));
    auto* reset = button(sPanFrmE, QStringLiteral("bsSkinSpeedButton7"), QStringLiteral("修改出票状态"));
    tools->addWidget(new QLabel(QStringLiteral("本期计划  "), sPanFrmE));
    tools->addWidget(sCmbBoxE1);
    for (QPushButton* b : {conditions, start, settings, printed, unprinted, reset})
        tools->addWidget(b);
    tools->addStretch(1);
    layout->addLayout(tools);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);

    // The print conditions, docked at the left when shown.
    sPanFrmEA = new QGroupBox(sPanFrmE);
    sPanFrmEA->setObjectName(QStringLiteral("sPanFrmEA"));
    sPanFrmEA->setFixedWidth(464);
    sPanFrmEA->hide();
    body->addWidget(sPanFrmEA);
    sDBGridE = grid(sPanFrmE, QStringLiteral("sDBGridE"), listQuery());
    body->addWidget(sDBGridE, 1);
    auto* ea = new QVBoxLayout(sPanFrmEA);
    sPageControlEA = new QTabWidget(sPanFrmEA);
    sPageControlEA->setObjectName(QStringLiteral("sPageControlEA"));
    ea->addWidget(sPageControlEA);
    auto* tab1 = new QWidget(sPageControlEA);
    tab1->setObjectName(QStringLiteral("sTabSheetEA1"));
    auto* tab2 = new QWidget(sPageControlEA);
    tab2->setObjectName(QStringLiteral("sTabSheetEA2"));
    auto* tab3 = new QWidget(sPageControlEA);
    tab3->setObjectName(QStringLiteral("sTabSheetEA3"));
    sPageControlEA->addTab(tab1, QStringLiteral("总表条件"));
    sPageControlEA->addTab(tab2, QStringLiteral("本组序号条件"));
    sPageControlEA->addTab(tab3, QStringLiteral("管理人员条件"));
    const QStringList books{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                            QStringLiteral("9")};
    auto* f1 = new QGridLayout(tab1);
    sCmbBoxEA11 = combo(tab1, QStringLiteral("sCmbBoxEA11"));
    sCmbBoxEA12 = combo(tab1, QStringLiteral("sCmbBoxEA12"));
    setItems(sCmbBoxEA12, books);
    f1->addWidget(new QLabel(QStringLiteral("所属总表  "), tab1), 0, 0);
    f1->addWidget(sCmbBoxEA11, 0, 1);
    f1->addWidget(new QLabel(QStringLiteral("所属账本"), tab1), 1, 0);
    f1->addWidget(sCmbBoxEA12, 1, 1);
    auto* f2 = new QGridLayout(tab2);
    sCmbBoxEA21 = combo(tab2, QStringLiteral("sCmbBoxEA21"));
    sCmbBoxEA22 = combo(tab2, QStringLiteral("sCmbBoxEA22"));
    setItems(sCmbBoxEA22, books);
    sEditEA21 = edit(tab2, QStringLiteral("sEditEA21"));
    sEditEA22 = edit(tab2, QStringLiteral("sEditEA22"));
    f2->addWidget(new QLabel(QStringLiteral("所属总表  "), tab2), 0, 0);
    f2->addWidget(sCmbBoxEA21, 0, 1);
    f2->addWidget(new QLabel(QStringLiteral("所属账本"), tab2), 1, 0);
    f2->addWidget(sCmbBoxEA22, 1, 1);
    f2->addWidget(new QLabel(QStringLiteral("开始序号 "), tab2), 2, 0);
    f2->addWidget(sEditEA21, 2, 1);
    f2->addWidget(new QLabel(QStringLiteral("结束序号 "), tab2), 3, 0);
    f2->addWidget(sEditEA22, 3, 1);
    auto* f3 = new QGridLayout(tab3);
    sCmbBoxEA31 = combo(tab3, QStringLiteral("sCmbBoxEA31"), false);
    f3->addWidget(new QLabel(QStringLiteral("管理人员名单   "), tab3), 0, 0);
    f3->addWidget(sCmbBoxEA31, 0, 1);
    auto* common = new QGridLayout;
    sEditEA1 = edit(sPanFrmEA, QStringLiteral("sEditEA1"));
    sCmbBoxEA = combo(sPanFrmEA, QStringLiteral("sCmbBoxEA"));
    sRadCheckEA = new QCheckBox(QStringLiteral("打印票据背景"), sPanFrmEA);
    sRadCheckEA->setObjectName(QStringLiteral("sRadCheckEA"));
    auto* numberOk = button(sPanFrmEA, QStringLiteral("sButEA2"), QStringLiteral("确定"));
    auto* numberClose = button(sPanFrmEA, QStringLiteral("sButEA1"), QStringLiteral("关闭"));
    common->addWidget(new QLabel(QStringLiteral("首张票据号:"), sPanFrmEA), 0, 0);
    common->addWidget(sEditEA1, 0, 1);
    common->addWidget(new QLabel(QStringLiteral("票据样式"), sPanFrmEA), 1, 0);
    common->addWidget(sCmbBoxEA, 1, 1);
    common->addWidget(sRadCheckEA, 2, 0, 1, 2);
    common->addWidget(numberOk, 3, 0);
    common->addWidget(numberClose, 3, 1);
    ea->addLayout(common);
    sPanel_E = new QWidget(sPanFrmEA);
    sPanel_E->setObjectName(QStringLiteral("sPanel_E"));
    sPanel_E->setMinimumHeight(260);
    ea->addWidget(sPanel_E, 1);
    Img_Pj = new QLabel(sPanel_E);
    Img_Pj->setObjectName(QStringLiteral("Img_Pj"));
    Img_Pj->setScaledContents(true);
    for (int i = 0; i < kFieldCount; ++i) {
        auto* label = new QLabel(fields()[i].previewCaption, sPanel_E);
        label->setObjectName(labelName(QStringLiteral("LabE_"), fields()[i].code, false));
        label->hide();
        previewLabels[i] = label;
    }

    sPanFrmEB = subPanel(sPanFrmE, QStringLiteral("sPanFrmEB"), 360, 120);
    sPanFrmEB->setTitle(QStringLiteral("票据不够，输入联接票据开始票号"));
    auto* eb = new QGridLayout(sPanFrmEB);
    sEditEB1 = edit(sPanFrmEB, QStringLiteral("sEditEB1"));
    auto* continueOk = button(sPanFrmEB, QStringLiteral("sButEB2"), QStringLiteral("确定"));
    auto* continueClose = button(sPanFrmEB, QStringLiteral("sButEB1"), QStringLiteral("关闭"));
    eb->addWidget(new QLabel(QStringLiteral("联接票据编号:"), sPanFrmEB), 0, 0);
    eb->addWidget(sEditEB1, 0, 1);
    eb->addWidget(continueOk, 1, 0);
    eb->addWidget(continueClose, 1, 1);

    sPanFrmEC = subPanel(sPanFrmE, QStringLiteral("sPanFrmEC"), 320, 170);
    auto* ec = new QGridLayout(sPanFrmEC);
    sCmbBox_EC1 = combo(sPanFrmEC, QStringLiteral("sCmbBox_EC1"));
    sEdit_EC1 = edit(sPanFrmEC, QStringLiteral("sEdit_EC1"));
    sEdit_EC2 = edit(sPanFrmEC, QStringLiteral("sEdit_EC2"));
    ec->addWidget(new QLabel(QStringLiteral("所属总表  "), sPanFrmEC), 0, 0);
    ec->addWidget(sCmbBox_EC1, 0, 1);
    ec->addWidget(new QLabel(QStringLiteral("开始序号 "), sPanFrmEC), 1, 0);
    ec->addWidget(sEdit_EC1, 1, 1);
    ec->addWidget(new QLabel(QStringLiteral("结束序号 "), sPanFrmEC), 2, 0);
    ec->addWidget(sEdit_EC2, 2, 1);
    auto* resetOk = button(sPanFrmEC, QStringLiteral("sBut_EC2"), QStringLiteral("确定"));
    auto* resetClose = button(sPanFrmEC, QStringLiteral("sBut_EC1"), QStringLiteral("关闭"));
    ec->addWidget(resetOk, 3, 0);
    ec->addWidget(resetClose, 3, 1);

    connect(conditions, &QPushButton::clicked, this, &TFrm_INVM::sButE1Click);
    connect(start, &QPushButton::clicked, this, &TFrm_INVM::sButE2Click);
    connect(settings, &QPushButton::clicked, this, &TFrm_INVM::sButE5Click);
    connect(printed, &QPushButton::clicked, this, &TFrm_INVM::sButE3Click);
    connect(unprinted, &QPushButton::clicked, this, &TFrm_INVM::sButE4Click);
    connect(reset, &QPushButton::clicked, this, &TFrm_INVM::bsSkinSpeedButton7Click);
    connect(sDBGridE, &QTableView::clicked, this, &TFrm_INVM::sDBGridECellClick);
    connect(numberOk, &QPushButton::clicked, this, &TFrm_INVM::sButEA2Click);
    connect(numberClose, &QPushButton::clicked, this, &TFrm_INVM::sButDC11Click);
    connect(sPageControlEA, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            sTabSheetDC1Show();
        else if (index == 1)
            sTabSheetDC2Show();
    });
    connect(continueOk, &QPushButton::clicked, this, &TFrm_INVM::sButEB2Click);
    connect(continueClose, &QPushButton::clicked, this, &TFrm_INVM::sButEB1Click);
    connect(resetOk, &QPushButton::clicked, this, &TFrm_INVM::sBut_EC2Click);
    connect(resetClose, &QPushButton::clicked, this, &TFrm_INVM::sBut_EC1Click);
}

void TFrm_INVM::buildCardPanel()
{
    sPanFrmG = mainPanel(clientArea(), QStringLiteral("sPanFrmG"));
    auto* layout = new QVBoxLayout(sPanFrmG);
    auto* tools = new QHBoxLayout;
    sCmbBox_G = combo(sPanFrmG, QStringLiteral("sCmbBox_G"));
    sEdit_G2 = edit(sPanFrmG, QStringLiteral("sEdit_G2"));
    sEdit_G1 = edit(sPanFrmG, QStringLiteral("sEdit_G1"));
    sEdit_G1->installEventFilter(this);
    sEdit_G2->installEventFilter(this);
    tools->addWidget(new QLabel(QStringLiteral("总表名称"), sPanFrmG));
    tools->addWidget(sCmbBox_G);
    tools->addWidget(new QLabel(QStringLiteral("本组序号"), sPanFrmG));
    tools->addWidget(sEdit_G2);
    tools->addWidget(new QLabel(QStringLiteral("用户编号"), sPanFrmG));
    tools->addWidget(sEdit_G1);
    struct Tool {
        const char* name;
        const char* caption;
        void (TFrm_INVM::*handler)();
    };
    const Tool buttons[] = {{"bsSkinSpeedButton4", "下一页", &TFrm_INVM::bsSkinSpeedButton4Click},
                            {"bsSkinSpeedButton3", "上一页", &TFrm_INVM::bsSkinSpeedButton3Click},
                            {"bsSkinSpeedButton2", "缩小", &TFrm_INVM::bsSkinSpeedButton2Click},
                            {"bsSkinSpeedButton5", "放大", &TFrm_INVM::bsSkinSpeedButton5Click},
                            {"bsSkinSpeedButton1", "打印", &TFrm_INVM::bsSkinSpeedButton1Click},
                            {"bsSkinSpeedButton6", "关闭预览", &TFrm_INVM::bsSkinSpeedButton6Click}};
    for (const Tool& t : buttons) {
        auto* b = button(sPanFrmG, QString::fromLatin1(t.name), QString::fromUtf8(t.caption));
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this, t.handler);
    }
    tools->addStretch(1);
    layout->addLayout(tools);
    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    printer->setPageLayout(waterCardPageLayout());
    printer->setFullPage(true);
    QRPreview1 = new QPrintPreviewWidget(printer, sPanFrmG);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    connect(QRPreview1, &QObject::destroyed, [printer]() { delete printer; });
    connect(QRPreview1, &QPrintPreviewWidget::paintRequested, this, &TFrm_INVM::paintCards);
    layout->addWidget(QRPreview1, 1);
    sStaPanA = new QLabel(sPanFrmG);
    sStaPanA->setObjectName(QStringLiteral("sStaPanA"));
    layout->addWidget(sStaPanA);
    connect(sCmbBox_G, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_GChange);
}

// ---- shared steps ------------------------------------------------------------------------------

QDate TFrm_INVM::today() const
{
    return Today.isValid() ? Today : QDate::currentDate();
}

QString TFrm_INVM::plan() const
{
    return trimBlanks(sCmbBoxE1->currentText());
}

bool TFrm_INVM::functionAllowed()
{
    if (!isConnected()) {
        Messages::info(kTip, QStringLiteral("你还没有登陆，请先登陆！"));
        return false;
    }
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kTip, QStringLiteral("你没有该功能的操作权限!"));
        return false;
    }
    return true;
}

bool TFrm_INVM::runLogged(const QString& operation)
{
    return SharedConnection->runStepOrReport(
        [&](Step& step) { writeOperationLog(step, OperatorName, operation); });
}

void TFrm_INVM::showMainPanel(QGroupBox* panel, const QString& caption, const QString* status)
{
    switchPanel(panel);
    fillClientArea(panel);
    panel->setTitle(caption);
    if (status)
        setStatusText(2, *status);
    panel->show();
    panel->raise();
}

void TFrm_INVM::openSubPanel(QGroupBox* dialog, const QString& caption, bool closeCurrent)
{
    if (closeCurrent && CurrentSubPanel)
        CurrentSubPanel->hide();
    CurrentSubPanel = dialog;
    dialog->setTitle(caption);
    QWidget* host = dialog->parentWidget();
    dialog->move(host->width() / 2 - dialog->width() / 2, host->height() / 2 - dialog->height() / 2);
    dialog->show();
    dialog->raise();
}

void TFrm_INVM::closeSubPanel()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
}

bool TFrm_INVM::fillList(QTableView* g, const QString& sql, const QVariantList& params)
{
    try {
        SharedConnection->setModelQuery(listQuery(), sql, params);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    setDisplayWidths(g);
    return true;
}

bool TFrm_INVM::fillPrintList(const QString& planName, const ListQuery& list)
{
    printListPlan_.clear();
    if (list.sql.isEmpty()) {
        Messages::error(QStringLiteral("计划名称[%1]不能用作表名").arg(planName));
        return false;
    }
    if (!fillList(sDBGridE, list.sql, list.params))
        return false;
    printListPlan_ = planName;
    return true;
}

void TFrm_INVM::fillOtherPrintGrid(const QString& sql, const QVariantList& params)
{
    printListPlan_.clear();
    fillList(sDBGridE, sql, params);
}

bool TFrm_INVM::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == sEdit_G1 || watched == sEdit_G2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == sEdit_G1)
                sEdit_G1KeyPress();
            else
                sEdit_G2KeyPress();
            return true;
        }
    }
    return quorvel::ModuleWindow::eventFilter(watched, event);
}

void TFrm_INVM::resizeEvent(QResizeEvent* event)
{
    quorvel::ModuleWindow::resizeEvent(event);
    if (CurrentPanel && CurrentPanel != loginPanel && CurrentPanel != aboutPanel)
        fillClientArea(CurrentPanel);
}

void TFrm_INVM::wireTakenBoxes()
{
    // A box's value is taken by a choice from its list, or by Enter (the box itself turns a known typed
    // name into a choice when Enter leaves its text differing from the chosen entry). Enter on the chosen
    // entry again repeats it; Enter on an unknown plan reports it; an unknown layout changes nothing.
    auto take = [this](QComboBox* box, void (TFrm_INVM::*handler)(), bool unknownToo) {
        box->setInsertPolicy(QComboBox::NoInsert);
        connect(box, &QComboBox::activated, this, handler);
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, [this, box, handler, unknownToo]() {
            const int index = box->findText(box->currentText());
            if (index == box->currentIndex() || (index < 0 && unknownToo))
                (this->*handler)();
        });
    };
    take(sCmbBoxE1, &TFrm_INVM::sCmbBoxE1Change, true);
    take(sCmbBoxEA, &TFrm_INVM::sCmbBoxEAChange, false);
    // The shown layout follows the current entry, however the selection moved.
    connect(sListBox_D, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            sListBox_DListBoxClick();
    });
}

bool TFrm_INVM::takePlan()
{
    if (plan().isEmpty() || plan() == takenPlan_)
        return true;
    sCmbBoxE1Change();
    return !printListPlan_.isEmpty();
}

// ---- 票样入库 / 票样管理 ------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton8Click()
{
    if (!functionAllowed() || !runLogged(QStringLiteral("进入票据管理->票据样式管理系统")))
        return;
    showMainPanel(sPanFrmC, QStringLiteral("票据样式管理"));
    sPanFrmC->fitPicture();
}

bool TFrm_INVM::loadDesignerPicture(const QString& fileName)
{
    return sPanFrmC->loadDesignerPicture(fileName);
}

void TFrm_INVM::sBut_C2Click()
{
    sPanFrmC->sBut_C2Click();
}

void TFrm_INVM::bsSkinButton4Click()
{
    if (!functionAllowed())
        return;
    QStringList names;
    try {
        names = layoutNames(*SharedConnection);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    shownLayoutId_ = QVariant();
    shownLayoutItem_ = nullptr;
    {
        // Nothing is shown until the clerk picks an entry.
        const QSignalBlocker blocker(sListBox_D);
        sListBox_D->clear();
        sListBox_D->addItems(names);
        sListBox_D->setCurrentRow(-1);
    }
    sMemo_D->clear();
    showMainPanel(sPanFrmF, QStringLiteral("票据样式管理"));
}

void TFrm_INVM::sListBox_DListBoxClick()
{
    // A click on the entry already shown (its selection just moved there) shows nothing new.
    QListWidgetItem* item = sListBox_D->currentItem();
    if (!item || (item == shownLayoutItem_ && shownLayoutId_.isValid()))
        return;
    std::optional<InvoiceLayout> layout;
    try {
        layout = loadLayout(*SharedConnection, item->text());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    sMemo_D->clear();
    const InvoiceLayout shown = layout.value_or(InvoiceLayout());
    sMemo_D->appendPlainText(QStringLiteral("票据名：") + shown.name);
    sMemo_D->appendPlainText(QStringLiteral("票据宽：") + (layout ? QString::number(shown.widthMm) : QString()));
    sMemo_D->appendPlainText(QStringLiteral("票据长：") + (layout ? QString::number(shown.lengthMm) : QString()));
    shownLayoutId_ = shown.id;
    shownLayoutItem_ = item;
    Img_D->clear();
    const int height = static_cast<int>(shown.lengthMm * 3.3);
    const int width = static_cast<int>(shown.widthMm * 3.3);
    Img_D->setGeometry(sPanel_D4->width() / 2 - width / 2, sPanel_D4->height() / 2 - height / 2, width, height);
    QImage image;
    if (!image.loadFromData(shown.picture)) {
        Messages::error(QStringLiteral("JPEG error #53"));
        return;
    }
    Img_D->setPixmap(QPixmap::fromImage(image));
}

void TFrm_INVM::sBut_FClick()
{
    // Nothing is deleted unless a layout was shown since the panel opened.
    if (!shownLayoutId_.isValid())
        return;
    if (!Messages::ask(kTip, QStringLiteral("删除票据将不可能回复，你确实要删除吗？")))
        return;
    const Outcome out = deleteLayout(*SharedConnection, shownLayoutId_);
    if (!out.done()) {
        out.show();
        return;
    }
    shownLayoutId_ = QVariant();
    {
        // Exactly the shown entry goes; no other layout is shown in its place.
        const QSignalBlocker blocker(sListBox_D);
        delete sListBox_D->takeItem(sListBox_D->row(shownLayoutItem_));
        sListBox_D->setCurrentRow(-1);
    }
    shownLayoutItem_ = nullptr;
    Img_D->clear();
}

// ---- 票据维护 ----------------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton5Click()
{
    if (!functionAllowed() || !runLogged(QStringLiteral("进入票据管理->票据维护系统")))
        return;
    if (!fillList(sDBGridD, stockListSql()))
        return;
    const QString status = QStringLiteral("工作模块:票据维护");
    showMainPanel(sPanFrmD, QStringLiteral("票据维护"), &status);
}

void TFrm_INVM::sButD1Click()
{
    closeSubPanel();
    fillList(sDBGridD, stockListSql());
    sEditDA1->clear();
    sEditDA2->clear();
    openSubPanel(sPanFrmDA, QStringLiteral("票据入库"));
}

void TFrm_INVM::sButDA2Click()
{
    const IntakeResult result = intakeTickets(*SharedConnection, sEditDA1->text(), sEditDA2->text());
    if (result.overlap) {
        fillList(sDBGridD, stockListSql(false));
        result.outcome.show();
        sEditDA1->clear();
        sEditDA2->clear();
        return;
    }
    result.outcome.show();
    if (result.outcome.kind != Outcome::Kind::Done)
        return;
    fillList(sDBGridD, stockListSql());
    closeSubPanel();
}

void TFrm_INVM::sButD3Click()
{
    closeSubPanel();
    fillList(sDBGridD, fullStockListSql());
    sEditDB1->clear();
    sEditDB2->clear();
    clearText(sCmbBoxDB1);
    openSubPanel(sPanFrmDB, QStringLiteral("票据入库"));
}

void TFrm_INVM::sButDB2Click()
{
    const Outcome out =
        changeTicketState(*SharedConnection, sCmbBoxDB1->currentText(), sEditDB1->text(), sEditDB2->text());
    out.show();
    if (!out.done())
        return;
    fillList(sDBGridD, stockListSql());
    closeSubPanel();
}

void TFrm_INVM::sButD2Click()
{
    closeSubPanel();
    fillList(sDBGridD, statelessStockSql());
    openSubPanel(sPanFrmDD, QStringLiteral("票据查看"));
}

void TFrm_INVM::sButDD2Click()
{
    const QString state = sCheckBoxDD1->isChecked()   ? QStringLiteral("未用")
                          : sCheckBoxDD2->isChecked() ? QStringLiteral("未打印")
                                                      : QStringLiteral("作废");
    sDBGridD->setModel(listQuery());
    try {
        SharedConnection->setModelQuery(listQuery(), stockByStateSql(), {state});
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    closeSubPanel();
}

void TFrm_INVM::sButDA1Click()
{
    closeSubPanel();
}

void TFrm_INVM::sButD4Click()
{
    closeSubPanel();
    QStringList plans, managers;
    try {
        plans = column(*SharedConnection, QStringLiteral("select 计划名称 from J_抄表计划 where not(计划状态='完成')"));
        managers = column(*SharedConnection,
                          QStringLiteral("select 职工姓名 from A_职工信息 where 总表维护=1 order by 职工姓名"));
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    for (QComboBox* box : {sCmbBoxDC11, sCmbBoxDC21, sCmbBoxDC31, sCmbBoxDC41})
        setItems(box, plans);
    setItems(sCmbBoxDC42, managers);
    fillList(sDBGridD, stockListSql());
    sEditDB1->clear();
    sEditDB2->clear();
    clearText(sCmbBoxDB1);
    openSubPanel(sPanFrmDC, QStringLiteral("票据分配"), false);
}

void TFrm_INVM::sTabSheetDC1Show()
{
    clearText(sCmbBoxDC11);
}

void TFrm_INVM::sTabSheetDC2Show()
{
    clearText(sCmbBoxDC21);
    clearText(sCmbBoxDC22);
}

void TFrm_INVM::sTabSheetDC3Show()
{
    clearText(sCmbBoxDC31);
    clearText(sCmbBoxDC32);
    sEditDC31->clear();
    sEditDC32->clear();
}

void TFrm_INVM::sTabSheetDC4Show()
{
    clearText(sCmbBoxDC41);
    clearText(sCmbBoxDC42);
}

void TFrm_INVM::fillMasterBoxes(QComboBox* target, const QString& planName)
{
    QStringList masters;
    try {
        QSqlQuery q = SharedConnection->exec(QStringLiteral("select 抄表范围 from J_抄表计划 where 计划名称=?"), {planName});
        if (q.next())
            masters = reading::splitRange(trimBlanks(q.value(0).toString()));
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    setItems(target, masters);
}

void TFrm_INVM::sCmbBoxDC21Change()
{
    fillMasterBoxes(sCmbBoxDC22, trimBlanks(sCmbBoxDC21->currentText()));
}

void TFrm_INVM::sCmbBoxDC31Change()
{
    fillMasterBoxes(sCmbBoxDC32, trimBlanks(sCmbBoxDC31->currentText()));
}

void TFrm_INVM::doAllocation(AllocationMode mode)
{
    AllocationInput in;
    in.mode = mode;
    switch (mode) {
    case AllocationMode::Plan:
        in.plan = sCmbBoxDC11->currentText();
        break;
    case AllocationMode::Master:
        in.plan = sCmbBoxDC21->currentText();
        in.master = sCmbBoxDC22->currentText();
        break;
    case AllocationMode::Range:
        in.plan = sCmbBoxDC31->currentText();
        in.master = sCmbBoxDC32->currentText();
        in.first = sEditDC31->text();
        in.last = sEditDC32->text();
        break;
    case AllocationMode::Manager:
        in.plan = sCmbBoxDC41->currentText();
        in.manager = sCmbBoxDC42->currentText();
        break;
    }
    const AllocationResult result = allocateTickets(*SharedConnection, in);
    result.outcome.show();
    if (result.shortOfTickets && mode == AllocationMode::Range)
        fillList(sDBGridD, stockByStateSql(), {QStringLiteral("未用")});
    if (!result.outcome.done())
        return;
    fillList(sDBGridD, freeOrAllocatedSql(mode != AllocationMode::Manager));
    closeSubPanel();
}

void TFrm_INVM::sButDC12Click()
{
    doAllocation(AllocationMode::Plan);
}

void TFrm_INVM::sButDC22Click()
{
    doAllocation(AllocationMode::Master);
}

void TFrm_INVM::sButDC32Click()
{
    doAllocation(AllocationMode::Range);
}

void TFrm_INVM::sButDC42Click()
{
    doAllocation(AllocationMode::Manager);
}

void TFrm_INVM::sButDC11Click()
{
    closeSubPanel();
}

// ---- 票据打印 ----------------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton6Click()
{
    if (!functionAllowed())
        return;
    QStringList plans, managers, layouts;
    try {
        // A numbering left waiting on this connection is given up.
        dropWorkList(*SharedConnection);
        Numbering = NumberingState();
        plans = column(*SharedConnection, QStringLiteral("select 计划名称 from J_抄表计划 where not(计划状态='完成')"));
        managers = column(*SharedConnection, QStringLiteral("select 职工姓名 from A_职工信息 where 抄表人员=1"));
        layouts = layoutNames(*SharedConnection);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    setItems(sCmbBoxE1, plans);
    setItems(sCmbBoxEA31, managers);
    setItems(sCmbBoxEA, layouts);
    sDBGridE->setModel(listQuery());
    if (!runLogged(QStringLiteral("进入票据管理->票据打印系统")))
        return;
    printListPlan_.clear();
    if (!fillList(sDBGridE, QStringLiteral("select * from L_水费结算")))
        return;
    const QString status = QStringLiteral("工作模块:票据打印");
    showMainPanel(sPanFrmE, QStringLiteral("票据打印"), &status);
    clearText(sCmbBoxE1);
    takenPlan_.clear();
}

void TFrm_INVM::sCmbBoxE1Change()
{
    const QString planName = plan();
    if (planName.isEmpty())
        return;
    takenPlan_ = planName;
    QString lockList;
    QStringList masters;
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 结算加锁,抄表范围 from J_抄表计划 where 计划名称=?"), {planName});
        if (q.next()) {
            lockList = trimBlanks(q.value(0).toString());
            masters = reading::splitRange(trimBlanks(q.value(1).toString()));
        }
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    sCmbBoxE1->setToolTip(lockList);
    for (QComboBox* box : {sCmbBoxEA11, sCmbBoxEA21, sCmbBox_EC1})
        setItems(box, masters);
    fillPrintList(planName, planPrintList(planName));
}

void TFrm_INVM::sButE1Click()
{
    if (plan().isEmpty()) {
        Messages::info(kTip, QStringLiteral("选择你要打印的抄表计划"));
        return;
    }
    if (!takePlan())
        return;
    closeSubPanel();
    CurrentSubPanel = sPanFrmEA;
    sEditEA1->clear();
    sEditEA21->clear();
    sEditEA22->clear();
    sPanFrmEA->setTitle(QStringLiteral("设置打印条件"));
    sPanFrmEA->show();
}

void TFrm_INVM::sButEA2Click()
{
    if (!takePlan())
        return;
    NumberingGroup group;
    group.plan = sCmbBoxE1->currentText();
    switch (sPageControlEA->currentIndex()) {
    case 0:
        group.mode = NumberingMode::Ledger;
        group.master = sCmbBoxEA11->currentText();
        group.book = sCmbBoxEA12->currentText();
        break;
    case 1:
        group.mode = NumberingMode::Sequence;
        group.master = sCmbBoxEA21->currentText();
        group.book = sCmbBoxEA22->currentText();
        group.first = sEditEA21->text();
        group.last = sEditEA22->text();
        break;
    case 2:
        group.mode = NumberingMode::Manager;
        group.manager = sCmbBoxEA31->currentText();
        break;
    default:
        closeSubPanel();
        return;
    }
    const NumberingResult result = startNumbering(*SharedConnection, group, sEditEA1->text(), Numbering);
    if (!result.outcome.done()) {
        result.outcome.show();
        if (result.clearPositions) {
            sEditEA21->clear();
            sEditEA22->clear();
        }
        return;
    }
    if (result.waiting) {
        fillOtherPrintGrid(missingListSql(), {1});
        result.outcome.show();
        sEditEB1->clear();
        sPanFrmEB->setToolTip(modeMarker(group.mode));
        sPanFrmEA->hide();
        sPanFrmEB->move(sPanFrmEA->x() + sPanFrmEA->width() / 2 - sPanFrmEB->width() / 2,
                        sPanFrmEA->y() + sPanFrmEA->height() / 2 - sPanFrmEB->height() / 2);
        sPanFrmEB->show();
        sPanFrmEB->raise();
        return;
    }
    sPanFrmEA->hide();
    numberingDone(group.mode);
}

void TFrm_INVM::numberingDone(NumberingMode mode)
{
    switch (mode) {
    case NumberingMode::Ledger:
        FinishAllocationByLedger();
        break;
    case NumberingMode::Sequence:
        FinishAllocationBySequence();
        break;
    case NumberingMode::Manager:
        FinishAllocationByManager();
        break;
    }
}

// The group's rows, numbered and not yet printed, as the boxes of its tab stand now.
void TFrm_INVM::FinishAllocationByLedger()
{
    NumberingGroup group;
    group.mode = NumberingMode::Ledger;
    group.plan = sCmbBoxE1->currentText();
    group.master = sCmbBoxEA11->currentText();
    group.book = sCmbBoxEA12->currentText();
    fillPrintList(trimBlanks(group.plan), groupPrintList(group));
}

void TFrm_INVM::FinishAllocationBySequence()
{
    NumberingGroup group;
    group.mode = NumberingMode::Sequence;
    group.plan = sCmbBoxE1->currentText();
    group.master = sCmbBoxEA21->currentText();
    group.book = sCmbBoxEA22->currentText();
    group.first = sEditEA21->text();
    group.last = sEditEA22->text();
    fillPrintList(trimBlanks(group.plan), groupPrintList(group));
}

void TFrm_INVM::FinishAllocationByManager()
{
    NumberingGroup group;
    group.mode = NumberingMode::Manager;
    group.plan = sCmbBoxE1->currentText();
    group.manager = sCmbBoxEA31->currentText();
    fillPrintList(trimBlanks(group.plan), groupPrintList(group));
}

void TFrm_INVM::sButEB2Click()
{
    const NumberingMode mode = Numbering.group.mode;
    const NumberingResult result = continueNumbering(*SharedConnection, sEditEB1->text(), Numbering);
    if (!result.outcome.done()) {
        result.outcome.show();
        if (!Numbering.waiting)
            sPanFrmEB->hide();
        return;
    }
    if (result.waiting) {
        result.outcome.show();
        sEditEB1->clear();
        sPanFrmEB->show();
        sPanFrmEB->raise();
        return;
    }
    if (!result.finished)
        return;
    sPanFrmEB->hide();
    numberingDone(mode);
}

void TFrm_INVM::sButEB1Click()
{
    sPanFrmEB->hide();
}

void TFrm_INVM::sCmbBoxEAChange()
{
    const QString name = sCmbBoxEA->currentText();
    if (name.isEmpty())
        return;
    std::optional<InvoiceLayout> layout;
    try {
        layout = loadLayout(*SharedConnection, name);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    // An unknown name changes nothing; an unreadable picture neither: the ticket keeps the layout before.
    if (!layout)
        return;
    const InvoiceLayout& applied = *layout;
    if (!applyLayout(applied, InvoicePicture, Ticket)) {
        Messages::error(QStringLiteral("JPEG error #53"));
        return;
    }
    appliedLayout_ = name;
    const int height = mmToPixels(applied.lengthMm);
    const int width = mmToPixels(applied.widthMm);
    Img_Pj->clear();
    Img_Pj->setGeometry(sPanel_E->width() / 2 - width / 2, sPanel_E->height() / 2 - height / 2, width, height);
    Img_Pj->setPixmap(QPixmap::fromImage(InvoicePicture.image()));
    for (int i = 0; i < kFieldCount; ++i) {
        previewLabels[i]->move(applied.positions[i] + Img_Pj->pos());
        previewLabels[i]->show();
        previewLabels[i]->raise();
    }
}

void TFrm_INVM::sButE2Click()
{
    if (plan().isEmpty())
        return;
    // A plan typed since the list was filled is taken first: the clerk sees its list before printing.
    if (plan() != takenPlan_) {
        takePlan();
        return;
    }
    // Only a list of the plan's rows can be printed (not the first list, nor a missing-number list).
    if (printListPlan_.isEmpty())
        return;
    if (!sCmbBoxEA->currentText().isEmpty() && sCmbBoxEA->currentText() != appliedLayout_)
        sCmbBoxEAChange();
    if (appliedLayout_.isEmpty()) {
        Messages::info(kTip, QStringLiteral("请先选择票据样式,然后再出票!"));
        return;
    }
    const QString planName = printListPlan_;
    QSqlQueryModel* model = listQuery();
    while (model->canFetchMore())
        model->fetchMore();
    const QModelIndex current = sDBGridE->currentIndex();
    QList<QSqlRecord> rows;
    for (int r = current.isValid() ? current.row() : 0; r < model->rowCount(); ++r)
        rows << model->record(r);
    const QImage background = sRadCheckEA->isChecked() ? InvoicePicture.image() : QImage();
    const PrintLoopResult result =
        printRows(*SharedConnection, planName, rows, Ticket, background, OperatorName, today());
    if (!result.pdfFiles.isEmpty())
        tellPdfWritten(result.pdfFiles.size() == 1 ? result.pdfFiles.first() : printsFolder());
    result.outcome.show();
}

void TFrm_INVM::sButE3Click()
{
    if (plan().isEmpty())
        return;
    fillPrintList(plan(), printedList(plan()));
}

void TFrm_INVM::sButE4Click()
{
    if (plan().isEmpty())
        return;
    fillPrintList(plan(), unprintedList(plan()));
}

void TFrm_INVM::sButE5Click()
{
    QPrinter printer;
    if (!preferredPrinter().isEmpty())
        printer.setPrinterName(preferredPrinter());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() == QDialog::Accepted && printer.outputFormat() == QPrinter::NativeFormat)
        setPreferredPrinter(printer.printerName());
}

void TFrm_INVM::sDBGridECellClick()
{
    QSqlQueryModel* model = listQuery();
    const QModelIndex current = sDBGridE->currentIndex();
    if (!current.isValid() || printListPlan_.isEmpty())
        return;
    const QSqlRecord row = model->record(current.row());
    const TicketValues values = ticketValues(row, OperatorName, today());
    for (int i = 0; i < kFieldCount; ++i) {
        previewLabels[i]->setText(values.value(fields()[i].code));
        previewLabels[i]->adjustSize();
    }
}

void TFrm_INVM::bsSkinSpeedButton7Click()
{
    if (plan().isEmpty()) {
        Messages::info(kTip, QStringLiteral("选择你要打印的抄表计划"));
        return;
    }
    if (!hasRight(Right::SystemAdmin)) {
        Messages::info(kTip, QStringLiteral("你没有操作该功能的权限，对不起啦！"));
        return;
    }
    if (!takePlan())
        return;
    clearText(sCmbBox_EC1);
    sEdit_EC1->clear();
    sEdit_EC2->clear();
    openSubPanel(sPanFrmEC, QStringLiteral("修改打印状态"), false);
}

void TFrm_INVM::sBut_EC2Click()
{
    const Outcome out = resetPrintState(*SharedConnection, sCmbBoxE1->currentText(), sCmbBox_EC1->currentText(),
                                        sEdit_EC1->text(), sEdit_EC2->text());
    out.show();
    if (out.done())
        closeSubPanel();
}

void TFrm_INVM::sBut_EC1Click()
{
    closeSubPanel();
}

// ---- 用户水卡 ----------------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton7Click()
{
    if (!functionAllowed())
        return;
    QStringList masters;
    try {
        masters = column(*SharedConnection, QStringLiteral("select 总表名称 from D_总表信息 order by id"));
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    setItems(sCmbBox_G, masters);
    const QString status = QStringLiteral("工作模块:收费卡打印");
    showMainPanel(sPanFrmG, QStringLiteral("收费卡打印"), &status);
    clearText(sCmbBox_G);
    sEdit_G1->clear();
    sEdit_G2->setText(QStringLiteral("1~1"));
}

void TFrm_INVM::showCardSelection(const CardSelection& selection)
{
    if (!selection.outcome.done()) {
        selection.outcome.show();
        return;
    }
    Cards = selection.rows;
    cardMaster_ = Cards.empty() ? QString() : Cards.front().master;
    cardYear_ = today().year();
    QRPreview1->updatePreview();
    sStaPanA->setText(QStringLiteral("第") + QString::number(QRPreview1->currentPage()) + QStringLiteral("页   ") +
                      QStringLiteral("共") + QString::number(Cards.size()) + QStringLiteral("页"));
}

void TFrm_INVM::refreshCardStatus(int pages)
{
    sStaPanA->setText(QStringLiteral("第") + QString::number(QRPreview1->currentPage()) + QStringLiteral("页   ") +
                      QStringLiteral("共") + QString::number(pages) + QStringLiteral("页"));
}

void TFrm_INVM::paintCards(QPrinter* printer)
{
    QPainter painter(printer);
    const QString title = cardTitle(WorkArea);
    for (size_t i = 0; i < Cards.size(); ++i) {
        if (i > 0)
            printer->newPage();
        paintWaterCard(painter, Cards[i], title, cardMaster_, cardYear_);
    }
}

void TFrm_INVM::sCmbBox_GChange()
{
    sEdit_G1->clear();
    const QString master = trimBlanks(sCmbBox_G->currentText());
    if (master.isEmpty())
        return;
    showCardSelection(cardsOfMaster(*SharedConnection, master));
}

void TFrm_INVM::sEdit_G1KeyPress()
{
    const QString customer = trimBlanks(sEdit_G1->text());
    if (customer.isEmpty()) {
        Messages::info(kTip, QStringLiteral("请输入你要打表卡的用户编号!"));
        return;
    }
    showCardSelection(cardsOfCustomer(*SharedConnection, customer));
}

void TFrm_INVM::sEdit_G2KeyPress()
{
    const QString master = trimBlanks(sCmbBox_G->currentText());
    const QString range = trimBlanks(sEdit_G2->text());
    if (master.isEmpty() || range.isEmpty()) {
        Messages::info(kTip, QStringLiteral("请输入你要打表卡的总表名称或者本组序号!"));
        return;
    }
    QRPreview1->setCurrentPage(1);
    showCardSelection(cardsOfRange(*SharedConnection, master, splitPositionRange(range)));
}

void TFrm_INVM::bsSkinSpeedButton4Click()
{
    if (QRPreview1->currentPage() < QRPreview1->pageCount())
        QRPreview1->setCurrentPage(QRPreview1->currentPage() + 1);
    refreshCardStatus(QRPreview1->pageCount());
}

void TFrm_INVM::bsSkinSpeedButton3Click()
{
    if (QRPreview1->currentPage() > 1)
        QRPreview1->setCurrentPage(QRPreview1->currentPage() - 1);
    refreshCardStatus(QRPreview1->pageCount());
}

// The zoom moves by 10 % and stays between 10 % and 500 %.
static void zoomCards(QPrintPreviewWidget* preview, int stepPercent)
{
    const int percent = qBound(10, qRound(preview->zoomFactor() * 100) + stepPercent, 500);
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(percent / 100.0);
}

void TFrm_INVM::bsSkinSpeedButton2Click()
{
    zoomCards(QRPreview1, -10);
}

void TFrm_INVM::bsSkinSpeedButton5Click()
{
    zoomCards(QRPreview1, 10);
}

void TFrm_INVM::bsSkinSpeedButton1Click()
{
    PrintJob job(QStringLiteral("watercard"), waterCardPageLayout().pageSize(), QMarginsF());
    if (!job.begin()) {
        Messages::error(job.error());
        return;
    }
    const QString title = cardTitle(WorkArea);
    bool ok = true;
    for (size_t i = 0; i < Cards.size() && ok; ++i) {
        if (i > 0)
            ok = job.newPage();
        if (ok)
            paintWaterCard(job.painter(), Cards[i], title, cardMaster_, cardYear_);
    }
    if (!ok || !job.finish()) {
        Messages::error(job.error());
        return;
    }
    if (job.target().isPdf())
        tellPdfWritten(job.target().pdfPath);
}

void TFrm_INVM::bsSkinSpeedButton6Click()
{
    if (CurrentPanel)
        CurrentPanel->hide();
    QRPreview1->setCurrentPage(1);
}
