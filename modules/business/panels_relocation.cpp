// 移表管理 (panel J).
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "relocation.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

// Builds panel J, where a meter relocation runs through six steps: confirmation, application,
// survey, payment, construction and archive. The survey and payment forms are laid out here by
// hand, each with its own material grid. The survey's grid collects materials that are stored with
// the order; the payment's grid shows them again and sums them into the material fee.
void TFrm_BUSM::buildRelocationPanel()
{
    CustomerPanel& p = panelJ;
    // S turns the UTF-8 literals below, widget names and captions alike, into QString.
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    // Steps close the main panel and the open sub-panel, then show the main panel again.
    auto reopen = [this, &p] {
        // reopen runs first in the confirmation, survey and payment handlers, before any of their
        // lists are filled.
        closeSubPanel();
        p.main->hide();
        p.main->show();
    };
    buildCustomerPanel(
        p, S("J"),
        {{"sButJ1", "用户确认",
          [=, this, &p] {
              if (!rightOrRefuse(Right::Applicant))
                  return;
              reopen();
              openCustomerSearch(p, S("用户确认"), false, true);
          }},
         {"sButJ2", "移表申请",
          [this, &p] { openApplication(p, QStringLiteral("用户申请")); }},
         {"sButJ3", "移表勘查",
          [=, this, &p] {
              if (!rightOrRefuse(Right::Surveyor))
                  return;
              reopen();
              // The staff, master-meter and material boxes are filled before the order list. The
              // master box offers only meters whose 总表性质 is 一级总表, sorted by name. If the material
              // box or the order list fails to fill, the step stops with the sub-panel unopened.
              FillComboFromQuery(control<QComboBox>("sCmbBoxJ33"), staffSql(S("勘察人员")));
              FillComboFromQuery(control<QComboBox>("sCmbBoxJ32"),
                                 S("select 总表名称 from D_总表信息 where 总表性质='一级总表' order by 总表名称"));
              if (!fillMaterialCombo(control<QComboBox>("sCmbBoxJ34")))
                  return;
              if (!fillStepList(p, control<QComboBox>("sCmbBoxJ31"), relocationListSql(RelocationList::SurveyOpen)))
                  return;
              startSurveyMaterials(control<QTableWidget>("sStringGridJ31"));
              // The entries are cleared after the fills above, so each opening starts blank rather
              // than showing the previous survey's input.
              for (const char* c : {"sCmbBoxJ31", "sCmbBoxJ32", "sCmbBoxJ33", "sCmbBoxJ34"})
                  clearText(control<QComboBox>(S(c)));
              for (const char* e : {"sEditJ31", "sEditJ32", "sEditJ33", "sEditJ34", "sEditJ35"})
                  control<QLineEdit>(S(e))->clear();
              // Only sEditJ33 is tied to a column, 所属账本 of O_D移表营业. surveyRelocation checks the
              // same column with requireTextsFit.
              limitNamedBoxes(S("O_D移表营业"), {{"sEditJ33", "所属账本"}});
              openSubPanel(control<QGroupBox>("sPanFrmJ3"), S("用户申请"));
          }},
         {"sButJ4", "移表缴费",
          [=, this, &p] {
              if (!rightOrRefuse(Right::Invoicer))
                  return;
              reopen();
              if (!fillStepList(p, control<QComboBox>("sCmbBoxJ41"), relocationListSql(RelocationList::Payment)))
                  return;
              clearText(control<QComboBox>("sCmbBoxJ41"));
              for (const char* e : {"sEditJ41", "sEditJ42", "sEditJ43"})
                  control<QLineEdit>(S(e))->clear();
              // The payment sub-panel opens folded to 121. The 材料清单 button later unfolds it to
              // 249, the height buildForm gives the form.
              resetMaterialGrid(control<QTableWidget>("sStringGridJ41"), 1);
              auto* sub = control<QGroupBox>("sPanFrmJ4");
              fold(sub, false, 121);
              openSubPanel(sub, S("移表缴费"));
          }},
         {"sButJ5", "移表施工",
          [=, this, &p] {
              openConstructionStep(p, S("J5"), S("移表施工"), relocationListSql(RelocationList::Construction), true);
          }},
         {"sButJ6", "检验归档",
          [=, this, &p] {
              openArchiveStep(p, S("J6"), S("移表归档"), relocationListSql(RelocationList::Archive), S("传票号"), true);
          }}});
    p.searchWidth = 10;
    applyOnDoubleClick(p, QStringLiteral("sButJ2"));
    // close only closes the sub-panel. The survey's 关闭 button and the payment form's top 关闭 button
    // share it.
    auto close = [this] { closeSubPanel(); };

    // After an application, the survey list is shown, where the new order appears.
    buildApplicationForm(p, FormField::PickCombo, S("移表"), applyRelocation, relocationListSql(RelocationList::Survey));

    QGroupBox* survey = buildForm(
        p.main, S("sPanFrmJ3"), 460, 460,
        {{"传票号:", "sCmbBoxJ31", FormField::PickCombo}, {"用户编号:", "sEditJ31"},
         {"水表编号:", "sCmbBoxJ35", FormField::PickCombo}, {"水表示数:", "sEditJ32"},
         {"所属总表:", "sCmbBoxJ32", FormField::PickCombo}, {"所属账本:", "sEditJ33"}, {"账本序号:", "sEditJ34"},
         {"勘察人员:", "sCmbBoxJ33", FormField::PickCombo}, {"材料:", "sCmbBoxJ34", FormField::PickCombo},
         {"数量:", "sEditJ35"}},
        {{"sButJ32", "加入清单",
          [this] {
              // Material and quantity are trimmed, and both must be given. If materialFromChoice
              // returns no row, materialChoiceError supplies the message for that pair and the
              // grid is left as it was.
              const QString material = trimBlanks(control<QComboBox>("sCmbBoxJ34")->currentText());
              const QString quantity = trimBlanks(control<QLineEdit>("sEditJ35")->text());
              if (!allGiven({{material, QStringLiteral("请选择要用的材料!")},
                              {quantity, QStringLiteral("请输入材料数量!")}}))
                  return;
              const auto row = materialFromChoice(material, quantity);
              if (!row) {
                  Messages::error(materialChoiceError(material, quantity));
                  return;
              }
              appendMaterial(control<QTableWidget>("sStringGridJ31"), *row);
              // After a row is added, the quantity and material are cleared for the next entry.
              control<QLineEdit>("sEditJ35")->clear();
              clearText(control<QComboBox>("sCmbBoxJ34"));
          }},
         {"sButJ31", "删除所选",
          [this] { deleteChosenMaterial(control<QTableWidget>("sStringGridJ31"), QStringLiteral("请选择你要删除的材料!")); }},
         {"sButJ33", "提交缴费",
          [=, this, &p] {
              // Brace initialisation is positional. In order, the values are: order number,
              // customer, reading, master, book, position, surveyor, material rows, chosen row and
              // meter.
              RelocationSurvey s{textOf("sCmbBoxJ31"), textOf("sEditJ31"), textOf("sEditJ32"), textOf("sCmbBoxJ32"), textOf("sEditJ33"),
                                 textOf("sEditJ34"), textOf("sCmbBoxJ33"), materialRows(control<QTableWidget>("sStringGridJ31")),
                                 chosenRow("sCmbBoxJ31"), textOf("sCmbBoxJ35")};
              // s is captured by reference, so each call askRollover makes sees the rollover flag
              // just set. surveyRelocation sets *question when its refusal carries kRolloverTag.
              const auto survey = [&](bool rollover, bool* question) {
                  s.rollover = rollover;
                  return surveyRelocation(*SharedConnection, s, question);
              };
              // finishStep runs only when askRollover yields an outcome, and it reloads the same
              // SurveyOpen list the survey opened with.
              if (const auto out = askRollover(survey))
                  finishStep(*out, p, relocationListSql(RelocationList::SurveyOpen));
          }},
         {"sButJ34", "关闭", close}});
    auto* surveyGrid = materialGrid(survey, S("sStringGridJ31"));
    // SelectedMaterialRow takes the selected row only while the survey is the open sub-panel;
    // otherwise it is set to 0.
    onMaterialCellSelected(surveyGrid, this, [this, survey](int row) { SelectedMaterialRow = CurrentSubPanel == survey ? row : 0; });
    // Index 10 is just after the ten field rows, 0 to 9.
    static_cast<QFormLayout*>(survey->layout())->insertRow(10, surveyGrid);
    // The reading prices the meter's water: the survey asks for it where the order names none.
    linkOrderMeter(control<QComboBox>("sCmbBoxJ31"), control<QComboBox>("sCmbBoxJ35"), kRelocationOrderMeter, true);

    QGroupBox* payment = buildForm(
        p.main, S("sPanFrmJ4"), 385, 249,
        {{"传票号：", "sCmbBoxJ41", FormField::PickCombo}, {"水表编号：", "sCmbBoxJ42", FormField::PickCombo},
         {"开户费：", "sEditJ41"}, {"材料费：", "sEditJ42"}, {"其他：", "sEditJ43"}},
        {{"sButJ43", "材料清单",
          [=, this, &p] {
              // Without an order number a hint is shown and nothing is loaded.
              const QString number = trimBlanks(textOf("sCmbBoxJ41"));
              if (number.isEmpty()) {
                  Messages::info(kHint, QStringLiteral("你还没有确认传票号,请选择传票号!"));
                  return;
              }
              QString stored;
              // relocationMaterialList reads by the chosen row id when there is one, and otherwise
              // by order number. When readOrShow returns false, the grid is not touched.
              if (!readOrShow([&] {
                      stored = relocationMaterialList(*SharedConnection, number, chosenRow("sCmbBoxJ41"));
                  }))
                  return;
              // The stored list is parsed into the grid, the payment list is refilled, and the
              // form unfolds to 249 so the part beneath the fold can be reached.
              showMaterials(control<QTableWidget>("sStringGridJ41"), parseMaterialList(stored));
              fillList(p.grid, relocationListSql(RelocationList::Payment));
              fold(control<QGroupBox>("sPanFrmJ4"), true, 249);
          }},
         {"sButJ42", "提交施工",
          [=, this, &p] {
              finishStep(payRelocation(*SharedConnection, textOf("sCmbBoxJ41"), textOf("sEditJ41"), textOf("sEditJ42"), textOf("sEditJ43"),
                                       chosenRow("sCmbBoxJ41")),
                         p,
                         relocationListSql(RelocationList::Construction));
          }},
         {"sButJ41", "关闭", close}});
    // The grid and the settle and close buttons go in the part beneath the fold, which the fold
    // calls above collapse and expand.
    QWidget* below = partBelowFold(payment);
    auto* paymentGrid = materialGrid(below, S("sStringGridJ41"));
    auto* lower = new QHBoxLayout;
    auto* sum = button(below, S("sButJ45"), S("结算材料费"));
    auto* shorten = button(below, S("sButJ44"), S("关闭"));
    connect(sum, &QPushButton::clicked, this, [this, paymentGrid] {
        // If any amount in the grid is not a number, no total comes back; the error is shown and
        // the material fee box keeps its value.
        const auto total = sumMaterialAmounts(materialRows(paymentGrid));
        if (!total) {
            Messages::error(quorvel::notFloatText(QString()));
            return;
        }
        // The total becomes the material fee, and the form folds back to 121 with the three fees
        // in view for 提交施工.
        control<QLineEdit>("sEditJ42")->setText(generalNumber(*total));
        fold(control<QGroupBox>("sPanFrmJ4"), false, 121);
    });
    // This lower close button calls sButC36Click rather than the close lambda.
    connect(shorten, &QPushButton::clicked, this, [this] { sButC36Click(); });
    lower->addWidget(sum);
    lower->addWidget(shorten);
    auto* belowRows = flush(new QVBoxLayout(below));
    // The rows beneath the fold take the form layout's vertical spacing, so they line up with the
    // fields above.
    belowRows->setSpacing(static_cast<QFormLayout*>(payment->layout())->verticalSpacing());
    belowRows->addWidget(paymentGrid);
    belowRows->addLayout(lower);
    static_cast<QFormLayout*>(payment->layout())->addRow(below);

    linkOrderMeter(control<QComboBox>("sCmbBoxJ41"), control<QComboBox>("sCmbBoxJ42"), kRelocationOrderMeter, false);

    // The AfterConstruction list drops the 申请种类='移表' condition, unlike every other relocation
    // list.
    buildConstructionForm(p, QStringLiteral("J5"), 121, buildRelocation, relocationListSql(RelocationList::AfterConstruction),
                          kRelocationOrderMeter);
    buildArchiveForm(p, QStringLiteral("J6"), "归档入库", archiveRelocation, relocationListSql(RelocationList::AfterArchive),
                     &kRelocationOrderMeter);
    // The survey, construction and archive order boxes are linked; the payment box J41 is left
    // out.
    linkOrderCombos(p, {"31", "51", "61"});
}

void TFrm_BUSM::bsSkinButton11Click()
{
    // Panel J opens on every 移表 order not yet 已执行, by id.
    openBusiness(panelJ, QStringLiteral("移表管理"), QStringLiteral("移表管理系统"), relocationOpenerList());
}
