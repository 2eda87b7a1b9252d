// Fault panel (sPanFrmG).
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "fault.h"
#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_C总表故障");
const QString kAppliedList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,故障事由 from R_C总表故障 where 传票状态='2' order by 传票编号, id");
const QString kSurveyList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,故障事由,贴补水量,勘查人员,勘查备注 from R_C总表故障 "
    "where 传票状态='2' order by 传票编号, id");
const QString kBuildList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,故障事由,贴补水量,新表编号,新表示数,施工人员,施工备注 "
    "from R_C总表故障 where 传票状态='3' order by 传票编号, id");
const QString kArchiveList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,故障事由,贴补水量,新表编号,新表示数,勘查人员,施工人员 "
    "from R_C总表故障 where 传票状态='4' order by 传票编号, id");
}  // namespace

void TFrm_INRB::buildFault()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("sPanFrmG"), QStringLiteral("sDBGridG"),
                                  {QStringLiteral("sButG1"), QStringLiteral("sButG2"), QStringLiteral("sButG3"),
                                   QStringLiteral("sButG4"), QStringLiteral("sButG5")},
                                  {QStringLiteral("用户确认"), QStringLiteral("故障申请"), QStringLiteral("故障勘察"),
                                   QStringLiteral("故障施工"), QStringLiteral("故障归档")});
    connect(control<QPushButton>(QStringLiteral("sButG1")), &QPushButton::clicked, this, &TFrm_INRB::sButG1Click);
    connect(control<QPushButton>(QStringLiteral("sButG2")), &QPushButton::clicked, this, &TFrm_INRB::sButG2Click);
    connect(control<QPushButton>(QStringLiteral("sButG3")), &QPushButton::clicked, this, &TFrm_INRB::sButG3Click);
    connect(control<QPushButton>(QStringLiteral("sButG4")), &QPushButton::clicked, this, &TFrm_INRB::sButG4Click);
    connect(control<QPushButton>(QStringLiteral("sButG5")), &QPushButton::clicked, this, &TFrm_INRB::sButG5Click);
    connect(grid(QStringLiteral("sDBGridG")), &QTableView::doubleClicked, this, &TFrm_INRB::sDBGridGDblClick);
    setGridEditable(QStringLiteral("sDBGridG"), false);

    buildSearchDialog(p, QStringLiteral("G"), &TFrm_INRB::sButGA2Click);

    QGroupBox* b = buildDialog(p, QStringLiteral("sPanFrmGB"), QStringLiteral("故障申请"));
    addEdit(b, QStringLiteral("sEditGB1"), QStringLiteral("传票编号"));
    addEdit(b, QStringLiteral("sEditGB2"), QStringLiteral("申请日期"));
    addEdit(b, QStringLiteral("sEditGB3"), QStringLiteral("总表名称"));
    addEdit(b, QStringLiteral("sEditGB4"), QStringLiteral("总表别名"));
    addMemo(b, QStringLiteral("sMemoGB1"), QStringLiteral("故障"));
    addButtons(b, QStringLiteral("sButGB2"), QStringLiteral("提交勘察"), QStringLiteral("sButGB1"), &TFrm_INRB::sButGB2Click);

    QGroupBox* c = buildDialog(p, QStringLiteral("sPanFrmGC"), QStringLiteral("故障勘察"));
    connect(addCombo(c, QStringLiteral("sCmbBoxGC1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxGC1Change);
    addEdit(c, QStringLiteral("sEditGC1"), QStringLiteral("总表别名"));
    addEdit(c, QStringLiteral("sEditGC2"), QStringLiteral("贴补水量"));
    addCombo(c, QStringLiteral("sCmbBoxGC2"), QStringLiteral("勘察人员"));
    addMemo(c, QStringLiteral("sMemoGC1"), QStringLiteral("勘察备注"));
    addButtons(c, QStringLiteral("sButGC2"), QStringLiteral("提交施工"), QStringLiteral("sButGC1"), &TFrm_INRB::sButGC2Click);

    QGroupBox* d = buildDialog(p, QStringLiteral("sPanFrmGD"), QStringLiteral("故障施工"));
    connect(addCombo(d, QStringLiteral("sCmbBoxGD1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxGD1Change);
    addEdit(d, QStringLiteral("sEditGD1"), QStringLiteral("总表别名"));
    addCombo(d, QStringLiteral("sCmbBoxGD2"), QStringLiteral("新表号"));
    addEdit(d, QStringLiteral("sEditGD2"), QStringLiteral("示数"));
    addCombo(d, QStringLiteral("sCmbBoxGD3"), QStringLiteral("施工员"));
    addMemo(d, QStringLiteral("sMemoGD1"), QStringLiteral("施工备注"));
    addButtons(d, QStringLiteral("sButGD2"), QStringLiteral("提交入库"), QStringLiteral("sButGD1"), &TFrm_INRB::sButGD2Click);

    QGroupBox* e = buildDialog(p, QStringLiteral("sPanFrmGE"), QStringLiteral("故障归档"));
    connect(addCombo(e, QStringLiteral("sCmbBoxGE1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxGE1Change);
    addEdit(e, QStringLiteral("sEditGE1"), QStringLiteral("总表别名"));
    addMemo(e, QStringLiteral("sMemoGE1"), QStringLiteral("归档备注"));
    addButtons(e, QStringLiteral("sButGE2"), QStringLiteral("故障归档"), QStringLiteral("sButGE1"), &TFrm_INRB::sButGE2Click);

    addFunctionButton(QStringLiteral("bsSkinButton8"), QStringLiteral("总表故障"));
    connect(control<QPushButton>(QStringLiteral("bsSkinButton8")), &QPushButton::clicked, this,
            &TFrm_INRB::bsSkinButton8Click);
}

void TFrm_INRB::bsSkinButton8Click()
{
    if (!connectedOrTell())
        return;
    openBusiness(QStringLiteral("sPanFrmG"), QStringLiteral("sDBGridG"), QStringLiteral("进入内部业务->总表故障系统"), kTable,
                 QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,故障事由 from R_C总表故障 "
                                "where 原表编号 is null order by 传票编号, id"),
                 QStringLiteral("故障管理"));
}

void TFrm_INRB::sButG1Click()
{
    beginStep(QStringLiteral("sPanFrmGA"));
    control<QLineEdit>(QStringLiteral("sEditGA1"))->clear();
    showStep(QStringLiteral("用户确认"));
}

void TFrm_INRB::sButGA2Click() { search(QStringLiteral("G"), true); }

void TFrm_INRB::sButG2Click()
{
    openApplication(QStringLiteral("G"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"), QStringLiteral("故障申请"));
}

void TFrm_INRB::sDBGridGDblClick()
{
    if (CurrentSubPanel == panel(QStringLiteral("sPanFrmGA")))
        sButG2Click();
}

void TFrm_INRB::sButGB2Click()
{
    MasterApplication in{text(QStringLiteral("sEditGB1")), text(QStringLiteral("sEditGB2")), text(QStringLiteral("sEditGB3")),
                         text(QStringLiteral("sEditGB4")), text(QStringLiteral("sMemoGB1"))};
    if (!finish(applyFault(*SharedConnection, in)))
        return;
    if (list(kTable, kAppliedList))
        setColumnWidths(10);
    closeSubPanel();
}

void TFrm_INRB::sButG3Click()
{
    if (!rightOrTell(Right::Surveyor))
        return;
    beginStep(QStringLiteral("sPanFrmGC"));
    try {
        fillCombo(control<QComboBox>(QStringLiteral("sCmbBoxGC2")),
                  lookupTexts(*SharedConnection, QStringLiteral("select 职工姓名 from A_职工信息 where 勘察人员=1 order by 职工姓名")));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!list(kTable, kSurveyList))
        return;
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxGC1")), kTable, QStringLiteral("2"));
    setColumnWidths(10);
    control<QPlainTextEdit>(QStringLiteral("sMemoGC1"))->clear();
    control<QLineEdit>(QStringLiteral("sEditGC1"))->clear();
    control<QLineEdit>(QStringLiteral("sEditGC2"))->clear();
    showStep(QStringLiteral("故障勘察"));
}

void TFrm_INRB::sButGC2Click()
{
    const Outcome o = surveyFault(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxGC1"))),
                                  text(QStringLiteral("sEditGC2")), text(QStringLiteral("sCmbBoxGC2")),
                                  text(QStringLiteral("sMemoGC1")));
    if (!finish(o))
        return;
    if (list(kTable, kSurveyList))
        setColumnWidths(10);
    closeSubPanel();
}

void TFrm_INRB::sButG4Click()
{
    if (!rightOrTell(Right::Builder))
        return;
    beginStep(QStringLiteral("sPanFrmGD"));
    try {
        fillCombo(control<QComboBox>(QStringLiteral("sCmbBoxGD2")), replacementMeters(*SharedConnection));
        fillCombo(control<QComboBox>(QStringLiteral("sCmbBoxGD3")),
                  lookupTexts(*SharedConnection, QStringLiteral("select 职工姓名 from A_职工信息 where 施工人员=1 order by 职工姓名")));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!list(kTable, kBuildList))
        return;
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxGD1")), kTable, QStringLiteral("3"));
    setColumnWidths(10);
    control<QPlainTextEdit>(QStringLiteral("sMemoGD1"))->clear();
    control<QLineEdit>(QStringLiteral("sEditGD1"))->clear();
    control<QLineEdit>(QStringLiteral("sEditGD2"))->clear();
    showStep(QStringLiteral("故障施工"));
}

void TFrm_INRB::sButGD2Click()
{
    const Outcome o = quorvel::mstm::buildFault(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxGD1"))),
                                 text(QStringLiteral("sCmbBoxGD2")), text(QStringLiteral("sEditGD2")),
                                 text(QStringLiteral("sCmbBoxGD3")), text(QStringLiteral("sMemoGD1")));
    if (!finish(o))
        return;
    if (list(kTable, kBuildList))
        setColumnWidths(10);
    closeSubPanel();
}

void TFrm_INRB::sButG5Click()
{
    if (!rightOrTell(Right::MasterMeterKeeper))
        return;
    beginStep(QStringLiteral("sPanFrmGE"));
    if (!list(kTable, kArchiveList))
        return;
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxGE1")), kTable, QStringLiteral("4"));
    setColumnWidths(12);
    control<QPlainTextEdit>(QStringLiteral("sMemoGE1"))->clear();
    control<QLineEdit>(QStringLiteral("sEditGE1"))->clear();
    showStep(QStringLiteral("故障归档"));
}

void TFrm_INRB::sButGE2Click()
{
    const Outcome o = archiveFault(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxGE1"))),
                                   text(QStringLiteral("sMemoGE1")), text(QStringLiteral("sEditGE1")));
    if (!finish(o))
        return;
    if (list(kTable, kArchiveList))
        setColumnWidths(10);
    closeSubPanel();
}
