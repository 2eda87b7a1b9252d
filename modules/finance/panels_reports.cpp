// The plant-operations, revenue and wage panels of the finance window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "finance_lists.h"
#include "form_kit.h"
#include "fncm_window.h"
#include "grid_export.h"
#include "plan_tables.h"
#include "plant_reports.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"
#include "settlement.h"

using namespace quorvel;
using namespace quorvel::finance;

namespace {

const QString kTip = QStringLiteral("提示");

// True when `widget` is `panel` or lies inside it.
bool within(const QWidget* widget, const QWidget* panel)
{
    // Walks up the parent chain, so a null widget, such as no focus widget at all, counts as
    // outside.
    for (; widget; widget = widget->parentWidget())
        if (widget == panel)
            return true;
    return false;
}

}  // namespace

void TFrm_FNCM::buildOperationsPanel()
{
    // Builds the operations panel: a plan box, three action buttons and the list, which is given
    // the shared listQuery() model.
    sPanFrmB = form::mainPanel(clientArea(), QStringLiteral("sPanFrmB"));
    sCmbBoxB1 = form::combo(sPanFrmB, QStringLiteral("sCmbBoxB1"), true, 16);
    const QList<QWidget*> buttons =
        form::clickButtons(sPanFrmB, this,
                           {{"bsSkinSpeedButton4", "报表结算", &TFrm_FNCM::bsSkinSpeedButton4Click},
                            {"bsSkinSpeedButton5", "导出列表", &TFrm_FNCM::bsSkinSpeedButton5Click},
                            {"bsSkinSpeedButton11", "修改贴补", &TFrm_FNCM::bsSkinSpeedButton11Click}});
    // Here the label and plan box go before the buttons; on the revenue and wage panels they come
    // after them.
    sDBGrid2 = form::listPanel(sPanFrmB, QList<QWidget*>{new QLabel(QStringLiteral("计划  "), sPanFrmB), sCmbBoxB1} + buttons,
                               QStringLiteral("sDBGrid2"), listQuery());

    // The subsidy editor is a child panel of sPanFrmB. bsSkinSpeedButton11Click shows it, and its
    // own buttons or the focus watch below close it.
    sPanFrmBA = form::dialogPanel(sPanFrmB, QStringLiteral("sPanFrmBA"), 320, 170);
    auto* form = new QGridLayout(sPanFrmBA);
    sCmbBoxBA1 = form::combo(sPanFrmBA, QStringLiteral("sCmbBoxBA1"), true, 12);
    sEditBA1 = form::edit(sPanFrmBA, QStringLiteral("sEditBA1"), false);
    sCheckBoxBA1 = form::named(new QCheckBox(QStringLiteral("是否核减"), sPanFrmBA), QStringLiteral("sCheckBoxBA1"));
    form::labelledRows(form, {QStringLiteral("总表名称"), QStringLiteral("贴补水量")}, {sCmbBoxBA1, sEditBA1});
    form->addWidget(sCheckBoxBA1, 2, 1);
    form::closingRow(form, 3,
                     form::clickButton(sPanFrmBA, QStringLiteral("bsSkinButton2"), QStringLiteral("确定"), this,
                                       &TFrm_FNCM::bsSkinButton2Click),
                     form::clickButton(sPanFrmBA, QStringLiteral("bsSkinButton10"), QStringLiteral("关闭"), this,
                                       &TFrm_FNCM::bsSkinButton10Click));

    // Each text change, typed or chosen, reloads the list through sCmbBoxB1Change.
    connect(sCmbBoxB1, &QComboBox::currentTextChanged, this, &TFrm_FNCM::sCmbBoxB1Change);
    // The panel losing the focus closes the subsidy editor.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Only a move from inside sPanFrmB to outside hides the editor. Focus passing between the
        // panel's widgets, or arriving from elsewhere, leaves it alone.
        if (old && within(old, sPanFrmB) && !within(now, sPanFrmB))
            sPanFrmBA->hide();
    });
}

