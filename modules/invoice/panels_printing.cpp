// Invoice printing panel: 票据打印.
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

namespace {

// The capitalised code of a field as the designer labels are named (bzxh → Bzxh).
QString labelName(const QString& prefix, const QString& code, bool capital)
{
    return prefix + (capital ? code.left(1).toUpper() + code.mid(1) : code);
}

}  // namespace

void TFrm_INVM::buildPrintPanel()
{
    sPanFrmE = mainPanel(clientArea(), QStringLiteral("sPanFrmE"));
    auto* layout = new QVBoxLayout(sPanFrmE);
    sCmbBoxE1 = combo(sPanFrmE, QStringLiteral("sCmbBoxE1"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxE1->setMinimumContentsLength(16);
    toolRow(layout,
            {new QLabel(QStringLiteral("本期计划  "), sPanFrmE), sCmbBoxE1,
             clickButton(sPanFrmE, QStringLiteral("sButE1"), QStringLiteral("出票条件"), this, &TFrm_INVM::sButE1Click),
             clickButton(sPanFrmE, QStringLiteral("sButE2"), QStringLiteral("开始出票"), this, &TFrm_INVM::sButE2Click),
             clickButton(sPanFrmE, QStringLiteral("sButE5"), QStringLiteral("打印属性"), this, &TFrm_INVM::sButE5Click),
             clickButton(sPanFrmE, QStringLiteral("sButE3"), QStringLiteral("已出票据"), this, &TFrm_INVM::sButE3Click),
             clickButton(sPanFrmE, QStringLiteral("sButE4"), QStringLiteral("未出票据"), this, &TFrm_INVM::sButE4Click),
             clickButton(sPanFrmE, QStringLiteral("bsSkinSpeedButton7"), QStringLiteral("修改出票状态"), this,
                         &TFrm_INVM::bsSkinSpeedButton7Click)});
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
    sCmbBoxEA11 = combo(tab1, QStringLiteral("sCmbBoxEA11"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxEA12 = combo(tab1, QStringLiteral("sCmbBoxEA12"), true, 10, QComboBox::InsertAtBottom);
    setItems(sCmbBoxEA12, books);
    labelledRows(f1, {QStringLiteral("所属总表  "), QStringLiteral("所属账本")}, {sCmbBoxEA11, sCmbBoxEA12});
    auto* f2 = new QGridLayout(tab2);
    sCmbBoxEA21 = combo(tab2, QStringLiteral("sCmbBoxEA21"), true, 10, QComboBox::InsertAtBottom);
    sCmbBoxEA22 = combo(tab2, QStringLiteral("sCmbBoxEA22"), true, 10, QComboBox::InsertAtBottom);
    setItems(sCmbBoxEA22, books);
    sEditEA21 = edit(tab2, QStringLiteral("sEditEA21"));
    sEditEA22 = edit(tab2, QStringLiteral("sEditEA22"));
    labelledRows(f2,
                 {QStringLiteral("所属总表  "), QStringLiteral("所属账本"), QStringLiteral("开始序号 "),
                  QStringLiteral("结束序号 ")},
                 {sCmbBoxEA21, sCmbBoxEA22, sEditEA21, sEditEA22});
    auto* f3 = new QGridLayout(tab3);
    sCmbBoxEA31 = combo(tab3, QStringLiteral("sCmbBoxEA31"), false);
    form::labelledRow(f3, 0, QStringLiteral("管理人员名单   "), sCmbBoxEA31);
    auto* common = new QGridLayout;
    sEditEA1 = edit(sPanFrmEA, QStringLiteral("sEditEA1"));
    sCmbBoxEA = combo(sPanFrmEA, QStringLiteral("sCmbBoxEA"), true, 10, QComboBox::InsertAtBottom);
    sRadCheckEA = named(new QCheckBox(QStringLiteral("打印票据背景"), sPanFrmEA), QStringLiteral("sRadCheckEA"));
    auto* numberOk = clickButton(sPanFrmEA, QStringLiteral("sButEA2"), QStringLiteral("确定"), this, &TFrm_INVM::sButEA2Click);
    auto* numberClose =
        clickButton(sPanFrmEA, QStringLiteral("sButEA1"), QStringLiteral("关闭"), this, &TFrm_INVM::sButDC11Click);
    labelledRows(common, {QStringLiteral("首张票据号:"), QStringLiteral("票据样式")}, {sEditEA1, sCmbBoxEA});
    common->addWidget(sRadCheckEA, 2, 0, 1, 2);
    buttonRow(common, 3, numberOk, numberClose);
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

    sPanFrmEB = dialogPanel(sPanFrmE, QStringLiteral("sPanFrmEB"), 360, 120);
    sPanFrmEB->setTitle(QStringLiteral("票据不够，输入联接票据开始票号"));
    auto* eb = new QGridLayout(sPanFrmEB);
    sEditEB1 = edit(sPanFrmEB, QStringLiteral("sEditEB1"));
    auto* continueOk = clickButton(sPanFrmEB, QStringLiteral("sButEB2"), QStringLiteral("确定"), this, &TFrm_INVM::sButEB2Click);
    auto* continueClose =
        clickButton(sPanFrmEB, QStringLiteral("sButEB1"), QStringLiteral("关闭"), this, &TFrm_INVM::sButEB1Click);
    labelledRow(eb, 0, QStringLiteral("联接票据编号:"), sEditEB1);
    buttonRow(eb, 1, continueOk, continueClose);

    sPanFrmEC = dialogPanel(sPanFrmE, QStringLiteral("sPanFrmEC"), 320, 170);
    auto* ec = new QGridLayout(sPanFrmEC);
    sCmbBox_EC1 = combo(sPanFrmEC, QStringLiteral("sCmbBox_EC1"), true, 10, QComboBox::InsertAtBottom);
    sEdit_EC1 = edit(sPanFrmEC, QStringLiteral("sEdit_EC1"));
    sEdit_EC2 = edit(sPanFrmEC, QStringLiteral("sEdit_EC2"));
    labelledRows(ec, {QStringLiteral("所属总表  "), QStringLiteral("开始序号 "), QStringLiteral("结束序号 ")},
                 {sCmbBox_EC1, sEdit_EC1, sEdit_EC2});
    buttonRow(ec, 3,
              clickButton(sPanFrmEC, QStringLiteral("sBut_EC2"), QStringLiteral("确定"), this, &TFrm_INVM::sBut_EC2Click),
              clickButton(sPanFrmEC, QStringLiteral("sBut_EC1"), QStringLiteral("关闭"), this, &TFrm_INVM::sBut_EC1Click));

    connect(sDBGridE, &QTableView::clicked, this, &TFrm_INVM::sDBGridECellClick);
    connect(sPageControlEA, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            sTabSheetDC1Show();
        else if (index == 1)
            sTabSheetDC2Show();
    });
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
    if (!fillList(sDBGridE, PagedSelect::wholeTable(QStringLiteral("L_水费结算"))))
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
        Messages::info(kHint, QStringLiteral("选择你要打印的抄表计划"));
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
        Messages::info(kHint, QStringLiteral("请先选择票据样式,然后再出票!"));
        return;
    }
    const QString planName = printListPlan_;
    // From the current row to the end of the list, its pages read as the loop comes to them: a whole
    // plan is never held at once.
    PagedListModel* model = listQuery();
    const QModelIndex current = sDBGridE->currentIndex();
    int next = current.isValid() ? current.row() : 0;
    const RowSource rows = [&]() -> std::optional<QSqlRecord> {
        model->fetchUpTo(next + 1);
        if (next >= model->rowCount())
            return std::nullopt;
        return model->record(next++);
    };
    const QImage background = sRadCheckEA->isChecked() ? InvoicePicture.image() : QImage();
    const PrintLoopResult result =
        printRowsFrom(*SharedConnection, planName, rows, Ticket, background, OperatorName, today());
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
    PagedListModel* model = listQuery();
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
        Messages::info(kHint, QStringLiteral("选择你要打印的抄表计划"));
        return;
    }
    if (!hasRight(Right::SystemAdmin)) {
        Messages::info(kHint, kResetRightText);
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
    const Outcome out = resetPrintState(*SharedConnection, EmployeeNo, sCmbBoxE1->currentText(),
                                        sCmbBox_EC1->currentText(), sEdit_EC1->text(), sEdit_EC2->text());
    out.show();
    if (out.done())
        closeSubPanel();
}

void TFrm_INVM::sBut_EC1Click()
{
    closeSubPanel();
}
