// Installation panel (sPanFrmC).
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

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
const QString kAllList =
    QStringLiteral("select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址 from Q_总表申请 order by 传票编号, id");
const QString kAppliedList = QStringLiteral(
    "select id,申请时间,传票编号,水表编号,总表名称,总表别名,安装地址 from Q_总表申请 where 传票状态='2' order by 传票编号, id");
const QString kSurveyList = QStringLiteral(
    "select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址,水损定额,维护人员 from Q_总表申请 "
    "where 传票状态='2' order by 传票编号, id");
const QString kBuildList = QStringLiteral(
    "select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址,水损定额,施工时间 from Q_总表申请 "
    "where 传票状态='3' order by 传票编号, id");
const QString kArchiveList = QStringLiteral(
    "select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址,维护人员,水损定额,施工时间 from Q_总表申请 "
    "where 传票状态='4' order by 传票编号, id");
// The same vouchers as listed again after an archive, the date first.
const QString kArchivedRefresh = QStringLiteral(
    "select id,申请时间,传票编号,水表编号,总表名称,总表别名,安装地址,维护人员,水损定额,施工时间 from Q_总表申请 "
    "where 传票状态='4' order by 传票编号, id");
const TFrm_INRB::VoucherList kSurveyVouchers{kTable, kSurveyList, QStringLiteral("2")};
const TFrm_INRB::VoucherList kBuildVouchers{kTable, kBuildList, QStringLiteral("3")};
}  // namespace

void TFrm_INRB::buildInstallation()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("sPanFrmC"), QStringLiteral("sDBGridC"),
                                  {{QStringLiteral("sButC1"), QStringLiteral("报装申请"), &TFrm_INRB::sButC1Click},
                                   {QStringLiteral("sButC2"), QStringLiteral("报装勘查"), &TFrm_INRB::sButC2Click},
                                   {QStringLiteral("sButC3"), QStringLiteral("报装施工"), &TFrm_INRB::sButC3Click},
                                   {QStringLiteral("sButC4"), QStringLiteral("检验归档"), &TFrm_INRB::sButC4Click}},
                                  true);

    QGroupBox* a = buildDialog(p, QStringLiteral("sPanFrmCA"), QStringLiteral("总表申请"));
    addEdit(a, QStringLiteral("sEditCA1"), QStringLiteral("申请日期"));
    addEdit(a, QStringLiteral("sEditCA2"), QStringLiteral("传票号"));
    addEdit(a, QStringLiteral("sEditCA3"), QStringLiteral("总表名称"));
    addEdit(a, QStringLiteral("sEditCA4"), QStringLiteral("总表别名"));
    addCombo(a, QStringLiteral("sCmbBoxCA1"), QStringLiteral("总表性质"))
        ->addItems({QStringLiteral("一级总表"), QStringLiteral("水井总表")});
    addEdit(a, QStringLiteral("sEditCA5"), QStringLiteral("安装地址"));
    addButtons(a, QStringLiteral("sButCA2"), QStringLiteral("提交勘查"), QStringLiteral("sButCA1"), &TFrm_INRB::sButCA2Click);

    QGroupBox* b = buildDialog(p, QStringLiteral("sPanFrmCB"), QStringLiteral("总表勘查"));
    addCombo(b, QStringLiteral("sCmbBoxCB1"), QStringLiteral("传票号"));
    addCombo(b, QStringLiteral("sCmbBoxCB2"), QStringLiteral("维护人员"));
    addEdit(b, QStringLiteral("sEditCB1"), QStringLiteral("水损定额"));
    addButtons(b, QStringLiteral("sButCB2"), QStringLiteral("提交施工"), QStringLiteral("sButCB1"), &TFrm_INRB::sButCB2Click);

    QGroupBox* c = buildDialog(p, QStringLiteral("sPanFrmCC"), QStringLiteral("总表施工"));
    addCombo(c, QStringLiteral("sCmbBoxCC1"), QStringLiteral("传票号"));
    addCombo(c, QStringLiteral("sCmbBoxCC2"), QStringLiteral("水表编号"));
    addDateBox(c, QStringLiteral("sDateEditCC1"), QStringLiteral("施工日期"));
    addButtons(c, QStringLiteral("sButCC2"), QStringLiteral("提交归档"), QStringLiteral("sButCC1"), &TFrm_INRB::sButCC2Click);

    QGroupBox* d = buildDialog(p, QStringLiteral("sPanFrmCD"), QStringLiteral("总表归档"));
    addCombo(d, QStringLiteral("sCmbBoxCD1"), QStringLiteral("传票号"));
    addMemo(d, QStringLiteral("sMemoCD1"), QStringLiteral("检验报告"));
    addButtons(d, QStringLiteral("sButCD2"), QStringLiteral("归档"), QStringLiteral("sButCD1"), &TFrm_INRB::sButCD2Click);

    addBusinessButton(QStringLiteral("bsSkinButton4"), QStringLiteral("报装管理"), &TFrm_INRB::bsSkinButton4Click);
}

void TFrm_INRB::bsSkinButton4Click()
{
    openBusiness(QStringLiteral("C"), QStringLiteral("进入内部业务->报装管理系统"), kTable,
                 QStringLiteral("select id,传票编号,申请时间,水表编号,总表名称,总表别名,安装地址 from Q_总表申请 "
                                "where 传票编号 is null order by 传票编号"),
                 QStringLiteral("总表新装"));
}

void TFrm_INRB::sButC1Click()
{
    if (!openListStep(Right::Applicant, QStringLiteral("sPanFrmCA"), kTable, kAllList))
        return;
    control<QLineEdit>(QStringLiteral("sEditCA1"))->setText(todayText());
    control<QLineEdit>(QStringLiteral("sEditCA2"))->setText(installationNumber(OrderPrefix, MainQuery->rowCount()));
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
    relist(kTable, kAppliedList);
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
                    {kTable, kArchiveList, QStringLiteral("4")}, {"sMemoCD1"});
}

void TFrm_INRB::sButCD2Click()
{
    finishStep(archiveInstallation(*SharedConnection, chosenVoucher(QStringLiteral("sCmbBoxCD1"))), kTable, kArchivedRefresh);
}
