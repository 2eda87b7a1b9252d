// The plan panel (抄表计划管理): generation, submission and deletion of reading plans.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include "form_kit.h"
#include "mrdg_window.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/oplog.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::reading;
using namespace quorvel::form;

// Builds the plan panel and its generation dialog hidden; the list model comes from listQuery and
// is refilled by refillPlanList.
void TFrm_MRDG::buildPlanPanel() {
    sPanFrmC = named(new QGroupBox(QStringLiteral("生成计划"), clientArea()), "sPanFrmC");
    auto* layout = new QVBoxLayout(sPanFrmC);
    sButC1 = clickButton(sPanFrmC, "sButC1", QStringLiteral("生成计划"), &TFrm_MRDG::sButC1Click);
    sButC2 = clickButton(sPanFrmC, "sButC2", QStringLiteral("删除计划"), &TFrm_MRDG::sButC2Click);
    sButC4 = clickButton(sPanFrmC, "sButC4", QStringLiteral("计划提交"), &TFrm_MRDG::sButC4Click);
    bsSkinSpeedButton4 =
        clickButton(sPanFrmC, "bsSkinSpeedButton4", QStringLiteral("所有计划"), &TFrm_MRDG::bsSkinSpeedButton4Click);
    toolBar(layout, {sButC1, sButC2, sButC4, bsSkinSpeedButton4});
    sDBGridC = named(new QTableView(sPanFrmC), "sDBGridC");
    sDBGridC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sDBGridC->setSelectionBehavior(QAbstractItemView::SelectRows);
    sDBGridC->setModel(listQuery());
    layout->addWidget(sDBGridC, 1);
    sPanFrmC->hide();

    // The generation dialog, centred on the plan panel.
    sPanFrmCA = subPanel(sPanFrmC, "sPanFrmCA", QStringLiteral("生成计划"), 520, 360);
    auto* grid = static_cast<QGridLayout*>(sPanFrmCA->layout());
    sEditCA1 = named(new QLineEdit(sPanFrmCA), "sEditCA1");
    sEditCA1->setReadOnly(true);
    sEditCA2 = named(new QLineEdit(sPanFrmCA), "sEditCA2");
    sEditCA2->setReadOnly(true);
    sCmbBoxCA1 = named(new QComboBox(sPanFrmCA), "sCmbBoxCA1");
    sCmbBoxCA2 = named(new QComboBox(sPanFrmCA), "sCmbBoxCA2");
    // Both month boxes offer 1 to 12 but start with no item and empty text, so no month is chosen
    // until the clerk picks one.
    for (QComboBox* box : {sCmbBoxCA1, sCmbBoxCA2}) {
        box->setEditable(true);
        for (int m = 1; m <= 12; ++m) box->addItem(QString::number(m));
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    sListBoxCA1 = named(new QListWidget(sPanFrmCA), "sListBoxCA1");
    sListBoxCA2 = named(new QListWidget(sPanFrmCA), "sListBoxCA2");
    form::labelledRow(grid, 0, QStringLiteral("计划名称"), sEditCA1);
    grid->addWidget(new QLabel(QStringLiteral("抄表日期"), sPanFrmCA), 0, 2);
    grid->addWidget(sEditCA2, 0, 3);
    form::labelledRow(grid, 1, QStringLiteral("开始月份"), sCmbBoxCA1);
    grid->addWidget(new QLabel(QStringLiteral("结束月份"), sPanFrmCA), 1, 2);
    grid->addWidget(sCmbBoxCA2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("所有总表"), sPanFrmCA), 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("抄表总表"), sPanFrmCA), 2, 2, 1, 2);
    grid->addWidget(sListBoxCA1, 3, 0, 1, 2);
    grid->addWidget(sListBoxCA2, 3, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {clickButton(sPanFrmCA, "sButCA3", QStringLiteral("全选"), &TFrm_MRDG::sButCA3Click),
                           clickButton(sPanFrmCA, "sButCA4", QStringLiteral("选择"), &TFrm_MRDG::sButCA4Click),
                           clickButton(sPanFrmCA, "sButCA5", QStringLiteral("删除"), &TFrm_MRDG::sButCA5Click),
                           clickButton(sPanFrmCA, "sButCA2", QStringLiteral("生成计划"), &TFrm_MRDG::sButCA2Click),
                           clickButton(sPanFrmCA, "sButCA1", QStringLiteral("关闭"), &TFrm_MRDG::sButCA1Click)})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 4);
    connect(sCmbBoxCA1, &QComboBox::currentTextChanged, this, &TFrm_MRDG::sCmbBoxCA1Change);
    connect(sCmbBoxCA2, &QComboBox::currentTextChanged, this, &TFrm_MRDG::sCmbBoxCA2Change);
    connect(sListBoxCA1, &QListWidget::itemDoubleClicked, this, &TFrm_MRDG::sListBoxCA1ListBoxDblClick);
}

