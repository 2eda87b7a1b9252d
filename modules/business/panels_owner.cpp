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

// Builds panel H in three button steps: customer confirmation, the 更名申请 application and the
// archive step. The H2 application form and the H3 archive form are built once here and opened
// later by those buttons. p names the member panelH, not a local copy, so every handler acts on
// the panel itself.
void TFrm_BUSM::buildOwnerPanel()
{
    CustomerPanel& p = panelH;
    buildCustomerPanel(
        p, QStringLiteral("H"),
        {{"sButH1", "用户确认",
          [this, &p] {
              // A sub-panel left open stays open.
              if (rightOrRefuse(Right::Applicant))
                  showCustomerSearch(p, QStringLiteral("用户确认"), false, false);
          }},
         {"sButH2", "更名申请",
          [this, &p] {
              QString customer, number;
              // The owner name is read before the grid is refilled at the fillList call below,
              // which replaces the rows the current name came from. It is copied into sEditH28
              // only while the search sub-panel is the open one; otherwise the box keeps what it
              // had.
              const QString owner = currentListText(p.grid, QStringLiteral("户主姓名"));
              if (CurrentSubPanel == p.search)
                  control<QLineEdit>("sEditH28")->setText(owner);
              // beginApplication fills customer and number through the pointers. When it returns
              // false, the form is neither filled nor opened.
              if (!beginApplication(p, &customer, &number, false, true))
                  return;
              control<QLineEdit>("sEditH21")->setText(number);
              control<QLineEdit>("sEditH22")->setText(today());
              control<QLineEdit>("sEditH23")->setText(customer);
              // The grid is reloaded with the pending owner-change orders. If that fails, the
              // sub-panel stays closed, although the three fields above are already set.
              if (!fillList(p.grid, ownerChangePendingSql()))
                  return;
              // The four new-value boxes, the kind and the reason are cleared, so an earlier
              // application's entries do not carry into a new one.
              for (const char* e : {"sEditH24", "sEditH25", "sEditH26", "sEditH27"})
                  control<QLineEdit>(QString::fromUtf8(e))->clear();
              clearText(control<QComboBox>("sCmbBoxH21"));
              control<QPlainTextEdit>("sMemoH21")->clear();
              // Each pair ties a box of the form to a column of O_B更名营业: the four new-value boxes
              // and the kind box.
              limitNamedBoxes(QStringLiteral("O_B更名营业"), {{"sEditH24", "户主姓名"}, {"sEditH25", "联系人"},
                                                             {"sEditH26", "联系电话"}, {"sEditH27", "联系地址"},
                                                             {"sCmbBoxH21", "申请种类"}});
              openSubPanel(control<QGroupBox>("sPanFrmH2"), QStringLiteral("用户申请"));
          }},
         {"sButH3", "检验入库",
          [this, &p] {
              // The archive step opens on the same pending-order query that the application step
              // reloads into the grid.
              openArchiveStep(p, QStringLiteral("H3"), QStringLiteral("归档入库"), ownerChangePendingSql());
          }}});
    p.searchWidth = 10;
    // Double-clicking is bound to sButH2, the 更名申请 button.
    applyOnDoubleClick(p, QStringLiteral("sButH2"));
    buildStepForm(p, QStringLiteral("H2"), 420, 380,
                  {{"传票号:", "sEditH21"}, {"申请日期:", "sEditH22"}, {"用户编号:", "sEditH23"}, {"户主姓名 ", "sEditH28"},
                   {"申请种类:", "sCmbBoxH21", FormField::PickCombo, {QStringLiteral("更名"), QStringLiteral("过户")}},
                   {"申请理由:", "sMemoH21", FormField::Memo}, {"新户主名: ", "sEditH24"}, {"新联系人 :", "sEditH25"},
                   {"新电话:", "sEditH26"}, {"新地址:", "sEditH27"}},
                  "确定",
                  [=, this, &p] {
                      // Brace initialisation is positional, so these values must follow
                      // OwnerChange's member order: order number, date, customer, the four new
                      // contact values, the kind and then the reason.
                      OwnerChange a{textOf("sEditH21"), textOf("sEditH22"), textOf("sEditH23"), textOf("sEditH24"), textOf("sEditH25"),
                                    textOf("sEditH26"), textOf("sEditH27"), textOf("sCmbBoxH21"), textOf("sMemoH21")};
                      // finishStep gets the outcome together with the panel and the pending query,
                      // so the list shown afterwards is the one the application step fills.
                      finishStep(applyOwnerChange(*SharedConnection, a), p, ownerChangePendingSql());
                  });
    // The appended " and 1=0" is a condition no row meets. The archive form's list therefore
    // starts with no rows but keeps the pending query's columns.
    buildArchiveForm(p, QStringLiteral("H3"), "归档入库", archiveOwnerChange, ownerChangePendingSql() + QStringLiteral(" and 1=0"));
    linkOrderCombo(control<QComboBox>("sCmbBoxH31"), control<QLineEdit>("sEditH31"));
}

