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

// Builds panel K, where a suspension runs through confirmation, application, survey, payment,
// construction and archive. The survey takes a meter reading and goes through askRollover, as
// relocation's survey does. Payment records one fee, and the construction and archive forms come
// from the shared builders. Every step after the application is given kSuspensionOrderMeter, so
// each resolves the order's meter the same way.
void TFrm_BUSM::buildSuspensionPanel()
{
    CustomerPanel& p = panelK;
    // S turns the UTF-8 literals below into QString.
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    buildCustomerPanel(
        p, QStringLiteral("K"),
        {{"sButK1", "用户确认",
          [this, &p] {
              // A sub-panel left open stays open.
              if (rightOrRefuse(Right::Applicant))
                  showCustomerSearch(p, QStringLiteral("用户确认"), false, true, 15);
          }},
         {"sButK2", "暂停申请",
          [this, &p] {
              // The application opens only after the confirmation check passes, with 暂停申请 as its
              // caption.
              if (customerConfirmed(p))
                  openApplication(p, QStringLiteral("暂停申请"));
          }},
         {"sButK3", "暂停勘查",
          [=, this, &p] {
              // openStep gets the surveyor right, the K3 sub-panel, the survey list and its order
              // box K31. It also gets one staff box filled from the 勘察人员 query and the four
              // controls to clear on opening.
              openStep(p, Right::Surveyor, S("sPanFrmK3"), S("暂停勘查"), suspensionListSql(SuspensionList::Survey),
                       S("sCmbBoxK31"), {{S("sCmbBoxK32"), staffSql(S("勘察人员"))}},
                       {S("sEditK31"), S("sEditK32"), S("sCmbBoxK31"), S("sCmbBoxK32")});
          }},
         {"sButK4", "暂停缴费",
          [=, this, &p] {
              // Payment needs the invoicer right, and its empty list means no extra box is filled
              // before it opens.
              openStep(p, Right::Invoicer, S("sPanFrmK4"), S("暂停缴费"), suspensionListSql(SuspensionList::Payment),
                       S("sCmbBoxK41"), {}, {S("sEditK41"), S("sEditK42"), S("sCmbBoxK41")});
          }},
         {"sButK5", "暂停施工",
          [=, this, &p] {
              openConstructionStep(p, S("K5"), S("暂停施工"), suspensionListSql(SuspensionList::Construction));
          }},
         {"sButK6", "检验归档",
          [=, this, &p] {
              openArchiveStep(p, S("K6"), S("暂停归档"), suspensionListSql(SuspensionList::Archive));
          }}});
    p.searchWidth = 10;
    // Panel K sets MeterChoice::InService, where panel L sets MeterChoice::Suspended.
    p.meterChoice = MeterChoice::InService;
    applyOnDoubleClick(p, QStringLiteral("sButK2"));
    // The application form is given the survey list as its after-list, so a new order shows there
    // once applied.
    buildApplicationForm(p, FormField::PickCombo, S("暂停"), applySuspension, suspensionListSql(SuspensionList::Survey));
    buildStepForm(p, QStringLiteral("K3"), 320, 200,
                  {{"传票号:", "sCmbBoxK31", FormField::PickCombo}, {"用户编号:", "sEditK31"},
                   {"水表编号:", "sCmbBoxK33", FormField::PickCombo}, {"水表示数:", "sEditK32"},
                   {"勘察人员:", "sCmbBoxK32", FormField::PickCombo}},
                  "提交缴费",
                  [=, this, &p] {
                      // Unlike panel J, the form is read inside the callable, so each call
                      // askRollover makes takes the current values. Only the rollover flag and the
                      // question pointer differ between calls.
                      const auto survey = [&](bool rollover, bool* question) {
                          return surveySuspension(*SharedConnection, textOf("sCmbBoxK31"), textOf("sEditK31"),
                                                  textOf("sEditK32"), textOf("sCmbBoxK32"), chosenRow(S("sCmbBoxK31")),
                                                  textOf("sCmbBoxK33"), rollover, question);
                      };
                      // A finished survey reloads the AfterSurvey list, not the Survey list the
                      // step opened with.
                      if (const auto out = askRollover(survey))
                          finishStep(*out, p, suspensionListSql(SuspensionList::AfterSurvey));
                  });
    // The reading prices the meter's water: the survey asks for it where the order names none.
    linkOrderMeter(control<QComboBox>("sCmbBoxK31"), control<QComboBox>("sCmbBoxK33"), kSuspensionOrderMeter, true);
    // The payment form shows customer and meter beside the order, but only the fee is typed in.
    buildStepForm(p, QStringLiteral("K4"), 320, 180,
                  {{"传票号：", "sCmbBoxK41", FormField::PickCombo}, {"用户编号", "sEditK41"},
                   {"水表编号", "sCmbBoxK42", FormField::PickCombo}, {"应缴费用", "sEditK42"}},
                  "提交施工",
                  [=, this, &p] {
                      // paySuspension gets only the order number, the fee and the chosen row. The
                      // customer and meter boxes are not passed.
                      finishStep(paySuspension(*SharedConnection, textOf("sCmbBoxK41"), textOf("sEditK42"),
                                               chosenRow(S("sCmbBoxK41"))),
                                 p,
                                 suspensionListSql(SuspensionList::AfterPayment));
                  });
    // The payment's meter link passes false, where the survey's passes true.
    linkOrderMeter(control<QComboBox>("sCmbBoxK41"), control<QComboBox>("sCmbBoxK42"), kSuspensionOrderMeter, false);
    // The construction form is given the AfterConstruction list and the same order-meter key as
    // the survey and payment.
    buildConstructionForm(p, QStringLiteral("K5"), 180, buildSuspension, suspensionListSql(SuspensionList::AfterConstruction),
                          kSuspensionOrderMeter);
    buildArchiveForm(p, QStringLiteral("K6"), "归档入库", archiveSuspension, suspensionListSql(SuspensionList::AfterArchive),
                     &kSuspensionOrderMeter);
    // Unlike panel J, panel K links its payment order box K41 along with the survey, construction
    // and archive boxes.
    linkOrderCombos(p, {"31", "41", "51", "61"});
}

