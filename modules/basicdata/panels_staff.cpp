// Employees, use types and capacity fees.
#include <QLabel>
#include <QCheckBox>
#include <QTableView>

#include "capacity_fees.h"
#include "form_kit.h"
#include "datb_window.h"
#include "employees.h"
#include "list_model.h"
#include "quorvel/texts.h"
#include "use_types.h"

using namespace quorvel;
using namespace quorvel::datb;

// Any id that does not convert to a long long becomes an invalid QVariant instead of 0, so a
// missing or non-numeric id cannot pass for a real row number.
QVariant TFRM_DATB::currentId(QTableView* grid) const
{
    bool ok = false;
    const qlonglong id = current(grid, QStringLiteral("id")).toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

// ---- Employees ------------------------------------------------------------------------------------------

void TFRM_DATB::buildEmployees()
{
    sDBGridE = listPanel(&sPanFrmE, "sPanFrmE", "员工信息管理", "sDBGridE", true,
                         {DATB_BUTTON(sButE1, "添加信息"), DATB_BUTTON(sButE2, "修改信息"),
                          DATB_BUTTON(sButE3, "删除信息")});

    // One dialog serves both adding and modifying. The caption that openDialog gives sButEA2 (kAdd
    // or kModify) decides which path sButEA2Click takes.
    form::Form form = dialogForm(&sPanFrmEA, sPanFrmE, "sPanFrmEA",
                                 {DATB_BOX(sEditEA1, "职员工号："), DATB_BOX(sEditEA2, "职员姓名："),
                                  DATB_BOX(sEditEA3, "联系电话："), DATB_BOX(sEditEA4, "登录密码："),
                                  DATB_BOX(sEditEA5, "家庭住址：")});
    sEditEA4->setEchoMode(QLineEdit::Password);
    // Checkbox i maps to kRightColumns[i] in sButE2Click and to in.rights[i] in employeeBoxes, so
    // this order must match both.
    const char* captions[9] = {"勘查人员", "施工人员", "检修人员", "抄表人员", "开票人员",
                               "总表维护人员", "报装申请人员", "财务查询", "系统管理"};
    auto* checks = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        sCheckBoxEA[i] = new QCheckBox(QString::fromUtf8(captions[i]), sPanFrmEA);
        sCheckBoxEA[i]->setObjectName(QStringLiteral("sCheckBoxEA%1").arg(i + 1));
        // The boxes go three per row: i = 5 goes to row 1, column 2.
        checks->addWidget(sCheckBoxEA[i], i / 3, i % 3);
    }
    form.wide(checks);
    dialogButtons(form, sPanFrmEA, DATB_BUTTON(sButEA2, "添加"), &sButEA1, "sButEA1");
}

void TFRM_DATB::bsSkinButton7Click()
{
    // No setup callback is passed ({}), unlike the capacity-fee panel, which fills its combos
    // there.
    openMainPanel({sPanFrmE, QStringLiteral("员工信息管理"), QStringLiteral("工作模块:员工信息管理"),
                   QStringLiteral("进入基础数据员工信息模块"), sDBGridE, employeeList(), 10, {}});
}

void TFRM_DATB::sButE1Click()
{
    // Only the five edits are handed to openDialog, so the nine rights boxes are unchecked by hand
    // below.
    openDialog(sPanFrmEA, QStringLiteral("添加员工信息"), sButEA2, kAdd,
               {sEditEA1, sEditEA2, sEditEA3, sEditEA4, sEditEA5});
    for (QCheckBox* c : sCheckBoxEA) c->setChecked(false);
}

void TFRM_DATB::sButE2Click()
{
    openDialog(sPanFrmEA, QStringLiteral("修改员工信息"), sButEA2, kModify);
    // loadedId_ is shared with the use-type modify path. Each modify dialog must be opened by its
    // own click before its submit reads the id.
    loadedId_ = currentId(sDBGridE);
    sEditEA1->setText(trimBlanks(current(sDBGridE, QStringLiteral("职工工号"))));
    sEditEA2->setText(trimBlanks(current(sDBGridE, QStringLiteral("职工姓名"))));
    sEditEA3->setText(trimBlanks(current(sDBGridE, QStringLiteral("联系电话"))));
    sEditEA4->clear();  // the stored password is never shown; empty keeps it
    sEditEA5->setText(trimBlanks(current(sDBGridE, QStringLiteral("家庭住址"))));
    // A box is checked only when its column's trimmed text is exactly "1". An empty value or any
    // other value leaves it unchecked.
    for (int i = 0; i < 9; ++i)
        sCheckBoxEA[i]->setChecked(trimBlanks(current(sDBGridE, QString::fromUtf8(kRightColumns[i]))) ==
                                   QStringLiteral("1"));
    // The snapshot is taken after every box is filled, so modifyEmployee can tell the changed
    // boxes from what was shown. Its password is the empty text set above.
    loadedEmployee_ = employeeBoxes();
}

