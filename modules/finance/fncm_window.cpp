/*
 * Builds the finance window's panels, wires their buttons and runs the settlement and prepayment
 * flows over the shared connection. A function button passes enterPanel (login, then the
 * FinanceQuery right), writes a log row, fills its grid and brings its main panel forward. Each
 * dialog is a child group box that openSubPanel centres and records as CurrentSubPanel, so one
 * dialog is open at a time and the 关闭 from dialogButtons hides it. Lists go through fillList,
 * which puts a plain or paged select behind the listQuery model, resets column widths and turns
 * any exception into an error box. Plan and master are read from the settlement panel's two combos
 * on every use.
 */
#include "fncm_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "finance_lists.h"
#include "form_kit.h"
#include "grid_export.h"
#include "lock_list.h"
#include "plan_tables.h"
#include "prepayment.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::finance;

namespace {

// Caption of the information and hint boxes.
const QString kTip = QStringLiteral("提示");

// The layout handed to ModuleWindow: the object names of the frame, of its login and about panels
// and of their buttons.
quorvel::FrameLayout frameLayout()
{
    auto layout = FrameLayout::of(QStringLiteral("TFrm_FNCM"), QStringLiteral("Quorvel---财务管理")).frameButtons(1, 4, 5, 13, 3);
    // The login and about panels carry the letters after the finance panels'.
    layout.loginPanel = QStringLiteral("sPanFrmF");
    layout.loginButton = QStringLiteral("sButF1");
    layout.loginCancelButton = QStringLiteral("sButF2");
    layout.aboutPanel = QStringLiteral("sPanFrmE");
    layout.aboutOkButton = QStringLiteral("bsSkinButton14");
    // In this window, Enter in the password box does not log in.
    layout.enterInPasswordLogsIn = false;
    return layout;
}

}  // namespace

TFrm_FNCM::TFrm_FNCM(QWidget* parent) : quorvel::ModuleWindow(frameLayout(), parent)
{
    // The seven function buttons, each wired to the handler that opens its panel.
    auto* report = addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("水费报表"));
    auto* operations = addFunctionButton(QStringLiteral("bsSkinButton7"), QStringLiteral("水厂经营"));
    auto* revenue = addFunctionButton(QStringLiteral("bsSkinButton8"), QStringLiteral("总表收益"));
    auto* wages = addFunctionButton(QStringLiteral("bsSkinButton9"), QStringLiteral("水工工资"));
    auto* prepaid = addFunctionButton(QStringLiteral("bsSkinButton11"), QStringLiteral("预存水费"));
    auto* charges = addFunctionButton(QStringLiteral("sButton_H"), QStringLiteral("收费统计"));
    auto* accounts = addFunctionButton(QStringLiteral("bsSkinButton16"), QStringLiteral("开户统计"));
    connect(report, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton6Click);
    connect(operations, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton7Click);
    connect(revenue, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton8Click);
    connect(wages, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton9Click);
    connect(prepaid, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton11Click);
    connect(charges, &QPushButton::clicked, this, &TFrm_FNCM::sButton_HClick);
    connect(accounts, &QPushButton::clicked, this, &TFrm_FNCM::bsSkinButton16Click);

    // Each builder sets the member widgets that the handlers later read.
    buildSettlementPanel();
    buildPrepaymentPanel();
    buildOperationsPanel();
    buildRevenuePanel();
    buildWagePanel();
    buildChargeStatisticsPanel();
    buildAccountPanel();
    // Starting values: the settlement panel is the host that dialogs are centred on, and the
    // search dialog is what the first openSubPanel or 关闭 hides.
    CurrentPanel = sPanFrmA;
    CurrentSubPanel = sPanFrm_GA;
}

