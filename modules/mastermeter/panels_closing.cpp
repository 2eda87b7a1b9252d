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
// The list a business opens with, and again after a refused application, by master meter.
const QString kOpeningList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,施工人员 from R_B总表销户 where 传票状态='1' order by 总表名称, id");
// Each step's list takes what that step records: the fitter, then the archive remark.
const EditRule kBuildEdits{QStringLiteral("传票状态"), QStringLiteral("1"), {QStringLiteral("施工人员")}, {}};
const EditRule kArchiveEdits{QStringLiteral("传票状态"), QStringLiteral("2"), {QStringLiteral("归档备注")}, {}};
// The columns every list of the business starts with.
const QString kColumns = QStringLiteral("传票编号,申请日期,总表名称,总表别名");
const TFrm_INRB::VoucherList kBuildVouchers{kTable, kColumns + QStringLiteral(",施工人员"),
                                            QStringLiteral("1"), &kBuildEdits};
const TFrm_INRB::VoucherList kArchiveVouchers{kTable, kColumns + QStringLiteral(",施工人员,归档备注"),
                                              QStringLiteral("2"), &kArchiveEdits};
}  // namespace

void TFrm_INRB::buildClosing()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("E"),
                                  {{"总表查找", &TFrm_INRB::sButE1Click}, {"销户申请", &TFrm_INRB::sButE2Click},
                                   {"销户施工", &TFrm_INRB::sButE3Click}, {"销户归档", &TFrm_INRB::sButE4Click}},
                                  false, &TFrm_INRB::sDBGridEDblClick);
    buildSearchDialog(p, QStringLiteral("E"), &TFrm_INRB::sButEA2Click);
    buildApplicationDialog(p, QStringLiteral("E"), QStringLiteral("销户申请"), QStringLiteral("销户事由"),
                           QStringLiteral("提交勘察"), &TFrm_INRB::sButEB2Click);
    buildStepDialog(p, QStringLiteral("EC"), QStringLiteral("销户施工"), &TFrm_INRB::sCmbBoxEC1Change,
                    {{"sCmbBoxEC2", "施工人员"}}, QStringLiteral("提交归档"), &TFrm_INRB::sButEC2Click);
    buildStepDialog(p, QStringLiteral("ED"), QStringLiteral("销户归档"), &TFrm_INRB::sCmbBoxED1Change,
                    {{"sMemoED1", "归档备注"}}, QStringLiteral("归档"), &TFrm_INRB::sButED2Click);
    addBusinessButton(QStringLiteral("bsSkinButton6"), QStringLiteral("总表销户"), &TFrm_INRB::bsSkinButton6Click);
}

void TFrm_INRB::bsSkinButton6Click()
{
    openBusiness(QStringLiteral("E"), QStringLiteral("进入内部业务->总表销户系统"), kTable,
                 kOpeningList,
                 QStringLiteral("销户管理"));
}

void TFrm_INRB::sButE1Click() { openSearch(QStringLiteral("E"), QStringLiteral("总表查找")); }

void TFrm_INRB::sButEA2Click() { search(QStringLiteral("E"), false); }

void TFrm_INRB::sButE2Click()
{
    openApplication(QStringLiteral("E"), QStringLiteral("你没有确认总表,请先进行申请销户总表确认!"), QStringLiteral("销户申请"));
}

void TFrm_INRB::sDBGridEDblClick() { applyOnDoubleClick(QStringLiteral("E"), &TFrm_INRB::sButE2Click); }

void TFrm_INRB::sButEB2Click()
{
    if (!rightOrTell(Right::Applicant))
        return;
    const MasterApplication in = applicationInput(QStringLiteral("E"));
    ClosingCheck check;
    try {
        check = checkClosing(*SharedConnection, in);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (check.customersRemain) {
        relist(kTable, kOpeningList);
        closeSubPanel();
    }
    if (!check.outcome.done()) {
        check.outcome.show();
        return;
    }
    if (!Messages::ask(QStringLiteral("申请提示"), QStringLiteral("确实要把该总表销户?")))
        return;
    if (finish(applyClosing(*SharedConnection, in)))
        relist(kTable, kBuildVouchers.select());
}

void TFrm_INRB::sButE3Click()
{
    openVoucherStep(Right::Builder, QStringLiteral("EC"), QStringLiteral("销户施工"),
                    {{QStringLiteral("sCmbBoxEC2"), staffSelect(QStringLiteral("施工人员"))}}, kBuildVouchers, {"sEditEC1"});
}

void TFrm_INRB::sButEC2Click()
{
    finishStep(quorvel::mstm::buildClosing(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxEC1")),
                                           text(QStringLiteral("sCmbBoxEC2"))),
               kBuildVouchers);
}

void TFrm_INRB::sButE4Click()
{
    openVoucherStep(Right::MasterMeterKeeper, QStringLiteral("ED"), QStringLiteral("销户归档"), {}, kArchiveVouchers,
                    {"sEditED1", "sMemoED1"});
}

void TFrm_INRB::sButED2Click()
{
    finishStep(archiveClosing(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxED1")), text(QStringLiteral("sMemoED1"))),
               kArchiveVouchers);
}