EmployeeInput TFRM_DATB::employeeBoxes() const
{
    // Every box is trimmed. The rights start zeroed and are then copied from the checkboxes in
    // caption order.
    EmployeeInput in{trimBlanks(sEditEA1->text()), trimBlanks(sEditEA2->text()), trimBlanks(sEditEA3->text()),
                     trimBlanks(sEditEA4->text()), trimBlanks(sEditEA5->text()), {}};
    for (int i = 0; i < 9; ++i) in.rights[i] = sCheckBoxEA[i]->isChecked();
    return in;
}

void TFRM_DATB::sButEA2Click()
{
    if (!connected()) return;
    const EmployeeInput in = employeeBoxes();
    // The branch follows the button's caption, which openDialog set when the dialog was opened.
    if (sButEA2->text() == kAdd) {
        const Result r = addEmployee(*SharedConnection, in);
        // Adding stops only when the result has an error. Any other result refreshes the list and
        // is reported, including one that was not done.
        if (!r.error.isEmpty()) return report(r);
        showList(sDBGridE, employeeList());
        report(r);  // the dialog stays open with what was typed
        return;
    }
    // The compare baseline is the id and boxes stored by sButE2Click when the dialog was opened.
    // The dialog closes only when the change was done.
    const Result r = modifyEmployee(*SharedConnection, loadedId_, loadedEmployee_, in);
    if (!r.done) return report(r);
    showList(sDBGridE, employeeList());
    closeSubPanel();
}

void TFRM_DATB::sButE3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridE, QStringLiteral("职工姓名")));
    const QVariant id = currentId(sDBGridE);
    // Nothing is deleted unless the question is answered yes. A successful delete refreshes the
    // list without reporting.
    if (!Messages::ask(QStringLiteral("员工删除提示"),
                       QStringLiteral("数据删除不可回复,你确实要删除员工:[") + name + QStringLiteral("]的信息吗?")))
        return;
    const Result r = deleteEmployee(*SharedConnection, id);
    if (!r.error.isEmpty()) return report(r);
    showList(sDBGridE, employeeList());
}

// ---- Use types ------------------------------------------------------------------------------------------

void TFRM_DATB::buildUseTypes()
{
    sDBGridG = listPanel(&sPanFrmG, "sPanFrmG", "用水性质管理", "sDBGridG", true,
                         {DATB_BUTTON(sButG1, "添加用水"), DATB_BUTTON(sButG2, "修改用水"),
                          DATB_BUTTON(sButG3, "删除用水")});
    // A double click on a row opens the same modify dialog as the modify button.
    connect(sDBGridG, &QTableView::doubleClicked, this, &TFRM_DATB::sButG2Click);

    form::Form add = dialogForm(&sPanFrmGA, sPanFrmG, "sPanFrmGA",
                                {DATB_BOX(sEditGA1, "用水性质:"), DATB_BOX(sEditGA2, "用水单价:"),
                                 DATB_BOX(sEditGA3, "排污水费:"), DATB_BOX(sEditGA4, "水资源费")});
    dialogButtons(add, sPanFrmGA, DATB_BUTTON(sButGA2, "添加"), &sButGA1, "sButGA1");

    // Adding and modifying use separate dialogs here. In this form the price box is sEditGB4 and
    // the sewage box is sEditGB3, and useTypeBoxes maps them that way.
    form::Form modify = dialogForm(&sPanFrmGB, sPanFrmG, "sPanFrmGB",
                                   {DATB_BOX(sEditGB1, "原用水性质:"), DATB_BOX(sEditGB2, "现用水性质:"),
                                    DATB_BOX(sEditGB4, "用水单价:"), DATB_BOX(sEditGB3, "排污水费:"),
                                    DATB_BOX(sEditGB5, " 水资源费")});
    // The stored name is shown read-only. Only sEditGB2, the new name, is submitted.
    sEditGB1->setReadOnly(true);
    installNumericFilter(sEditGB5);
    dialogButtons(modify, sPanFrmGB, DATB_BUTTON(sButGB2, "修改"), &sButGB1, "sButGB1");
}