// Settlement panel: plan and master combos, five action buttons and the grid on listQuery, plus
// the hidden correction dialog with customer, name, old and new reading boxes.
void TFrm_FNCM::buildSettlementPanel()
{
    sPanFrmA = form::mainPanel(clientArea(), QStringLiteral("sPanFrmA"));
    sCmbBoxA1 = form::combo(sPanFrmA, QStringLiteral("sCmbBoxA1"), false, 16);
    sCmbBoxA2 = form::combo(sPanFrmA, QStringLiteral("sCmbBoxA2"), false, 12);
    const QList<QWidget*> buttons =
        form::clickButtons(sPanFrmA, this,
                           {{"bsSkinSpeedButton2", "数据检测", &TFrm_FNCM::bsSkinSpeedButton2Click},
                            {"bsSkinSpeedButton1", "结算出票", &TFrm_FNCM::bsSkinSpeedButton1Click},
                            {"bsSkinSpeedButton12", "修改本期示数", &TFrm_FNCM::bsSkinSpeedButton12Click},
                            {"bsSkinSpeedButton13", "结算滞纳金", &TFrm_FNCM::bsSkinSpeedButton13Click},
                            {"bsSkinSpeedButton3", "导出列表", &TFrm_FNCM::bsSkinSpeedButton3Click}});
    sDBGrid1 = form::listPanel(sPanFrmA,
                               QList<QWidget*>{new QLabel(QStringLiteral("计划  "), sPanFrmA), sCmbBoxA1,
                                               new QLabel(QStringLiteral("总表"), sPanFrmA), sCmbBoxA2} +
                                   buttons,
                               QStringLiteral("sDBGrid1"), listQuery());

    sPanFrm_A1 = form::dialogPanel(sPanFrmA, QStringLiteral("sPanFrm_A1"), 360, 220);
    auto* form = new QGridLayout(sPanFrm_A1);
    sEdit_A11 = form::edit(sPanFrm_A1, QStringLiteral("sEdit_A11"), false);
    // Name and previous reading are read-only; sEdit_A11Exit fills them from the looked-up row.
    sEdit_A12 = form::edit(sPanFrm_A1, QStringLiteral("sEdit_A12"), true);
    sEdit_A13 = form::edit(sPanFrm_A1, QStringLiteral("sEdit_A13"), true);
    sEdit_A14 = form::edit(sPanFrm_A1, QStringLiteral("sEdit_A14"), false);
    form::labelledRows(form, {QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("原抄表数"),
                              QStringLiteral("现抄表数")},
                       {sEdit_A11, sEdit_A12, sEdit_A13, sEdit_A14});
    const auto [ok, close] = dialogButtons(sPanFrm_A1, QStringLiteral("bsSkinButton15"), QStringLiteral("确定"),
                                           &TFrm_FNCM::bsSkinButton15Click, QStringLiteral("bsSkinButton12"));
    form::closingRow(form, 4, ok, close);
    // Leaving the customer box runs the lookup through eventFilter.
    sEdit_A11->installEventFilter(this);

    // A plan change reloads the master list and a master change refills the grid; the handlers
    // that refill these boxes block their signals, so only a user's choice fires these.
    connect(sCmbBoxA1, &QComboBox::currentIndexChanged, this, &TFrm_FNCM::sCmbBoxA1Change);
    connect(sCmbBoxA2, &QComboBox::currentIndexChanged, this, &TFrm_FNCM::sCmbBoxA2Change);
    connect(sDBGrid1, &QTableView::doubleClicked, this, &TFrm_FNCM::sDBGrid1DblClick);
}

