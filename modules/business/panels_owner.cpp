// 过户更名 (panel H) and 销户管理 (panel I).
#include <QPlainTextEdit>

#include "account_closing.h"
#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/messages.h"
#include "owner_change.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {
const QStringList kYesNo{QStringLiteral("同意"), QStringLiteral("不同意")};
}

void TFrm_BUSM::buildOwnerPanel()
{
    CustomerPanel& p = panelH;
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    buildCustomerPanel(
        p, QStringLiteral("H"),
        {{"sButH1", "用户确认",
          [this, &p] {
              if (!rightOrRefuse(Right::Applicant))
                  return;
              // A sub-panel left open stays open.
              clearText(p.key);
              p.value->clear();
              openSubPanel(p.search, QStringLiteral("用户确认"));
          }},
         {"sButH2", "更名申请",
          [this, &p] {
              QString customer, number;
              const QString owner = currentListText(p.grid, QStringLiteral("户主姓名"));
              if (CurrentSubPanel == p.search)
                  control<QLineEdit>("sEditH28")->setText(owner);
              if (!beginApplication(p, &customer, &number, false, true))
                  return;
              control<QLineEdit>("sEditH21")->setText(number);
              control<QLineEdit>("sEditH22")->setText(today());
              control<QLineEdit>("sEditH23")->setText(customer);
              if (!fillList(p.grid, ownerChangePendingSql()))
                  return;
              for (const char* e : {"sEditH24", "sEditH25", "sEditH26", "sEditH27"})
                  control<QLineEdit>(QString::fromUtf8(e))->clear();
              clearText(control<QComboBox>("sCmbBoxH21"));
              control<QPlainTextEdit>("sMemoH21")->clear();
              limitNamedBoxes(QStringLiteral("O_B更名营业"), {{"sEditH24", "户主姓名"}, {"sEditH25", "联系人"},
                                                             {"sEditH26", "联系电话"}, {"sEditH27", "联系地址"},
                                                             {"sCmbBoxH21", "申请种类"}});
              openSubPanel(control<QGroupBox>("sPanFrmH2"), QStringLiteral("用户申请"));
          }},
         {"sButH3", "检验入库",
          [this, &p] {
              openStep(p, Right::MasterMeterKeeper, QStringLiteral("sPanFrmH3"), QStringLiteral("归档入库"),
                       ownerChangePendingSql(), QStringLiteral("sCmbBoxH31"), {},
                       {QStringLiteral("sEditH31"), QStringLiteral("sCmbBoxH31"), QStringLiteral("sCmbBoxH32"),
                        QStringLiteral("sMemoH31")});
          }}});
    p.searchWidth = 10;
    connect(p.grid, &QTableView::doubleClicked, this, [this, &p] {
        if (CurrentSubPanel == p.search)
            control<QPushButton>("sButH2")->click();
    });
    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, QStringLiteral("sPanFrmH2"), 420, 380,
              {{"传票号:", "sEditH21"}, {"申请日期:", "sEditH22"}, {"用户编号:", "sEditH23"}, {"户主姓名 ", "sEditH28"},
               {"申请种类:", "sCmbBoxH21", FormField::PickCombo, {QStringLiteral("更名"), QStringLiteral("过户")}},
               {"申请理由:", "sMemoH21", FormField::Memo}, {"新户主名: ", "sEditH24"}, {"新联系人 :", "sEditH25"},
               {"新电话:", "sEditH26"}, {"新地址:", "sEditH27"}},
              {{"sButH22", "确定",
                [=, this, &p] {
                    OwnerChange a{t("sEditH21"), t("sEditH22"), t("sEditH23"), t("sEditH24"), t("sEditH25"),
                                  t("sEditH26"), t("sEditH27"), t("sCmbBoxH21"), t("sMemoH21")};
                    finishStep(applyOwnerChange(*SharedConnection, a), p, ownerChangePendingSql());
                }},
               {"sButH21", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmH3"), 320, 230,
              {{"传票号:", "sCmbBoxH31", FormField::PickCombo}, {"用户编号:", "sEditH31"},
               {"执行情况:", "sCmbBoxH32", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoH31", FormField::Memo}},
              {{"sButH32", "归档入库",
                [=, this, &p] {
                    BusinessArchive a{t("sCmbBoxH31"), t("sEditH31"), t("sCmbBoxH32"), t("sMemoH31"), today(),
                                      chosenRow(control<QComboBox>("sCmbBoxH31"))};
                    finishStep(archiveOwnerChange(*SharedConnection, a), p,
                               ownerChangePendingSql() + QStringLiteral(" and 1=0"));
                }},
               {"sButH31", "关闭", close}});
    linkOrderCombo(control<QComboBox>("sCmbBoxH31"), control<QLineEdit>("sEditH31"));
}

void TFrm_BUSM::bsSkinButton9Click()
{
    openMainPanel(panelH.main, panelH.grid, QStringLiteral("过户更名"), QStringLiteral("进入业务管理->过户更名系统"),
                  QStringLiteral("工作模块:过户更名"), ownerChangePendingSql());
}

void TFrm_BUSM::buildClosingPanel()
{
    CustomerPanel& p = panelI;
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    buildCustomerPanel(
        p, QStringLiteral("I"),
        {{"sButI1", "用户确认",
          [this, &p] {
              if (rightOrRefuse(Right::Applicant))
                  openCustomerSearch(p, QStringLiteral("查找用户"), false, true);
          }},
         {"sButI2", "销户申请",
          [this, &p] {
              QString customer, number;
              if (CurrentSubPanel != p.search) {
                  Messages::info(QStringLiteral("提示"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
                  return;
              }
              if (!beginApplication(p, &customer, &number))
                  return;
              control<QLineEdit>("sEditI21")->setText(number);
              control<QLineEdit>("sEditI22")->setText(customer);
              control<QLineEdit>("sEditI23")->setText(today());
              control<QComboBox>("sCmbBoxI21")->setEditText(QStringLiteral("销户"));
              control<QPlainTextEdit>("sMemoI21")->clear();
              limitNamedBoxes(QStringLiteral("O_C销户营业"), {{"sCmbBoxI21", "申请种类"}});
              openSubPanel(control<QGroupBox>("sPanFrmI2"), QStringLiteral("销户申请"));
          }},
         {"sButI3", "销户勘查",
          [this, &p] {
              openStep(p, Right::Surveyor, QStringLiteral("sPanFrmI3"), QStringLiteral("销户勘查"),
                       closingListSql(ClosingList::Survey), QStringLiteral("sCmbBoxI31"),
                       {{QStringLiteral("sCmbBoxI32"), staffSql(QStringLiteral("勘察人员"))}},
                       {QStringLiteral("sCmbBoxI31"), QStringLiteral("sCmbBoxI32"), QStringLiteral("sEditI31"),
                        QStringLiteral("sEditI32"), QStringLiteral("sEditI33")});
          }},
         {"sButI4", "销户施工",
          [this, &p] {
              openStep(p, Right::Builder, QStringLiteral("sPanFrmI4"), QStringLiteral("销户施工"),
                       closingListSql(ClosingList::Construction), QStringLiteral("sCmbBoxI41"),
                       {{QStringLiteral("sCmbBoxI42"), staffSql(QStringLiteral("施工人员"))}},
                       {QStringLiteral("sCmbBoxI41"), QStringLiteral("sCmbBoxI42"), QStringLiteral("sEditI41")});
          }},
         {"sButI5", "归档入库",
          [this, &p] {
              openStep(p, Right::MasterMeterKeeper, QStringLiteral("sPanFrmI5"), QStringLiteral("归档入库"),
                       closingListSql(ClosingList::Archive), QStringLiteral("sCmbBoxI51"), {},
                       {QStringLiteral("sCmbBoxI51"), QStringLiteral("sCmbBoxI52"), QStringLiteral("sEditI51"),
                        QStringLiteral("sMemoI51")});
          }}});
    p.searchWidth = 10;
    connect(p.grid, &QTableView::doubleClicked, this, [this, &p] {
        if (CurrentSubPanel == p.search)
            control<QPushButton>("sButI2")->click();
    });
    auto close = [this] { closeSubPanel(); };
    buildForm(p.main, QStringLiteral("sPanFrmI2"), 360, 260,
              {{"传票号:", "sEditI21"}, {"用户编号:", "sEditI22"}, {"申请日期:", "sEditI23"},
               {"申请种类:", "sCmbBoxI21", FormField::Combo, {QStringLiteral("销户")}},
               {"申请理由:", "sMemoI21", FormField::Memo}},
              {{"sButI22", "提交勘查",
                [=, this, &p] {
                    FaultApplication a{t("sEditI21"), t("sEditI22"), t("sEditI23"), t("sCmbBoxI21"), t("sMemoI21"),
                                       {currentListText(p.grid, QStringLiteral("户主姓名")),
                                        currentListText(p.grid, QStringLiteral("联系人")),
                                        currentListText(p.grid, QStringLiteral("联系电话")),
                                        currentListText(p.grid, QStringLiteral("家庭住址"))}};
                    finishStep(applyClosing(*SharedConnection, a), p,
                               QStringLiteral("select * from H_用户信息 where 用户编号 is null"));
                }},
               {"sButI21", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmI3"), 320, 230,
              {{"传票号:", "sCmbBoxI31", FormField::PickCombo}, {"用户编号:", "sEditI31"}, {"水表示数:", "sEditI32"},
               {"应缴水费:", "sEditI33"}, {"勘察人员:", "sCmbBoxI32", FormField::PickCombo}},
              {{"sButI32", "提交施工",
                [=, this, &p] {
                    finishStep(surveyClosing(*SharedConnection, t("sCmbBoxI31"), t("sEditI32"), t("sEditI33"),
                                             t("sCmbBoxI32"), chosenRow(control<QComboBox>("sCmbBoxI31"))),
                               p, closingListSql(ClosingList::Survey));
                }},
               {"sButI31", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmI4"), 320, 200,
              {{"传票号:", "sCmbBoxI41", FormField::PickCombo}, {"用户编号:", "sEditI41"},
               {"施工人员:", "sCmbBoxI42", FormField::PickCombo}},
              {{"sButI42", "提交归档",
                [=, this, &p] {
                    finishStep(buildClosing(*SharedConnection, t("sCmbBoxI41"), t("sCmbBoxI42"),
                                            chosenRow(control<QComboBox>("sCmbBoxI41"))),
                               p,
                               closingListSql(ClosingList::Construction));
                }},
               {"sButI41", "关闭", close}});
    buildForm(p.main, QStringLiteral("sPanFrmI5"), 320, 230,
              {{"传票号:", "sCmbBoxI51", FormField::PickCombo}, {"用户编号:", "sEditI51"},
               {"执行情况:", "sCmbBoxI52", FormField::PickCombo, kYesNo}, {"执行说明:", "sMemoI51", FormField::Memo}},
              {{"sButI52", "归档",
                [=, this, &p] {
                    BusinessArchive a{t("sCmbBoxI51"), t("sEditI51"), t("sCmbBoxI52"), t("sMemoI51"), today(),
                                      chosenRow(control<QComboBox>("sCmbBoxI51"))};
                    finishStep(archiveClosing(*SharedConnection, a), p, closingListSql(ClosingList::ArchiveAfter));
                }},
               {"sButI51", "关闭", close}});
    for (const char* n : {"31", "41", "51"})
        linkOrderCombo(control<QComboBox>(QStringLiteral("sCmbBoxI") + QLatin1String(n)),
                       control<QLineEdit>(QStringLiteral("sEditI") + QLatin1String(n)));
}

void TFrm_BUSM::bsSkinButton10Click()
{
    openMainPanel(panelI.main, panelI.grid, QStringLiteral("销户管理"), QStringLiteral("进入业务管理->销户管理系统"),
                  QStringLiteral("工作模块:销户管理"), closingListSql(ClosingList::Opener));
}
