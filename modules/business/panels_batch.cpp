// The batch new connection (批量新装).
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "batch_connection.h"
#include "enter_moves_down.h"
#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

#include "pick_delegate.h"

namespace {
const QString kApplyTip = QStringLiteral("客户申请提示");
}

// Builds the batch panel: a tool row of five menu buttons, one per stage, then the grid bound to
// batchModel, then the hidden application dialog sPanFrmD1 that sND11Click opens.
void TFrm_BUSM::buildBatchPanel()
{
    sPanFrmD = mainPanel(clientArea(), QStringLiteral("sPanFrmD"));
    auto* layout = new QVBoxLayout(sPanFrmD);
    auto* tools = new QHBoxLayout;
    layout->addLayout(tools);
    // One menu entry: the action's object name, its caption and the member slot that its triggered
    // signal runs.
    struct Item {
        const char* name;
        const char* caption;
        void (TFrm_BUSM::*handler)();
    };
    // Each call adds one tool button whose menu drops down on the first press (InstantPopup), with
    // one action per item in the order given; the lambda captures tools and sPanFrmD by reference,
    // so it is only valid inside this method.
    auto menuButton = [&](const char* name, const char* caption, std::initializer_list<Item> items) {
        auto* b = new QToolButton(sPanFrmD);
        b->setObjectName(QString::fromUtf8(name));
        b->setText(QString::fromUtf8(caption));
        b->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(b);
        for (const Item& item : items) {
            QAction* a = menu->addAction(QString::fromUtf8(item.caption));
            a->setObjectName(QString::fromUtf8(item.name));
            connect(a, &QAction::triggered, this, item.handler);
        }
        b->setMenu(menu);
        tools->addWidget(b);
    };
    menuButton("bsSkinMenuSpeedButton1", "批量申请",
               {{"sND11", "批量申请", &TFrm_BUSM::sND11Click},
                {"sND12", "批量输入", &TFrm_BUSM::sND12Click},
                {"sND13", "批量提交", &TFrm_BUSM::sND13Click}});
    menuButton("bsSkinMenuButton1", "批量勘查",
               {{"sND21", "批量勘查", &TFrm_BUSM::sND21Click}, {"sND22", "勘查提交", &TFrm_BUSM::sND22Click}});
    menuButton("bsSkinMenuButton2", "批量缴费", {{"N29", "批量缴费", &TFrm_BUSM::N29Click}, {"N32", "缴费提交", &TFrm_BUSM::N32Click}});
    menuButton("bsSkinMenuButton3", "批量施工", {{"N45", "批量施工", &TFrm_BUSM::N45Click}, {"N47", "施工提交", &TFrm_BUSM::N47Click}});
    menuButton("bsSkinMenuButton4", "批量归档", {{"N48", "批量归档", &TFrm_BUSM::N48Click}, {"N50", "归档提交", &TFrm_BUSM::N50Click}});
    tools->addStretch();
    sDBGridD1 = grid(sPanFrmD, QStringLiteral("sDBGridD1"));
    batchModel = new BatchModel(this);
    sDBGridD1->setModel(batchModel);
    // The pick lists of this delegate are refilled by showBatchList for each stage's editable
    // columns.
    batchPicks = new PickDelegate(sDBGridD1);
    sDBGridD1->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Key handling of the grid goes to EnterMovesDown, with sDBGridD1KeyPress as its callback.
    new EnterMovesDown(sDBGridD1, [this] { sDBGridD1KeyPress(); });
    layout->addWidget(sDBGridD1);

    sPanFrmD1 = dialogPanel(sPanFrmD, QStringLiteral("sPanFrmD1"), 323, 112);
    auto* form = new QFormLayout(sPanFrmD1);
    sEditD11 = edit(sPanFrmD1, QStringLiteral("sEditD11"));
    sEditD12 = edit(sPanFrmD1, QStringLiteral("sEditD12"));
    sCmbBoxD11 = textCombo(sPanFrmD1, QStringLiteral("sCmbBoxD11"), true);
    // The user kind has two fixed choices; the water use list is filled from its table each time
    // sND11Click opens the dialog.
    sCmbBoxD12 = textCombo(sPanFrmD1, QStringLiteral("sCmbBoxD12"), true, {QStringLiteral("个人用户"), QStringLiteral("单位用户")});
    form->addRow(QStringLiteral("申请日期:"), sEditD11);
    form->addRow(QStringLiteral("申请户数:"), sEditD12);
    form->addRow(QStringLiteral("用水性质:"), sCmbBoxD11);
    form->addRow(QStringLiteral("用户性质:"), sCmbBoxD12);
    auto* row = new QHBoxLayout;
    form->addRow(row);
    auto* ok = button(sPanFrmD1, QStringLiteral("sButD12"), QStringLiteral("确定"));
    auto* close = button(sPanFrmD1, QStringLiteral("sButD11"), QStringLiteral("关闭"));
    connect(ok, &QPushButton::clicked, this, &TFrm_BUSM::sButD12Click);
    connect(close, &QPushButton::clicked, this, &TFrm_BUSM::sButD11Click);
    row->addWidget(ok);
    row->addWidget(close);
}