// Prepayment panel: its grid with find and top-up buttons, the search dialog sPanFrm_GA and the
// top-up dialog sPanFrm_GB.
void TFrm_FNCM::buildPrepaymentPanel()
{
    sPanFrmG = form::mainPanel(clientArea(), QStringLiteral("sPanFrmG"));
    sDBGrid_G = form::listPanel(sPanFrmG,
                                {form::clickButton(sPanFrmG, QStringLiteral("sBut_G1"), QStringLiteral("查找用户"), this,
                                                   &TFrm_FNCM::sBut_G1Click),
                                 form::clickButton(sPanFrmG, QStringLiteral("sBut_G2"), QStringLiteral("水费预存"), this,
                                                   &TFrm_FNCM::sBut_G2Click)},
                                QStringLiteral("sDBGrid_G"), listQuery());

    sPanFrm_GA = form::dialogPanel(sPanFrmG, QStringLiteral("sPanFrm_GA"), 360, 200);
    auto* search = new QGridLayout(sPanFrm_GA);
    sCmbBox_GA1 = form::combo(sPanFrm_GA, QStringLiteral("sCmbBox_GA1"), true, 0, QComboBox::InsertAtBottom);
    {
        // Blocked so that filling the key list emits no change signals.
        const QSignalBlocker blocker(sCmbBox_GA1);
        sCmbBox_GA1->addItems(searchKeys());
    }
    sEdit_GA1 = form::edit(sPanFrm_GA, QStringLiteral("sEdit_GA1"), false);
    // The two radio buttons give the search mode, which sBut_GA1Click passes on as sRad_GA1's
    // checked state.
    std::tie(sRad_GA1, sRad_GA2) = form::searchModes(sPanFrm_GA, QStringLiteral("sRad_GA1"), QStringLiteral("sRad_GA2"));
    const auto [confirm, closeSearch] = dialogButtons(sPanFrm_GA, QStringLiteral("sBut_GA1"), QStringLiteral("用户确认"),
                                                      &TFrm_FNCM::sBut_GA1Click, QStringLiteral("sBut_GA2"));
    form::labelledRows(search, {QStringLiteral("选择内容:"), QStringLiteral("输入信息:")}, {sCmbBox_GA1, sEdit_GA1});
    auto* modes = new QHBoxLayout;
    modes->addWidget(sRad_GA1);
    modes->addWidget(sRad_GA2);
    search->addLayout(modes, 2, 0, 1, 2);
    form::closingRow(search, 3, confirm, closeSearch);

    sPanFrm_GB = form::dialogPanel(sPanFrmG, QStringLiteral("sPanFrm_GB"), 360, 220);
    auto* topUpForm = new QGridLayout(sPanFrm_GB);
    // Number, name and balance come from the list; only the amount is typed.
    sEdit_GB1 = form::edit(sPanFrm_GB, QStringLiteral("sEdit_GB1"), true);
    sEdit_GB2 = form::edit(sPanFrm_GB, QStringLiteral("sEdit_GB2"), true);
    sEdit_GB3 = form::edit(sPanFrm_GB, QStringLiteral("sEdit_GB3"), true);
    sEdit_GB4 = form::edit(sPanFrm_GB, QStringLiteral("sEdit_GB4"), false);
    form::labelledRows(topUpForm, {QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("预存余额"),
                                   QStringLiteral("预存金额")},
                       {sEdit_GB1, sEdit_GB2, sEdit_GB3, sEdit_GB4});
    const auto [book, closeTopUp] = dialogButtons(sPanFrm_GB, QStringLiteral("sBut_GB1"), QStringLiteral("确定"),
                                                  &TFrm_FNCM::sBut_GB1Click, QStringLiteral("sBut_GB2"));
    form::closingRow(topUpForm, 4, book, closeTopUp);

    // A double-click on a row does the same as the 水费预存 button.
    connect(sDBGrid_G, &QTableView::doubleClicked, this, &TFrm_FNCM::sDBGrid_GDblClick);
}

// ---- shared steps -------------------------------------------------------------------------------

QDate TFrm_FNCM::today() const
{
    // A default-constructed QDate is invalid, so an unset Today falls back to the system date.
    return Today.isValid() ? Today : QDate::currentDate();
}

QString TFrm_FNCM::plan() const
{
    // The box is read again on every call; handlers that need the same value twice keep a copy.
    return trimBlanks(sCmbBoxA1->currentText());
}

QString TFrm_FNCM::master() const
{
    return trimBlanks(sCmbBoxA2->currentText());
}

// Login is checked before the right; each refusal shows its own box and returns false.
bool TFrm_FNCM::functionAllowed()
{
    if (!isConnected()) {
        Messages::info(kTip, QStringLiteral("你还没有登陆，请先登陆！"));
        return false;
    }
    if (!hasRight(Right::FinanceQuery)) {
        Messages::info(kTip, QStringLiteral("你没有该功能的操作权限!"));
        return false;
    }
    return true;
}

bool TFrm_FNCM::enterPanel(QGroupBox* panel)
{
    if (!functionAllowed())
        return false;
    // The panel is switched only once both checks have passed.
    switchPanel(panel);
    return true;
}

void TFrm_FNCM::showMainPanel(QGroupBox* panel, const QString& caption, const QString& status)
{
    // The status goes into status field 2, then the panel fills the client area and comes to the
    // front.
    setStatusText(2, status);
    fillClientArea(panel);
    panel->setTitle(caption);
    panel->show();
    panel->raise();
}

// Hides whatever dialog was open, makes `dialog` the current one and centres it, but does not show
// it. Example: a 360x220 dialog over an 800x600 host moves to (220, 190). With no current main
// panel it is centred on its own parent.
void TFrm_FNCM::openSubPanel(QGroupBox* dialog, const QString& caption)
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
    CurrentSubPanel = dialog;
    dialog->setTitle(caption);
    QWidget* host = CurrentPanel ? CurrentPanel : dialog->parentWidget();
    dialog->move((host->width() - dialog->width()) / 2, (host->height() - dialog->height()) / 2);
}

