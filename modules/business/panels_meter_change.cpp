// 批量换表 (panel G).
#include <QHBoxLayout>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "batch_connection.h"
#include "batch_meter_change.h"
#include "form_kit.h"
#include "busm_window.h"
#include "enter_moves_down.h"
#include "pick_delegate.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {
// Title of the prompts in sButG3Click, kept apart from the kHint title that the other buttons use.
const QString kApplyTip = QStringLiteral("客户申请提示");
}

// Builds panel G: a toolbar of seven buttons over one grid, which is backed by a BatchModel, and a
// small sub-form for choosing the master meter. The refresh buttons pass 0 to keep the grid
// read-only, or -1 to leave its editability as it was.
void TFrm_BUSM::buildMeterChangePanel()
{
    sPanFrmG = mainPanel(clientArea(), QStringLiteral("sPanFrmG"));
    QVBoxLayout* layout = toolPanel(
        sPanFrmG,
        {{"sButG1", "用户确认", [this] { sButG1Click(); }},
         {"sButG4", "剔除非换表用户", [this] { sButG4Click(); }},
         {"sButG2", "换表施工", [this] { sButG2Click(); }},
         {"sButG3", "检验归档", [this] { sButG3Click(); }},
         {"bsSkinSpeedButton8", "刷新未换表用户", [this] { showMeterChangeList(meterChangeListSql(MeterChangeList::Missing), 0); }},
         {"bsSkinSpeedButton9", "刷新已换表用户", [this] { showMeterChangeList(meterChangeListSql(MeterChangeList::Fitted), 0); }},
         {"bsSkinSpeedButton10", "刷新未入库用户",
          [this] { showMeterChangeList(meterChangeListSql(MeterChangeList::Unfinished), -1); }}});
    sDBGridG1 = grid(sPanFrmG, QStringLiteral("sDBGridG1"));
    // The model starts read-only. Only showMeterChangeList with editable 1, as sButG2Click calls
    // it, turns editing on.
    meterChangeModel = new BatchModel(this);
    // Only the fitter's columns (3 to 6) are written, and only after "换表施工": the customer columns
    // would redirect the change to another customer. A row another desk applied meanwhile keeps what it was
    // applied with: its credit and its fitted meter are read until the plans that priced from it are submitted.
    meterChangeModel->setTarget(QStringLiteral("P_批量换表"),
                                {QStringLiteral("新表编号"), QStringLiteral("新表示数"), QStringLiteral("老表示数"),
                                 QStringLiteral("贴补核减")},
                                QStringLiteral("换表状态='待换表'"), meterChangeAppliedText());
    meterChangeModel->setEditable(false);
    sDBGridG1->setModel(meterChangeModel);
    // The delegate's pick lists are empty until sButG2Click fills them for the columns 新表编号 and
    // 贴补核减.
    meterChangePicks = new PickDelegate(sDBGridG1);
    // Selecting single cells, not rows, lets Enter and the pick lists work on one column at a
    // time.
    sDBGridG1->setSelectionBehavior(QAbstractItemView::SelectItems);
    sDBGridG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Enter goes to sDBGridG1KeyPress, which moves down one row in the same column.
    new EnterMovesDown(sDBGridG1, [this] { sDBGridG1KeyPress(); });
    // A double-click offers to drop the customer only when the row's 新表编号 is still blank after
    // trimming. sButG4Click then works on the grid's current index.
    connect(sDBGridG1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The column is looked up on each click because each list query can give a different
        // column set.
        const int col = meterChangeModel->record().indexOf(QStringLiteral("新表编号"));
        if (trimBlanks(meterChangeModel->data(meterChangeModel->index(index.row(), col)).toString()).isEmpty())
            sButG4Click();
    });
    layout->addWidget(sDBGridG1);
    // The sub-form holds only the master-meter combo. sButG12 confirms the choice and sButG11
    // closes the form.
    sPanFrmG1 = buildForm(sPanFrmG, QStringLiteral("sPanFrmG1"), 300, 110,
                          {{"所属总表:", "sCmbBoxG11", FormField::PickCombo}},
                          {{"sButG12", "用户确认", [this] { sButG12Click(); }}, {"sButG11", "关闭", [this] { closeSubPanel(); }}});
    sCmbBoxG11 = control<QComboBox>("sCmbBoxG11");
}