// Reloads batchModel with the list query of a stage. editable 1 makes the grid editable with pick
// lists, 0 makes it read-only, and a negative value leaves the edit state as it was.
void TFrm_BUSM::showBatchList(int stage, int editable)
{
    batchModel->setConnection(SharedConnection);
    try {
        SharedConnection->setModelQuery(batchModel, batchListSql(stage));
        // A query model fetches its rows in blocks, so every row is fetched here; only then does
        // rowCount give the full count that submitBatch tests.
        while (batchModel->canFetchMore())
            batchModel->fetchMore();
    } catch (const DbError& e) {
        Messages::error(e.message());
        // On a failed query the pick lists and column widths stay as the last successful call left
        // them.
        return;
    }
    if (editable >= 0) {
        batchModel->setEditable(editable == 1);
        sDBGridD1->setEditTriggers(editable == 1 ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    }
    // The lists are cleared on every call, so a read-only or unchanged list carries no picks from
    // an earlier stage.
    batchPicks->lists.clear();
    if (editable == 1) {
        try {
            for (const QString& column : batchPickColumns(stage))
                batchPicks->lists.insert(batchModel->record().indexOf(column), batchPickList(*SharedConnection, column));
        } catch (const DbError& e) {
            // A failing pick query keeps the lists inserted before it, and the grid is still
            // shown.
            Messages::error(e.message());
        }
    }
    // Column 0 stays hidden; every other column is ten '0' digits wide plus 8 pixels, e.g. 7 px
    // per digit gives 78 px.
    sDBGridD1->setColumnHidden(0, true);
    const int w = sDBGridD1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 8;
    for (int c = 1; c < batchModel->columnCount(); ++c)
        sDBGridD1->setColumnWidth(c, w);
}

void TFrm_BUSM::bsSkinButton5Click()
{
    // If the panel does not open, no list is loaded.
    if (!openMainPanel(sPanFrmD, nullptr, QStringLiteral("批量新装"), QStringLiteral("进入业务管理->批量新装系统"),
                       QStringLiteral("工作模块:批量新装"), QString()))
        return;
    showBatchList(1, -1);
}

void TFrm_BUSM::sND11Click()
{
    // The sub panel closes first, then the water use list and the stage 1 list are loaded before
    // the dialog's fields are preset.
    if (!rightGranted(Right::Applicant, kApplyTip, QStringLiteral("你没有该功能的操作权限!")))
        return;
    closeSubPanel();
    FillComboFromQuery(sCmbBoxD11, QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
    showBatchList(1, -1);
    sEditD11->setText(today());
    sEditD12->clear();
    clearText(sCmbBoxD11);
    clearText(sCmbBoxD12);
    openSubPanel(sPanFrmD1, QStringLiteral("批量申请"));
}

void TFrm_BUSM::sButD12Click()
{
    BatchApplication input{sEditD11->text(), sEditD12->text(), sCmbBoxD11->currentText(), sCmbBoxD12->currentText(),
                           OrderPrefix};
    const Outcome outcome = createBatchOrders(*SharedConnection, input);
    outcome.show();
    // On failure the dialog stays open with the input kept, so it can be corrected and sent again.
    if (!outcome.done())
        return;
    showBatchList(1, -1);
    closeSubPanel();
}

void TFrm_BUSM::sButD11Click()
{
    closeSubPanel();
}

// The right of a stage: its edit item and its submit item both test it, as the single order's stage does.
bool TFrm_BUSM::batchStageRight(int stage)
{
    // Stage 5 and any other number fall to the default branch.
    switch (stage) {
    case 1: return rightGranted(Right::Applicant, kApplyTip, QStringLiteral("你没有该功能的操作权限!"));
    case 2: return rightGranted(Right::Surveyor, kApplyTip, QStringLiteral("你没有此功能的操作权限!"));
    case 3: return rightGranted(Right::Invoicer, kApplyTip, QStringLiteral("你没有此功能的操作权限!"));
    case 4: return rightGranted(Right::Builder, QStringLiteral("提示"), QStringLiteral("你没有此操作权限!"));
    default: return rightGranted(Right::MasterMeterKeeper, QStringLiteral("提示"), QStringLiteral("你没有此操作权限!"));
    }
}

void TFrm_BUSM::sND12Click()
{
    if (batchStageRight(1))
        showBatchList(1, 1);
}

void TFrm_BUSM::sND21Click()
{
    if (batchStageRight(2))
        showBatchList(2, 1);
}

void TFrm_BUSM::N29Click()
{
    if (batchStageRight(3))
        showBatchList(3, 1);
}

void TFrm_BUSM::N45Click()
{
    if (batchStageRight(4))
        showBatchList(4, 1);
}

void TFrm_BUSM::N48Click()
{
    if (batchStageRight(5))
        showBatchList(5, 1);
}

// Checks the stage's right, reloads the list without changing its edit state and refuses an empty
// list. After a confirmation it submits every listed row of the stage with today's date. A
// successful submit reloads the list read-only; a failed one leaves the edit state as it was.
void TFrm_BUSM::submitBatch(int stage)
{
    if (!batchStageRight(stage))
        return;
    showBatchList(stage, -1);
    if (batchModel->rowCount() == 0) {
        Messages::info(kApplyTip, QStringLiteral("没有用户需要提交!"));
        return;
    }
    if (!Messages::ask(kApplyTip, batchQuestion(stage)))
        return;
    const Outcome outcome = submitBatchStage(*SharedConnection, stage, today());
    outcome.show();
    showBatchList(stage, outcome.done() ? 0 : -1);
}

void TFrm_BUSM::sND13Click() { submitBatch(1); }
void TFrm_BUSM::sND22Click() { submitBatch(2); }
void TFrm_BUSM::N32Click() { submitBatch(3); }
void TFrm_BUSM::N47Click() { submitBatch(4); }
void TFrm_BUSM::N50Click() { submitBatch(5); }

// Moves the current cell one row down in the same column, never into hidden column 0. With no
// current cell it goes to row 0, column 1; on the last row nothing moves.
void TFrm_BUSM::sDBGridD1KeyPress()
{
    const QModelIndex current = sDBGridD1->currentIndex();
    // Example: current row 3, column 0 gives row 4, column 1.
    const int row = current.isValid() ? current.row() + 1 : 0;
    if (row < batchModel->rowCount())
        sDBGridD1->setCurrentIndex(batchModel->index(row, std::max(1, current.column())));
}