TFrm_FNCM::~TFrm_FNCM()
{
    // The panels are deleted after this body; the focus watch must not see them go.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFrm_FNCM::buildRevenuePanel()
{
    sPanFrmC = form::mainPanel(clientArea(), QStringLiteral("sPanFrmC"));
    const QList<QWidget*> buttons =
        form::clickButtons(sPanFrmC, this,
                           {{"bsSkinSpeedButton6", "报表制据", &TFrm_FNCM::bsSkinSpeedButton6Click},
                            {"bsSkinSpeedButton7", "导出报表", &TFrm_FNCM::bsSkinSpeedButton7Click}});
    sCmbBoxC1 = form::combo(sPanFrmC, QStringLiteral("sCmbBoxC1"), true, 16);
    sDBGrid3 = form::listPanel(sPanFrmC, buttons + QList<QWidget*>{new QLabel(QStringLiteral("计划 "), sPanFrmC), sCmbBoxC1},
                               QStringLiteral("sDBGrid3"), listQuery());
    connect(sCmbBoxC1, &QComboBox::currentTextChanged, this, &TFrm_FNCM::sCmbBoxC1Change);
}

void TFrm_FNCM::buildWagePanel()
{
    sPanFrmD = form::mainPanel(clientArea(), QStringLiteral("sPanFrmD"));
    const QList<QWidget*> buttons =
        form::clickButtons(sPanFrmD, this,
                           {{"bsSkinSpeedButton8", "工资结算", &TFrm_FNCM::bsSkinSpeedButton8Click},
                            {"bsSkinSpeedButton9", "导出报表", &TFrm_FNCM::bsSkinSpeedButton9Click},
                            {"bsSkinSpeedButton10", "查看报表", &TFrm_FNCM::bsSkinSpeedButton10Click}});
    sCmbBoxD1 = form::combo(sPanFrmD, QStringLiteral("sCmbBoxD1"), true, 16);
    sDBGrid4 = form::listPanel(sPanFrmD, buttons + QList<QWidget*>{new QLabel(QStringLiteral("计划   "), sPanFrmD), sCmbBoxD1},
                               QStringLiteral("sDBGrid4"), listQuery());
    connect(sCmbBoxD1, &QComboBox::currentTextChanged, this, &TFrm_FNCM::sCmbBoxD1Change);
}

// ---- shared -------------------------------------------------------------------------------------

bool TFrm_FNCM::fillPlanBox(QComboBox* planBox)
{
    // On a failed read the box keeps its old entries and the result is false; the callers here
    // ignore the result.
    const std::optional<QStringList> plans = form::namesOrError([this] { return unfinishedPlans(*SharedConnection); });
    if (plans)
        form::refillKeepingText(planBox, *plans);
    return plans.has_value();
}

// ---- 水厂经营 ------------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton7Click()
{
    // enterPanel decides whether the panel may open; when it refuses, nothing else runs.
    if (!enterPanel(sPanFrmB))
        return;
    fillPlanBox(sCmbBoxB1);
    // The list is filled with the whole S_A经营报表 table only when the entry is logged; otherwise the
    // grid keeps what it showed.
    if (logEntry(QStringLiteral("进入水厂经营报表系统")))
        fillList(sDBGrid2, PagedSelect::wholeTable(QStringLiteral("S_A经营报表")));
    form::clearText(sCmbBoxB1);
    showMainPanel(sPanFrmB, QStringLiteral("[水厂经营报表]"), QStringLiteral("工作模块:水厂经营报表"));
}

void TFrm_FNCM::sCmbBoxB1Change()
{
    const QString p = trimBlanks(sCmbBoxB1->currentText());
    if (p.isEmpty()) {
        Messages::plain(kTip, QStringLiteral("请先选中你要结算费用的计划!"));
        return;
    }
    // Every typed character lands here: a name that is no plan (yet) just shows nothing.
    bool known = false;
    try {
        // The name check runs first, so a name that reading::isValidPlanName rejects never reaches
        // the database query.
        known = reading::isValidPlanName(p) && isKnownPlan(*SharedConnection, p);
    } catch (const std::exception& e) {
        Messages::error(QString::fromUtf8(e.what()));
        return;
    }
    if (!known) {
        // Clearing the shared model empties every grid that shows it, not just sDBGrid2.
        listQuery()->clear();
        return;
    }
    fillList(sDBGrid2, operationsListSql(p));
}

void TFrm_FNCM::bsSkinSpeedButton4Click()
{
    const QString p = trimBlanks(sCmbBoxB1->currentText());
    const Outcome outcome = recomputeOperationsReport(*SharedConnection, p);
    if (outcome.done())
        fillList(sDBGrid2, operationsListSql(p));
    else if (outcome.kind == Outcome::Kind::Refused && !p.isEmpty())
        fillList(sDBGrid2, unreadMastersSql(p));  // the master meters still without a reading
    outcome.show();
}

void TFrm_FNCM::bsSkinSpeedButton5Click()
{
    // Exports whatever sDBGrid2 shows at the time: the plan's report or the unread master meters.
    exportGridWithDialog(this, sDBGrid2);
}

void TFrm_FNCM::bsSkinSpeedButton11Click()
{
    if (!hasRight(Right::FinanceQuery)) {
        Messages::info(kTip, QStringLiteral("你没有该功能的操作权限!"));
        return;
    }
    // The editor is hidden first, so a failed name read leaves no stale editor open.
    sPanFrmBA->hide();
    const std::optional<QStringList> names = form::namesOrError([this] { return masterMeterNames(*SharedConnection); });
    if (!names)
        return;
    form::fillCombo(sCmbBoxBA1, *names);
    sPanFrmBA->setTitle(QStringLiteral("水费结算报表"));
    // Each opening starts with an empty quantity and the 是否核减 box unchecked.
    sEditBA1->clear();
    sCheckBoxBA1->setChecked(false);
    // Centres the editor in sPanFrmB: a panel 800 wide and an editor 300 wide put it at x = 250.
    sPanFrmBA->move((sPanFrmB->width() - sPanFrmBA->width()) / 2, (sPanFrmB->height() - sPanFrmBA->height()) / 2);
    sPanFrmBA->show();
    sPanFrmBA->raise();
}

void TFrm_FNCM::bsSkinButton2Click()
{
    // The meter name and the quantity are trimmed here; storeMasterSubsidy judges the quantity
    // text and the 是否核减 flag.
    const Outcome outcome = storeMasterSubsidy(*SharedConnection, trimBlanks(sCmbBoxBA1->currentText()),
                                               trimBlanks(sEditBA1->text()), sCheckBoxBA1->isChecked());
    outcome.show();
    // On failure the editor stays open with its input so the user can correct it.
    if (outcome.done())
        sPanFrmBA->hide();
}

void TFrm_FNCM::bsSkinButton10Click()
{
    sPanFrmBA->hide();
}

// ---- 总表收益 ------------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton8Click()
{
    if (!enterPanel(sPanFrmC))
        return;
    fillPlanBox(sCmbBoxC1);
    if (logEntry(QStringLiteral("进入总表收益报表系统")))
        fillList(sDBGrid3, PagedSelect::wholeTable(QStringLiteral("S_A经营报表"), QStringLiteral("总表名称 is null")));
    form::clearText(sCmbBoxC1);
    showMainPanel(sPanFrmC, QStringLiteral("[总表收益报表]"), QStringLiteral("工作模块:总表收益报表"));
}

void TFrm_FNCM::sCmbBoxC1Change()
{
    // Runs on every text change with the plan bound as a parameter. Unlike sCmbBoxB1Change, it
    // gives no empty-name tip and does no plan check.
    fillList(sDBGrid3, revenueRowsSql(), {trimBlanks(sCmbBoxC1->currentText())});
}

void TFrm_FNCM::bsSkinSpeedButton6Click()
{
    const QString p = trimBlanks(sCmbBoxC1->currentText());
    const Outcome outcome = makeRevenueReport(*SharedConnection, p);
    if (outcome.done())
        fillList(sDBGrid3, revenueRowsSql(), {p});
    outcome.show();
}

void TFrm_FNCM::bsSkinSpeedButton7Click()
{
    exportGridWithDialog(this, sDBGrid3);
}

// ---- 水工工资 ------------------------------------------------------------------------------------

void TFrm_FNCM::bsSkinButton9Click()
{
    if (!enterPanel(sPanFrmD))
        return;
    // Unlike the other two panels, the plan box is not cleared afterwards, so the plan chosen last
    // time stays.
    fillPlanBox(sCmbBoxD1);  // keeps the box's text
    if (logEntry(QStringLiteral("进入水工工资管理系统")))
        fillList(sDBGrid4, QStringLiteral("select * from S_C水工工资 where 员工姓名 is null"));
    showMainPanel(sPanFrmD, QStringLiteral("[工资结算报表]"), QStringLiteral("工作模块:工资结算报表"));
}

void TFrm_FNCM::sCmbBoxD1Change()
{
    fillList(sDBGrid4, wageRowsSql(false), {trimBlanks(sCmbBoxD1->currentText())});
}

void TFrm_FNCM::bsSkinSpeedButton8Click()
{
    const QString p = trimBlanks(sCmbBoxD1->currentText());
    const Outcome outcome = makeWageReport(*SharedConnection, p);
    if (outcome.done())
        fillList(sDBGrid4, wageRowsSql(false), {p});
    outcome.show();
}

void TFrm_FNCM::bsSkinSpeedButton9Click()
{
    exportGridWithDialog(this, sDBGrid4);
}

void TFrm_FNCM::bsSkinSpeedButton10Click()
{
    const QString p = trimBlanks(sCmbBoxD1->currentText());
    if (p.isEmpty()) {
        Messages::info(kTip, QStringLiteral("请选手你要处理的计划"));
        return;
    }
    // The true variant of wageRowsSql is used only by this button, and it needs a plan, so an
    // empty box stops above with a tip.
    fillList(sDBGrid4, wageRowsSql(true), {p});
}
