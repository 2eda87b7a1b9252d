// 信息修改 (panel M): its own search over register and reading record, survey mode.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

#include "form_kit.h"
#include "busm_window.h"
#include "data_change.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "shared_steps.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

namespace {
// The eleven line edits of the application form sPanFrm_M2; they are made read-only after the form
// is built.
const char* const kBoxes2[] = {"sEdit_M21", "sEdit_M22", "sEdit_M23", "sEdit_M24", "sEdit_M25", "sEdit_M26",
                               "sEdit_M27", "sEdit_M28", "sEdit_M29", "sEdit_M210", "sEdit_M211"};
}  // namespace

// Pairs each box of step form sPanFrm_M<step> with its column in H_用户信息修改 and hands the list to
// limitNamedBoxes. For step "2" that is sEdit_M24 with 户主姓名 through sEdit_M211 with 家庭住址, then
// sCmbBox_M21 with 用水性质 through sCmbBox_M24 with 收费方式.
void TFrm_BUSM::limitDataChangeBoxes(const QString& step)
{
    // sEdit_M<step>4 .. sEdit_M<step>11, then sCmbBox_M<step>1 .. sCmbBox_M<step>4.
    static const char* const editColumns[] = {"户主姓名", "联系人",   "联系电话", "水表编号",
                                              "所属账本", "最小需量", "本组序号", "家庭住址"};
    static const char* const comboColumns[] = {"用水性质", "用户性质", "总表名称", "收费方式"};
    QList<std::pair<QString, QString>> boxes;
    // i + 4 makes the edit suffixes 4 to 11, after the number, customer and date boxes 1 to 3.
    for (int i = 0; i < 8; ++i)
        boxes.append({QLatin1String("sEdit_M") + step + QString::number(i + 4), QString::fromUtf8(editColumns[i])});
    for (int i = 0; i < 4; ++i)
        boxes.append({QLatin1String("sCmbBox_M") + step + QString::number(i + 1), QString::fromUtf8(comboColumns[i])});
    limitNamedBoxes(QStringLiteral("H_用户信息修改"), boxes);
}

// The survey flag lives in the tooltip of the survey sub-panel sPanFrm_M3: the marker text means
// on, and an empty tooltip means off.
bool TFrm_BUSM::surveyMode() const
{
    return control<QGroupBox>("sPanFrm_M3")->toolTip() == QStringLiteral("XGKC");
}

void TFrm_BUSM::setSurveyMode(bool on)
{
    control<QGroupBox>("sPanFrm_M3")->setToolTip(on ? QStringLiteral("XGKC") : QString());
}

