#include "halvex_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "charging.h"
#include "customer_grid.h"
#include "form_kit.h"
#include "invoice_layout.h"
#include "plan_tables.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

namespace quorvel::counter {

using namespace quorvel::form;

namespace {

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

// The history shows its columns whole and at once: each as wide as its caption and cells (at 70 each the
// meter column ran past the grid's edge), the grid as wide as its columns where the panel allows.
void fitColumns(QTableWidget* grid)
{
    for (int c = 1; c < grid->columnCount(); ++c)
        grid->resizeColumnToContents(c);
}

void sizeColumns(QTableView* grid)
{
    grid->setColumnWidth(0, 8);
    for (int c = 1; c < grid->model()->columnCount(); ++c)
        grid->setColumnWidth(c, 70);
}

}  // namespace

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
    sCmbBox_EB = form::named(new QComboBox(format), QStringLiteral("sCmbBox_EB"));
    sCmbBox_EA = form::named(new QComboBox(format), QStringLiteral("sCmbBox_EA"));
    form::labelledRows(f, {QStringLiteral("票据格式"), QStringLiteral("开票计划")}, {sCmbBox_EB, sCmbBox_EA});
    left->addWidget(format);

    auto* search = new QGroupBox(QStringLiteral("客户查找"), sPanFrmE);
    auto* s = new QGridLayout(search);
    sCmbBox_EC = form::combo(search, QStringLiteral("sCmbBox_EC"), true, 0, QComboBox::InsertAtBottom);
    sCmbBox_EC->addItems(searchKeys());
    sEdit_ED = edit(search, QStringLiteral("sEdit_ED"));
    auto* find = form::clickButton(search, QStringLiteral("sButEA2"), QStringLiteral("查找"), this, &TFrm_INVM::sButEA2Click);
    form::labelledRows(s, {QStringLiteral("查询条件"), QStringLiteral("查询值")}, {sCmbBox_EC, sEdit_ED});
    s->addWidget(find, 2, 1, Qt::AlignRight);
    left->addWidget(search);

    auto* print = new QGroupBox(QStringLiteral("发票打印"), sPanFrmE);
    auto* p = new QGridLayout(print);
    sEdit_EE = edit(print, QStringLiteral("sEdit_EE"));
    sEdit_EF = edit(print, QStringLiteral("sEdit_EF"));
    sRadBox_EA = form::named(new QCheckBox(QStringLiteral("打印票据背景"), print), QStringLiteral("sRadBox_EA"));
    auto* reset = form::clickButton(print, QStringLiteral("sButEB3"), QStringLiteral("修改打印状态"), this,
                                    &TFrm_INVM::sButEB3Click);
    auto* doPrint = form::clickButton(print, QStringLiteral("sButEB2"), QStringLiteral("打印"), this, &TFrm_INVM::sButEB2Click);
    form::labelledRows(p, {QStringLiteral("票据编号"), QStringLiteral("实收金额")}, {sEdit_EE, sEdit_EF});
    p->addWidget(sRadBox_EA, 2, 0, 1, 2);
    form::buttonRow(p, 3, reset, doPrint);
    left->addWidget(print);

    auto* history = new QGroupBox(QStringLiteral("历史未交"), sPanFrmE);
    sGrid_E = stringGrid(history, QStringLiteral("sGrid_E"));
    sGrid_E->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    (new QVBoxLayout(history))->addWidget(sGrid_E);
    left->addWidget(history, 1);

    auto* right = new QVBoxLayout;
    layout->addLayout(right, 1);
    auto* customers = new QGroupBox(QStringLiteral("收费用户信息"), sPanFrmE);
    customerRows = new CustomerGrid(this);
    sGrid_EB = form::grid(customers, QStringLiteral("sGrid_EB"), customerRows);
    sGrid_EB->verticalHeader()->hide();
    // A reset lays the columns out afresh.
    connect(customerRows, &QAbstractItemModel::modelReset, sGrid_EB, [this] { sizeColumns(sGrid_EB); });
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
        // Dragging a preview label moves the designer's label of its field.
        sPanFrmC->dragWith(label, field.code);
    }

    // The print-state reset.
    sPanFrmEC = form::named(new QGroupBox(QStringLiteral("修改打印状态"), sPanFrmE), QStringLiteral("sPanFrmEC"));
    sPanFrmEC->resize(300, 170);
    auto* ec = new QGridLayout(sPanFrmEC);
    sCmbBox_EC1 = form::combo(sPanFrmEC, QStringLiteral("sCmbBox_EC1"), true, 0, QComboBox::InsertAtBottom);
    sEdit_EC1 = edit(sPanFrmEC, QStringLiteral("sEdit_EC1"));
    sEdit_EC2 = edit(sPanFrmEC, QStringLiteral("sEdit_EC2"));
    auto* ok = form::clickButton(sPanFrmEC, QStringLiteral("sBut_EC2"), QStringLiteral("确定"), this, &TFrm_INVM::sBut_EC2Click);
    auto* closeEc =
        form::clickButton(sPanFrmEC, QStringLiteral("sBut_EC1"), QStringLiteral("关闭"), this, &TFrm_INVM::sBut_EC1Click);
    form::labelledRows(ec, {QStringLiteral("总表名称"), QStringLiteral("开始序号"), QStringLiteral("结束序号")},
                       {sCmbBox_EC1, sEdit_EC1, sEdit_EC2});
    form::buttonRow(ec, 3, ok, closeEc);
    sPanFrmEC->hide();

    connect(sCmbBox_EA, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_EAChange);
    connect(sCmbBox_EB, &QComboBox::currentTextChanged, this, &TFrm_INVM::sCmbBox_EBChange);
    // The marker column is 8 pixels wide, below the header's usual minimum.
    for (QTableView* grid : {static_cast<QTableView*>(sGrid_E), sGrid_EB})
        grid->horizontalHeader()->setMinimumSectionSize(8);
    // An earlier bill loads on a click only: a cashier moving through the history with the keys loads nothing.
    connect(sGrid_E, &QTableWidget::cellClicked, this, [this](int row, int) { sGrid_EClick(row); });
    // The customer's bill follows the grid's current row, moved by the mouse or the keys.
    connect(sGrid_EB->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { customerRowMoved(current.row(), previous.row()); });
    connect(sGrid_EB, &QTableView::clicked, this, [this](const QModelIndex& cell) { customerRowClicked(cell.row()); });
    sPanFrmE->hide();
}

