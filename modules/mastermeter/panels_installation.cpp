// Installation panel (sPanFrmC).
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "form_kit.h"
#include "inrb_list_model.h"
#include "inrb_window.h"
#include "installation.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("Q_总表申请");
// The columns every list of the business starts with.
const QString kColumns = QStringLiteral("传票编号,申请时间,水表编号,总表名称,总表别名,安装地址");
// Every voucher of every year, read in pages.
const PagedSelect kAllList{QStringLiteral("id,") + kColumns, kTable, QString(), {},
                           {{QStringLiteral("传票编号"), QStringLiteral("传票编号")}, {QStringLiteral("id"), QStringLiteral("id"), false, false}}};
const TFrm_INRB::VoucherList kApplied{kTable, QStringLiteral("申请时间,传票编号,水表编号,总表名称,总表别名,安装地址"), QStringLiteral("2")};
const TFrm_INRB::VoucherList kSurveyVouchers{kTable, kColumns + QStringLiteral(",水损定额,维护人员"), QStringLiteral("2")};
const TFrm_INRB::VoucherList kBuildVouchers{kTable, kColumns + QStringLiteral(",水损定额,施工时间"), QStringLiteral("3")};
const TFrm_INRB::VoucherList kArchiveVouchers{kTable, kColumns + QStringLiteral(",维护人员,水损定额,施工时间"), QStringLiteral("4")};
// The same vouchers as listed again after an archive, the date first.
const TFrm_INRB::VoucherList kArchivedRefresh{kTable, QStringLiteral("申请时间,传票编号,水表编号,总表名称,总表别名,安装地址,维护人员,水损定额,施工时间"),
                                              QStringLiteral("4")};
}  // namespace

void TFrm_INRB::buildInstallation()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("C"),
                                  {{"报装申请", &TFrm_INRB::sButC1Click}, {"报装勘查", &TFrm_INRB::sButC2Click},
                                   {"报装施工", &TFrm_INRB::sButC3Click}, {"检验归档", &TFrm_INRB::sButC4Click}},
                                  true);
    buildStepDialog(p, QStringLiteral("CA"), QStringLiteral("总表申请"), nullptr,
                    {{"sEditCA1", "申请日期"}, {"sEditCA2", "传票号"}, {"sEditCA3", "总表名称"}, {"sEditCA4", "总表别名"},
                     {"sCmbBoxCA1", "总表性质"}, {"sEditCA5", "安装地址"}}, QStringLiteral("提交勘查"), &TFrm_INRB::sButCA2Click);
    control<QComboBox>(QStringLiteral("sCmbBoxCA1"))->addItems({QStringLiteral("一级总表"), QStringLiteral("水井总表")});
    buildStepDialog(p, QStringLiteral("CB"), QStringLiteral("总表勘查"), nullptr,
                    {{"sCmbBoxCB1", "传票号"}, {"sCmbBoxCB2", "维护人员"}, {"sEditCB1", "水损定额"}}, QStringLiteral("提交施工"),
                    &TFrm_INRB::sButCB2Click);
    buildStepDialog(p, QStringLiteral("CC"), QStringLiteral("总表施工"), nullptr,
                    {{"sCmbBoxCC1", "传票号"}, {"sCmbBoxCC2", "水表编号"}, {"sDateEditCC1", "施工日期"}}, QStringLiteral("提交归档"),
                    &TFrm_INRB::sButCC2Click);
    buildStepDialog(p, QStringLiteral("CD"), QStringLiteral("总表归档"), nullptr,
                    {{"sCmbBoxCD1", "传票号"}, {"sMemoCD1", "检验报告"}}, QStringLiteral("归档"), &TFrm_INRB::sButCD2Click);
    addBusinessButton(QStringLiteral("bsSkinButton4"), QStringLiteral("报装管理"), &TFrm_INRB::bsSkinButton4Click);
}

void TFrm_INRB::bsSkinButton4Click()
{
    openBusiness(QStringLiteral("C"), QStringLiteral("进入内部业务->报装管理系统"), kTable,
                 QStringLiteral("select id,") + kColumns + QStringLiteral(" from Q_总表申请 where 传票编号 is null order by 传票编号"),
                 QStringLiteral("总表新装"));
}

void TFrm_INRB::sButC1Click()
{
    if (!openListStep(Right::Applicant, QStringLiteral("sPanFrmCA"), kTable, kAllList))
        return;
    // The list shows its first rows only: the number comes from the count of every voucher.
    int vouchers = 0;
    if (!form::readOrShow([&] { vouchers = installationVoucherCount(*SharedConnection); }))
        return;
    control<QLineEdit>(QStringLiteral("sEditCA1"))->setText(todayText());
    control<QLineEdit>(QStringLiteral("sEditCA2"))->setText(installationNumber(OrderPrefix, vouchers));
    for (const char* name : {"sEditCA3", "sEditCA4", "sEditCA5"})
        control<QLineEdit>(QString::fromLatin1(name))->clear();
    control<QComboBox>(QStringLiteral("sCmbBoxCA1"))->setCurrentIndex(-1);
    showStep(QStringLiteral("总表申请"));
}

void TFrm_INRB::sButCA2Click()
{
    InstallationApplication in;
    in.date = text(QStringLiteral("sEditCA1"));
    in.prefix = OrderPrefix;
    in.name = text(QStringLiteral("sEditCA3"));
    in.alias = text(QStringLiteral("sEditCA4"));
    in.kind = text(QStringLiteral("sCmbBoxCA1"));
    in.address = text(QStringLiteral("sEditCA5"));
    QString number;
    if (!finish(applyInstallation(*SharedConnection, in, &number)))
        return;
    control<QLineEdit>(QStringLiteral("sEditCA2"))->setText(number);
    relist(kTable, kApplied.select());
    closeSubPanel();
}

void TFrm_INRB::sButC2Click()
{
    openVoucherStep(Right::Surveyor, QStringLiteral("CB"), QStringLiteral("总表勘查"),
                    {{QStringLiteral("sCmbBoxCB2"), staffSelect(QStringLiteral("总表维护"))}}, kSurveyVouchers, {"sEditCB1"});
}

void TFrm_INRB::sButCB2Click()
{
    finishStep(surveyInstallation(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxCB1")),
                                  text(QStringLiteral("sCmbBoxCB2")), text(QStringLiteral("sEditCB1"))),
               kSurveyVouchers);
}

void TFrm_INRB::sButC3Click()
{
    openVoucherStep(Right::Builder, QStringLiteral("CC"), QStringLiteral("总表施工"),
                    {{QStringLiteral("sCmbBoxCC2"), stockMeterSelect()}}, kBuildVouchers, {});
}

void TFrm_INRB::sButCC2Click()
{
    auto* date = control<QLineEdit>(QStringLiteral("sDateEditCC1"));
    finishStep(quorvel::mstm::buildInstallation(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxCC1")),
                                                text(QStringLiteral("sCmbBoxCC2")), trimBlanks(date->displayText())),
               kBuildVouchers);
}

void TFrm_INRB::sButC4Click()
{
    openVoucherStep(Right::MasterMeterKeeper, QStringLiteral("CD"), QStringLiteral("总表归档"), {},
                    kArchiveVouchers, {"sMemoCD1"});
}

void TFrm_INRB::sButCD2Click()
{
    finishStep(archiveInstallation(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxCD1"))), kArchivedRefresh);
}