// Panel M is laid out by hand rather than by buildCustomerPanel and has its own names (sGrid_M1,
// sRad_M11, sBut_M11). Its letter "_M" still gives the usual step names such as sPanFrm_M2.
void TFrm_BUSM::buildDataChangePanel()
{
    CustomerPanel& p = panelM;
    auto S = [](const char* s) { return QString::fromUtf8(s); };
    p.letter = S("_M");
    p.main = mainPanel(clientArea(), S("sPanFrmM"));
    auto* layout = new QVBoxLayout(p.main);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    // Adds each tool button to the bar in call order, so the close button added after them ends up
    // last.
    auto tool = [&](const char* name, const char* caption, std::function<void()> handler) {
        auto* b = button(p.main, S(name), S(caption));
        connect(b, &QPushButton::clicked, this, handler);
        bar->addWidget(b);
    };
    p.grid = grid(p.main, S("sGrid_M1"));
    layout->addWidget(p.grid);
    // A double-click runs sGrid_M1DblClick, which either starts an application or, in survey mode,
    // opens the survey form.
    connect(p.grid, &QTableView::doubleClicked, this, &TFrm_BUSM::sGrid_M1DblClick);
    // Shared close handler: closing the survey sub-panel also ends survey mode, so the next
    // double-click starts an application again.
    auto close = [this] {
        if (CurrentSubPanel && CurrentSubPanel->objectName() == QStringLiteral("sPanFrm_M3"))
            setSurveyMode(false);
        closeSubPanel();
    };

    p.search = buildForm(p.main, S("sPanFrm_M1"), 320, 160,
                         {{"选择内容:", "sCmbBox_M11", FormField::PickCombo,
                           {S("户主姓名"), S("联系人"), S("水表编号 "), S("用户编号")}},
                          {"输入信息:", "sEdit_M11"}},
                         {{"sBut_M11", "用户确认",
                           [this, &p] {
                               const QString key = trimBlanks(p.key->currentText());
                               const QString value = trimBlanks(p.value->text());
                               const auto q = dataChangeSearchQuery(key, value, p.exact->isChecked());
                               // The query is built before the check, but a missing key, a missing
                               // value or no query all give the same message, and nothing is
                               // loaded.
                               if (key.isEmpty() || value.isEmpty() || !q) {
                                   Messages::info(kHint, QStringLiteral("原用户信息没有输入完整，请检查并输入完整!"));
                                   return;
                               }
                               // Closes the search only after a successful load.
                               if (fillPagedList(p.grid, q->paged))
                                   closeSubPanel();
                           }},
                          {"sBut_M12", "关闭", close}});
    // The search controls are looked up by the names buildForm gave them.
    p.key = control<QComboBox>("sCmbBox_M11");
    p.value = control<QLineEdit>("sEdit_M11");
    p.exact = new QRadioButton(S("精确查找"), p.search);
    p.exact->setObjectName(S("sRad_M11"));
    p.fuzzy = new QRadioButton(S("模糊查找"), p.search);
    p.fuzzy->setObjectName(S("sRad_M12"));
    p.exact->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->addWidget(p.exact);
    radios->addWidget(p.fuzzy);
    static_cast<QFormLayout*>(p.search->layout())->insertRow(2, radios);

    // Needs the applicant right. Clears key and value and ends survey mode, but keeps the last
    // exact/fuzzy choice.
    tool("sBut_M1", "用户确认", [this, &p] {
        if (!rightGranted(Right::Applicant, kHint, QStringLiteral("你没有权限进行此操作!")))
            return;
        closeSubPanel();
        clearText(p.key);
        p.value->clear();
        setSurveyMode(false);
        openSubPanel(p.search, QStringLiteral("用户确认"));
    });
    tool("sBut_M2", "修改申请", [this, &p] {
        if (!rightGranted(Right::Applicant, kHint, kNoRight))
            return;
        // As in customerConfirmed, a customer counts as confirmed only while the search sub-panel
        // is open.
        if (CurrentSubPanel != p.search) {
            Messages::info(kHint, QStringLiteral("你没有确认用户,请先进行申请用户确认!"));
            return;
        }
        const QString customer = currentListText(p.grid, QStringLiteral("用户编号"));
        if (customer.isEmpty())
            return;
        // The list must carry the 收费方式 column before any box is filled; otherwise the step stops
        // with an error.
        if (listQuery()->record().indexOf(QStringLiteral("收费方式")) < 0) {
            Messages::error(QStringLiteral("Field '收费方式' not found"));
            return;
        }
        const std::pair<const char*, const char*> fields[] = {
            {"sEdit_M24", "户主姓名"}, {"sEdit_M25", "联系人"}, {"sEdit_M26", "联系电话"}, {"sEdit_M27", "水表编号"},
            {"sEdit_M28", "所属账本"}, {"sEdit_M29", "最小需量"}, {"sEdit_M210", "本组序号"}, {"sEdit_M211", "家庭住址"},
            {"sCmbBox_M21", "用水性质"}, {"sCmbBox_M22", "用户性质"}, {"sCmbBox_M23", "总表名称"}, {"sCmbBox_M24", "收费方式"}};
        // All twelve values are read before fillList below replaces the list, since afterwards the
        // grid holds the reloaded result.
        QStringList values;
        for (const auto& f : fields)
            values << currentListText(p.grid, QString::fromUtf8(f.second));
        NextNumber next;
        try {
            // A database exception and a not-ok result both show the error and stop before any box
            // is written.
            next = nextBusinessOrderNo(*SharedConnection, OrderPrefix, customer);
        } catch (const DbError& e) {
            Messages::error(e.message());
            return;
        }
        if (!next.ok) {
            Messages::error(next.error);
            return;
        }
        control<QLineEdit>("sEdit_M21")->setText(next.number);
        control<QLineEdit>("sEdit_M22")->setText(customer);
        control<QLineEdit>("sEdit_M23")->setText(today());
        // values[i] belongs to fields[i]. Names that are not line edits are combos and get edit
        // text.
        for (int i = 0; i < values.size(); ++i) {
            const QString name = QString::fromUtf8(fields[i].first);
            if (auto* e = control<QLineEdit>(name))
                e->setText(values[i]);
            else
                control<QComboBox>(name)->setEditText(values[i]);
        }
        // On a failed reload the form is not opened and the search stays current.
        if (!fillList(p.grid, dataChangeCustomerSql(), {customer}))
            return;
        closeSubPanel();
        setSurveyMode(false);
        limitDataChangeBoxes(QStringLiteral("2"));
        openSubPanel(control<QGroupBox>("sPanFrm_M2"), QStringLiteral("用户申请"));
    });
    // Only switches to survey mode, fills two combos of the survey form and loads list 1. The
    // survey form itself opens on a double-click in the grid.
    tool("sBut_M3", "修改勘查", [this, &p] {
        if (!rightGranted(Right::Surveyor, kHint, kNoRight))
            return;
        setSurveyMode(true);
        FillComboFromQuery(control<QComboBox>("sCmbBox_M33"), QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"));
        FillComboFromQuery(control<QComboBox>("sCmbBox_M31"), QStringLiteral("select 用水性质 from B_用水性质 order by 用水性质"));
        fillList(p.grid, dataChangeListSql(1));
    });
    tool("sBut_M4", "检验归档", [this, &p] {
        if (!rightGranted(Right::MasterMeterKeeper, kHint, kNoRight))
            return;
        setSurveyMode(false);
        // Loads list 2 and refills the order combo from its 传票编号 column. A failed load stops
        // before the current sub-panel is closed.
        if (!fillStepList(p, control<QComboBox>("sCmbBox_M41"), dataChangeListSql(2), QStringLiteral("传票编号")))
            return;
        closeSubPanel();
        control<QLineEdit>("sEdit_M41")->clear();
        openSubPanel(control<QGroupBox>("sPanFrm_M4"), QStringLiteral("传票归档入库"));
    });
    auto* closeMain = button(p.main, S("sBut_MClose"), S("关闭"));
    connect(closeMain, &QPushButton::clicked, this, &TFrm_BUSM::closeMainPanel);
    bar->addWidget(closeMain);
    bar->addStretch();

    // Reads any form control's text by name.
    auto t = [this](const char* name) { return textOf(QString::fromUtf8(name)); };
    buildForm(p.main, S("sPanFrm_M2"), 420, 460,
              {{"传票号:", "sEdit_M21"}, {"用户编号:", "sEdit_M22"}, {"申请日期:", "sEdit_M23"}, {"户主姓名", "sEdit_M24"},
               {"联系人", "sEdit_M25"}, {"联系电话", "sEdit_M26"}, {"水表编号", "sEdit_M27"}, {"所属账本", "sEdit_M28"},
               {"最小需量", "sEdit_M29"}, {"本组序号", "sEdit_M210"}, {"家庭住址", "sEdit_M211"},
               {"用水性质", "sCmbBox_M21", FormField::Combo}, {"用户性质", "sCmbBox_M22", FormField::Combo},
               {"总表名称", "sCmbBox_M23", FormField::Combo}, {"收费方式", "sCmbBox_M24", FormField::Combo}},
              {{"sBut_M22", "提交勘查",
                [=, this, &p] {
                    // The fifteen values follow the form's row order and are read at click time.
                    DataChange d{t("sEdit_M21"),  t("sEdit_M22"),  t("sEdit_M23"),   t("sEdit_M24"),   t("sEdit_M25"),
                                 t("sEdit_M26"),  t("sEdit_M27"),  t("sEdit_M28"),   t("sEdit_M29"),   t("sEdit_M210"),
                                 t("sEdit_M211"), t("sCmbBox_M21"), t("sCmbBox_M22"), t("sCmbBox_M23"), t("sCmbBox_M24")};
                    finishStep(applyDataChange(*SharedConnection, d), p, dataChangeListSql(1));
                }},
               {"sBut_M21", "关闭", close}});
    // Every line edit of the application is read-only; only the four combos can be changed.
    for (const char* n : kBoxes2)
        control<QLineEdit>(QString::fromUtf8(n))->setReadOnly(true);
    // The 用户性质 and 收费方式 combos get fixed items; the other two are filled by the 修改勘查 button.
    buildForm(p.main, S("sPanFrm_M3"), 420, 460,
              {{"传票号:", "sEdit_M31"}, {"用户编号:", "sEdit_M32"}, {"申请日期:", "sEdit_M33"}, {"户主姓名", "sEdit_M34"},
               {"联系人", "sEdit_M35"}, {"联系电话", "sEdit_M36"}, {"水表编号", "sEdit_M37"}, {"所属账本", "sEdit_M38"},
               {"最小需量", "sEdit_M39"}, {"本组序号", "sEdit_M310"}, {"家庭住址", "sEdit_M311"},
               {"用水性质", "sCmbBox_M31", FormField::Combo},
               {"用户性质", "sCmbBox_M32", FormField::Combo, {S("个人用户"), S("集体用户")}},
               {"总表名称", "sCmbBox_M33", FormField::Combo},
               {"收费方式", "sCmbBox_M34", FormField::Combo,
                {S("(基数+用水量)*用水单价"), S("用水量*用水单价"), S("基数*用水单价")}}},
              {{"sBut_M32", "提交归档",
                [=, this, &p] {
                    // Besides the fifteen values, the request's row id set by sGrid_M1DblClick
                    // goes along, so the survey addresses the opened request.
                    DataChange d{t("sEdit_M31"),  t("sEdit_M32"),  t("sEdit_M33"),   t("sEdit_M34"),   t("sEdit_M35"),
                                 t("sEdit_M36"),  t("sEdit_M37"),  t("sEdit_M38"),   t("sEdit_M39"),   t("sEdit_M310"),
                                 t("sEdit_M311"), t("sCmbBox_M31"), t("sCmbBox_M32"), t("sCmbBox_M33"), t("sCmbBox_M34"),
                                 surveyedDataChange_};
                    // Unlike finishStep, success here also ends survey mode before the sub-panel
                    // is closed.
                    const Outcome o = surveyDataChange(*SharedConnection, d);
                    o.show();
                    if (!o.done())
                        return;
                    fillList(p.grid, dataChangeListSql(1));
                    setSurveyMode(false);
                    closeSubPanel();
                }},
               {"sBut_M31", "关闭", close}});
    // Number, customer and date are read-only; the remaining survey fields can be edited.
    for (const char* n : {"sEdit_M31", "sEdit_M32", "sEdit_M33"})
        control<QLineEdit>(QString::fromUtf8(n))->setReadOnly(true);
    buildForm(p.main, S("sPanFrm_M4"), 320, 200,
              {{"传票号:", "sCmbBox_M41", FormField::PickCombo}, {"用户编号:", "sEdit_M41"},
               {"执行情况:", "sCmbBox_M42", FormField::Combo, {S("同意"), S("不同意")}}},
              {{"sBut_M42", "归档入库",
                [=, this, &p] {
                    // The archive gets the order text, its customer, the decision and the row id
                    // stored on the chosen order item.
                    const Outcome o = archiveDataChange(*SharedConnection, control<QComboBox>("sCmbBox_M41")->currentText(),
                                                        control<QLineEdit>("sEdit_M41")->text(),
                                                        control<QComboBox>("sCmbBox_M42")->currentText(),
                                                        chosenRow(control<QComboBox>("sCmbBox_M41")));
                    finishStep(o, p, dataChangeListSql(2));
                }},
               {"sBut_M41", "关闭", close}});
    // Ties the order combo to the customer box, which becomes read-only.
    linkOrderCombo(control<QComboBox>("sCmbBox_M41"), control<QLineEdit>("sEdit_M41"));
}

// Outside survey mode, a double-click acts as the 修改申请 button, with its right and confirmation
// checks. In survey mode the current row fills all fifteen survey controls, its row id is kept for
// the submit, and the survey form opens with limited boxes.
void TFrm_BUSM::sGrid_M1DblClick()
{
    CustomerPanel& p = panelM;
    if (!surveyMode()) {
        control<QPushButton>("sBut_M2")->click();
        return;
    }
    const std::pair<const char*, const char*> fields[] = {
        {"sEdit_M31", "传票编号"}, {"sEdit_M32", "用户编号"}, {"sEdit_M33", "申请时间"}, {"sEdit_M34", "户主姓名"},
        {"sEdit_M35", "联系人"},   {"sEdit_M36", "联系电话"}, {"sEdit_M37", "水表编号"}, {"sEdit_M38", "所属账本"},
        {"sEdit_M39", "最小需量"}, {"sEdit_M310", "本组序号"}, {"sEdit_M311", "家庭住址"}, {"sCmbBox_M31", "用水性质"},
        {"sCmbBox_M32", "用户性质"}, {"sCmbBox_M33", "总表名称"}, {"sCmbBox_M34", "收费方式"}};
    for (const auto& f : fields) {
        const QString value = currentListText(p.grid, QString::fromUtf8(f.second));
        const QString name = QString::fromUtf8(f.first);
        if (auto* e = control<QLineEdit>(name))
            e->setText(value);
        else
            control<QComboBox>(name)->setEditText(value);
    }
    // The survey writes the request that was opened, not whichever shares its number.
    const QString row = currentListText(p.grid, QLatin1String(kOrderRowColumn));
    // An empty row id leaves an invalid QVariant.
    surveyedDataChange_ = row.isEmpty() ? QVariant() : QVariant(row.toLongLong());
    if (CurrentSubPanel && CurrentSubPanel->objectName() == QStringLiteral("sPanFrm_M3"))
        setSurveyMode(false);  // closing the survey sub-panel ends survey mode
    closeSubPanel();
    // Box limits for the survey form are set just before it opens.
    limitDataChangeBoxes(QStringLiteral("3"));
    openSubPanel(control<QGroupBox>("sPanFrm_M3"), QStringLiteral("信息修改勘察"));
}

// Opens panel M with its opener list; the status texts name the 信息修改 system.
void TFrm_BUSM::bsSkinButton16Click()
{
    openMainPanel(panelM.main, panelM.grid, QStringLiteral("用户信息修改"), QStringLiteral("进入业务管理->信息修改系统"),
                  QStringLiteral("工作模块:用户信息修改"), dataChangeOpenerSql());
}
