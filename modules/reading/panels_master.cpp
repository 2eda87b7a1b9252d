// The master reading panel (总表水量录入): the plan's statistics, the master readings, supply and loss.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "form_kit.h"
#include "mrdg_window.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "quorvel/workbook.h"
#include "readings.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;
using namespace quorvel::form;

namespace {
const QString kChoosePlan = QStringLiteral("选择计划");

// Shows "0" as nothing in the master grid.
class ZeroBlankDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        if (trimBlanks(value.toString()) == QLatin1String("0")) return QString();
        return QStyledItemDelegate::displayText(value, locale);
    }
};

}  // namespace

// Builds the master panel hidden, with a tool bar, the reading grid and the plan dialog that
// bsSkinButton6Click and sButE1Click later show.
void TFrm_MRDG::buildMasterPanel() {
    sPanFrmE = named(new QGroupBox(QStringLiteral("总表水量输入"), clientArea()), "sPanFrmE");
    auto* layout = new QVBoxLayout(sPanFrmE);
    toolBar(layout, {clickButton(sPanFrmE, "sButE1", QStringLiteral("录入示数"), &TFrm_MRDG::sButE1Click),
                     clickButton(sPanFrmE, "sButE2", QStringLiteral("已录总表"), &TFrm_MRDG::sButE2Click),
                     clickButton(sPanFrmE, "sButE3", QStringLiteral("未录总表"), &TFrm_MRDG::sButE3Click),
                     clickButton(sPanFrmE, "sButE4", QStringLiteral("导出列表"), &TFrm_MRDG::sButE4Click)});
    sGrid_E = named(new StringGrid(sPanFrmE), "sGrid_E");
    // The delegate changes only what is drawn: a cell holding "0" still holds the text "0", so
    // paintMasterGrid counts a zero reading as entered.
    sGrid_E->setItemDelegate(new ZeroBlankDelegate(sGrid_E));
    // Every key of the grid goes through sGrid_EKeyPress first; a false return leaves the key to
    // the grid's own handling.
    sGrid_E->keyHandler = [this](QKeyEvent* e) { return sGrid_EKeyPress(e->key(), e->text()); };
    layout->addWidget(sGrid_E, 1);
    sPanFrmE->hide();

    sPanFrm_EA = subPanel(sPanFrmE, "sPanFrm_EA", QStringLiteral("总表数据录入"), 360, 160);
    sCmbBoxE1 = named(new QComboBox(sPanFrm_EA), "sCmbBoxE1");
    sCmbBoxE1->setEditable(true);
    form::labelledRow(static_cast<QGridLayout*>(sPanFrm_EA->layout()), 0, QStringLiteral("抄表计划"), sCmbBoxE1);
    dialogButtons(sPanFrm_EA, 1, "sBut_EA2", QStringLiteral("确定"), &TFrm_MRDG::sBut_EA2Click, "sBut_EA1",
                  &TFrm_MRDG::sButCA1Click);
}

// The signal blocker keeps the refill of the plan box from firing its change signals while it is
// cleared and filled.
void TFrm_MRDG::bsSkinButton6Click() {
    if (!mayEnterReadings()) return;
    {
        const QSignalBlocker block(sCmbBoxE1);
        sCmbBoxE1->clear();
        sCmbBoxE1->addItems(openPlans());
    }
    sGrid_E->showTitlesOnly({"水表编号", "总表名称", "总表别名", "上期示数", "本期示数", "贴补水量", "供水总量", "实收水量",
                             "收费水量", "水费金额", "收费户数", "容量水费", "本期水损"},
                            {90, 90, 90, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60});
    // The placeholder text stands for no choice: sBut_EA2Click and masterList return at once while
    // it is shown.
    sCmbBoxE1->setEditText(kChoosePlan);
    showPanel(sPanFrmE, QStringLiteral("总表水量输入"));
}

void TFrm_MRDG::sButE1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    showSubPanel(sPanFrm_EA, QStringLiteral("总表数据录入"));
}

void TFrm_MRDG::paintMasterGrid() {
    // A row is painted when its column 5, the current reading, has text, so painted rows are the
    // ones already read.
    sGrid_E->paintRows([this](int r) { return !trimBlanks(sGrid_E->cell(5, r)).isEmpty(); });
}

