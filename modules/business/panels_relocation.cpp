// 移表管理 (panel J).
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSqlQuery>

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

namespace {
const QString kTip = QStringLiteral("提示");
const QStringList kYesNo{QStringLiteral("同意"), QStringLiteral("不同意")};

QList<MaterialRow> gridMaterials(QTableWidget* grid)
{
    QList<MaterialRow> rows;
    for (int r = 1; r < grid->rowCount() - 1; ++r)
        rows.append({cellText(grid, r, 0), cellText(grid, r, 1), cellText(grid, r, 2), cellText(grid, r, 3)});
    return rows;
}
}  // namespace

void TFrm_BUSM::buildRelocationPanel()
{
    CustomerPanel& p = panelJ;
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    // Steps close the main panel and the open sub-panel, then show the main panel again.
    auto reopen = [this, &p] {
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
          [=, this, &p] {
              QString customer, number;
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditJ21")->setText(number);
              control<QLineEdit>("sEditJ22")->setText(customer);
              control<QLineEdit>("sEditJ23")->setText(today());
              clearText(control<QComboBox>("sCmbBoxJ21"));
              control<QPlainTextEdit>("sMemoJ21")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmJ2"), S("用户申请"));
          }},
         {"sButJ3", "移表勘查",
          [=, this, &p] {
              if (!rightOrRefuse(Right::Surveyor))
                  return;
              reopen();
              FillComboFromQuery(control<QComboBox>("sCmbBoxJ33"), staffSql(S("勘察人员")));
              FillComboFromQuery(control<QComboBox>("sCmbBoxJ32"),
                                 S("select 总表名称 from D_总表信息 where 总表性质='一级总表' order by 总表名称"));
              auto* materials = control<QComboBox>("sCmbBoxJ34");
              {
                  const QSignalBlocker blocker(materials);
                  materials->clear();
                  try {
                      QSqlQuery q = SharedConnection->exec(S("select 材料, 规格, 单价 from C_材料设置 order by id"));
                      while (q.next())
                          materials->addItem(trimBlanks(q.value(0).toString()) + QLatin1Char('-') +
                                             trimBlanks(q.value(1).toString()) + QLatin1Char('/') +
                                             (q.value(2).isNull() ? QString() : Decimal::fromVariant(q.value(2), 2).toString()));
                  } catch (const DbError& e) {
                      Messages::error(e.message());
                      return;
                  }
                  if (materials->count() == 0)
                      materials->addItem(S("-/"));
              }
              if (!fillStepList(p, control<QComboBox>("sCmbBoxJ31"), relocationListSql(RelocationList::SurveyOpen)))
                  return;
              resetMaterialGrid(control<QTableWidget>("sStringGridJ31"), 1);
              for (const char* c : {"sCmbBoxJ31", "sCmbBoxJ32", "sCmbBoxJ33", "sCmbBoxJ34"})
                  clearText(control<QComboBox>(S(c)));
              for (const char* e : {"sEditJ31", "sEditJ32", "sEditJ33", "sEditJ34", "sEditJ35"})
                  control<QLineEdit>(S(e))->clear();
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
              resetMaterialGrid(control<QTableWidget>("sStringGridJ41"), 1);
              auto* sub = control<QGroupBox>("sPanFrmJ4");
              sub->resize(sub->width(), 121);
              openSubPanel(sub, S("移表缴费"));
          }},
         {"sButJ5", "移表施工",
          [=, this, &p] {
              if (!rightOrRefuse(Right::Builder))
                  return;
              reopen();
              FillComboFromQuery(control<QComboBox>("sCmbBoxJ52"), staffSql(S("施工人员")));
              if (!fillStepList(p, control<QComboBox>("sCmbBoxJ51"), relocationListSql(RelocationList::Construction)))
                  return;
              clearText(control<QComboBox>("sCmbBoxJ51"));
              clearText(control<QComboBox>("sCmbBoxJ52"));
              control<QLineEdit>("sEditJ51")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmJ5"), S("移表施工"));
          }},
         {"sButJ6", "检验归档",
          [=, this, &p] {
              if (!rightOrRefuse(Right::MasterMeterKeeper))
                  return;
              reopen();
              if (!fillStepList(p, control<QComboBox>("sCmbBoxJ61"), relocationListSql(RelocationList::Archive)))
                  return;
              clearText(control<QComboBox>("sCmbBoxJ61"));
              clearText(control<QComboBox>("sCmbBoxJ62"));
              control<QLineEdit>("sEditJ61")->clear();
              control<QPlainTextEdit>("sMemoJ61")->clear();
              openSubPanel(control<QGroupBox>("sPanFrmJ6"), S("移表归档"));
          }}});
    p.searchWidth = 10;
    connect(p.grid, &QTableView::doubleClicked, this, [this, &p] {
        if (CurrentSubPanel == p.search)
            control<QPushButton>("sButJ2")->click();
    });
    auto close = [this] { closeSubPanel(); };

    buildForm(p.main, S("sPanFrmJ2"), 360, 260,
              {{"传票号:", "sEditJ21"}, {"用户编号:", "sEditJ22"}, {"申请日期:", "sEditJ23"},
               {"申请种类:", "sCmbBoxJ21", FormField::PickCombo, {S("移表")}}, {"申请理由:", "sMemoJ21", FormField::Memo}},
              {{"sButJ22", "提交勘查",
                [=, this, &p] {
                    FaultApplication a{t("sEditJ21"), t("sEditJ22"), t("sEditJ23"), t("sCmbBoxJ21"), t("sMemoJ21"),
                                       {currentListText(p.grid, S("户主姓名")), currentListText(p.grid, S("联系人")),
                                        currentListText(p.grid, S("联系电话")), currentListText(p.grid, S("家庭住址"))}};
                    finishStep(applyRelocation(*SharedConnection, a), p, relocationListSql(RelocationList::Survey));
                }},
               {"sButJ21", "关闭", close}});

    QGroupBox* survey = buildForm(
        p.main, S("sPanFrmJ3"), 460, 460,
        {{"传票号:", "sCmbBoxJ31", FormField::PickCombo}, {"用户编号:", "sEditJ31"}, {"水表示数:", "sEditJ32"},
         {"所属总表:", "sCmbBoxJ32", FormField::PickCombo}, {"所属账本:", "sEditJ33"}, {"账本序号:", "sEditJ34"},
         {"勘察人员:", "sCmbBoxJ33", FormField::PickCombo}, {"材料:", "sCmbBoxJ34", FormField::PickCombo},
         {"数量:", "sEditJ35"}},
        {{"sButJ32", "加入清单",
          [this] {
              const QString material = trimBlanks(control<QComboBox>("sCmbBoxJ34")->currentText());
              const QString quantity = trimBlanks(control<QLineEdit>("sEditJ35")->text());
              if (material.isEmpty()) {
                  Messages::info(kTip, QStringLiteral("请选择要用的材料!"));
                  return;
              }
              if (quantity.isEmpty()) {
                  Messages::info(kTip, QStringLiteral("请输入材料数量!"));
                  return;
              }
              const auto row = materialFromChoice(material, quantity);
              if (!row) {
                  Messages::error(materialChoiceError(material, quantity));
                  return;
              }
              auto* grid = control<QTableWidget>("sStringGridJ31");
              const int r = grid->rowCount() - 1;
              setCell(grid, r, 0, row->name);
              setCell(grid, r, 1, row->price);
              setCell(grid, r, 2, row->quantity);
              setCell(grid, r, 3, row->amount);
              grid->setRowCount(r + 2);
              control<QLineEdit>("sEditJ35")->clear();
              clearText(control<QComboBox>("sCmbBoxJ34"));
          }},
         {"sButJ31", "删除所选",
          [this] {
              const bool yes =
                  Messages::ask(QStringLiteral("客户申请提示"), QStringLiteral("数据删除不可回复,你确实要删除材料的信息吗?"));
              if (SelectedMaterialRow == 0) {
                  Messages::info(kTip, QStringLiteral("请选择你要删除的材料!"));
                  return;
              }
              auto* grid = control<QTableWidget>("sStringGridJ31");
              const int last = grid->rowCount() - 1;
              if (!yes || SelectedMaterialRow >= last)
                  return;  // the empty entry row is kept
              for (int r = SelectedMaterialRow; r < last; ++r)
                  for (int c = 0; c < 4; ++c)
                      setCell(grid, r, c, cellText(grid, r + 1, c));
              grid->setRowCount(last);
          }},
         {"sButJ33", "提交缴费",
          [=, this, &p] {
              RelocationSurvey s{t("sCmbBoxJ31"), t("sEditJ31"), t("sEditJ32"), t("sCmbBoxJ32"), t("sEditJ33"),
                                 t("sEditJ34"), t("sCmbBoxJ33"), gridMaterials(control<QTableWidget>("sStringGridJ31")),
                                 chosenRow(control<QComboBox>("sCmbBoxJ31"))};
              finishStep(surveyRelocation(*SharedConnection, s), p, relocationListSql(RelocationList::SurveyOpen));
          }},
         {"sButJ34", "关闭", close}});
    auto* materialGrid = new QTableWidget(survey);
    materialGrid->setObjectName(S("sStringGridJ31"));
    materialGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resetMaterialGrid(materialGrid, 1);
    connect(materialGrid, &QTableWidget::cellClicked, this, [this, survey](int row, int) {
        SelectedMaterialRow = CurrentSubPanel == survey ? row : 0;
    });
    static_cast<QFormLayout*>(survey->layout())->insertRow(9, materialGrid);

    QGroupBox* payment = buildForm(
        p.main, S("sPanFrmJ4"), 385, 249,
        {{"传票号：", "sCmbBoxJ41", FormField::PickCombo}, {"开户费：", "sEditJ41"}, {"材料费：", "sEditJ42"}, {"其他：", "sEditJ43"}},
        {{"sButJ43", "材料清单",
          [=, this, &p] {
              const QString number = trimBlanks(t("sCmbBoxJ41"));
              if (number.isEmpty()) {
                  Messages::info(kTip, QStringLiteral("你还没有确认传票号,请选择传票号!"));
                  return;
              }
              QString stored;
              try {
                  stored = relocationMaterialList(*SharedConnection, number, chosenRow(control<QComboBox>("sCmbBoxJ41")));
              } catch (const DbError& e) {
                  Messages::error(e.message());
                  return;
              }
              const QList<MaterialRow> rows = parseMaterialList(stored);
              auto* grid = control<QTableWidget>("sStringGridJ41");
              resetMaterialGrid(grid, rows.size() + 1);
              for (int i = 0; i < rows.size(); ++i) {
                  setCell(grid, i + 1, 0, rows[i].name);
                  setCell(grid, i + 1, 1, rows[i].price);
                  setCell(grid, i + 1, 2, rows[i].quantity);
                  setCell(grid, i + 1, 3, rows[i].amount);
              }
              fillList(p.grid, relocationListSql(RelocationList::Payment));
              auto* sub = control<QGroupBox>("sPanFrmJ4");
              sub->resize(sub->width(), 249);
          }},
         {"sButJ42", "提交施工",
          [=, this, &p] {
              finishStep(payRelocation(*SharedConnection, t("sCmbBoxJ41"), t("sEditJ41"), t("sEditJ42"), t("sEditJ43"),
                                       chosenRow(control<QComboBox>("sCmbBoxJ41"))),
                         p,
                         relocationListSql(RelocationList::Construction));
          }},
         {"sButJ41", "关闭", close}});
    auto* paymentGrid = new QTableWidget(payment);
    paymentGrid->setObjectName(S("sStringGridJ41"));
    paymentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resetMaterialGrid(paymentGrid, 1);
    auto* lower = new QHBoxLayout;
    auto* sum = button(payment, S("sButJ45"), S("结算材料费"));
    auto* shorten = button(payment, S("sButJ44"), S("关闭"));
    connect(sum, &QPushButton::clicked, this, [this, paymentGrid] {
        const auto total = sumMaterialAmounts(gridMaterials(paymentGrid));
        if (!total) {
            Messages::error(QStringLiteral("'' is not a valid floating point value"));
            return;
        }
        control<QLineEdit>("sEditJ42")->setText(generalNumber(*total));
        auto* sub = control<QGroupBox>("sPanFrmJ4");
        sub->resize(sub->width(), 121);
    });
    connect(shorten, &QPushButton::clicked, this, [this] { sButC36Click(); });
    lower->addWidget(sum);
    lower->addWidget(shorten);
    static_cast<QFormLayout*>(payment->layout())->addRow(paymentGrid);
    static_cast<QFormLayout*>(payment->layout())->addRow(lower);

    buildForm(p.main, S("sPanFrmJ5"), 320, 121,
              {{"传票号:", "sCmbBoxJ51", FormField::PickCombo}, {"用户编号:", "sEditJ51"},
               {"施工人员:", "sCmbBoxJ52", FormField::PickCombo}},
              {{"sButJ52", "提交归档",
                [=, this, &p] {
                    finishStep(buildRelocation(*SharedConnection, t("sCmbBoxJ51"), t("sCmbBoxJ52"),
                                               chosenRow(control<QComboBox>("sCmbBoxJ51"))),
                               p,
                               relocationListSql(RelocationList::AfterConstruction));
                }},
               {"sButJ51", "关闭", close}});
    buildForm(p.main, S("sPanFrmJ6"), 320, 230,
              {{"传票号:", "sCmbBoxJ61", FormField::PickCombo}, {"用户编号:", "sEditJ61"},
               {"执行情况:", "sCmbBoxJ62", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoJ61", FormField::Memo}},
              {{"sButJ62", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{t("sCmbBoxJ61"), t("sEditJ61"), t("sCmbBoxJ62"), t("sMemoJ61"), today(),
                                      chosenRow(control<QComboBox>("sCmbBoxJ61"))};
                    finishStep(archiveRelocation(*SharedConnection, a), p, relocationListSql(RelocationList::AfterArchive));
                }},
               {"sButJ61", "关闭", close}});
    for (const char* n : {"31", "51", "61"})
        linkOrderCombo(control<QComboBox>(S("sCmbBoxJ") + QLatin1String(n)), control<QLineEdit>(S("sEditJ") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton11Click()
{
    openMainPanel(panelJ.main, panelJ.grid, QStringLiteral("移表管理"), QStringLiteral("进入业务管理->移表管理系统"),
                  QStringLiteral("工作模块:移表管理"), relocationListSql(RelocationList::Opener));
}