// Runs sql on the shared connection and loads every row into the grid. editable 1 makes the grid
// editable, 0 makes it read-only, and a negative value keeps the editability as it was. Column 0
// and the 换表状态 column are hidden.
void TFrm_BUSM::showMeterChangeList(const QString& sql, int editable)
{
    meterChangeModel->setConnection(SharedConnection);
    try {
        // canFetchMore/fetchMore pull the whole result set, so rowCount counts all rows and not
        // just the first batch.
        SharedConnection->setModelQuery(meterChangeModel, sql);
        while (meterChangeModel->canFetchMore())
            meterChangeModel->fetchMore();
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // For example, 1 sets AllEditTriggers and 0 sets NoEditTriggers, while -1 skips both lines.
    if (editable >= 0) {
        meterChangeModel->setEditable(editable == 1);
        sDBGridG1->setEditTriggers(editable == 1 ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    }
    sDBGridG1->setColumnHidden(0, true);
    // When the query has no 换表状态 column, indexOf gives -1, which matches no column, so every
    // column from 1 on stays visible.
    const int state = meterChangeModel->record().indexOf(QStringLiteral("换表状态"));
    // Each column is the width of ten '0' digits plus 8 px. If a digit is 7 px wide, that gives 78
    // px.
    const int w = sDBGridG1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 8;
    for (int c = 1; c < meterChangeModel->columnCount(); ++c) {
        sDBGridG1->setColumnHidden(c, c == state);
        sDBGridG1->setColumnWidth(c, w);
    }
}

// Nothing is shown if openMainPanel declines. Otherwise the Current list is shown with its
// editability left unchanged.
void TFrm_BUSM::bsSkinButton8Click()
{
    if (!openMainPanel(sPanFrmG, nullptr, QStringLiteral("批量换表"), QStringLiteral("进入业务管理->批量换表系统"),
                       QStringLiteral("工作模块:批量换表"), QString()))
        return;
    showMeterChangeList(meterChangeListSql(MeterChangeList::Current), -1);
}

// Needs Right::Applicant. No new batch may start while rows of the Started list remain, so those
// rows are shown read-only and the sub-form stays closed.
void TFrm_BUSM::sButG1Click()
{
    if (!rightOrRefuse(Right::Applicant))
        return;
    closeSubPanel();
    FillComboFromQuery(sCmbBoxG11, QStringLiteral("select 总表名称 from D_总表信息 order by id"));
    showMeterChangeList(meterChangeListSql(MeterChangeList::Started), 0);
    if (meterChangeModel->rowCount() > 0) {
        Messages::info(kHint, QStringLiteral("上期换表的用户你还没有提交入库,不可再添加用户!"));
        return;
    }
    // The master-meter combo is cleared before the sub-form opens, so no master meter is already
    // chosen in it.
    clearText(sCmbBoxG11);
    openSubPanel(sPanFrmG1, QStringLiteral("用户确认"));
}

// Fills the batch for the chosen master meter. On failure, the sub-form stays open so another
// master meter can be chosen.
void TFrm_BUSM::sButG12Click()
{
    const Outcome outcome = fillMeterChange(*SharedConnection, sCmbBoxG11->currentText());
    outcome.show();
    if (!outcome.done())
        return;
    showMeterChangeList(meterChangeListSql(MeterChangeList::Current), -1);
    closeSubPanel();
}

// With no current cell, row 0 is used, so the first customer is offered for removal.
void TFrm_BUSM::sButG4Click()
{
    const QModelIndex current = sDBGridG1->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (meterChangeModel->rowCount() == 0) {
        Messages::error(QStringLiteral("Cannot perform this operation on a closed dataset"));
        return;
    }
    // The record is read before the question is asked, so the name in the question belongs to the
    // row that gets removed.
    const QSqlRecord record = meterChangeModel->record(row);
    if (!Messages::ask(kHint, QStringLiteral("用户:") + trimBlanks(record.value(QStringLiteral("户主姓名")).toString()) +
                                 QStringLiteral(" 确实不要换表?")))
        return;
    const Outcome outcome = removeMeterChangeRow(*SharedConnection, record.value(QStringLiteral("id")),
                                                 record.value(QStringLiteral("换表状态")).toString());
    outcome.show();
    if (outcome.done())
        showMeterChangeList(meterChangeModel->query().lastQuery(), -1);
}

// Needs Right::Builder. Loads the meters in stock (水表状态='正品') as the choices for 新表编号, then shows
// the Missing list as editable.
void TFrm_BUSM::sButG2Click()
{
    if (!rightGranted(Right::Builder, kHint, QStringLiteral("你没有权限进行此操作!")))
        return;
    closeSubPanel();
    QStringList meters;
    try {
        QSqlQuery q = SharedConnection->exec(QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by id"));
        while (q.next())
            meters << trimBlanks(q.value(0).toString());
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // An empty entry keeps the meter pick list from being empty when no meter is in stock.
    if (meters.isEmpty())
        meters << QString();
    showMeterChangeList(meterChangeListSql(MeterChangeList::Missing), 1);
    // The lists are keyed by column index in the query just shown, so they are rebuilt after each
    // showMeterChangeList.
    meterChangePicks->lists.clear();
    meterChangePicks->lists.insert(meterChangeModel->record().indexOf(QStringLiteral("新表编号")), meters);
    // 贴补核减 can only be picked as 0 or 1.
    meterChangePicks->lists.insert(meterChangeModel->record().indexOf(QStringLiteral("贴补核减")),
                                   {QStringLiteral("0"), QStringLiteral("1")});
}

// Needs Right::MasterMeterKeeper. The batch is checked first. If it is not Ready, the rows that
// fail are shown with a hint. If it is Ready, the whole batch is applied once confirmed.
void TFrm_BUSM::sButG3Click()
{
    if (!rightGranted(Right::MasterMeterKeeper, kHint, QStringLiteral("你没有权限进行此操作!")))
        return;
    MeterChangeCheck check;
    if (!form::readOrShow([&] { check = checkMeterChange(*SharedConnection); }))
        return;
    // The rows to correct are shown; they stay editable only in a session opened by "换表施工".
    if (check != MeterChangeCheck::Ready) {
        showMeterChangeList(meterChangeCheckListSql(check), -1);
        Messages::info(kApplyTip, meterChangeCheckText(check));
        return;
    }
    if (!Messages::ask(kApplyTip, QStringLiteral("你确信所有用户的信息都填写完整,确实要提交给归档?")))
        return;
    // The Current list is reloaded read-only whether or not the apply succeeded.
    const Outcome outcome = applyMeterChange(*SharedConnection);
    outcome.show();
    showMeterChangeList(meterChangeListSql(MeterChangeList::Current), 0);
}

// Moves the current cell down one row and keeps its column, but never goes left of column 1, which
// is the first one visible. For example, (2,3) becomes (3,3). With no current cell it goes to
// (0,1), and on the last row it stays put.
void TFrm_BUSM::sDBGridG1KeyPress()
{
    const QModelIndex current = sDBGridG1->currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 0;
    if (row < meterChangeModel->rowCount())
        sDBGridG1->setCurrentIndex(meterChangeModel->index(row, std::max(1, current.column())));
}
