// Closing panel (sPanFrmE).
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "closing.h"
#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_B总表销户");
const QString kAppliedList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,施工人员 from R_B总表销户 where 传票状态='1' order by 传票编号, id");
const QString kBuiltList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,施工人员,归档备注 from R_B总表销户 where 传票状态='2' order by 传票编号, id");
// Each step's list takes what that step records: the fitter, then the archive remark.
const EditRule kBuildEdits{QStringLiteral("传票状态"), QStringLiteral("1"), {QStringLiteral("施工人员")}, {}};
const EditRule kArchiveEdits{QStringLiteral("传票状态"), QStringLiteral("2"), {QStringLiteral("归档备注")}, {}};
}  // namespace

void TFrm_INRB::buildClosing()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("sPanFrmE"), QStringLiteral("sDBGridE"),
                                  {QStringLiteral("sButE1"), QStringLiteral("sButE2"), QStringLiteral("sButE3"),
                                   QStringLiteral("sButE4")},
                                  {QStringLiteral("总表查找"), QStringLiteral("销户申请"), QStringLiteral("销户施工"),
                                   QStringLiteral("销户归档")});
    connect(control<QPushButton>(QStringLiteral("sButE1")), &QPushButton::clicked, this, &TFrm_INRB::sButE1Click);
    connect(control<QPushButton>(QStringLiteral("sButE2")), &QPushButton::clicked, this, &TFrm_INRB::sButE2Click);
    connect(control<QPushButton>(QStringLiteral("sButE3")), &QPushButton::clicked, this, &TFrm_INRB::sButE3Click);
    connect(control<QPushButton>(QStringLiteral("sButE4")), &QPushButton::clicked, this, &TFrm_INRB::sButE4Click);
    connect(grid(QStringLiteral("sDBGridE")), &QTableView::doubleClicked, this, &TFrm_INRB::sDBGridEDblClick);
    setGridEditable(QStringLiteral("sDBGridE"), false);

    buildSearchDialog(p, QStringLiteral("E"), &TFrm_INRB::sButEA2Click);

    QGroupBox* b = buildDialog(p, QStringLiteral("sPanFrmEB"), QStringLiteral("销户申请"));
    addEdit(b, QStringLiteral("sEditEB1"), QStringLiteral("传票编号"));
    addEdit(b, QStringLiteral("sEditEB2"), QStringLiteral("申请日期"));
    addEdit(b, QStringLiteral("sEditEB3"), QStringLiteral("总表名称"));
    addEdit(b, QStringLiteral("sEditEB4"), QStringLiteral("总表别名"));
    addMemo(b, QStringLiteral("sMemoEB1"), QStringLiteral("销户事由"));
    addButtons(b, QStringLiteral("sButEB2"), QStringLiteral("提交勘察"), QStringLiteral("sButEB1"), &TFrm_INRB::sButEB2Click);

    QGroupBox* c = buildDialog(p, QStringLiteral("sPanFrmEC"), QStringLiteral("销户施工"));
    connect(addCombo(c, QStringLiteral("sCmbBoxEC1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxEC1Change);
    addEdit(c, QStringLiteral("sEditEC1"), QStringLiteral("总表别名"));
    addCombo(c, QStringLiteral("sCmbBoxEC2"), QStringLiteral("施工人员"));
    addButtons(c, QStringLiteral("sButEC2"), QStringLiteral("提交归档"), QStringLiteral("sButEC1"), &TFrm_INRB::sButEC2Click);

    QGroupBox* d = buildDialog(p, QStringLiteral("sPanFrmED"), QStringLiteral("销户归档"));
    connect(addCombo(d, QStringLiteral("sCmbBoxED1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxED1Change);
    addEdit(d, QStringLiteral("sEditED1"), QStringLiteral("总表别名"));
    addMemo(d, QStringLiteral("sMemoED1"), QStringLiteral("归档备注"));
    addButtons(d, QStringLiteral("sButED2"), QStringLiteral("归档"), QStringLiteral("sButED1"), &TFrm_INRB::sButED2Click);

    addFunctionButton(QStringLiteral("bsSkinButton6"), QStringLiteral("总表销户"));
    connect(control<QPushButton>(QStringLiteral("bsSkinButton6")), &QPushButton::clicked, this,
            &TFrm_INRB::bsSkinButton6Click);
}

void TFrm_INRB::bsSkinButton6Click()
{
    if (!connectedOrTell())
        return;
    openBusiness(QStringLiteral("sPanFrmE"), QStringLiteral("sDBGridE"), QStringLiteral("进入内部业务->总表销户系统"), kTable,
                 QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,施工人员 from R_B总表销户 "
                                "where 传票状态='1' order by 总表名称, id"),
                 QStringLiteral("销户管理"));
}

void TFrm_INRB::sButE1Click()
{
    beginStep(QStringLiteral("sPanFrmEA"));
    control<QLineEdit>(QStringLiteral("sEditEA1"))->clear();
    showStep(QStringLiteral("总表查找"));
}

void TFrm_INRB::sButEA2Click() { search(QStringLiteral("E"), false); }

void TFrm_INRB::sButE2Click()
{
    openApplication(QStringLiteral("E"), QStringLiteral("你没有确认总表,请先进行申请销户总表确认!"), QStringLiteral("销户申请"));
}

void TFrm_INRB::sDBGridEDblClick()
{
    if (CurrentSubPanel == panel(QStringLiteral("sPanFrmEA")))
        sButE2Click();
}

void TFrm_INRB::sButEB2Click()
{
    if (!rightOrTell(Right::Applicant))
        return;
    MasterApplication in{text(QStringLiteral("sEditEB1")), text(QStringLiteral("sEditEB2")), text(QStringLiteral("sEditEB3")),
                         text(QStringLiteral("sEditEB4")), text(QStringLiteral("sMemoEB1"))};
    ClosingCheck check;
    try {
        check = checkClosing(*SharedConnection, in);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (check.customersRemain) {
        if (list(kTable, QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,施工人员 from R_B总表销户 "
                                        "where 传票状态='1' order by 总表名称, id")))
            setColumnWidths(10);
        closeSubPanel();
    }
    if (!check.outcome.done()) {
        check.outcome.show();
        return;
    }
    if (!Messages::ask(QStringLiteral("申请提示"), QStringLiteral("确实要把该总表销户?")))
        return;
    if (!finish(applyClosing(*SharedConnection, in)))
        return;
    if (list(kTable, kAppliedList))
        setColumnWidths(10);
}

void TFrm_INRB::sButE3Click()
{
    if (!rightOrTell(Right::Builder))
        return;
    beginStep(QStringLiteral("sPanFrmEC"));
    try {
        fillCombo(control<QComboBox>(QStringLiteral("sCmbBoxEC2")),
                  lookupTexts(*SharedConnection, QStringLiteral("select 职工姓名 from A_职工信息 where 施工人员=1 order by 职工姓名")));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!list(kTable, kAppliedList))
        return;
    MainQuery->allowEdits(kBuildEdits);
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxEC1")), kTable, QStringLiteral("1"));
    setGridEditable(QStringLiteral("sDBGridE"), true);
    setColumnWidths(10);
    control<QLineEdit>(QStringLiteral("sEditEC1"))->clear();
    showStep(QStringLiteral("销户施工"));
}

void TFrm_INRB::sButEC2Click()
{
    const Outcome o = quorvel::mstm::buildClosing(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxEC1"))),
                                   text(QStringLiteral("sCmbBoxEC2")));
    if (!finish(o))
        return;
    if (list(kTable, kAppliedList)) {
        MainQuery->allowEdits(kBuildEdits);
        setColumnWidths(10);
    }
    closeSubPanel();
}

void TFrm_INRB::sButE4Click()
{
    if (!rightOrTell(Right::MasterMeterKeeper))
        return;
    closeSubPanel();
    CurrentSubPanel = panel(QStringLiteral("sPanFrmED"));
    if (!list(kTable, kBuiltList))
        return;
    MainQuery->allowEdits(kArchiveEdits);
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxED1")), kTable, QStringLiteral("2"));
    setGridEditable(QStringLiteral("sDBGridE"), true);
    setColumnWidths(10);
    control<QLineEdit>(QStringLiteral("sEditED1"))->clear();
    control<QPlainTextEdit>(QStringLiteral("sMemoED1"))->clear();
    showStep(QStringLiteral("销户归档"));
}

void TFrm_INRB::sButED2Click()
{
    const Outcome o = archiveClosing(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxED1"))),
                                     text(QStringLiteral("sMemoED1")));
    if (!finish(o))
        return;
    if (list(kTable, kBuiltList)) {
        MainQuery->allowEdits(kArchiveEdits);
        setColumnWidths(10);
    }
    closeSubPanel();
}
