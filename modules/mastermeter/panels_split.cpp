// Split panel (sPanFrmF).
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

#include "form_kit.h"
#include "inrb_list_model.h"
#include "inrb_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "split.h"

using namespace quorvel;
using namespace quorvel::mstm;

namespace {
const QString kTable = QStringLiteral("R_A用户分割");
const QString kColumns = QStringLiteral("select id,用户编号,户主姓名,原总表,新总表,新属账本,新账序号 from R_A用户分割 ");
const QString kAppliedList = kColumns + QStringLiteral("where 入库状态='2' order by 原总表, id");
const QString kSurveyedList = kColumns + QStringLiteral("where 入库状态='3' order by 原总表, id");
const QString kPairList = kColumns + QStringLiteral("where 入库状态='2' and 原总表=? and 新总表=? order by 原总表, id");
// The archive list takes each customer's new book and position while the row waits for its archive.
const EditRule kArchiveEdits{QStringLiteral("入库状态"), QStringLiteral("3"), {QStringLiteral("新属账本")},
                             {QStringLiteral("新账序号")}};
const char* const kMasterCombos[] = {"sCmbBoxFA1", "sCmbBoxFA2", "sCmbBoxFB1", "sCmbBoxFB2", "sCmbBoxFC1", "sCmbBoxFC2"};
}  // namespace

void TFrm_INRB::buildSplit()
{
    QGroupBox* p = buildMainPanel(QStringLiteral("F"),
                                  {{"分割申请", &TFrm_INRB::sButF1Click}, {"分割勘查", &TFrm_INRB::sButF2Click},
                                   {"分割归档", &TFrm_INRB::sButF3Click},
                                   {"删除用户", &TFrm_INRB::bsSkinSpeedButton1Click, "bsSkinSpeedButton1"}},
                                  true);

    struct Dialog {
        const char* name;
        const char* caption;
        const char* code;
        const char* submit;
        void (TFrm_INRB::*handler)();
    };
    const Dialog dialogs[] = {{"sPanFrmFA", "总表分割", "FA", "提交勘察", &TFrm_INRB::sButFA2Click},
                              {"sPanFrmFB", "勘察分割", "FB", "提交归档", &TFrm_INRB::sButFB2Click},
                              {"sPanFrmFC", "勘察归档", "FC", "归档入库", &TFrm_INRB::sButFC2Click}};
    for (const Dialog& d : dialogs) {
        const QString code = QString::fromLatin1(d.code);
        QGroupBox* box = buildDialog(p, QString::fromLatin1(d.name), QString::fromUtf8(d.caption));
        addCombo(box, QStringLiteral("sCmbBox") + code + QStringLiteral("1"), QStringLiteral("原总表"));
        addCombo(box, QStringLiteral("sCmbBox") + code + QStringLiteral("2"), QStringLiteral("新总表"));
        addButtons(box, QStringLiteral("sBut") + code + QStringLiteral("2"), QString::fromUtf8(d.submit),
                   QStringLiteral("sBut") + code + QStringLiteral("1"), d.handler);
    }

    addBusinessButton(QStringLiteral("bsSkinButton7"), QStringLiteral("总表分割"), &TFrm_INRB::bsSkinButton7Click);
}

void TFrm_INRB::bsSkinButton7Click()
{
    // The master-meter names are read before the business opens.
    if (!connectedOrTell())
        return;
    QStringList names;
    if (!form::readOrShow([&] { names = masterMeterNames(*SharedConnection); }))
        return;
    for (const char* name : kMasterCombos)
        form::fillCombo(control<QComboBox>(QString::fromLatin1(name)), names);
    openBusiness(QStringLiteral("F"), QStringLiteral("进入内部业务->用户分割系统"), kTable, kAppliedList,
                 QStringLiteral("分割管理"));
}

void TFrm_INRB::sButF1Click()
{
    if (!openListStep(Right::Applicant, QStringLiteral("sPanFrmFA"), kTable, kColumns + QStringLiteral("where 用户编号 is null")))
        return;
    setGridEditable(QStringLiteral("sDBGridF"), false);
    showStep(QStringLiteral("总表分割"));
}

void TFrm_INRB::finishSplitStep(const QString& code, int chars, Outcome (*step)(Connection&, const QString&, const QString&))
{
    const QString oldMaster = text(QStringLiteral("sCmbBox%1").arg(code) + QLatin1Char('1'));
    const QString newMaster = text(QStringLiteral("sCmbBox%1").arg(code) + QLatin1Char('2'));
    if (!finish(step(*SharedConnection, oldMaster, newMaster)))
        return;
    if (list(kTable, {kPairList, {oldMaster, newMaster}}))
        setColumnWidths(chars);
    closeSubPanel();
}

void TFrm_INRB::sButFA2Click()
{
    finishSplitStep(QStringLiteral("FA"), 15,
                    [](Connection& c, const QString& oldMaster, const QString& newMaster) { return applySplit(c, oldMaster, newMaster); });
}

void TFrm_INRB::bsSkinSpeedButton1Click()
{
    if (!rightOrTell(Right::Applicant))
        return;
    QTableView* view = grid(QStringLiteral("sDBGridF"));
    const int row = form::currentRow(view);
    if (row < 0)
        return;
    const QString name = MainQuery->text(row, QStringLiteral("户主姓名"));
    if (!Messages::ask(QStringLiteral("分割提示"), QStringLiteral("你确信用户[") + name + QStringLiteral("]不在分割之列?")))
        return;
    const int column = qMax(1, view->currentIndex().column());
    if (!finish(removeFromSplit(*SharedConnection, MainQuery->rowId(row))))
        return;
    if (!list(kTable, kAppliedList))
        return;
    // Back to the same position, or the last row when the list got shorter.
    const int back = qMin(row, MainQuery->rowCount() - 1);
    if (back >= 0)
        view->setCurrentIndex(MainQuery->index(back, column));
    setColumnWidths(10);
}

void TFrm_INRB::sButF2Click()
{
    if (!openListStep(Right::Surveyor, QStringLiteral("sPanFrmFB"), kTable, kAppliedList))
        return;
    showStep(QStringLiteral("勘察分割"));
}

void TFrm_INRB::sButFB2Click() { finishSplitStep(QStringLiteral("FB"), 10, surveySplit); }

void TFrm_INRB::sButF3Click()
{
    if (!openListStep(Right::MasterMeterKeeper, QStringLiteral("sPanFrmFC"), kTable, kSurveyedList))
        return;
    MainQuery->allowEdits(kArchiveEdits);
    setGridEditable(QStringLiteral("sDBGridF"), true);
    showStep(QStringLiteral("勘察归档"));
}

void TFrm_INRB::sButFC2Click()
{
    if (finish(archiveSplit(*SharedConnection, text(QStringLiteral("sCmbBoxFC1")), text(QStringLiteral("sCmbBoxFC2")))))
        relist(kTable, kSurveyedList, &kArchiveEdits);
}
