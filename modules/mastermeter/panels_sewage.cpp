// Sewage-credit panel (sPanFrmD).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "sewage.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_D总表排污");
// The archive list takes the archive remark of the vouchers still waiting.
const EditRule kArchiveEdits{QStringLiteral("传票状态"), QStringLiteral("3"), {QStringLiteral("入库说明")}, {}};
// The columns every list of the business starts with.
const QString kColumns = QStringLiteral("传票编号,申请日期,总表名称,总表别名");
const TFrm_INRB::VoucherList kApplied{kTable, kColumns + QStringLiteral(",申请理由"), QStringLiteral("2")};
const TFrm_INRB::VoucherList kSurveyVouchers{kTable, kColumns + QStringLiteral(",开始示数,结束示数,是否核减,勘查人员"),
                                             QStringLiteral("2")};
const TFrm_INRB::VoucherList kArchiveVouchers{kTable, kColumns + QStringLiteral(",申请理由,开始示数,结束示数,是否核减,勘查人员,入库说明"),
                                              QStringLiteral("3"), &kArchiveEdits};
}  // namespace

void TFrm_INRB::buildSewage()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("D"),
                                  {{"用户确认", &TFrm_INRB::sButD1Click}, {"排污申请", &TFrm_INRB::sButD2Click},
                                   {"勘查施工", &TFrm_INRB::sButD3Click}, {"检验归档", &TFrm_INRB::sButD4Click}},
                                  true, &TFrm_INRB::sDBGridDDblClick);
    buildSearchDialog(p, QStringLiteral("D"), &TFrm_INRB::sButDA2Click);
    buildApplicationDialog(p, QStringLiteral("D"), QStringLiteral("排污申请"), QStringLiteral("排污事由"),
                           QStringLiteral("提交施工"), &TFrm_INRB::sButDB2Click);
    buildStepDialog(p, QStringLiteral("DC"), QStringLiteral("排污施工"), &TFrm_INRB::sCmbBoxDC1Change,
                    {{"sEditDC2", "开始示数"}, {"sEditDC3", "结束示数"}, {"sCmbBoxDC2", "勘察人员"}, {"sCheckBoxDC1", "排污水量核减"}},
                    QStringLiteral("提交归档"), &TFrm_INRB::sButDC2Click);
    buildStepDialog(p, QStringLiteral("DD"), QStringLiteral("排污归档"), &TFrm_INRB::sCmbBoxDD1Change,
                    {{"sMemoDD1", "入库说明"}}, QStringLiteral("归档"), &TFrm_INRB::sButDD2Click);
    addBusinessButton(QStringLiteral("bsSkinButton5"), QStringLiteral("总表排污"), &TFrm_INRB::bsSkinButton5Click);
}

void TFrm_INRB::bsSkinButton5Click()
{
    openBusiness(QStringLiteral("D"), QStringLiteral("进入内部业务->总表排污系统"), kTable,
                 QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,申请理由 from R_D总表排污 where 传票编号 is null"),
                 QStringLiteral("排污管理"));
}

void TFrm_INRB::sButD1Click() { openSearch(QStringLiteral("D"), QStringLiteral("总表查找")); }

void TFrm_INRB::sButDA2Click() { search(QStringLiteral("D"), false); }

void TFrm_INRB::sButD2Click()
{
    openApplication(QStringLiteral("D"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"), QStringLiteral("排污申请"));
}

void TFrm_INRB::sDBGridDDblClick() { applyOnDoubleClick(QStringLiteral("D"), &TFrm_INRB::sButD2Click); }

void TFrm_INRB::sButDB2Click()
{
    if (!finish(applySewage(*SharedConnection, applicationInput(QStringLiteral("D")))))
        return;
    closeSubPanel();
    relist(kTable, kApplied.select());
    if (CurrentPanel)
        CurrentPanel->show();
}

void TFrm_INRB::sButD3Click()
{
    openVoucherStep(Right::Builder, QStringLiteral("DC"), QStringLiteral("排污施工"),
                    {{QStringLiteral("sCmbBoxDC2"), staffSelect(QStringLiteral("勘察人员"))}}, kSurveyVouchers,
                    {"sEditDC1", "sEditDC2", "sEditDC3"});
}

void TFrm_INRB::sButDC2Click()
{
    finishStep(surveySewage(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxDC1")), text(QStringLiteral("sEditDC2")),
                            text(QStringLiteral("sEditDC3")), text(QStringLiteral("sCmbBoxDC2")),
                            control<QCheckBox>(QStringLiteral("sCheckBoxDC1"))->isChecked()),
               kSurveyVouchers);
}

void TFrm_INRB::sButD4Click()
{
    openVoucherStep(Right::MasterMeterKeeper, QStringLiteral("DD"), QStringLiteral("排污归档"), {}, kArchiveVouchers,
                    {"sEditDD1", "sMemoDD1"});
}

void TFrm_INRB::sButDD2Click()
{
    finishStep(archiveSewage(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxDD1")), text(QStringLiteral("sEditDD1")),
                             text(QStringLiteral("sMemoDD1"))),
               kArchiveVouchers);
}