void TFrm_INVM::bsSkinButton6Click()
{
    if (!loggedInOrRefuse())
        return;
    if (!hasRight(Right::Invoicer) && !hasRight(Right::SystemAdmin)) {
        Messages::info(kHint, kNoFunctionRight);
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
    fillCombo(sCmbBox_EA, plans, true);
    {
        // The layout's name stays shown, as the layout applied stays applied.
        const QString shown = sCmbBox_EB->currentText();
        fillCombo(sCmbBox_EB, layouts, true);
        const QSignalBlocker block(sCmbBox_EB);
        sCmbBox_EB->setCurrentIndex(sCmbBox_EB->findText(shown));
    }
    LateFeeFactor = *factor;

    switchPanel(sPanFrmE);
    fillClientArea(sPanFrmE);
    sPanFrmE->setTitle(QStringLiteral("票据打印"));
    resetGrid(sGrid_E, {QStringLiteral("用户编号"), QStringLiteral("未交计划"), QStringLiteral("滞纳时间"),
                        QStringLiteral("水表编号")});
    fitColumns(sGrid_E);
    customerRows->reset({QStringLiteral("用户编号"), QStringLiteral("用户姓名"), QStringLiteral("水表编号"),
                          QStringLiteral("所属总表"), QStringLiteral("本组序号")});
    sGrid_EB->setCurrentIndex({});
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
        Messages::info(kHint, QStringLiteral("请选择你要收费的计划！"));
        return;
    }
    const SearchOutcome found = searchCustomers(MyAdoConnect, trimBlanks(sCmbBox_EA->currentText()),
                                                trimBlanks(sCmbBox_EC->currentText()), trimBlanks(sEdit_ED->text()));
    if (!found.ok) {
        Messages::error(found.error);
        return;
    }
    try {
        customerRows->open(&MyAdoConnect, found.select);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // Filling the grid is no move of its row: the bill on display stays.
    sGrid_EB->setCurrentIndex({});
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
        Messages::info(kHint, QStringLiteral("该用户发票已经打印！"));
    else
        CurrentBillState = kUnprinted;
}

void TFrm_INVM::customerRowMoved(int row, int previousRow)
{
    if (row < 0 || row == previousRow)
        return;
    // A press moves the row before its click arrives: the click then loads nothing more.
    pressMovedRow_ = QGuiApplication::mouseButtons() != Qt::NoButton;
    sGrid_EBClick(row);
}

void TFrm_INVM::customerRowClicked(int row)
{
    if (std::exchange(pressMovedRow_, false))
        return;
    sGrid_EBClick(row);
}

void TFrm_INVM::sGrid_EBClick(int row)
{
    const QString customer = customerRows->text(row, 1);
    // A customer with two meters has a row, and a bill, for each.
    const QString meter = customerRows->text(row, 3);
    CurrentCustomerNo = customer;
    const QString plan = trimBlanks(sCmbBox_EA->currentText());
    try {
        FillStringGridFromQuery(unpaidBills(MyAdoConnect, customer), sGrid_E);
        fitColumns(sGrid_E);
        if (!reading::isValidPlanName(plan))
            throw DbError(QStringLiteral("计划名称[%1]不能用作表名").arg(plan));
        const Decimal factor = LateFeeFactor;
        reloadBill_ = [this, plan, customer, factor, meter] {
            return loadCurrentBill(MyAdoConnect, plan, customer, factor, today(), meter);
        };
        showBill(reloadBill_());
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
        const QString since = cellText(sGrid_E, row, 3);
        // The unpaid bill names its meter; a row listed before it did stands for the customer's bill.
        const QString listedMeter = cellText(sGrid_E, row, 4);
        const Bill loaded = loadEarlierBill(MyAdoConnect, plan, customer, since, today(),
                                            listedMeter.isEmpty() ? std::nullopt : std::optional(listedMeter));
        const QString meter = loaded.meter;
        reloadBill_ = [this, plan, customer, since, meter] {
            return loadEarlierBill(MyAdoConnect, plan, customer, since, today(), meter);
        };
        showBill(loaded);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

}  // namespace quorvel::counter
