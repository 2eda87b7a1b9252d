// Invoice stock panel: 票据维护.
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

#include "form_kit.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::form;

void TFrm_INVM::buildStockPanel()
{
    sPanFrmD = mainPanel(clientArea(), QStringLiteral("sPanFrmD"));
    auto* intake = clickButton(sPanFrmD, QStringLiteral("sButD1"), QStringLiteral("票据入库"), this, &TFrm_INVM::sButD1Click);
    auto* change = clickButton(sPanFrmD, QStringLiteral("sButD3"), QStringLiteral("修改状态"), this, &TFrm_INVM::sButD3Click);
    sButD4 = clickButton(sPanFrmD, QStringLiteral("sButD4"), QStringLiteral("票据分配"), this, &TFrm_INVM::sButD4Click);
    sButD4->setEnabled(false);
    auto* view = clickButton(sPanFrmD, QStringLiteral("sButD2"), QStringLiteral("票据查看"), this, &TFrm_INVM::sButD2Click);
    sDBGridD = listPanel(sPanFrmD, {intake, change, sButD4, view}, QStringLiteral("sDBGridD"), listQuery());

    sPanFrmDA = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDA"), 320, 150);
    auto* a = new QGridLayout(sPanFrmDA);
    sEditDA1 = edit(sPanFrmDA, QStringLiteral("sEditDA1"));
    sEditDA2 = edit(sPanFrmDA, QStringLiteral("sEditDA2"));
    labelledRows(a, {QStringLiteral("开始票号"), QStringLiteral("终止票号")}, {sEditDA1, sEditDA2});
    buttonRow(a, 2, clickButton(sPanFrmDA, QStringLiteral("sButDA2"), QStringLiteral("新票入库"), this, &TFrm_INVM::sButDA2Click),
              clickButton(sPanFrmDA, QStringLiteral("sButDA1"), QStringLiteral("关闭"), this, &TFrm_INVM::sButDA1Click));

    sPanFrmDB = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDB"), 320, 180);
    auto* b = new QGridLayout(sPanFrmDB);
    sEditDB1 = edit(sPanFrmDB, QStringLiteral("sEditDB1"));
    sEditDB2 = edit(sPanFrmDB, QStringLiteral("sEditDB2"));
    sCmbBoxDB1 = combo(sPanFrmDB, QStringLiteral("sCmbBoxDB1"), true, 10, QComboBox::InsertAtBottom);
    {
        const QSignalBlocker blocker(sCmbBoxDB1);
        sCmbBoxDB1->addItems({QStringLiteral("未用"), QStringLiteral("作废"), QStringLiteral("已打印")});
    }
    labelledRows(b, {QStringLiteral("开始票号"), QStringLiteral("终止票号"), QStringLiteral("票据状态")},
                 {sEditDB1, sEditDB2, sCmbBoxDB1});
    buttonRow(b, 3, clickButton(sPanFrmDB, QStringLiteral("sButDB2"), QStringLiteral("修改"), this, &TFrm_INVM::sButDB2Click),
              clickButton(sPanFrmDB, QStringLiteral("sButDB1"), QStringLiteral("关闭"), this, &TFrm_INVM::sButDA1Click));

    sPanFrmDD = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDD"), 320, 160);
    auto* d = new QVBoxLayout(sPanFrmDD);
    sCheckBoxDD1 = named(new QRadioButton(QStringLiteral("未分配票据"), sPanFrmDD), QStringLiteral("sCheckBoxDD1"));
    sCheckBoxDD1->setChecked(true);
    sCheckBoxDD2 = named(new QRadioButton(QStringLiteral("未打印票据"), sPanFrmDD), QStringLiteral("sCheckBoxDD2"));
    sCheckBoxDD3 = named(new QRadioButton(QStringLiteral("已作废票据"), sPanFrmDD), QStringLiteral("sCheckBoxDD3"));
    auto* viewOk = clickButton(sPanFrmDD, QStringLiteral("sButDD2"), QStringLiteral("查看"), this, &TFrm_INVM::sButDD2Click);
    auto* viewClose = clickButton(sPanFrmDD, QStringLiteral("sButDD1"), QStringLiteral("关闭"), this, &TFrm_INVM::sButDA1Click);
    for (QWidget* w : std::initializer_list<QWidget*>{sCheckBoxDD1, sCheckBoxDD2, sCheckBoxDD3, viewOk, viewClose})
        d->addWidget(w);

    // 票据分配: the button stays disabled; the sub-panel is built as it would work.
    sPanFrmDC = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmDC"), 420, 240);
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
    QWidget* p1 = sPageControl1->widget(0);
    QWidget* p2 = sPageControl1->widget(1);
    QWidget* p3 = sPageControl1->widget(2);
    QWidget* p4 = sPageControl1->widget(3);
    sCmbBoxDC11 = combo(p1, QStringLiteral("sCmbBoxDC11"), true, 10, QComboBox::InsertAtBottom);
    labelledRow(forms[0], 0, QStringLiteral("需分配打印的计划  "), sCmbBoxDC11);
    sCmbBoxDC21 = combo(p2, QStringLiteral("sCmbBoxDC21"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxDC22 = combo(p2, QStringLiteral("sCmbBoxDC22"), true, 10, QComboBox::InsertAtBottom);
    labelledRow(forms[1], 0, QStringLiteral("打印计划  "), sCmbBoxDC21);
    labelledRow(forms[1], 1, QStringLiteral("打印总表  "), sCmbBoxDC22);
    sCmbBoxDC31 = combo(p3, QStringLiteral("sCmbBoxDC31"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxDC32 = combo(p3, QStringLiteral("sCmbBoxDC32"), true, 10, QComboBox::InsertAtBottom);
    sEditDC31 = edit(p3, QStringLiteral("sEditDC31"));
    sEditDC32 = edit(p3, QStringLiteral("sEditDC32"));
    labelledRow(forms[2], 0, QStringLiteral("打印计划  "), sCmbBoxDC31);
    labelledRow(forms[2], 1, QStringLiteral("打印总表  "), sCmbBoxDC32);
    labelledRow(forms[2], 2, QStringLiteral("开始户号  "), sEditDC31);
    labelledRow(forms[2], 3, QStringLiteral("终止户号  "), sEditDC32);
    sCmbBoxDC41 = combo(p4, QStringLiteral("sCmbBoxDC41"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxDC42 = combo(p4, QStringLiteral("sCmbBoxDC42"), true, 10, QComboBox::InsertAtBottom);
    labelledRow(forms[3], 0, QStringLiteral("打印计划  "), sCmbBoxDC41);
    labelledRow(forms[3], 1, QStringLiteral("管理人员"), sCmbBoxDC42);
    const std::array<void (TFrm_INVM::*)(), 4> oks{&TFrm_INVM::sButDC12Click, &TFrm_INVM::sButDC22Click,
                                                   &TFrm_INVM::sButDC32Click, &TFrm_INVM::sButDC42Click};
    for (int i = 0; i < 4; ++i) {
        QWidget* page = sPageControl1->widget(i);
        auto* ok = button(page, QStringLiteral("sButDC%12").arg(i + 1), QStringLiteral("确定"));
        auto* closeTab = button(page, QStringLiteral("sButDC%11").arg(i + 1), QStringLiteral("关闭"));
        buttonRow(forms[i], 4, ok, closeTab);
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
}


// ---- 票据维护 ----------------------------------------------------------------------------------

void TFrm_INVM::bsSkinButton5Click()
{
    if (!functionAllowed() || !runLogged(QStringLiteral("进入票据管理->票据维护系统")))
        return;
    if (!fillList(sDBGridD, stockList()))
        return;
    const QString status = QStringLiteral("工作模块:票据维护");
    showMainPanel(sPanFrmD, QStringLiteral("票据维护"), &status);
}

void TFrm_INVM::sButD1Click()
{
    closeSubPanel();
    fillList(sDBGridD, stockList());
    sEditDA1->clear();
    sEditDA2->clear();
    openSubPanel(sPanFrmDA, QStringLiteral("票据入库"));
}

void TFrm_INVM::sButDA2Click()
{
    const IntakeResult result = intakeTickets(*SharedConnection, sEditDA1->text(), sEditDA2->text());
    if (result.overlap) {
        fillList(sDBGridD, stockList(false));
        result.outcome.show();
        sEditDA1->clear();
        sEditDA2->clear();
        return;
    }
    result.outcome.show();
    if (result.outcome.kind != Outcome::Kind::Done)
        return;
    fillList(sDBGridD, stockList());
    closeSubPanel();
}

void TFrm_INVM::sButD3Click()
{
    closeSubPanel();
    fillList(sDBGridD, fullStockList());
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
    fillList(sDBGridD, stockList());
    closeSubPanel();
}

void TFrm_INVM::sButD2Click()
{
    closeSubPanel();
    fillList(sDBGridD, statelessStock());
    openSubPanel(sPanFrmDD, QStringLiteral("票据查看"));
}

void TFrm_INVM::sButDD2Click()
{
    const QString state = sCheckBoxDD1->isChecked()   ? QStringLiteral("未用")
                          : sCheckBoxDD2->isChecked() ? QStringLiteral("未打印")
                                                      : QStringLiteral("作废");
    sDBGridD->setModel(listQuery());
    try {
        listQuery()->setPagedQuery(SharedConnection, stockByState(state));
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
    fillList(sDBGridD, stockList());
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
        fillList(sDBGridD, stockByState(QStringLiteral("未用")));
    if (!result.outcome.done())
        return;
    fillList(sDBGridD, freeOrAllocated(mode != AllocationMode::Manager));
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