void TFrm_BUSM::bsSkinButton9Click()
{
    // Panel H opens with the pending owner-change orders as its first list.
    openBusiness(panelH, QStringLiteral("过户更名"), QStringLiteral("过户更名系统"), ownerChangePendingSql());
}

// Builds panel I, where closing runs through confirmation, application, survey, construction and
// archive. Each button opens a sub-panel whose form is built further down in this method.
void TFrm_BUSM::buildClosingPanel()
{
    CustomerPanel& p = panelI;
    buildCustomerPanel(
        p, QStringLiteral("I"),
        {{"sButI1", "用户确认",
          [this, &p] {
              // Unlike panels H, K and L, which call showCustomerSearch, this panel calls
              // openCustomerSearch.
              if (rightOrRefuse(Right::Applicant))
                  openCustomerSearch(p, QStringLiteral("查找用户"), false, true);
          }},
         {"sButI2", "销户申请",
          [this, &p] {
              // The application opens only after customerConfirmed(p) passes, naming O_C销户营业 as
              // its table and 销户 as its kind.
              if (customerConfirmed(p))
                  openApplication(p, QStringLiteral("销户申请"), QStringLiteral("O_C销户营业"), QStringLiteral("销户"));
          }},
         {"sButI3", "销户勘查",
          [this, &p] {
              // openStep gets the surveyor right, the I3 sub-panel, the survey list and its order
              // box. It also gets one staff box filled from the 勘察人员 query and the five controls
              // to clear.
              openStep(p, Right::Surveyor, QStringLiteral("sPanFrmI3"), QStringLiteral("销户勘查"),
                       closingListSql(ClosingList::Survey), QStringLiteral("sCmbBoxI31"),
                       {{QStringLiteral("sCmbBoxI32"), staffSql(QStringLiteral("勘察人员"))}},
                       {QStringLiteral("sCmbBoxI31"), QStringLiteral("sCmbBoxI32"), QStringLiteral("sEditI31"),
                        QStringLiteral("sEditI32"), QStringLiteral("sEditI33")});
          }},
         {"sButI4", "销户施工",
          [this, &p] {
              openConstructionStep(p, QStringLiteral("I4"), QStringLiteral("销户施工"), closingListSql(ClosingList::Construction));
          }},
         {"sButI5", "归档入库",
          [this, &p] {
              openArchiveStep(p, QStringLiteral("I5"), QStringLiteral("归档入库"), closingListSql(ClosingList::Archive));
          }}});
    p.searchWidth = 10;
    applyOnDoubleClick(p, QStringLiteral("sButI2"));
    // Here the application form's after-list is emptyCustomerList(), where panels J and K pass
    // their survey list.
    buildApplicationForm(p, FormField::Combo, QStringLiteral("销户"), applyClosing, emptyCustomerList());
    buildStepForm(p, QStringLiteral("I3"), 320, 230,
                  {{"传票号:", "sCmbBoxI31", FormField::PickCombo}, {"用户编号:", "sEditI31"},
                   {"水表编号:", "sCmbBoxI33", FormField::PickCombo}, {"水表示数:", "sEditI32"}, {"应缴水费:", "sEditI33"},
                   {"勘察人员:", "sCmbBoxI32", FormField::PickCombo}},
                  "提交施工",
                  [=, this, &p] {
                      // The survey submits the order number, reading, water fee and surveyor, plus
                      // the chosen order row and the meter. It then reloads the survey list.
                      finishStep(surveyClosing(*SharedConnection, textOf("sCmbBoxI31"), textOf("sEditI32"), textOf("sEditI33"),
                                               textOf("sCmbBoxI32"), chosenRow("sCmbBoxI31"), textOf("sCmbBoxI33")),
                                 p, closingListSql(ClosingList::Survey));
                  });
    // The reading is the meter's: the survey asks for it where the order names none.
    linkOrderMeter(control<QComboBox>("sCmbBoxI31"), control<QComboBox>("sCmbBoxI33"), kClosingOrderMeter, true);
    // The survey link, the construction form and the archive form are all given
    // kClosingOrderMeter.
    buildConstructionForm(p, QStringLiteral("I4"), 200, buildClosing, closingListSql(ClosingList::Construction),
                          kClosingOrderMeter);
    // The archive form lists ClosingList::ArchiveAfter, not the Archive list that sButI5 opens
    // with.
    buildArchiveForm(p, QStringLiteral("I5"), "归档", archiveClosing, closingListSql(ClosingList::ArchiveAfter),
                     &kClosingOrderMeter);
    // 31, 41 and 51 match the order boxes of the survey, construction and archive forms.
    linkOrderCombos(p, {"31", "41", "51"});
}

void TFrm_BUSM::bsSkinButton10Click()
{
    openBusiness(panelI, QStringLiteral("销户管理"), QStringLiteral("销户管理系统"), closingOpenerList());
}
