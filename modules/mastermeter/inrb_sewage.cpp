// Sewage-credit panel (sPanFrmD).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "sewage.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_D总表排污");
const QString kAppliedList =
    QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,申请理由 from R_D总表排污 where 传票状态='2' order by 传票编号, id");
const QString kSurveyList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,开始示数,结束示数,是否核减,勘查人员 from R_D总表排污 "
    "where 传票状态='2' order by 传票编号, id");
const QString kArchiveList = QStringLiteral(
    "select id,传票编号,申请日期,总表名称,总表别名,申请理由,开始示数,结束示数,是否核减,勘查人员,入库说明 "
    "from R_D总表排污 where 传票状态='3' order by 传票编号, id");
// The archive list takes the archive remark of the vouchers still waiting.
const EditRule kArchiveEdits{QStringLiteral("传票状态"), QStringLiteral("3"), {QStringLiteral("入库说明")}, {}};
}  // namespace

void TFrm_INRB::buildSewage()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("sPanFrmD"), QStringLiteral("sDBGridD"),
                                  {QStringLiteral("sButD1"), QStringLiteral("sButD2"), QStringLiteral("sButD3"),
                                   QStringLiteral("sButD4")},
                                  {QStringLiteral("用户确认"), QStringLiteral("排污申请"), QStringLiteral("勘查施工"),
                                   QStringLiteral("检验归档")});
    connect(control<QPushButton>(QStringLiteral("sButD1")), &QPushButton::clicked, this, &TFrm_INRB::sButD1Click);
    connect(control<QPushButton>(QStringLiteral("sButD2")), &QPushButton::clicked, this, &TFrm_INRB::sButD2Click);
    connect(control<QPushButton>(QStringLiteral("sButD3")), &QPushButton::clicked, this, &TFrm_INRB::sButD3Click);
    connect(control<QPushButton>(QStringLiteral("sButD4")), &QPushButton::clicked, this, &TFrm_INRB::sButD4Click);
    connect(grid(QStringLiteral("sDBGridD")), &QTableView::doubleClicked, this, &TFrm_INRB::sDBGridDDblClick);
    setGridEditable(QStringLiteral("sDBGridD"), true);

    buildSearchDialog(p, QStringLiteral("D"), &TFrm_INRB::sButDA2Click);

    QGroupBox* b = buildDialog(p, QStringLiteral("sPanFrmDB"), QStringLiteral("排污申请"));
    addEdit(b, QStringLiteral("sEditDB1"), QStringLiteral("传票编号"));
    addEdit(b, QStringLiteral("sEditDB2"), QStringLiteral("申请日期"));
    addEdit(b, QStringLiteral("sEditDB3"), QStringLiteral("总表名称"));
    addEdit(b, QStringLiteral("sEditDB4"), QStringLiteral("总表别名"));
    addMemo(b, QStringLiteral("sMemoDB1"), QStringLiteral("排污事由"));
    addButtons(b, QStringLiteral("sButDB2"), QStringLiteral("提交施工"), QStringLiteral("sButDB1"), &TFrm_INRB::sButDB2Click);

    QGroupBox* c = buildDialog(p, QStringLiteral("sPanFrmDC"), QStringLiteral("排污施工"));
    connect(addCombo(c, QStringLiteral("sCmbBoxDC1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxDC1Change);
    addEdit(c, QStringLiteral("sEditDC1"), QStringLiteral("总表别名"));
    addEdit(c, QStringLiteral("sEditDC2"), QStringLiteral("开始示数"));
    addEdit(c, QStringLiteral("sEditDC3"), QStringLiteral("结束示数"));
    addCombo(c, QStringLiteral("sCmbBoxDC2"), QStringLiteral("勘察人员"));
    auto* deduct = new QCheckBox(QStringLiteral("排污水量核减"), c);
    deduct->setObjectName(QStringLiteral("sCheckBoxDC1"));
    addRow(c, QString(), deduct);
    addButtons(c, QStringLiteral("sButDC2"), QStringLiteral("提交归档"), QStringLiteral("sButDC1"), &TFrm_INRB::sButDC2Click);

    QGroupBox* d = buildDialog(p, QStringLiteral("sPanFrmDD"), QStringLiteral("排污归档"));
    connect(addCombo(d, QStringLiteral("sCmbBoxDD1"), QStringLiteral("传票号")), &QComboBox::currentIndexChanged, this,
            &TFrm_INRB::sCmbBoxDD1Change);
    addEdit(d, QStringLiteral("sEditDD1"), QStringLiteral("总表别名"));
    addMemo(d, QStringLiteral("sMemoDD1"), QStringLiteral("入库说明"));
    addButtons(d, QStringLiteral("sButDD2"), QStringLiteral("归档"), QStringLiteral("sButDD1"), &TFrm_INRB::sButDD2Click);

    addFunctionButton(QStringLiteral("bsSkinButton5"), QStringLiteral("总表排污"));
    connect(control<QPushButton>(QStringLiteral("bsSkinButton5")), &QPushButton::clicked, this,
            &TFrm_INRB::bsSkinButton5Click);
}

void TFrm_INRB::bsSkinButton5Click()
{
    if (!connectedOrTell())
        return;
    openBusiness(QStringLiteral("sPanFrmD"), QStringLiteral("sDBGridD"), QStringLiteral("进入内部业务->总表排污系统"), kTable,
                 QStringLiteral("select id,传票编号,申请日期,总表名称,总表别名,申请理由 from R_D总表排污 where 传票编号 is null"),
                 QStringLiteral("排污管理"));
}

void TFrm_INRB::sButD1Click()
{
    beginStep(QStringLiteral("sPanFrmDA"));
    control<QLineEdit>(QStringLiteral("sEditDA1"))->clear();
    showStep(QStringLiteral("总表查找"));
}

void TFrm_INRB::sButDA2Click() { search(QStringLiteral("D"), false); }

void TFrm_INRB::sButD2Click()
{
    openApplication(QStringLiteral("D"), QStringLiteral("你没有确认用户,请先进行申请用户确认!"), QStringLiteral("排污申请"));
}

void TFrm_INRB::sDBGridDDblClick()
{
    if (CurrentSubPanel == panel(QStringLiteral("sPanFrmDA")))
        sButD2Click();
}

void TFrm_INRB::sButDB2Click()
{
    MasterApplication in{text(QStringLiteral("sEditDB1")), text(QStringLiteral("sEditDB2")), text(QStringLiteral("sEditDB3")),
                         text(QStringLiteral("sEditDB4")), text(QStringLiteral("sMemoDB1"))};
    if (!finish(applySewage(*SharedConnection, in)))
        return;
    closeSubPanel();
    if (list(kTable, kAppliedList))
        setColumnWidths(10);
    if (CurrentPanel)
        CurrentPanel->show();
}

void TFrm_INRB::sButD3Click()
{
    if (!rightOrTell(Right::Builder))
        return;
    beginStep(QStringLiteral("sPanFrmDC"));
    try {
        fillCombo(control<QComboBox>(QStringLiteral("sCmbBoxDC2")),
                  lookupTexts(*SharedConnection, QStringLiteral("select 职工姓名 from A_职工信息 where 勘察人员=1 order by 职工姓名")));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    if (!list(kTable, kSurveyList))
        return;
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxDC1")), kTable, QStringLiteral("2"));
    setColumnWidths(10);
    for (const char* name : {"sEditDC1", "sEditDC2", "sEditDC3"})
        control<QLineEdit>(QString::fromLatin1(name))->clear();
    showStep(QStringLiteral("排污施工"));
}

void TFrm_INRB::sButDC2Click()
{
    const Outcome o = surveySewage(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxDC1"))),
                                   text(QStringLiteral("sEditDC2")), text(QStringLiteral("sEditDC3")),
                                   text(QStringLiteral("sCmbBoxDC2")),
                                   control<QCheckBox>(QStringLiteral("sCheckBoxDC1"))->isChecked());
    if (!finish(o))
        return;
    if (list(kTable, kSurveyList))
        setColumnWidths(10);
    closeSubPanel();
}

void TFrm_INRB::sButD4Click()
{
    if (!rightOrTell(Right::MasterMeterKeeper))
        return;
    beginStep(QStringLiteral("sPanFrmDD"));
    if (!list(kTable, kArchiveList))
        return;
    MainQuery->allowEdits(kArchiveEdits);
    fillVouchers(control<QComboBox>(QStringLiteral("sCmbBoxDD1")), kTable, QStringLiteral("3"));
    setColumnWidths(10);
    control<QLineEdit>(QStringLiteral("sEditDD1"))->clear();
    control<QPlainTextEdit>(QStringLiteral("sMemoDD1"))->clear();
    showStep(QStringLiteral("排污归档"));
}

void TFrm_INRB::sButDD2Click()
{
    const Outcome o = archiveSewage(*SharedConnection, chosenVoucher(control<QComboBox>(QStringLiteral("sCmbBoxDD1"))),
                                    text(QStringLiteral("sEditDD1")), text(QStringLiteral("sMemoDD1")));
    if (!finish(o))
        return;
    if (list(kTable, kArchiveList)) {
        MainQuery->allowEdits(kArchiveEdits);
        setColumnWidths(10);
    }
    closeSubPanel();
}