// Reads the name and state of the highlighted plan, or of the first row when nothing is
// highlighted; with an empty list it returns false and leaves both outputs untouched.
bool TFrm_MRDG::currentPlan(QString* name, QString* state) const {
    PagedListModel* model = listQuery();
    if (model->rowCount() == 0) return false;
    const QModelIndex current = sDBGridC->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const QSqlRecord record = model->record(row);
    *name = trimBlanks(record.value(QStringLiteral("计划名称")).toString());
    *state = trimBlanks(record.value(QStringLiteral("计划状态")).toString());
    return true;
}

void TFrm_MRDG::bsSkinButton4Click() {
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    // The panel opens only after the operation log has been written; when that step returns false
    // the method stops and the panel stays as it was.
    if (!SharedConnection->runStepOrReport(
            [&](Step& s) { writeOperationLog(s, OperatorName, QStringLiteral("抄表系统生成抄表计划")); }))
        return;
    refillPlanList(planListSql());
    // Emptying the month boxes keeps a name from a previous visit from being rebuilt by
    // sCmbBoxCA1Change.
    sCmbBoxCA1->setEditText(QString());
    sCmbBoxCA2->setEditText(QString());
    showPanel(sPanFrmC, QStringLiteral("生成计划"));
}

void TFrm_MRDG::sButC1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    // The plan list is hidden while the dialog is prepared, and each way out of this method shows
    // it again.
    sDBGridC->hide();
    sListBoxCA1->clear();
    sListBoxCA2->clear();
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        sDBGridC->show();
        return;
    }
    try {
        // Fills the left list with each master name once, grouped by name; on a query failure the
        // error is shown and the dialog still opens with whatever was loaded.
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 总表名称,count(总表名称) 数量 from D_总表信息 group by 总表名称 order by 总表名称"));
        while (q.next()) sListBoxCA1->addItem(q.value(0).toString());
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    refillPlanList(planListSql());
    sDBGridC->show();
    // The name field is read only and starts empty, so a plan name can come only from the month
    // boxes.
    sEditCA1->clear();
    sEditCA2->setText(todayText());
    showSubPanel(sPanFrmCA, QStringLiteral("生成计划"));
}

void TFrm_MRDG::sCmbBoxCA1Change() {
    // The year is the first four characters of today's text; the months come from the two boxes.
    const int year = todayText().left(4).toInt();
    const QString m1 = trimBlanks(sCmbBoxCA1->currentText());
    const QString m2 = trimBlanks(sCmbBoxCA2->currentText());
    if (m1.isEmpty() || m2.isEmpty()) return;
    // Checked while typing would complain at every key: a month that is not 1 to 12 leaves the name as
    // it is, and generation refuses it by name.
    const auto isMonth = [](const QString& text) {
        const auto value = fields::strictWhole(text);
        return value && *value >= 1 && *value <= 12;
    };
    // Only when both boxes hold a month from 1 to 12 is a name built: with 3 and 5 the name is
    // planName(year, "3", "5"), while 13 or empty text leaves the field as it stands.
    if (!isMonth(m1) || !isMonth(m2)) return;
    const auto name = planName(year, m1, m2);
    // planName may still give no name, and then the field keeps its previous text.
    if (!name) return;
    sEditCA1->setText(*name);
}