void TFRM_DATB::bsSkinButton10Click()
{
    openMainPanel({sPanFrmG, QStringLiteral("用水性质管理"), QStringLiteral("工作模块:用水性质管理"),
                   QStringLiteral("进入基础数据用水性质模块"), sDBGridG, useTypeList(), 10, {}});
}

void TFRM_DATB::sButG1Click()
{
    openDialog(sPanFrmGA, QStringLiteral("添加用水性质"), sButGA2, kAdd, {sEditGA1, sEditGA2, sEditGA3, sEditGA4});
}

void TFRM_DATB::sButGA2Click()
{
    if (!connected()) return;
    const UseTypeInput in{trimBlanks(sEditGA1->text()), trimBlanks(sEditGA2->text()), trimBlanks(sEditGA3->text()),
                          trimBlanks(sEditGA4->text())};
    const Result r = addUseType(*SharedConnection, in);
    // On a duplicate name the list is refreshed and only the name box is cleared and focused, so
    // the typed prices stay for a different name.
    if (r.duplicate) {
        report(r);
        showList(sDBGridG, useTypeList());
        sEditGA1->clear();
        sEditGA1->setFocus();
        return;
    }
    if (!r.done) return report(r);
    // Success refreshes the list without a report and leaves the dialog open with its boxes.
    showList(sDBGridG, useTypeList());  // the dialog stays open with what was typed
}

void TFRM_DATB::sButG2Click()
{
    // No mode is passed, because this dialog only modifies.
    openDialog(sPanFrmGB, QStringLiteral("修改用水"));
    loadedId_ = currentId(sDBGridG);
    const QString name = trimBlanks(current(sDBGridG, QStringLiteral("用水性质")));
    sEditGB1->setText(name);
    sEditGB2->setText(name);
    sEditGB4->setText(trimBlanks(current(sDBGridG, QStringLiteral("水费单价"))));
    sEditGB3->setText(trimBlanks(current(sDBGridG, QStringLiteral("排污水费"))));
    sEditGB5->setText(trimBlanks(current(sDBGridG, QStringLiteral("水资源费"))));
    // The snapshot's name comes from sEditGB2, which was just set to the stored name.
    // modifyUseType therefore renames only when that box is edited.
    loadedUseType_ = useTypeBoxes();
}

UseTypeInput TFRM_DATB::useTypeBoxes() const
{
    // The values follow UseTypeInput's field order: name, price, sewage, resource fee. That order
    // reads the boxes as GB2, GB4, GB3, GB5.
    return {trimBlanks(sEditGB2->text()), trimBlanks(sEditGB4->text()), trimBlanks(sEditGB3->text()),
            trimBlanks(sEditGB5->text())};
}

void TFRM_DATB::sButGB2Click()
{
    if (!connected()) return;
    // loadedId_ and loadedUseType_ must come from sButG2Click for this dialog, since loadedId_ is
    // also written by the employee path.
    const Result r = modifyUseType(*SharedConnection, loadedId_, loadedUseType_, useTypeBoxes());
    if (!r.done) return report(r);
    showList(sDBGridG, useTypeList());
    closeSubPanel();
}

void TFRM_DATB::sButG3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridG, QStringLiteral("用水性质")));
    const QVariant id = currentId(sDBGridG);
    // The lambda captures id by reference, so removeOnYes must run it before this function
    // returns. The grid and list query are passed for the refresh.
    removeOnYes(QStringLiteral("员工删除提示"),
                QStringLiteral("数据删除不可回复,你确实要删除用水:[") + name + QStringLiteral("]的信息吗?"),
                [&] { return deleteUseType(*SharedConnection, id); }, sDBGridG, useTypeList());
}

// ---- Capacity fees --------------------------------------------------------------------------------------

void TFRM_DATB::buildCapacityFees()
{
    sDBGridF = listPanel(&sPanFrmF, "sPanFrmF", " 容量水费管理", "sDBGridF", true,
                         {DATB_BUTTON(sButF1, "添加容量水费"), DATB_BUTTON(sButF2, "修改容量水费"),
                          DATB_BUTTON(sButF3, "删除容量水费")});

    // A single dialog serves both adding and modifying. sButFA2's caption chooses the path in
    // sButFA2Click.
    form::Form form = dialogForm(&sPanFrmFA, sPanFrmF, "sPanFrmFA",
                                 {DATB_BOX(sCmbBoxFA1, "用水性质"), DATB_BOX(sCmbBoxFA2, "水表规格"),
                                  DATB_BOX(sEditFA1, "容量水费:", "元/月")});
    dialogButtons(form, sPanFrmFA, DATB_BUTTON(sButFA2, "添加"), &sButFA1, "sButFA1");
}

