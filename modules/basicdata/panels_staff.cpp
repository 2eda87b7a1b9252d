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

namespace {
const QString kAdd = QStringLiteral("添加");
const QString kModify = QStringLiteral("修改");
}  // namespace

// ---- Employees ------------------------------------------------------------------------------------------

void TFRM_DATB::buildEmployees()
{
    sPanFrmE = mainPanel(QStringLiteral("sPanFrmE"), QStringLiteral("员工信息管理"));
    sButE1 = form::tool(sPanFrmE, QStringLiteral("sButE1"), QStringLiteral("添加信息"));
    sButE2 = form::tool(sPanFrmE, QStringLiteral("sButE2"), QStringLiteral("修改信息"));
    sButE3 = form::tool(sPanFrmE, QStringLiteral("sButE3"), QStringLiteral("删除信息"));
    sDBGridE = listGrid(sPanFrmE, QStringLiteral("sDBGridE"), true);

    sPanFrmEA = dialogPanel(sPanFrmE, QStringLiteral("sPanFrmEA"));
    form::Form form(sPanFrmEA);
    sEditEA1 = form::edit(sPanFrmEA, QStringLiteral("sEditEA1"));
    sEditEA2 = form::edit(sPanFrmEA, QStringLiteral("sEditEA2"));
    sEditEA3 = form::edit(sPanFrmEA, QStringLiteral("sEditEA3"));
    sEditEA4 = form::edit(sPanFrmEA, QStringLiteral("sEditEA4"));
    sEditEA4->setEchoMode(QLineEdit::Password);
    sEditEA5 = form::edit(sPanFrmEA, QStringLiteral("sEditEA5"));
    form.row(QStringLiteral("职员工号："), sEditEA1);
    form.row(QStringLiteral("职员姓名："), sEditEA2);
    form.row(QStringLiteral("联系电话："), sEditEA3);
    form.row(QStringLiteral("登录密码："), sEditEA4);
    form.row(QStringLiteral("家庭住址："), sEditEA5);
    const char* captions[9] = {"勘查人员", "施工人员", "检修人员", "抄表人员", "开票人员",
                               "总表维护人员", "报装申请人员", "财务查询", "系统管理"};
    auto* checks = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        sCheckBoxEA[i] = new QCheckBox(QString::fromUtf8(captions[i]), sPanFrmEA);
        sCheckBoxEA[i]->setObjectName(QStringLiteral("sCheckBoxEA%1").arg(i + 1));
        checks->addWidget(sCheckBoxEA[i], i / 3, i % 3);
    }
    form.wide(checks);
    sButEA2 = form::button(sPanFrmEA, QStringLiteral("sButEA2"), kAdd);
    sButEA1 = form::button(sPanFrmEA, QStringLiteral("sButEA1"), QStringLiteral("关闭"));
    form.buttons(sButEA2, sButEA1);

    connect(sButE1, &QPushButton::clicked, this, &TFRM_DATB::sButE1Click);
    connect(sButE2, &QPushButton::clicked, this, &TFRM_DATB::sButE2Click);
    connect(sButE3, &QPushButton::clicked, this, &TFRM_DATB::sButE3Click);
    connect(sButEA2, &QPushButton::clicked, this, &TFRM_DATB::sButEA2Click);
    connect(sButEA1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton7Click()
{
    openMainPanel({sPanFrmE, QStringLiteral("员工信息管理"), QStringLiteral("工作模块:员工信息管理"),
                   QStringLiteral("进入基础数据员工信息模块"), sDBGridE, employeeList(), 10, {}});
}

void TFRM_DATB::sButE1Click()
{
    openDialog(sPanFrmEA, QStringLiteral("添加员工信息"));
    sButEA2->setText(kAdd);
    for (QLineEdit* e : {sEditEA1, sEditEA2, sEditEA3, sEditEA4, sEditEA5}) e->clear();
    for (QCheckBox* c : sCheckBoxEA) c->setChecked(false);
}

void TFRM_DATB::sButE2Click()
{
    openDialog(sPanFrmEA, QStringLiteral("修改员工信息"));
    sButEA2->setText(kModify);
    sEditEA1->setText(trimBlanks(current(sDBGridE, QStringLiteral("职工工号"))));
    sEditEA2->setText(trimBlanks(current(sDBGridE, QStringLiteral("职工姓名"))));
    sEditEA3->setText(trimBlanks(current(sDBGridE, QStringLiteral("联系电话"))));
    sEditEA4->clear();  // the stored password is never shown; empty keeps it
    sEditEA5->setText(trimBlanks(current(sDBGridE, QStringLiteral("家庭住址"))));
    for (int i = 0; i < 9; ++i)
        sCheckBoxEA[i]->setChecked(trimBlanks(current(sDBGridE, QString::fromUtf8(kRightColumns[i]))) ==
                                   QStringLiteral("1"));
}

void TFRM_DATB::sButEA2Click()
{
    if (!connected()) return;
    EmployeeInput in{trimBlanks(sEditEA1->text()), trimBlanks(sEditEA2->text()), trimBlanks(sEditEA3->text()),
                     trimBlanks(sEditEA4->text()), trimBlanks(sEditEA5->text()), {}};
    for (int i = 0; i < 9; ++i) in.rights[i] = sCheckBoxEA[i]->isChecked();
    if (sButEA2->text() == kAdd) {
        const Result r = addEmployee(*SharedConnection, in);
        if (!r.error.isEmpty()) return report(r);
        showList(sDBGridE, employeeList());
        report(r);  // the dialog stays open with what was typed
        return;
    }
    const Result r = modifyEmployee(*SharedConnection, in);
    if (!r.error.isEmpty()) return report(r);
    showList(sDBGridE, employeeList());
    closeSubPanel();
}

void TFRM_DATB::sButE3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridE, QStringLiteral("职工姓名")));
    if (!Messages::ask(QStringLiteral("员工删除提示"),
                       QStringLiteral("数据删除不可回复,你确实要删除员工:[") + name + QStringLiteral("]的信息吗?")))
        return;
    const Result r = deleteEmployee(*SharedConnection, name);
    if (!r.error.isEmpty()) return report(r);
    showList(sDBGridE, employeeList());
}