void TFrm_FNCM::popUpSubPanel(QGroupBox* dialog, const QString& caption)
{
    openSubPanel(dialog, caption);
    dialog->show();
    dialog->raise();
}

// Every close button made here calls sBut_GA2Click, which hides CurrentSubPanel rather than its
// own dialog; this works because openSubPanel records the dialog it opens there.
std::pair<QPushButton*, QPushButton*> TFrm_FNCM::dialogButtons(QGroupBox* dialog, const QString& confirmName,
                                                               const QString& confirmCaption,
                                                               void (TFrm_FNCM::*confirm)(), const QString& closeName)
{
    return {form::clickButton(dialog, confirmName, confirmCaption, this, confirm),
            form::clickButton(dialog, closeName, QStringLiteral("关闭"), this, &TFrm_FNCM::sBut_GA2Click)};
}

// Any std::exception from `open` ends in an error box and false; column widths are reset only
// after a successful open.
bool TFrm_FNCM::showList(QTableView* grid, const std::function<void()>& open)
{
    try {
        open();
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return false;
    }
    form::setDisplayWidths(grid);
    return true;
}

bool TFrm_FNCM::fillList(QTableView* grid, const QString& sql, const QVariantList& params)
{
    // The lambda captures by reference, which holds because showList runs it before returning.
    return showList(grid, [&] { SharedConnection->setModelQuery(listQuery(), sql, params); });
}

bool TFrm_FNCM::fillList(QTableView* grid, const PagedSelect& select)
{
    return showList(grid, [&] { listQuery()->setPagedQuery(SharedConnection, select); });
}

// Writes the operation log row with the operator's name as a step on the shared connection; the
// callers fill their list only when this returns true.
bool TFrm_FNCM::logEntry(const QString& logText)
{
    return SharedConnection->runStepOrReport([&](Step& step) { writeOperationLog(step, OperatorName, logText); });
}

// An unusable plan name leaves the grid as it was and returns false without a box; masterRows
// would throw std::invalid_argument for it.
bool TFrm_FNCM::listMasterRows()
{
    if (!reading::isValidPlanName(plan()))
        return false;
    return fillList(sDBGrid1, masterRows(plan(), master()));
}

// Hides whichever dialog is current, whatever dialog the button sits on.
void TFrm_FNCM::sBut_GA2Click()
{
    if (CurrentSubPanel)
        CurrentSubPanel->hide();
}

// Watches the customer box for focus loss and the correction dialog for left-button drags; every
// event still goes on to the base filter, so none is consumed here.
bool TFrm_FNCM::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sEdit_A11 && event->type() == QEvent::FocusOut) {
        sEdit_A11Exit();
    } else if (watched == sPanFrm_A1 && event->type() == QEvent::MouseButtonPress) {
        SubPanelMouseDown(static_cast<QMouseEvent*>(event));
    } else if (watched == sPanFrm_A1 && event->type() == QEvent::MouseMove) {
        SubPanelMouseMove(static_cast<QMouseEvent*>(event));
    }
    return quorvel::ModuleWindow::eventFilter(watched, event);
}

void TFrm_FNCM::SubPanelMouseDown(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        // The press position, in the dialog's own coordinates, becomes the drag origin.
        DragOriginX = event->position().toPoint().x();
        DragOriginY = event->position().toPoint().y();
    }
}

// Moves the dialog by the pointer's offset from the press point. Because the position is local to
// the dialog that moves, the origin stays valid as it moves. Example: origin (10, 10) and pointer
// at (25, 14) move it 15 right and 4 down.
void TFrm_FNCM::SubPanelMouseMove(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !CurrentSubPanel)
        return;
    const QPoint at = event->position().toPoint();
    CurrentSubPanel->move(CurrentSubPanel->x() + at.x() - DragOriginX, CurrentSubPanel->y() + at.y() - DragOriginY);
}