void TFRM_DATB::bsSkinButton9Click()
{
    // The last argument is a callback that fills the two combos through columnValues, from the
    // use-type and meter-model tables sorted by name.
    openMainPanel({sPanFrmF, QStringLiteral(" 容量水费管理"), QStringLiteral("工作模块:容量水费管理"),
                   QStringLiteral("进入基础数据容量水费设置模块"), sDBGridF, capacityFeeList(), 10, [this] {
                       form::fillCombo(sCmbBoxFA1,
                                     columnValues(*SharedConnection,
                                                  QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"),
                                                  QStringLiteral("用水性质")));
                       form::fillCombo(sCmbBoxFA2,
                                     columnValues(*SharedConnection,
                                                  QStringLiteral("select 水表型号 from E_水表型号 order by 水表型号"),
                                                  QStringLiteral("水表型号")));
                   }});
}

void TFRM_DATB::sButF1Click()
{
    // Besides clearing the boxes, adding re-enables the two combos, which a previous modify left
    // disabled.
    openDialog(sPanFrmFA, QStringLiteral("添加容量水费"), sButFA2, kAdd);
    sCmbBoxFA1->setEditText(QString());
    sCmbBoxFA2->setEditText(QString());
    sEditFA1->clear();
    sCmbBoxFA1->setEnabled(true);
    sCmbBoxFA2->setEnabled(true);
}

void TFRM_DATB::sButF2Click()
{
    // A fee row is identified by its use type and meter model, not by an id. That is why the
    // combos are locked below.
    openDialog(sPanFrmFA, QStringLiteral("修改容量水费"), sButFA2, kModify);
    sCmbBoxFA1->setEditText(trimBlanks(current(sDBGridF, QStringLiteral("用水性质"))));
    sCmbBoxFA2->setEditText(trimBlanks(current(sDBGridF, QStringLiteral("水表型号"))));
    sEditFA1->setText(trimBlanks(current(sDBGridF, QStringLiteral("容量水费"))));
    sCmbBoxFA1->setEnabled(false);  // only the fee can change
    sCmbBoxFA2->setEnabled(false);
}

void TFRM_DATB::sButFA2Click()
{
    if (!connected()) return;
    const QString type = trimBlanks(sCmbBoxFA1->currentText());
    const QString model = trimBlanks(sCmbBoxFA2->currentText());
    const QString fee = trimBlanks(sEditFA1->text());
    if (sButFA2->text() == kAdd) {
        // Adding stops only on an error. Otherwise the list is refreshed and the result is always
        // reported.
        const Result r = addCapacityFee(*SharedConnection, type, model, fee);
        if (!r.error.isEmpty()) return report(r);
        showList(sDBGridF, capacityFeeList());
        // The boxes are cleared only when the row was added, so a result that was refused without
        // an error keeps what was typed.
        if (r.done) {
            sCmbBoxFA1->setEditText(QString());
            sCmbBoxFA2->setEditText(QString());
            sEditFA1->clear();
        }
        report(r);
        return;
    }
    // The combos are disabled in this mode, so their texts still name the row that was loaded.
    const Result r = modifyCapacityFee(*SharedConnection, type, model, fee);
    if (!r.done) return report(r);
    showList(sDBGridF, capacityFeeList());
    closeSubPanel();
}

void TFRM_DATB::sButF3Click()
{
    if (!connected()) return;
    const QString type = trimBlanks(current(sDBGridF, QStringLiteral("用水性质")));
    const QString model = trimBlanks(current(sDBGridF, QStringLiteral("水表型号")));
    // The row is named by the type and model read here. The lambda captures them by reference, so
    // removeOnYes must run it before this returns.
    removeOnYes(QStringLiteral("容量水费删除提示"),
                QStringLiteral("数据删除不可回复,你确实要删除 用水性质:[") + type + QStringLiteral("],水表型号:[") + model +
                    QStringLiteral("] 的信息吗?"),
                [&] { return deleteCapacityFee(*SharedConnection, type, model); }, sDBGridF, capacityFeeList());
}