// ---- Use types ------------------------------------------------------------------------------------------

void TFRM_DATB::buildUseTypes()
{
    sPanFrmG = mainPanel(QStringLiteral("sPanFrmG"), QStringLiteral("用水性质管理"));
    sButG1 = form::tool(sPanFrmG, QStringLiteral("sButG1"), QStringLiteral("添加用水"));
    sButG2 = form::tool(sPanFrmG, QStringLiteral("sButG2"), QStringLiteral("修改用水"));
    sButG3 = form::tool(sPanFrmG, QStringLiteral("sButG3"), QStringLiteral("删除用水"));
    sDBGridG = listGrid(sPanFrmG, QStringLiteral("sDBGridG"), true);

    sPanFrmGA = dialogPanel(sPanFrmG, QStringLiteral("sPanFrmGA"));
    form::Form add(sPanFrmGA);
    sEditGA1 = form::edit(sPanFrmGA, QStringLiteral("sEditGA1"));
    sEditGA2 = form::edit(sPanFrmGA, QStringLiteral("sEditGA2"));
    sEditGA3 = form::edit(sPanFrmGA, QStringLiteral("sEditGA3"));
    sEditGA4 = form::edit(sPanFrmGA, QStringLiteral("sEditGA4"));
    add.row(QStringLiteral("用水性质:"), sEditGA1);
    add.row(QStringLiteral("用水单价:"), sEditGA2);
    add.row(QStringLiteral("排污水费:"), sEditGA3);
    add.row(QStringLiteral("水资源费"), sEditGA4);
    sButGA2 = form::button(sPanFrmGA, QStringLiteral("sButGA2"), kAdd);
    sButGA1 = form::button(sPanFrmGA, QStringLiteral("sButGA1"), QStringLiteral("关闭"));
    add.buttons(sButGA2, sButGA1);

    sPanFrmGB = dialogPanel(sPanFrmG, QStringLiteral("sPanFrmGB"));
    form::Form modify(sPanFrmGB);
    sEditGB1 = form::edit(sPanFrmGB, QStringLiteral("sEditGB1"));
    sEditGB1->setReadOnly(true);
    sEditGB2 = form::edit(sPanFrmGB, QStringLiteral("sEditGB2"));
    sEditGB4 = form::edit(sPanFrmGB, QStringLiteral("sEditGB4"));
    sEditGB3 = form::edit(sPanFrmGB, QStringLiteral("sEditGB3"));
    sEditGB5 = form::edit(sPanFrmGB, QStringLiteral("sEditGB5"));
    installNumericFilter(sEditGB5);
    modify.row(QStringLiteral("原用水性质:"), sEditGB1);
    modify.row(QStringLiteral("现用水性质:"), sEditGB2);
    modify.row(QStringLiteral("用水单价:"), sEditGB4);
    modify.row(QStringLiteral("排污水费:"), sEditGB3);
    modify.row(QStringLiteral(" 水资源费"), sEditGB5);
    sButGB2 = form::button(sPanFrmGB, QStringLiteral("sButGB2"), kModify);
    sButGB1 = form::button(sPanFrmGB, QStringLiteral("sButGB1"), QStringLiteral("关闭"));
    modify.buttons(sButGB2, sButGB1);

    connect(sButG1, &QPushButton::clicked, this, &TFRM_DATB::sButG1Click);
    connect(sButG2, &QPushButton::clicked, this, &TFRM_DATB::sButG2Click);
    connect(sButG3, &QPushButton::clicked, this, &TFRM_DATB::sButG3Click);
    connect(sDBGridG, &QTableView::doubleClicked, this, &TFRM_DATB::sButG2Click);
    connect(sButGA2, &QPushButton::clicked, this, &TFRM_DATB::sButGA2Click);
    connect(sButGB2, &QPushButton::clicked, this, &TFRM_DATB::sButGB2Click);
    connect(sButGA1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
    connect(sButGB1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton10Click()
{
    openMainPanel({sPanFrmG, QStringLiteral("用水性质管理"), QStringLiteral("工作模块:用水性质管理"),
                   QStringLiteral("进入基础数据用水性质模块"), sDBGridG, useTypeList(), 10, {}});
}

void TFRM_DATB::sButG1Click()
{
    openDialog(sPanFrmGA, QStringLiteral("添加用水性质"));
    sButGA2->setText(kAdd);
    for (QLineEdit* e : {sEditGA1, sEditGA2, sEditGA3, sEditGA4}) e->clear();
}

void TFRM_DATB::sButGA2Click()
{
    if (!connected()) return;
    const UseTypeInput in{trimBlanks(sEditGA1->text()), trimBlanks(sEditGA2->text()), trimBlanks(sEditGA3->text()),
                          trimBlanks(sEditGA4->text())};
    const Result r = addUseType(*SharedConnection, in);
    if (r.duplicate) {
        report(r);
        showList(sDBGridG, useTypeList());
        sEditGA1->clear();
        sEditGA1->setFocus();
        return;
    }
    if (!r.done) return report(r);
    showList(sDBGridG, useTypeList());  // the dialog stays open with what was typed
}

void TFRM_DATB::sButG2Click()
{
    openDialog(sPanFrmGB, QStringLiteral("修改用水"));
    const QString name = trimBlanks(current(sDBGridG, QStringLiteral("用水性质")));
    sEditGB1->setText(name);
    sEditGB2->setText(name);
    sEditGB4->setText(trimBlanks(current(sDBGridG, QStringLiteral("水费单价"))));
    sEditGB3->setText(trimBlanks(current(sDBGridG, QStringLiteral("排污水费"))));
    sEditGB5->setText(trimBlanks(current(sDBGridG, QStringLiteral("水资源费"))));
}

void TFRM_DATB::sButGB2Click()
{
    if (!connected()) return;
    const UseTypeInput in{trimBlanks(sEditGB2->text()), trimBlanks(sEditGB4->text()), trimBlanks(sEditGB3->text()),
                          trimBlanks(sEditGB5->text())};
    const Result r = modifyUseType(*SharedConnection, trimBlanks(sEditGB1->text()), in);
    if (!r.done) return report(r);
    showList(sDBGridG, useTypeList());
    closeSubPanel();
}

void TFRM_DATB::sButG3Click()
{
    if (!connected()) return;
    const QString name = trimBlanks(current(sDBGridG, QStringLiteral("用水性质")));
    if (!Messages::ask(QStringLiteral("员工删除提示"),
                       QStringLiteral("数据删除不可回复,你确实要删除用水:[") + name + QStringLiteral("]的信息吗?")))
        return;
    const Result r = deleteUseType(*SharedConnection, name);
    if (!r.done) return report(r);
    showList(sDBGridG, useTypeList());
}

// ---- Capacity fees --------------------------------------------------------------------------------------

void TFRM_DATB::buildCapacityFees()
{
    sPanFrmF = mainPanel(QStringLiteral("sPanFrmF"), QStringLiteral(" 容量水费管理"));
    sButF1 = form::tool(sPanFrmF, QStringLiteral("sButF1"), QStringLiteral("添加容量水费"));
    sButF2 = form::tool(sPanFrmF, QStringLiteral("sButF2"), QStringLiteral("修改容量水费"));
    sButF3 = form::tool(sPanFrmF, QStringLiteral("sButF3"), QStringLiteral("删除容量水费"));
    sDBGridF = listGrid(sPanFrmF, QStringLiteral("sDBGridF"), true);

    sPanFrmFA = dialogPanel(sPanFrmF, QStringLiteral("sPanFrmFA"));
    form::Form form(sPanFrmFA);
    sCmbBoxFA1 = form::combo(sPanFrmFA, QStringLiteral("sCmbBoxFA1"), true, 0);
    sCmbBoxFA1->setMinimumWidth(160);
    sCmbBoxFA2 = form::combo(sPanFrmFA, QStringLiteral("sCmbBoxFA2"), true, 0);
    sCmbBoxFA2->setMinimumWidth(160);
    sEditFA1 = form::edit(sPanFrmFA, QStringLiteral("sEditFA1"));
    form.row(QStringLiteral("用水性质"), sCmbBoxFA1);
    form.row(QStringLiteral("水表规格"), sCmbBoxFA2);
    form.row(QStringLiteral("容量水费:"), sEditFA1, QStringLiteral("元/月"));
    sButFA2 = form::button(sPanFrmFA, QStringLiteral("sButFA2"), kAdd);
    sButFA1 = form::button(sPanFrmFA, QStringLiteral("sButFA1"), QStringLiteral("关闭"));
    form.buttons(sButFA2, sButFA1);

    connect(sButF1, &QPushButton::clicked, this, &TFRM_DATB::sButF1Click);
    connect(sButF2, &QPushButton::clicked, this, &TFRM_DATB::sButF2Click);
    connect(sButF3, &QPushButton::clicked, this, &TFRM_DATB::sButF3Click);
    connect(sButFA2, &QPushButton::clicked, this, &TFRM_DATB::sButFA2Click);
    connect(sButFA1, &QPushButton::clicked, this, &TFRM_DATB::closeSubPanel);
}

void TFRM_DATB::bsSkinButton9Click()
{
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
    openDialog(sPanFrmFA, QStringLiteral("添加容量水费"));
    sButFA2->setText(kAdd);
    sCmbBoxFA1->setEditText(QString());
    sCmbBoxFA2->setEditText(QString());
    sEditFA1->clear();
    sCmbBoxFA1->setEnabled(true);
    sCmbBoxFA2->setEnabled(true);
}

void TFRM_DATB::sButF2Click()
{
    openDialog(sPanFrmFA, QStringLiteral("修改容量水费"));
    sButFA2->setText(kModify);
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
        const Result r = addCapacityFee(*SharedConnection, type, model, fee);
        if (!r.error.isEmpty()) return report(r);
        showList(sDBGridF, capacityFeeList());
        if (r.done) {
            sCmbBoxFA1->setEditText(QString());
            sCmbBoxFA2->setEditText(QString());
            sEditFA1->clear();
        }
        report(r);
        return;
    }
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
    if (!Messages::ask(QStringLiteral("容量水费删除提示"), QStringLiteral("数据删除不可回复,你确实要删除 用水性质:[") + type +
                                                         QStringLiteral("],水表型号:[") + model +
                                                         QStringLiteral("] 的信息吗?")))
        return;
    const Result r = deleteCapacityFee(*SharedConnection, type, model);
    if (!r.done) return report(r);
    showList(sDBGridF, capacityFeeList());
}