// ---- 水费结算报表 --------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton6Click()
{
    // A refused entry leaves the current panel unchanged.
    if (!enterPanel(sPanFrmA))
        return;
    QStringList plans;
    // If the plans cannot be read, the panel still opens with an empty plan box.
    try {
        plans = unfinishedPlans(*SharedConnection);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
    {
        // Blocked so that clearing and refilling does not run sCmbBoxA1Change; index -1 leaves no
        // plan chosen until the user picks one.
        const QSignalBlocker blocker(sCmbBoxA1);
        sCmbBoxA1->clear();
        sCmbBoxA1->addItems(plans);
        sCmbBoxA1->setCurrentIndex(-1);
    }
    // The opening list is the whole L_水费结算 table, filled only once the log row is written; the
    // panel is shown either way.
    if (logEntry(QStringLiteral("进入水费报表系统")))
        fillList(sDBGrid1, PagedSelect::wholeTable(QStringLiteral("L_水费结算")));
    showMainPanel(sPanFrmA, QStringLiteral("水费结算报表"), QStringLiteral("工作模块:用户水费结算"));
}

void TFrm_FNCM::sCmbBoxA1Change()
{
    // Reads the chosen plan's master meters and lock list; on error the master box keeps its old
    // items.
    PlanChoice choice;
    try {
        choice = readPlanChoice(*SharedConnection, plan());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    // The window's copy of the plan's settlement list, as the original kept it in the box's hint.
    sCmbBoxA1->setToolTip(choice.lockList);
    // Blocked so that the new master list does not refill the grid; no master is selected
    // afterwards.
    const QSignalBlocker blocker(sCmbBoxA2);
    sCmbBoxA2->clear();
    sCmbBoxA2->addItems(choice.masters);
    sCmbBoxA2->setCurrentIndex(-1);
}

void TFrm_FNCM::sCmbBoxA2Change()
{
    // A master picked while no plan is chosen only shows the hint.
    if (plan().isEmpty()) {
        Messages::plain(kTip, QStringLiteral("请先选中你要结算费用的计划!"));
        return;
    }
    listMasterRows();
}

void TFrm_FNCM::bsSkinSpeedButton1Click()
{
    // The master is read once, so settlement and the lock-list update get the same value.
    const QString m = master();
    const Outcome outcome = settleMasterMeter(*SharedConnection, plan(), m, today());
    if (outcome.done()) {
        listMasterRows();
        // After a settlement the grid shows the updated rows and the master joins the lock list in
        // the plan box's tooltip.
        sCmbBoxA1->setToolTip(reading::appendLock(sCmbBoxA1->toolTip(), m));
    }
    // The outcome's message shows in every case, after any refresh.
    outcome.show();
}

void TFrm_FNCM::bsSkinSpeedButton2Click()
{
    const QString p = plan();
    const QString m = master();
    // The plan name must be usable because unreadRows builds its table name from it.
    if (p.isEmpty() || m.isEmpty() || !reading::isValidPlanName(p)) {
        Messages::plain(kTip, QStringLiteral("你还没有选择等待测试的计划或者总表!"));
        return;
    }
    // A list that fails to open leaves its error box as the only message.
    if (!fillList(sDBGrid1, unreadRows(p, m)))
        return;
    // The first page tells whether there is any such customer.
    if (listQuery()->rowCount() > 0)
        Messages::plain(QStringLiteral("提示!"),
                        QStringLiteral("本期计划的总表[") + m + QStringLiteral("]下还有一些用户还没有输入水表示数!"));
    else
        Messages::plain(QStringLiteral("提示!"), QStringLiteral("本期计划的总表[") + m + QStringLiteral("]数据已经结算，可以开票!"));
}

void TFrm_FNCM::bsSkinSpeedButton3Click()
{
    // Exports whatever sDBGrid1 shows at the time, either the opening list or a master's rows.
    exportGridWithDialog(this, sDBGrid1);
}

void TFrm_FNCM::bsSkinSpeedButton13Click()
{
    const QString m = master();
    // Late fees for the chosen master; the grid is refreshed only when the outcome reports done.
    const Outcome outcome = settleLateFees(*SharedConnection, plan(), m, today());
    if (outcome.done())
        listMasterRows();
    outcome.show();
}

void TFrm_FNCM::bsSkinSpeedButton12Click()
{
    if (!hasRight(Right::FinanceQuery)) {
        Messages::info(kTip, QStringLiteral("你没有权限进行此操作!"));
        return;
    }
    if (plan().isEmpty() || master().isEmpty()) {
        Messages::plain(kTip, QStringLiteral("你还没有选择需要修改的用户所在计划和总表!"));
        return;
    }
    // Opens the correction dialog empty, for typing a customer number.
    openSubPanel(sPanFrm_A1, QStringLiteral("抄表数据修改"));
    for (QLineEdit* b : {sEdit_A11, sEdit_A12, sEdit_A13, sEdit_A14})
        b->clear();
    // Cleared so that the lookup asks for no meter left from an earlier row.
    CorrectedMeter.clear();
    // The dialog's event filter lets it be dragged with the left button.
    sPanFrm_A1->installEventFilter(this);
    sPanFrm_A1->show();
    sPanFrm_A1->raise();
}

void TFrm_FNCM::sDBGrid1DblClick()
{
    if (!hasRight(Right::FinanceQuery))
        return;
    // A list without customers (the opening list) has nothing to correct.
    const int column = listQuery()->record().indexOf(QStringLiteral("用户编号"));
    // The first row is used when nothing is current.
    const int row = form::currentRow(sDBGrid1);
    if (column < 0 || row < 0)
        return;
    const QString customer = listQuery()->data(listQuery()->index(row, column)).toString();
    const int meterColumn = listQuery()->record().indexOf(QStringLiteral("水表编号"));
    // These checks come after the row is read, so a list without a customer column returns without
    // a box.
    if (plan().isEmpty() || master().isEmpty()) {
        Messages::plain(kTip, QStringLiteral("你还没有选择需要修改的用户所在计划和总表!"));
        return;
    }
    openSubPanel(sPanFrm_A1, QStringLiteral("抄表数据修改"));
    // The row clicked, of the customer's meters.
    CorrectedMeter = meterColumn < 0 ? QString() : listQuery()->data(listQuery()->index(row, meterColumn)).toString();
    sEdit_A11->setText(customer);
    sEdit_A12->clear();
    sEdit_A13->clear();
    sEdit_A14->clear();
    // Fills name and previous reading at once, as leaving the box would.
    sEdit_A11Exit();
    sPanFrm_A1->installEventFilter(this);
    sPanFrm_A1->show();
    sPanFrm_A1->raise();
}

// Looks up the typed customer in the plan and fills name and previous reading; a missing row
// clears both. An empty number, an unusable plan name or no connection leaves the boxes as they
// were.
void TFrm_FNCM::sEdit_A11Exit()
{
    const QString customer = trimBlanks(sEdit_A11->text());
    if (customer.isEmpty() || !reading::isValidPlanName(plan()) || !isConnected())
        return;
    try {
        const auto row = correctionRow(customer);
        sEdit_A12->setText(row ? row->name : QString());
        sEdit_A13->setText(row ? row->reading : QString());
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
    }
}

std::optional<finance::CorrectionRow> TFrm_FNCM::correctionRow(const QString& customer)
{
    auto row = finance::lookUpCorrectionRow(*SharedConnection, plan(), customer, CorrectedMeter);
    // An unmatched customer clears CorrectedMeter, so a later confirm does not reuse another row's
    // meter.
    CorrectedMeter = row ? row->meter : QString();
    return row;
}

// Re-settles one customer's row with the new reading.
void TFrm_FNCM::bsSkinButton15Click()
{
    const QString customer = trimBlanks(sEdit_A11->text());
    const QString reading = trimBlanks(sEdit_A14->text());
    // The row shown: a number typed since the dialog showed it is looked up first.
    if (!customer.isEmpty() && reading::isValidPlanName(plan()) && isConnected()) {
        try {
            correctionRow(customer);
        } catch (const std::exception& e) {
            Messages::error(QString::fromUtf8(e.what()));
            return;
        }
    }
    // Copied once, so both resettleCustomer calls use the same meter.
    const QString meter = CorrectedMeter;
    bool rolloverAsked = false;
    Outcome outcome =
        resettleCustomer(*SharedConnection, plan(), customer, meter, reading, today(), false, &rolloverAsked);
    // When the first call sets rolloverAsked, its outcome's caption and text form the question. No
    // clears the new reading and keeps the dialog open; Yes repeats the call with true in place of
    // false.
    if (rolloverAsked) {
        if (!Messages::askDefaultNo(outcome.caption, outcome.text)) {
            sEdit_A14->clear();
            sEdit_A14->setFocus();
            return;
        }
        outcome = resettleCustomer(*SharedConnection, plan(), customer, meter, reading, today(), true);
    }
    if (outcome.done())
        listMasterRows();
    outcome.show();
    // The dialog closes only on success, so a refused reading can be corrected in place.
    if (outcome.done())
        sPanFrm_A1->hide();
}

// ---- 预存水费 ------------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton11Click()
{
    if (!enterPanel(sPanFrmG))
        return;
    // The prepayment list is filled only after the log row is written; the panel is shown in any
    // case.
    if (logEntry(QStringLiteral("进入预存水费管理系统")))
        fillList(sDBGrid_G, prepaymentList());
    showMainPanel(sPanFrmG, QStringLiteral("[用户预存水费]"), QStringLiteral("工作模块:用户预存水费模块"));
}

void TFrm_FNCM::sBut_G1Click()
{
    // Finding a customer needs the Applicant right, not FinanceQuery.
    if (!hasRight(Right::Applicant)) {
        Messages::info(kTip, QStringLiteral("你没有权限进行此操作!"));
        return;
    }
    openSubPanel(sPanFrm_GA, QStringLiteral("用户确认"));
    sEdit_GA1->clear();
    // Clears the key box's text but keeps its list of keys.
    sCmbBox_GA1->setEditText(QString());
    sPanFrm_GA->show();
    sPanFrm_GA->raise();
}

void TFrm_FNCM::sBut_GA1Click()
{
    const QString key = trimBlanks(sCmbBox_GA1->currentText());
    const QString value = trimBlanks(sEdit_GA1->text());
    // A blank key or value skips customerSearch and shows the same hint as a search it declines.
    const auto search = key.isEmpty() || value.isEmpty()
                            ? std::nullopt
                            : customerSearch(SharedConnection->dialect(), key, value, sRad_GA1->isChecked());
    if (!search) {
        Messages::info(kTip, QStringLiteral("你要查询的内容没有选择或者没有输入你要查询的条件!"));
        return;
    }
    // The search dialog closes only when the list opened.
    if (fillList(sDBGrid_G, search->paged))
        sPanFrm_GA->hide();
}

void TFrm_FNCM::sBut_G2Click()
{
    if (!hasRight(Right::Applicant)) {
        Messages::info(kTip, QStringLiteral("你没有权限进行此操作!"));
        return;
    }
    const int row = form::currentRow(sDBGrid_G);
    if (row < 0)
        return;
    // The customer number comes from column 0 of the current row of whichever list is shown.
    const QString customer = listQuery()->data(listQuery()->index(row, 0)).toString();
    // ensureBalanceRow must report done before anything else happens; otherwise its outcome is
    // shown and the dialog stays closed.
    const Outcome created = ensureBalanceRow(*SharedConnection, customer);
    if (!created.done()) {
        created.show();
        return;
    }
    // The grid is narrowed to this customer, with prepaymentListSql(true) and the number as its
    // one parameter; the dialog then reads its first record.
    if (!fillList(sDBGrid_G, prepaymentListSql(true), {customer}))
        return;
    openSubPanel(sPanFrm_GB, QStringLiteral("水费预存"));
    // An empty result gives an empty record, so the three boxes come out blank.
    const QSqlRecord first = listQuery()->rowCount() > 0 ? listQuery()->record(0) : QSqlRecord();
    sEdit_GB1->setText(first.value(QStringLiteral("用户编号")).toString());
    sEdit_GB2->setText(first.value(QStringLiteral("户主姓名")).toString());
    sEdit_GB3->setText(first.value(QStringLiteral("预存金额")).toString());
    sEdit_GB4->clear();
    sPanFrm_GB->show();
    sPanFrm_GB->raise();
}

void TFrm_FNCM::sDBGrid_GDblClick()
{
    // Same checks and steps as the 水费预存 button.
    sBut_G2Click();
}

// Books the typed amount for the dialog's customer. Checking the amount is left to topUp, whose
// outcome is shown only on failure. On success the full prepayment list returns and the dialog
// closes.
void TFrm_FNCM::sBut_GB1Click()
{
    const QString customer = sEdit_GB1->text();
    if (customer.isEmpty())
        return;
    const Outcome outcome = topUp(*SharedConnection, customer, sEdit_GB4->text(), OperatorName, today());
    if (!outcome.done()) {
        outcome.show();
        return;
    }
    fillList(sDBGrid_G, prepaymentList());
    sPanFrm_GB->hide();
}
