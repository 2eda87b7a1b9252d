// Fault panel (sPanFrmG).
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "fault.h"
#include "form_kit.h"
#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_C总表故障");
// The columns every list of the business starts with.
const QString kColumns = QStringLiteral("传票编号,申请日期,总表名称,总表别名");
const TFrm_INRB::VoucherList kApplied{kTable, kColumns + QStringLiteral(",故障事由"), QStringLiteral("2")};
const TFrm_INRB::VoucherList kSurveyVouchers{kTable, kColumns + QStringLiteral(",故障事由,贴补水量,勘查人员,勘查备注"),
                                             QStringLiteral("2")};
const TFrm_INRB::VoucherList kBuildVouchers{kTable, kColumns + QStringLiteral(",故障事由,贴补水量,新表编号,新表示数,施工人员,施工备注"),
                                            QStringLiteral("3")};
const TFrm_INRB::VoucherList kArchiveVouchers{kTable, kColumns + QStringLiteral(",故障事由,贴补水量,新表编号,新表示数,勘查人员,施工人员"),
                                              QStringLiteral("4")};
}  // namespace

void TFrm_INRB::buildFault()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("G"),
                                  {{"用户确认", &TFrm_INRB::sButG1Click}, {"故障申请", &TFrm_INRB::sButG2Click},
                                   {"故障勘察", &TFrm_INRB::sButG3Click}, {"故障施工", &TFrm_INRB::sButG4Click},
                                   {"故障归档", &TFrm_INRB::sButG5Click}},
                                  false, &TFrm_INRB::sDBGridGDblClick);
    buildSearchDialog(p, QStringLiteral("G"), &TFrm_INRB::sButGA2Click);
    buildApplicationDialog(p, QStringLiteral("G"), QStringLiteral("故障申请"), QStringLiteral("故障"),
                           QStringLiteral("提交勘察"), &TFrm_INRB::sButGB2Click);
    buildStepDialog(p, QStringLiteral("GC"), QStringLiteral("故障勘察"), &TFrm_INRB::sCmbBoxGC1Change,
                    {{"sEditGC2", "贴补水量"}, {"sCmbBoxGC2", "勘察人员"}, {"sMemoGC1", "勘察备注"}}, QStringLiteral("提交施工"),
                    &TFrm_INRB::sButGC2Click);
    buildStepDialog(p, QStringLiteral("GD"), QStringLiteral("故障施工"), &TFrm_INRB::sCmbBoxGD1Change,
                    {{"sCmbBoxGD2", "新表号"}, {"sEditGD2", "示数"}, {"sCmbBoxGD3", "施工员"}, {"sMemoGD1", "施工备注"}},
                    QStringLiteral("提交入库"), &TFrm_INRB::sButGD2Click);
    buildStepDialog(p, QStringLiteral("GE"), QStringLiteral("故障归档"), &TFrm_INRB::sCmbBoxGE1Change,
                    {{"sMemoGE1", "归档备注"}}, QStringLiteral("故障归档"), &TFrm_INRB::sButGE2Click);
    addBusinessButton(QStringLiteral("bsSkinButton8"), QStringLiteral("总表故障"), &TFrm_INRB::bsSkinButton8Click);
}

void TFrm_INRB::bsSkinButton8Click()
{
    openBusiness(QStringLiteral("G"), QStringLiteral("进入内部业务->总表故障系统"), kTable,
                 QStringLiteral("select id,") + kColumns + QStringLiteral(",故障事由 from R_C总表故障 where 原表编号 is null order by 传票编号, id"),
                 QStringLiteral("故障管理"));
}

void TFrm_INRB::sButG1Click() { openSearch(QStringLiteral("G"), QStringLiteral("用户确认")); }

void TFrm_INRB::sButGA2Click() { search(QStringLiteral("G"), true); }

void TFrm_INRB::sButG2Click()
{
    openApplication(QStringLiteral("G"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"), QStringLiteral("故障申请"));
}

void TFrm_INRB::sDBGridGDblClick() { applyOnDoubleClick(QStringLiteral("G"), &TFrm_INRB::sButG2Click); }

void TFrm_INRB::sButGB2Click()
{
    finishStep(applyFault(*SharedConnection, applicationInput(QStringLiteral("G"))), kApplied);
}

void TFrm_INRB::sButG3Click()
{
    openVoucherStep(Right::Surveyor, QStringLiteral("GC"), QStringLiteral("故障勘察"),
                    {{QStringLiteral("sCmbBoxGC2"), staffSelect(QStringLiteral("勘察人员"))}}, kSurveyVouchers,
                    {"sMemoGC1", "sEditGC1", "sEditGC2"});
}

void TFrm_INRB::sButGC2Click()
{
    finishStep(surveyFault(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxGC1")), text(QStringLiteral("sEditGC2")),
                           text(QStringLiteral("sCmbBoxGC2")), text(QStringLiteral("sMemoGC1"))),
               kSurveyVouchers);
}

void TFrm_INRB::sButG4Click()
{
    // The new meter comes out of stock, the fitter from the staff.
    openVoucherStep(Right::Builder, QStringLiteral("GD"), QStringLiteral("故障施工"),
                    {{QStringLiteral("sCmbBoxGD2"), stockMeterSelect()},
                     {QStringLiteral("sCmbBoxGD3"), staffSelect(QStringLiteral("施工人员"))}},
                    kBuildVouchers, {"sMemoGD1", "sEditGD1", "sEditGD2"});
}

void TFrm_INRB::sButGD2Click()
{
    finishStep(quorvel::mstm::buildFault(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxGD1")),
                                         text(QStringLiteral("sCmbBoxGD2")), text(QStringLiteral("sEditGD2")),
                                         text(QStringLiteral("sCmbBoxGD3")), text(QStringLiteral("sMemoGD1"))),
               kBuildVouchers);
}

void TFrm_INRB::sButG5Click()
{
    openVoucherStep(Right::MasterMeterKeeper, QStringLiteral("GE"), QStringLiteral("故障归档"), {}, kArchiveVouchers,
                    {"sMemoGE1", "sEditGE1"}, 12);
}

void TFrm_INRB::sButGE2Click()
{
    finishStep(archiveFault(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxGE1")), text(QStringLiteral("sMemoGE1")),
                            text(QStringLiteral("sEditGE1"))),
               kArchiveVouchers);
}
