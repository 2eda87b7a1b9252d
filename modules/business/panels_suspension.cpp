// 暂停管理 (panel K) and 暂停恢复 (panel L).
#include <QPlainTextEdit>

#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "shared_steps.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {
const QStringList kYesNo{QStringLiteral("同意"), QStringLiteral("不同意")};
}

void TFrm_BUSM::buildSuspensionPanel()
{
    CustomerPanel& p = panelK;
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    buildCustomerPanel(
        p, QStringLiteral("K"),
        {{"sButK1", "用户确认",
          [this, &p] {
              if (!rightOrRefuse(Right::Applicant))
                  return;
              // A sub-panel left open stays open.
              if (!fillList(p.grid, QStringLiteral("select * from H_用户信息 where 用户编号 is null"), {}, 15))
                  return;
              clearText(p.key);
              p.value->clear();
              openSubPanel(p.search, QStringLiteral("用户确认"));
          }},
         {"sButK2", "暂停申请",
          [this, &p] {
              if (CurrentSubPanel != p.search) {
                  Messages::info(QStringLiteral("提示"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
                  return;
              }
              QString customer, number;
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditK21")->setText(number);
              control<QLineEdit>("sEditK22")->setText(customer);
              control<QLineEdit>("sEditK23")->setText(today());
              clearText(control<QComboBox>("sCmbBoxK21"));
              control<QPlainTextEdit>("sMemoK21")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmK2"), QStringLiteral("暂停申请"));
          }},
         {"sButK3", "暂停勘查",
          [=, this, &p] {
              openStep(p, Right::Surveyor, S("sPanFrmK3"), S("暂停勘查"), suspensionListSql(SuspensionList::Survey),
                       S("sCmbBoxK31"), {{S("sCmbBoxK32"), staffSql(S("勘察人员"))}},
                       {S("sEditK31"), S("sEditK32"), S("sCmbBoxK31"), S("sCmbBoxK32")});
          }},
         {"sButK4", "暂停缴费",
          [=, this, &p] {
              openStep(p, Right::Invoicer, S("sPanFrmK4"), S("暂停缴费"), suspensionListSql(SuspensionList::Payment),
                       S("sCmbBoxK41"), {}, {S("sEditK41"), S("sEditK42"), S("sCmbBoxK41")});
          }},
         {"sButK5", "暂停施工",
          [=, this, &p] {
              openStep(p, Right::Builder, S("sPanFrmK5"), S("暂停施工"), suspensionListSql(SuspensionList::Construction),
                       S("sCmbBoxK51"), {{S("sCmbBoxK52"), staffSql(S("施工人员"))}},
                       {S("sEditK51"), S("sCmbBoxK51"), S("sCmbBoxK52")});
          }},
         {"sButK6", "检验归档",
          [=, this, &p] {
              openStep(p, Right::MasterMeterKeeper, S("sPanFrmK6"), S("暂停归档"), suspensionListSql(SuspensionList::Archive),
                       S("sCmbBoxK61"), {}, {S("sEditK61"), S("sCmbBoxK61"), S("sCmbBoxK62"), S("sMemoK61")});
          }}});
    p.searchWidth = 10;
    connect(p.grid, &QTableView::doubleClicked, this, [this, &p] {
        if (CurrentSubPanel == p.search)
            control<QPushButton>("sButK2")->click();
    });
    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, S("sPanFrmK2"), 360, 260,
              {{"传票号:", "sEditK21"}, {"用户编号:", "sEditK22"}, {"申请日期:", "sEditK23"},
               {"申请种类:", "sCmbBoxK21", FormField::PickCombo, {S("暂停")}}, {"申请理由:", "sMemoK21", FormField::Memo}},
              {{"sButK22", "提交勘查",
                [=, this, &p] {
                    FaultApplication a{t("sEditK21"), t("sEditK22"), t("sEditK23"), t("sCmbBoxK21"), t("sMemoK21"),
                                       {currentListText(p.grid, S("户主姓名")), currentListText(p.grid, S("联系人")),
                                        currentListText(p.grid, S("联系电话")), currentListText(p.grid, S("家庭住址"))}};
                    finishStep(applySuspension(*SharedConnection, a), p, suspensionListSql(SuspensionList::Survey));
                }},
               {"sButK21", "关闭", close}});
    buildForm(p.main, S("sPanFrmK3"), 320, 200,
              {{"传票号:", "sCmbBoxK31", FormField::PickCombo}, {"用户编号:", "sEditK31"}, {"水表示数:", "sEditK32"},
               {"勘察人员:", "sCmbBoxK32", FormField::PickCombo}},
              {{"sButK32", "提交缴费",
                [=, this, &p] {
                    finishStep(surveySuspension(*SharedConnection, t("sCmbBoxK31"), t("sEditK31"), t("sEditK32"),
                                                t("sCmbBoxK32"), chosenRow(control<QComboBox>(S("sCmbBoxK31")))),
                               p, suspensionListSql(SuspensionList::AfterSurvey));
                }},
               {"sButK31", "关闭", close}});
    buildForm(p.main, S("sPanFrmK4"), 320, 180,
              {{"传票号：", "sCmbBoxK41", FormField::PickCombo}, {"用户编号", "sEditK41"}, {"应缴费用", "sEditK42"}},
              {{"sButK42", "提交施工",
                [=, this, &p] {
                    finishStep(paySuspension(*SharedConnection, t("sCmbBoxK41"), t("sEditK42"),
                                             chosenRow(control<QComboBox>(S("sCmbBoxK41")))),
                               p,
                               suspensionListSql(SuspensionList::AfterPayment));
                }},
               {"sButK41", "关闭", close}});
    buildForm(p.main, S("sPanFrmK5"), 320, 180,
              {{"传票号:", "sCmbBoxK51", FormField::PickCombo}, {"用户编号:", "sEditK51"},
               {"施工人员:", "sCmbBoxK52", FormField::PickCombo}},
              {{"sButK52", "提交归档",
                [=, this, &p] {
                    finishStep(buildSuspension(*SharedConnection, t("sCmbBoxK51"), t("sCmbBoxK52"),
                                               chosenRow(control<QComboBox>(S("sCmbBoxK51")))),
                               p,
                               suspensionListSql(SuspensionList::AfterConstruction));
                }},
               {"sButK51", "关闭", close}});
    buildForm(p.main, S("sPanFrmK6"), 320, 230,
              {{"传票号:", "sCmbBoxK61", FormField::PickCombo}, {"用户编号:", "sEditK61"},
               {"执行情况:", "sCmbBoxK62", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoK61", FormField::Memo}},
              {{"sButK62", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{t("sCmbBoxK61"), t("sEditK61"), t("sCmbBoxK62"), t("sMemoK61"), today(),
                                      chosenRow(control<QComboBox>(S("sCmbBoxK61")))};
                    finishStep(archiveSuspension(*SharedConnection, a), p, suspensionListSql(SuspensionList::AfterArchive));
                }},
               {"sButK61", "关闭", close}});
    for (const char* n : {"31", "41", "51", "61"})
        linkOrderCombo(control<QComboBox>(S("sCmbBoxK") + QLatin1String(n)), control<QLineEdit>(S("sEditK") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton12Click()
{
    openMainPanel(panelK.main, panelK.grid, QStringLiteral("暂停管理"), QStringLiteral("进入业务管理->暂停管理系统"),
                  QStringLiteral("工作模块:暂停管理"), suspensionListSql(SuspensionList::Opener));
}

void TFrm_BUSM::buildResumptionPanel()
{
    CustomerPanel& p = panelL;
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    auto step = [=, this, &p](Right right, const char* sub, const char* caption, int state, const char* orders,
                              QList<std::pair<QString, QString>> staff, QStringList clear) {
        return [=, this, &p] {
            if (!rightOrRefuse(right))
                return;
            closeSubPanel();
            for (const auto& [combo, sql] : staff)
                FillComboFromQuery(control<QComboBox>(combo), sql);
            if (!fillStepList(p, control<QComboBox>(S(orders)), resumptionListSql(state), S("传票编号")))
                return;
            for (const QString& name : clear) {
                if (auto* c = control<QComboBox>(name))
                    clearText(c);
                else if (auto* e = control<QLineEdit>(name))
                    e->clear();
                else if (auto* m = control<QPlainTextEdit>(name))
                    m->clear();
            }
            openSubPanel(control<QGroupBox>(S(sub)), S(caption));
        };
    };
    buildCustomerPanel(
        p, QStringLiteral("L"),
        {{"sButL1", "用户确认",
          [this, &p] {
              if (!rightOrRefuse(Right::Applicant))
                  return;
              if (!fillList(p.grid, QStringLiteral("select * from H_用户信息 where 用户编号 is null")))
                  return;
              clearText(p.key);
              p.value->clear();
              openSubPanel(p.search, QStringLiteral("用户确认"));
          }},
         {"sButL2", "复表申请",
          [this, &p] {
              if (CurrentSubPanel != p.search) {
                  Messages::info(QStringLiteral("提示"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
                  return;
              }
              QString customer, number;
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditL21")->setText(number);
              control<QLineEdit>("sEditL22")->setText(customer);
              control<QLineEdit>("sEditL23")->setText(today());
              clearText(control<QComboBox>("sCmbBoxL21"));
              control<QPlainTextEdit>("sMemoL21")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmL2"), QStringLiteral("用户申请"));
          }},
         {"sButL3", "复表勘查",
          step(Right::Surveyor, "sPanFrmL3", "复表勘查", 1, "sCmbBoxL31", {{S("sCmbBoxL32"), staffSql(S("勘察人员"))}},
               {S("sEditL31"), S("sMemoL31"), S("sCmbBoxL31"), S("sCmbBoxL32")})},
         {"sButL4", "复表缴费",
          step(Right::Invoicer, "sPanFrmL4", "复表缴费", 2, "sCmbBoxL41", {}, {S("sEditL41"), S("sEditL42"), S("sCmbBoxL41")})},
         {"sButL5", "复表施工",
          step(Right::Builder, "sPanFrmL5", "复表施工", 3, "sCmbBoxL51",
               {{S("sCmbBoxL53"), S("select 水表编号 from E_水表信息 where 水表状态='暂停' order by id")},
                {S("sCmbBoxL52"), staffSql(S("施工人员"))}},
               {S("sEditL51"), S("sMemoL51"), S("sCmbBoxL51"), S("sCmbBoxL52"), S("sCmbBoxL53")})},
         {"sButL6", "检验归档",
          step(Right::MasterMeterKeeper, "sPanFrmL6", "复表归档", 4, "sCmbBoxL61", {},
               {S("sEditL61"), S("sMemoL61"), S("sCmbBoxL61"), S("sCmbBoxL62")})}});
    p.searchWidth = 15;
    connect(p.grid, &QTableView::doubleClicked, this, [this, &p] {
        if (CurrentSubPanel == p.search)
            control<QPushButton>("sButL2")->click();
    });
    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, S("sPanFrmL2"), 360, 260,
              {{"传票号:", "sEditL21"}, {"用户编号:", "sEditL22"}, {"申请日期:", "sEditL23"},
               {"申请种类:", "sCmbBoxL21", FormField::PickCombo, {S("暂停恢复")}}, {"申请理由:", "sMemoL21", FormField::Memo}},
              {{"sButL22", "提交勘查",
                [=, this, &p] {
                    finishStep(applyResumption(*SharedConnection, t("sEditL21"), t("sEditL22"), t("sEditL23"),
                                               t("sCmbBoxL21"), t("sMemoL21")),
                               p, resumptionListSql(1, true));
                }},
               {"sButL21", "关闭", close}});
    buildForm(p.main, S("sPanFrmL3"), 320, 220,
              {{"传票号:", "sCmbBoxL31", FormField::PickCombo}, {"用户编号:", "sEditL31"},
               {"勘察人员:", "sCmbBoxL32", FormField::PickCombo}, {"勘查备注:", "sMemoL31", FormField::Memo}},
              {{"sButL32", "提交缴费",
                [=, this, &p] {
                    finishStep(surveyResumption(*SharedConnection, t("sCmbBoxL31"), t("sCmbBoxL32"), t("sMemoL31"),
                                                chosenRow(control<QComboBox>(S("sCmbBoxL31")))),
                               p,
                               resumptionListSql(1));
                }},
               {"sButL31", "关闭", close}});
    buildForm(p.main, S("sPanFrmL4"), 320, 180,
              {{"传票号：", "sCmbBoxL41", FormField::PickCombo}, {"用户编号", "sEditL41"}, {"应缴费用", "sEditL42"}},
              {{"bsSkinButton23", "提交施工",
                [=, this, &p] {
                    finishStep(payResumption(*SharedConnection, t("sCmbBoxL41"), t("sEditL42"),
                                             chosenRow(control<QComboBox>(S("sCmbBoxL41")))),
                               p, resumptionListSql(2));
                }},
               {"bsSkinButton22", "关闭", close}});
    buildForm(p.main, S("sPanFrmL5"), 320, 250,
              {{"传票号:", "sCmbBoxL51", FormField::PickCombo}, {"用户编号:", "sEditL51"},
               {"施工人员:", "sCmbBoxL52", FormField::PickCombo}, {"水表编号", "sCmbBoxL53", FormField::PickCombo},
               {"施工备注:", "sMemoL51", FormField::Memo}},
              {{"sButL52", "提交归档",
                [=, this, &p] {
                    finishStep(buildResumption(*SharedConnection, t("sCmbBoxL51"), t("sCmbBoxL52"), t("sCmbBoxL53"),
                                               t("sMemoL51"), chosenRow(control<QComboBox>(S("sCmbBoxL51")))),
                               p, resumptionListSql(3));
                }},
               {"sButL51", "关闭", close}});
    buildForm(p.main, S("sPanFrmL6"), 320, 230,
              {{"传票号:", "sCmbBoxL61", FormField::PickCombo}, {"用户编号:", "sEditL61"},
               {"执行情况:", "sCmbBoxL62", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoL61", FormField::Memo}},
              {{"sButL62", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{t("sCmbBoxL61"), t("sEditL61"), t("sCmbBoxL62"), t("sMemoL61"), today(),
                                      chosenRow(control<QComboBox>(S("sCmbBoxL61")))};
                    finishStep(archiveResumption(*SharedConnection, a), p, resumptionListSql(4));
                }},
               {"sButL61", "关闭", close}});
    for (const char* n : {"31", "41", "51", "61"})
        linkOrderCombo(control<QComboBox>(S("sCmbBoxL") + QLatin1String(n)), control<QLineEdit>(S("sEditL") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton15Click()
{
    openMainPanel(panelL.main, panelL.grid, QStringLiteral("暂停恢复"), QStringLiteral("进入业务管理->暂停恢复系统"),
                  QStringLiteral("工作模块:暂停恢复"), resumptionListSql(0));
}
