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
const QStringList kYesNo{QStringLiteral("同意"), QStringLiteral("不同意")};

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

void TFrm_BUSM::buildFaultPanel()
{
    CustomerPanel& p = panelE;
    auto E = [this](const char* name) { return control<QWidget>(QString::fromUtf8(name)); };
    auto text = [this](const char* name) -> QString {
        const QString n = QString::fromUtf8(name);
        if (auto* c = control<QComboBox>(n))
            return c->currentText();
        if (auto* e = control<QLineEdit>(n))
            return e->text();
        if (auto* m = control<QPlainTextEdit>(n))
            return m->toPlainText();
        return QString();
    };
    Q_UNUSED(E);
    auto step = [this, &p](Right right, const char* sub, const char* caption, FaultList list, const char* orders,
                           QList<std::pair<const char*, QString>> staff, QStringList clear) {
        return [=, this, &p] {
            if (!rightOrRefuse(right))
                return;
            closeSubPanel();
            for (const auto& [combo, sql] : staff)
                FillComboFromQuery(control<QComboBox>(QString::fromUtf8(combo)), sql);
            if (!fillStepList(p, control<QComboBox>(QString::fromUtf8(orders)), faultListSql(list)))
                return;
            for (const QString& name : clear) {
                if (auto* c = control<QComboBox>(name))
                    clearText(c);
                else if (auto* e = control<QLineEdit>(name))
                    e->clear();
                else if (auto* m = control<QPlainTextEdit>(name))
                    m->clear();
            }
            openSubPanel(control<QGroupBox>(QString::fromUtf8(sub)), QString::fromUtf8(caption));
        };
    };
    const QString surveyors = staffSql(QStringLiteral("勘察人员"));
    const QString fitters = staffSql(QStringLiteral("施工人员"));
    buildCustomerPanel(
        p, QStringLiteral("E"),
        {{"sBut1", "用户确认", [this, &p] { openCustomerSearch(p, QStringLiteral("查找用户"), true, false); }},
         {"sBut2", "故障申请",
          [this, &p] {
              if (!rightOrRefuse(Right::Applicant))
                  return;
              QString customer, number;
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditE21")->setText(number);
              control<QLineEdit>("sEditE22")->setText(customer);
              control<QLineEdit>("sEditE23")->setText(today());
              clearText(control<QComboBox>("sCmbBoxE21"));
              control<QPlainTextEdit>("sMemoE21")->clear();
              limitNamedBoxes(QStringLiteral("O_F故障营业"), {{"sCmbBoxE21", "申请种类"}});
              openSubPanel(control<QGroupBox>("sPanFrmE2"), QStringLiteral("故障申请"));
          }},
         {"sBut3", "故障勘查",
          step(Right::Surveyor, "sPanFrmE3", "故障勘查", FaultList::Survey, "sCmbBoxE31", {{"sCmbBoxE32", surveyors}},
               {"sCmbBoxE31", "sCmbBoxE32", "sEditE31", "sEditE32"})},
         {"sBut4", "故障缴费",
          step(Right::Invoicer, "sPanFrmE4", "故障缴费", FaultList::Payment, "sCmbBoxE41", {},
               {"sCmbBoxE41", "sEditE41", "sEditE42", "sEditE43"})},
         {"sBut5", "故障施工",
          step(Right::Builder, "sPanFrmE5", "故障施工", FaultList::Construction, "sCmbBoxE51",
               {{"sCmbBoxE52", QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by id")},
                {"sCmbBoxE53", fitters}},
               {"sCmbBoxE51", "sCmbBoxE52", "sCmbBoxE53", "sEditE51", "sEditE52"})},
         {"sBut6", "检验归档",
          step(Right::MasterMeterKeeper, "sPanFrmE6", "故障归档", FaultList::Archive, "sCmbBoxE61", {},
               {"sCmbBoxE61", "sCmbBoxE62", "sEditE61", "sMemoE61"})}});
    onGridDoubleClick(p.grid, [this] { control<QPushButton>("sBut2")->click(); });

    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, QStringLiteral("sPanFrmE2"), 360, 260,
              {{"传票号:", "sEditE21"}, {"用户编号:", "sEditE22"}, {"申请日期:", "sEditE23"},
               {"申请种类:", "sCmbBoxE21", FormField::Combo, {QStringLiteral("水表故障")}}, {"申请理由:", "sMemoE21", FormField::Memo}},
              {{"sButE22", "提交勘查",
                [=, this, &p] {
                    FaultApplication a{text("sEditE21"), text("sEditE22"), text("sEditE23"), text("sCmbBoxE21"),
                                       text("sMemoE21"),
                                       {currentListText(p.grid, QStringLiteral("户主姓名")),
                                        currentListText(p.grid, QStringLiteral("联系人")),
                                        currentListText(p.grid, QStringLiteral("联系电话")),
                                        currentListText(p.grid, QStringLiteral("家庭住址"))}};
                    finishStep(applyFault(*SharedConnection, a), p, faultListSql(FaultList::Opener));
                }},
               {"sButE21", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmE3"), 320, 200,
              {{"传票号:", "sCmbBoxE31", FormField::PickCombo}, {"用户编号:", "sEditE31"}, {"贴补水量:", "sEditE32"},
               {"勘察人员:", "sCmbBoxE32", FormField::PickCombo}},
              {{"sButE32", "提交缴费",
                [=, this, &p] {
                    finishStep(surveyFault(*SharedConnection, text("sCmbBoxE31"), text("sEditE32"), text("sCmbBoxE32"),
                                           chosenRow(control<QComboBox>("sCmbBoxE31"))),
                               p, faultListSql(FaultList::Survey));
                }},
               {"sButE31", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmE4"), 320, 200,
              {{"传票号:", "sCmbBoxE41", FormField::PickCombo}, {"用户编号:", "sEditE41"}, {"材料费用:", "sEditE42"},
               {"工时费用:", "sEditE43"}},
              {{"sButE42", "提交施工",
                [=, this, &p] {
                    finishStep(payFault(*SharedConnection, text("sCmbBoxE41"), text("sEditE42"), text("sEditE43"),
                                        chosenRow(control<QComboBox>("sCmbBoxE41"))),
                               p, faultListSql(FaultList::Payment));
                }},
               {"sButE41", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmE5"), 320, 230,
              {{"传票号:", "sCmbBoxE51", FormField::PickCombo}, {"用户编号:", "sEditE51"},
               {"水表编号:", "sCmbBoxE52", FormField::PickCombo}, {"水表示数:", "sEditE52"},
               {"施工人员:", "sCmbBoxE53", FormField::PickCombo}},
              {{"sButE52", "提交归档",
                [=, this, &p] {
                    FaultConstruction c{text("sCmbBoxE51"), text("sEditE51"), text("sCmbBoxE52"), text("sEditE52"),
                                        text("sCmbBoxE53"), today(), chosenRow(control<QComboBox>("sCmbBoxE51"))};
                    finishStep(buildFault(*SharedConnection, c), p, faultListSql(FaultList::ConstructionAfter));
                }},
               {"sButE51", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmE6"), 320, 230,
              {{"传票号:", "sCmbBoxE61", FormField::PickCombo}, {"用户编号:", "sEditE61"},
               {"执行情况:", "sCmbBoxE62", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoE61", FormField::Memo}},
              {{"sButE62", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{text("sCmbBoxE61"), text("sEditE61"), text("sCmbBoxE62"), text("sMemoE61"), today(),
                                      chosenRow(control<QComboBox>("sCmbBoxE61"))};
                    finishStep(archiveFault(*SharedConnection, a), p, faultListSql(FaultList::ArchiveAfter));
                }},
               {"sButE61", "关闭", close}});
    for (const char* n : {"31", "41", "51", "61"})
        linkOrderCombo(control<QComboBox>(QStringLiteral("sCmbBoxE") + QLatin1String(n)),
                       control<QLineEdit>(QStringLiteral("sEditE") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton6Click()
{
    openMainPanel(panelE.main, panelE.grid, QStringLiteral("故障管理"), QStringLiteral("进入业务管理->故障管理系统"),
                  QStringLiteral("工作模块:故障管理"), faultListSql(FaultList::Opener));
}

void TFrm_BUSM::buildSewagePanel()
{
    CustomerPanel& p = panelF;
    auto text = [this](const char* name) -> QString {
        const QString n = QString::fromUtf8(name);
        if (auto* c = control<QComboBox>(n))
            return c->currentText();
        if (auto* e = control<QLineEdit>(n))
            return e->text();
        if (auto* m = control<QPlainTextEdit>(n))
            return m->toPlainText();
        return QString();
    };
    buildCustomerPanel(
        p, QStringLiteral("F"),
        {{"sButF1", "用户确认",
          [this, &p] {
              if (rightGranted(Right::Applicant, QStringLiteral("提示"), QStringLiteral("你没有权限进行此操作!")))
                  openCustomerSearch(p, QStringLiteral("用户确认"), false, true);
          }},
         {"sButF2", "排污申请",
          [this, &p] {
              QString customer, number;
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditF21")->setText(number);
              control<QLineEdit>("sEditF22")->setText(customer);
              control<QLineEdit>("sEditF23")->setText(today());
              clearText(control<QComboBox>("sCmbBoxF21"));
              control<QPlainTextEdit>("sMemoF21")->clear();
              limitNamedBoxes(QStringLiteral("O_A排污营业"), {{"sCmbBoxF21", "申请种类"}});
              openSubPanel(control<QGroupBox>("sPanFrmF2"), QStringLiteral("排污申请"));
          }},
         {"sButF3", "勘查施工",
          [this, &p] {
              if (!rightOrRefuse(Right::Builder))
                  return;
              closeSubPanel();
              FillComboFromQuery(control<QComboBox>("sCmbBoxF32"), staffSql(QStringLiteral("勘察人员")));
              if (!fillStepList(p, control<QComboBox>("sCmbBoxF31"), sewageListSql(SewageList::Open)))
                  return;
              clearText(control<QComboBox>("sCmbBoxF31"));
              clearText(control<QComboBox>("sCmbBoxF32"));
              for (const char* e : {"sEditF31", "sEditF32", "sEditF33"})
                  control<QLineEdit>(QString::fromUtf8(e))->clear();
              control<QCheckBox>("sCheckBoxF31")->setChecked(true);
              openSubPanel(control<QGroupBox>("sPanFrmF3"), QStringLiteral("排污勘查施工"));
          }},
         {"sButF4", "检验归档",
          [this, &p] {
              if (!rightOrRefuse(Right::MasterMeterKeeper))
                  return;
              closeSubPanel();
              if (!fillStepList(p, control<QComboBox>("sCmbBoxF41"), sewageListSql(SewageList::Archive)))
                  return;
              clearText(control<QComboBox>("sCmbBoxF41"));
              clearText(control<QComboBox>("sCmbBoxF42"));
              control<QLineEdit>("sEditF41")->clear();
              control<QPlainTextEdit>("sMemoF41")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmF4"), QStringLiteral("归档入库"));
          }}});
    p.searchWidth = 15;
    onGridDoubleClick(p.grid, [this] { control<QPushButton>("sButF2")->click(); });

    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, QStringLiteral("sPanFrmF2"), 360, 260,
              {{"传票号:", "sEditF21"}, {"用户编号:", "sEditF22"}, {"申请日期:", "sEditF23"},
               {"申请种类:", "sCmbBoxF21", FormField::PickCombo, {QStringLiteral("排污")}},
               {"申请理由:", "sMemoF21", FormField::Memo}},
              {{"sButF22", "提交勘查",
                [=, this, &p] {
                    SewageApplication a{text("sEditF21"), text("sEditF22"), text("sEditF23"), text("sCmbBoxF21"),
                                        text("sMemoF21"), currentListText(p.grid, QStringLiteral("户主姓名"))};
                    finishStep(applySewage(*SharedConnection, a), p, sewageListSql(SewageList::Open));
                }},
               {"sButF21", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmF3"), 320, 240,
              {{"传票号:", "sCmbBoxF31", FormField::PickCombo}, {"用户编号:", "sEditF31"}, {"开始示数:", "sEditF32"},
               {"结束示数:", "sEditF33"}, {"勘察人员:", "sCmbBoxF32", FormField::PickCombo},
               {"排污水量核减", "sCheckBoxF31", FormField::Check}},
              {{"sButF32", "提交归档",
                [=, this, &p] {
                    SewageSurvey s{text("sCmbBoxF31"), text("sEditF32"), text("sEditF33"), text("sCmbBoxF32"),
                                   control<QCheckBox>("sCheckBoxF31")->isChecked(), chosenRow(control<QComboBox>("sCmbBoxF31"))};
                    finishStep(surveySewage(*SharedConnection, s), p, sewageListSql(SewageList::Open));
                }},
               {"sButF31", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmF4"), 320, 230,
              {{"传票号:", "sCmbBoxF41", FormField::PickCombo}, {"用户编号:", "sEditF41"},
               {"执行情况:", "sCmbBoxF42", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoF41", FormField::Memo}},
              {{"sButF42", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{text("sCmbBoxF41"), text("sEditF41"), text("sCmbBoxF42"), text("sMemoF41"), today(),
                                      chosenRow(control<QComboBox>("sCmbBoxF41"))};
                    const Outcome o = archiveSewage(*SharedConnection, a);
                    finishStep(o, p, sewageListSql(SewageList::Archive));
                }},
               {"sButF41", "关闭", close}});
    for (const char* n : {"31", "41"})
        linkOrderCombo(control<QComboBox>(QStringLiteral("sCmbBoxF") + QLatin1String(n)),
                       control<QLineEdit>(QStringLiteral("sEditF") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton7Click()
{
    openMainPanel(panelF.main, panelF.grid, QStringLiteral("排污管理"), QStringLiteral("进入业务管理->排污管里系统"),
                  QStringLiteral("工作模块:排污管理"), sewageListSql(SewageList::Opener));
}
