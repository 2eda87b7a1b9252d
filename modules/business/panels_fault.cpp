// 故障管理 (panel E) and 排污管理 (panel F).
#include <QCheckBox>
#include <QEvent>
#include <functional>
#include <QPlainTextEdit>

#include "form_kit.h"
#include "busm_window.h"
#include "meter_fault.h"
#include "quorvel/texts.h"
#include "sewage_credit.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {

// A double-click anywhere on the list, an empty one too, runs the application handler, which then
// refuses on its own when no customer is chosen.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        handler_();
        return true;
    }

private:
    std::function<void()> handler_;
};

void onGridDoubleClick(QTableView* grid, std::function<void()> handler)
{
    grid->viewport()->installEventFilter(new DoubleClickFilter(grid, std::move(handler)));
}
}

// Builds panel E as six buttons that open the confirm, apply, survey, pay, construct and archive
// forms. The step forms E3, E4 and E5 submit with "提交缴费", "提交施工" and "提交归档", so each one hands its
// order on to the next form.
void TFrm_BUSM::buildFaultPanel()
{
    CustomerPanel& p = panelE;
    // Makes each step button's handler. The closure copies the right, the names, the list kind and
    // both lists, and it keeps p by reference. Both the strings and the list SQL are built only
    // when the button is clicked.
    auto step = [this, &p](Right right, const char* sub, const char* caption, FaultList list, const char* orders,
                           QList<std::pair<QString, QString>> staff, QStringList clear) {
        return [=, this, &p] {
            openStep(p, right, QString::fromUtf8(sub), QString::fromUtf8(caption), faultListSql(list),
                     QString::fromUtf8(orders), staff, clear);
        };
    };
    // Both staff queries are built once, here, and then copied into the survey and construction
    // closures below.
    const QString surveyors = staffSql(QStringLiteral("勘察人员"));
    const QString fitters = staffSql(QStringLiteral("施工人员"));
    buildCustomerPanel(
        p, QStringLiteral("E"),
        {{"sBut1", "用户确认", [this, &p] { openCustomerSearch(p, QStringLiteral("查找用户"), true, false); }},
         {"sBut2", "故障申请",
          [this, &p] {
              // The application form opens only when rightOrRefuse grants Right::Applicant. The
              // double-click on the grid goes through this same check, because it clicks this
              // button.
              if (rightOrRefuse(Right::Applicant))
                  openApplication(p, QStringLiteral("故障申请"), QStringLiteral("O_F故障营业"));
          }},
         {"sBut3", "故障勘查",
          step(Right::Surveyor, "sPanFrmE3", "故障勘查", FaultList::Survey, "sCmbBoxE31", {{QStringLiteral("sCmbBoxE32"), surveyors}},
               {"sCmbBoxE31", "sCmbBoxE32", "sEditE31", "sEditE32"})},
         {"sBut4", "故障缴费",
          step(Right::Invoicer, "sPanFrmE4", "故障缴费", FaultList::Payment, "sCmbBoxE41", {},
               {"sCmbBoxE41", "sEditE41", "sEditE42", "sEditE43"})},
         {"sBut5", "故障施工",
          step(Right::Builder, "sPanFrmE5", "故障施工", FaultList::Construction, "sCmbBoxE51",
               {{QStringLiteral("sCmbBoxE52"), QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by id")},
                {QStringLiteral("sCmbBoxE53"), fitters}},
               {"sCmbBoxE51", "sCmbBoxE52", "sCmbBoxE53", "sEditE51", "sEditE52"})},
         {"sBut6", "检验归档",
          [this, &p] { openArchiveStep(p, QStringLiteral("E6"), QStringLiteral("故障归档"), faultListSql(FaultList::Archive)); }}});
    // Clicking sBut2, rather than calling openApplication directly, puts the double-click through
    // the button's right check.
    onGridDoubleClick(p.grid, [this] { control<QPushButton>("sBut2")->click(); });

    // After an application is filed, the grid is reloaded with the same Opener list that
    // bsSkinButton6Click opens the business with.
    buildApplicationForm(p, FormField::Combo, QStringLiteral("水表故障"), applyFault, faultListSql(FaultList::Opener));
    buildStepForm(p, QStringLiteral("E3"), 320, 200,
                  {{"传票号:", "sCmbBoxE31", FormField::PickCombo}, {"用户编号:", "sEditE31"},
                   {"原表编号:", "sCmbBoxE33", FormField::PickCombo}, {"贴补水量:", "sEditE32"},
                   {"勘察人员:", "sCmbBoxE32", FormField::PickCombo}},
                  "提交缴费",
                  [=, this, &p] {
                      // Sends the order number, the subsidy quantity (sEditE32) and the surveyor,
                      // plus the row chosen in the order combo. finishStep gets the outcome
                      // together with the Survey list query, the same list this step was opened
                      // with.
                      finishStep(surveyFault(*SharedConnection, textOf("sCmbBoxE31"), textOf("sEditE32"), textOf("sCmbBoxE32"),
                                             chosenRow("sCmbBoxE31")),
                                 p, faultListSql(FaultList::Survey));
                  });
    buildStepForm(p, QStringLiteral("E4"), 320, 200,
                  {{"传票号:", "sCmbBoxE41", FormField::PickCombo}, {"用户编号:", "sEditE41"},
                   {"原表编号:", "sCmbBoxE42", FormField::PickCombo}, {"材料费用:", "sEditE42"}, {"工时费用:", "sEditE43"}},
                  "提交施工",
                  [=, this, &p] {
                      // Sends the material fee (sEditE42) and the labour fee (sEditE43) for the
                      // chosen order. The Payment list is passed on afterwards, the same list the
                      // step was opened with.
                      finishStep(payFault(*SharedConnection, textOf("sCmbBoxE41"), textOf("sEditE42"), textOf("sEditE43"),
                                          chosenRow("sCmbBoxE41")),
                                 p, faultListSql(FaultList::Payment));
                  });
    buildStepForm(p, QStringLiteral("E5"), 320, 230,
                  {{"传票号:", "sCmbBoxE51", FormField::PickCombo}, {"用户编号:", "sEditE51"},
                   {"原表编号:", "sCmbBoxE54", FormField::PickCombo}, {"水表编号:", "sCmbBoxE52", FormField::PickCombo},
                   {"水表示数:", "sEditE52"}, {"施工人员:", "sCmbBoxE53", FormField::PickCombo}},
                  "提交归档",
                  [=, this, &p] {
                      // The fields are set by position: order, customer, new meter, reading,
                      // fitter, today's date, chosen row and replaced meter (sCmbBoxE54). Keep
                      // this order in line with FaultConstruction's declaration.
                      FaultConstruction c{textOf("sCmbBoxE51"), textOf("sEditE51"), textOf("sCmbBoxE52"),
                                          textOf("sEditE52"),   textOf("sCmbBoxE53"), today(),
                                          chosenRow("sCmbBoxE51"), textOf("sCmbBoxE54")};
                      // Unlike the survey and payment steps, this one passes ConstructionAfter to
                      // finishStep, not the Construction list it was opened with.
                      finishStep(buildFault(*SharedConnection, c), p, faultListSql(FaultList::ConstructionAfter));
                  });
    // kFaultOrderMeter is passed by address: the archive form gets the same table that the
    // order-meter links below use.
    buildArchiveForm(p, QStringLiteral("E6"), "归档入库", archiveFault, faultListSql(FaultList::ArchiveAfter), &kFaultOrderMeter);
    // The suffixes name the order combos of the steps E3 to E6: sCmbBoxE31, E41, E51 and E61.
    linkOrderCombos(p, {"31", "41", "51", "61"});
    // The meter replaced is needed from the construction on.
    for (const auto& [orders, meter, chooses] :
         {std::tuple{"sCmbBoxE31", "sCmbBoxE33", false}, {"sCmbBoxE41", "sCmbBoxE42", false}, {"sCmbBoxE51", "sCmbBoxE54", true}})
        linkOrderMeter(control<QComboBox>(QString::fromUtf8(orders)), control<QComboBox>(QString::fromUtf8(meter)),
                       kFaultOrderMeter, chooses);
}

// Opens panel E with the same Opener list that buildApplicationForm was given.
void TFrm_BUSM::bsSkinButton6Click()
{
    openBusiness(panelE, QStringLiteral("故障管理"), QStringLiteral("故障管理系统"), faultListSql(FaultList::Opener));
}

// Builds panel F as four buttons: confirm customer, apply, survey with construction, and archive.
// The application (F2) hands on to the survey (F3), and the survey hands on to the archive (F4).
void TFrm_BUSM::buildSewagePanel()
{
    CustomerPanel& p = panelF;
    buildCustomerPanel(
        p, QStringLiteral("F"),
        {{"sButF1", "用户确认",
          [this, &p] {
              // Unlike panel E, confirming a customer here needs Right::Applicant. rightGranted is
              // given the prompt's title and text.
              if (rightGranted(Right::Applicant, QStringLiteral("提示"), QStringLiteral("你没有权限进行此操作!")))
                  openCustomerSearch(p, QStringLiteral("用户确认"), false, true);
          }},
         {"sButF2", "排污申请",
          [this, &p] { openApplication(p, QStringLiteral("排污申请"), QStringLiteral("O_A排污营业")); }},
         {"sButF3", "勘查施工",
          [this, &p] {
              // openStep returns whether the step opened. Only then is the deduction box ticked,
              // so each survey that opens starts with 排污水量核减 checked.
              if (openStep(p, Right::Builder, QStringLiteral("sPanFrmF3"), QStringLiteral("排污勘查施工"),
                           sewageListSql(SewageList::Open), QStringLiteral("sCmbBoxF31"),
                           {{QStringLiteral("sCmbBoxF32"), staffSql(QStringLiteral("勘察人员"))}},
                           {QStringLiteral("sCmbBoxF31"), QStringLiteral("sCmbBoxF32"), QStringLiteral("sEditF31"),
                            QStringLiteral("sEditF32"), QStringLiteral("sEditF33")}))
                  control<QCheckBox>("sCheckBoxF31")->setChecked(true);
          }},
         {"sButF4", "检验归档",
          [this, &p] {
              openArchiveStep(p, QStringLiteral("F4"), QStringLiteral("归档入库"), sewageListSql(SewageList::Archive));
          }}});
    p.searchWidth = 15;
    // The double-click clicks sButF2. That button's handler checks no right before opening the
    // application.
    onGridDoubleClick(p.grid, [this] { control<QPushButton>("sButF2")->click(); });

    // Of the fields the application sends, the householder's name is the only one not taken from
    // this form. It comes from the 户主姓名 column of the grid's current row.
    buildStepForm(p, QStringLiteral("F2"), 360, 260,
                  {{"传票号:", "sEditF21"}, {"用户编号:", "sEditF22"}, {"水表编号:", "sCmbBoxF22", FormField::PickCombo},
                   {"申请日期:", "sEditF23"}, {"申请种类:", "sCmbBoxF21", FormField::PickCombo, {QStringLiteral("排污")}},
                   {"申请理由:", "sMemoF21", FormField::Memo}},
                  "提交勘查",
                  [=, this, &p] {
                      // Fields by position: order, customer, date, kind, reason, householder name,
                      // meter.
                      SewageApplication a{textOf("sEditF21"), textOf("sEditF22"), textOf("sEditF23"), textOf("sCmbBoxF21"),
                                          textOf("sMemoF21"), currentListText(p.grid, QStringLiteral("户主姓名")),
                                          textOf("sCmbBoxF22")};
                      // After an application, the grid shows the Open list, the list the F3 survey
                      // step picks its orders from.
                      finishStep(applySewage(*SharedConnection, a), p, sewageListSql(SewageList::Open));
                  });
    // Must come after the F2 buildStepForm, since sPanFrmF2 and sCmbBoxF22 are looked up by name.
    showMeterChoice(control<QGroupBox>("sPanFrmF2"), control<QComboBox>("sCmbBoxF22"), {});
    buildStepForm(p, QStringLiteral("F3"), 320, 240,
                  {{"传票号:", "sCmbBoxF31", FormField::PickCombo}, {"用户编号:", "sEditF31"},
                   {"水表编号:", "sCmbBoxF33", FormField::PickCombo}, {"开始示数:", "sEditF32"}, {"结束示数:", "sEditF33"},
                   {"勘察人员:", "sCmbBoxF32", FormField::PickCombo}, {"排污水量核减", "sCheckBoxF31", FormField::Check}},
                  "提交归档",
                  [=, this, &p] {
                      // Fields by position: order, start reading, end reading, surveyor, the
                      // deduction box's state, the chosen row and the meter.
                      SewageSurvey s{textOf("sCmbBoxF31"), textOf("sEditF32"), textOf("sEditF33"), textOf("sCmbBoxF32"),
                                     control<QCheckBox>("sCheckBoxF31")->isChecked(), chosenRow("sCmbBoxF31"),
                                     textOf("sCmbBoxF33")};
                      // The survey refreshes with the same Open list it was opened with.
                      finishStep(surveySewage(*SharedConnection, s), p, sewageListSql(SewageList::Open));
                  });
    // The readings are the meter's: the survey asks for it where the order names none.
    linkOrderMeter(control<QComboBox>("sCmbBoxF31"), control<QComboBox>("sCmbBoxF33"), kSewageOrderMeter, true);
    // The archive form gets kSewageOrderMeter, the same table the F3 order and meter link just
    // above uses.
    buildArchiveForm(p, QStringLiteral("F4"), "归档入库", archiveSewage, sewageListSql(SewageList::Archive), &kSewageOrderMeter);
    // Only two order combos are linked here, F31 and F41, against four for panel E.
    linkOrderCombos(p, {"31", "41"});
}

// Unlike panel E, the panel opens with sewageArchivedList() and not with one of the sewageListSql
// kinds.
void TFrm_BUSM::bsSkinButton7Click()
{
    openBusiness(panelF, QStringLiteral("排污管理"), QStringLiteral("排污管里系统"), sewageArchivedList());
}