void TFrm_BUSM::bsSkinButton12Click()
{
    // Panel K opens on suspensionOpenerList.
    openBusiness(panelK, QStringLiteral("暂停管理"), QStringLiteral("暂停管理系统"), suspensionOpenerList());
}

// Builds panel L, where a suspended service is resumed in six steps. The survey, payment and
// construction buttons come from the step factory below. resumptionListSql takes a state number, 1
// to 4, for survey, payment, construction and archive, as the buttons use it. Its application,
// survey and construction forms use buildStepForm, and payment is laid out with buildForm.
void TFrm_BUSM::buildResumptionPanel()
{
    CustomerPanel& p = panelL;
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    // step returns a handler for one button. The inner [=] copies staff and clear, so each button
    // keeps its own lists after step returns.
    auto step = [=, this, &p](Right right, const char* sub, const char* caption, int state, const char* orders,
                              QList<std::pair<QString, QString>> staff, QStringList clear) {
        return [=, this, &p] {
            // Every step passes 传票编号 as the last argument, as the archive button does.
            openStep(p, right, S(sub), S(caption), resumptionListSql(state), S(orders), staff, clear, S("传票编号"));
        };
    };
    buildCustomerPanel(
        p, QStringLiteral("L"),
        {{"sButL1", "用户确认",
          [this, &p] {
              if (rightOrRefuse(Right::Applicant))
                  showCustomerSearch(p, QStringLiteral("用户确认"), false, true);
          }},
         {"sButL2", "复表申请",
          [this, &p] {
              // The application opens only after customerConfirmed(p) passes.
              if (customerConfirmed(p))
                  openApplication(p, QStringLiteral("用户申请"));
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
          [this, &p] { openArchiveStep(p, QStringLiteral("L6"), QStringLiteral("复表归档"), resumptionListSql(4), QStringLiteral("传票编号")); }}});
    // Here searchWidth is 15, against 10 on panels H to K.
    p.searchWidth = 15;
    p.meterChoice = MeterChoice::Suspended;
    applyOnDoubleClick(p, QStringLiteral("sButL2"));
    auto close = [this] { closeSubPanel(); };
    // Unlike panel K, panel L's application form is a plain step form, with a meter box and 暂停恢复
    // as its only kind.
    buildStepForm(p, QStringLiteral("L2"), 360, 260,
                  {{"传票号:", "sEditL21"}, {"用户编号:", "sEditL22"}, {"水表编号:", "sCmbBoxL22", FormField::PickCombo},
                   {"申请日期:", "sEditL23"}, {"申请种类:", "sCmbBoxL21", FormField::PickCombo, {S("暂停恢复")}},
                   {"申请理由:", "sMemoL21", FormField::Memo}},
                  "提交勘查",
                  [=, this, &p] {
                      // applyResumption takes order number, customer, date, kind, reason and
                      // meter. Only this call passes true as the second argument of
                      // resumptionListSql(1, true).
                      finishStep(applyResumption(*SharedConnection, textOf("sEditL21"), textOf("sEditL22"), textOf("sEditL23"),
                                                 textOf("sCmbBoxL21"), textOf("sMemoL21"), textOf("sCmbBoxL22")),
                                 p, resumptionListSql(1, true));
                  });
    showMeterChoice(control<QGroupBox>("sPanFrmL2"), control<QComboBox>("sCmbBoxL22"), {});
    buildStepForm(p, QStringLiteral("L3"), 320, 220,
                  {{"传票号:", "sCmbBoxL31", FormField::PickCombo}, {"用户编号:", "sEditL31"},
                   {"原表编号:", "sCmbBoxL33", FormField::PickCombo}, {"勘察人员:", "sCmbBoxL32", FormField::PickCombo},
                   {"勘查备注:", "sMemoL31", FormField::Memo}},
                  "提交缴费",
                  [=, this, &p] {
                      // Unlike panel K's survey, no reading or meter is passed: only the order,
                      // surveyor, remark and chosen row. Afterwards the list for state 1 is
                      // reloaded.
                      finishStep(surveyResumption(*SharedConnection, textOf("sCmbBoxL31"), textOf("sCmbBoxL32"), textOf("sMemoL31"),
                                                  chosenRow(S("sCmbBoxL31"))),
                                 p,
                                 resumptionListSql(1));
                  });
    // Payment is laid out with buildForm, and its two buttons are named bsSkinButton23 and
    // bsSkinButton22.
    buildForm(p.main, S("sPanFrmL4"), 320, 180,
              {{"传票号：", "sCmbBoxL41", FormField::PickCombo}, {"用户编号", "sEditL41"},
               {"原表编号", "sCmbBoxL42", FormField::PickCombo}, {"应缴费用", "sEditL42"}},
              {{"bsSkinButton23", "提交施工",
                [=, this, &p] {
                    // Payment passes the order, the fee and the chosen row, then reloads the list
                    // for state 2.
                    finishStep(payResumption(*SharedConnection, textOf("sCmbBoxL41"), textOf("sEditL42"),
                                             chosenRow(S("sCmbBoxL41"))),
                               p, resumptionListSql(2));
                }},
               {"bsSkinButton22", "关闭", close}});
    buildStepForm(p, QStringLiteral("L5"), 320, 250,
                  {{"传票号:", "sCmbBoxL51", FormField::PickCombo}, {"用户编号:", "sEditL51"},
                   {"原表编号:", "sCmbBoxL54", FormField::PickCombo}, {"施工人员:", "sCmbBoxL52", FormField::PickCombo},
                   {"水表编号", "sCmbBoxL53", FormField::PickCombo},
                   {"施工备注:", "sMemoL51", FormField::Memo}},
                  "提交归档",
                  [=, this, &p] {
                      // Construction submits the new meter from sCmbBoxL53, which lists meters
                      // whose 水表状态 is 暂停. The original meter box L54 is not passed.
                      finishStep(buildResumption(*SharedConnection, textOf("sCmbBoxL51"), textOf("sCmbBoxL52"), textOf("sCmbBoxL53"),
                                                 textOf("sMemoL51"), chosenRow(S("sCmbBoxL51"))),
                                 p, resumptionListSql(3));
                  });
    // The archive list is the state-4 list, and the archive is the only form given
    // kResumptionOrderMeter by address here.
    buildArchiveForm(p, QStringLiteral("L6"), "归档入库", archiveResumption, resumptionListSql(4), &kResumptionOrderMeter);
    // The order boxes of survey, payment, construction and archive are linked.
    linkOrderCombos(p, {"31", "41", "51", "61"});
    // Only the archive acts on the customer's meter.
    for (const auto& [orders, meter] :
         {std::pair{"sCmbBoxL31", "sCmbBoxL33"}, {"sCmbBoxL41", "sCmbBoxL42"}, {"sCmbBoxL51", "sCmbBoxL54"}})
        linkOrderMeter(control<QComboBox>(QString::fromUtf8(orders)), control<QComboBox>(QString::fromUtf8(meter)),
                       kResumptionOrderMeter, false);
}

void TFrm_BUSM::bsSkinButton15Click()
{
    // Panel L opens on resumptionOpenerList.
    openBusiness(panelL, QStringLiteral("暂停恢复"), QStringLiteral("暂停恢复系统"), resumptionOpenerList());
}