void TFrm_MRDG::sButCA4Click() {
    QListWidgetItem* selected = sListBoxCA1->currentItem();
    // A current item need not be selected, so both are checked before moving it.
    if (!selected || !selected->isSelected()) {
        Messages::info(kHint, QStringLiteral("还没有从所有总表中选中总表!"));
        return;
    }
    // The right list gets a new item with the same text and the left one is taken out and deleted,
    // so a master is in only one of the two lists.
    sListBoxCA2->addItem(selected->text());
    delete sListBoxCA1->takeItem(sListBoxCA1->row(selected));
}

void TFrm_MRDG::sButCA3Click() {
    // The right list is emptied first and then takes the left list's items themselves, so
    // selecting all leaves the left list empty and the right one without duplicates.
    sListBoxCA2->clear();
    while (sListBoxCA1->count() > 0) {
        QListWidgetItem* it = sListBoxCA1->takeItem(0);
        sListBoxCA2->addItem(it);
    }
}

void TFrm_MRDG::sButCA5Click() {
    QListWidgetItem* selected = sListBoxCA2->currentItem();
    if (!selected || !selected->isSelected()) return;
    // The removed master is deleted, not put back in the left list; sButC1Click refills that list
    // on the next opening.
    delete sListBoxCA2->takeItem(sListBoxCA2->row(selected));
}

void TFrm_MRDG::sButCA2Click() {
    GenerationInput input;
    input.name = trimBlanks(sEditCA1->text());
    input.date = trimBlanks(sEditCA2->text());
    // The chosen masters are taken in their order in the right list.
    for (int i = 0; i < sListBoxCA2->count(); ++i) input.masters << sListBoxCA2->item(i)->text();
    input.startMonth = trimBlanks(sCmbBoxCA1->currentText());
    input.endMonth = trimBlanks(sCmbBoxCA2->currentText());
    if (!isConnected()) {
        Messages::info(kHint, kNotLoggedIn);
        return;
    }
    // generatePlan checks the input and writes the plan; only its outcome decides what this panel
    // shows next.
    const Outcome out = generatePlan(*SharedConnection, input);
    if (out.written) {
        // After a generation the list shows only plans in the reading-entry state, and the dialog
        // closes.
        refillPlanList(QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态,计划状态 from J_抄表计划 "
                                      "where 计划状态='录入示数' order by 计划状态,抄表日期"));
        sDBGridC->show();
        sPanFrmCA->hide();
        out.show();
        return;
    }
    // The message is matched by its exact text: when the plan already exists, the full list is
    // reloaded to show it.
    if (out.message == QStringLiteral("数据库中该计划已经存在!")) {
        refillPlanList(planListSql());
        sDBGridC->show();
    }
    out.show();
}

void TFrm_MRDG::sButCA1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFrm_MRDG::sButC4Click() {
    QString name, state;
    if (!currentPlan(&name, &state)) return;
    // A finished plan is refused before asking, from the state shown in the list.
    if (state == QStringLiteral("完成")) {
        Messages::info(kHint, finishedPlanText(name));
        return;
    }
    if (!Messages::ask(kHint, QStringLiteral("要提交的计划[") + name + QStringLiteral("]所有任务都完成了?"))) return;
    const Outcome out = submitPlan(*SharedConnection, name);
    // The list is reloaded whatever the outcome, so the state shown follows the table.
    refillPlanList(planListSql());
    out.show();
}

void TFrm_MRDG::sButC2Click() {
    QString name, state;
    if (!currentPlan(&name, &state)) return;
    // The list may be stale: the deletion checks again, with the plan's bills.
    if (state == QStringLiteral("完成")) {
        Messages::info(kHint, submittedPlanText(name));
        return;
    }
    // Deletion needs a confirmation, and deletePlan is called only after a yes.
    if (!Messages::ask(kHint, QStringLiteral("数据删除不可逆转,你确实要抄表计划[") + name + QStringLiteral("]吗?"))) return;
    const Outcome out = deletePlan(*SharedConnection, name);
    // After a deletion the list shows the state twice, as after a generation.
    refillPlanList(QStringLiteral("select 计划名称,抄表日期,抄表范围,时间跨度,抄表月数,计划状态,计划状态 from J_抄表计划 "
                                  "order by 计划状态,抄表日期"));
    out.show();
}

void TFrm_MRDG::bsSkinSpeedButton4Click() {
    // Without a connection the button does nothing and shows no message.
    if (!isConnected()) return;
    refillPlanList(planListSql());
}