void TFrm_MRDG::sBut_EA2Click() {
    const QString plan = trimBlanks(sCmbBoxE1->currentText());
    if (plan == kChoosePlan) return;
    // The statistics step must commit before the list is loaded; when it does not, its message or
    // error is shown and the grid keeps what it held.
    const Outcome out = computeMasterStatistics(*SharedConnection, plan);
    if (!out.written) {
        out.show();
        return;
    }
    try {
        QSqlQuery q = SharedConnection->exec(masterListSql(plan));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
    // The keyboard goes to the first reading cell before the dialog hides, which would hand it to the first
    // button of the window.
    sGrid_E->selectCell(5, 1);
    sGrid_E->setFocus();
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFrm_MRDG::masterList(bool read) {
    const QString plan = trimBlanks(sCmbBoxE1->currentText());
    if (plan == kChoosePlan) return;
    // The plan name is spliced into a table name, which cannot be a bound parameter, so it is
    // checked first.
    if (!isValidPlanName(plan)) {
        Messages::error(QStringLiteral("计划名称[") + plan + QStringLiteral("]不能用作表名"));
        return;
    }
    try {
        // With `read` true the list holds the masters that have a current reading, with false
        // those that have none; either list has fewer columns than the full one, so
        // sGrid_EKeyPress takes no keys on it.
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select 总表名称,上期计划,本期计划,上期示数,本期示数 from %1 where %2 order by 总表名称")
                .arg(masterTable(plan), read ? QStringLiteral("not(本期示数 is null)") : QStringLiteral("本期示数 is null")));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
}

void TFrm_MRDG::sButE4Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    // chooseSaveFile may be unset; an unset chooser and a cancelled choice both give an empty
    // name, and nothing is written.
    const QString chosen = chooseSaveFile ? chooseSaveFile() : QString();
    if (chosen.isEmpty()) return;
    ExportStringGridToExcel(sGrid_E, workbookFileName(chosen));
}

bool TFrm_MRDG::sGrid_EKeyPress(int key, const QString& text) {
    // Only the full list (thirteen columns) takes readings; the two short lists take no keys.
    if (sGrid_E->colCount() != 14 || sGrid_E->col() != 5 || sGrid_E->row() < 1) return false;
    if (isEnter(key)) {
        sGrid_E->endEdit();
        // The edit ends before the row is read, so the value just typed is in the cell
        // RecordMasterReading takes.
        RecordMasterReading(sGrid_E->row());
        return true;
    }
    return editCell(sGrid_E, key, text);
}

void TFrm_MRDG::RecordMasterReading(int r) {
    // Rows outside the data rows, the title row included, are ignored.
    if (r < 1 || r >= sGrid_E->rowCountAll()) return;
    const auto c = [&](int k) { return trimBlanks(sGrid_E->cell(k, r)); };
    MasterReading in;
    in.meter = c(1);
    in.master = c(2);
    if (in.master.isEmpty()) return;
    in.readingText = c(5);
    if (in.readingText.isEmpty()) return;
    in.plan = trimBlanks(sCmbBoxE1->currentText());
    // An empty previous reading: the meter's first, which supplies nothing; an empty subsidy: none.
    if (!c(4).isEmpty()) {
        long long previous = 0;
        // A previous reading or subsidy that is not a whole number stops the recording with
        // nothing stored.
        if (!wholeNumber(c(4), &previous)) return;
        in.previous = previous;
    }
    if (!c(6).isEmpty() && !wholeNumber(c(6), &in.subsidy)) return;
    const auto current = fields::strictWhole(in.readingText);
    in.current = current.value_or(0);
    // The row after r, held to the last row: with r 3 and four rows in all, nextRow is min(4, 3) =
    // 3.
    const int nextRow = std::min(r + 1, sGrid_E->rowCountAll() - 1);
    // A rollover is asked about only when both readings are numbers and the new one is lower, for
    // example 9990 before and 15 now; a no moves on to the next row with nothing stored.
    if (in.previous && current && in.current < *in.previous) {
        if (!Messages::askDefaultNo(QStringLiteral("水表示数提示"), masterRolloverQuestion(in.master))) {
            sGrid_E->selectCell(sGrid_E->col(), nextRow);
            return;
        }
        in.rollover = true;
    }
    const Outcome out = storeMasterReading(*SharedConnection, in);
    if (!out.written) {
        out.show();
        return;
    }
    // The column is saved before the reload, which refills the grid, and the next row is clamped
    // again against the new row count.
    const int column = sGrid_E->col();
    try {
        QSqlQuery q = SharedConnection->exec(masterListSql(in.plan));
        FillStringGridFromQuery(q, sGrid_E);
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    paintMasterGrid();
    sGrid_E->selectCell(column, std::min(r + 1, sGrid_E->rowCountAll() - 1));
}
