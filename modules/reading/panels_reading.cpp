// The customer reading panel (客户水量录入): the reading grid, its views, the charge computation and
// the release of a master meter for invoicing.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "lock_list.h"
#include "form_kit.h"
#include "mrdg_window.h"
#include "plan_tables.h"
#include "plans.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "quorvel/workbook.h"
#include "readings.h"
#include "settled_rows.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::reading;
using namespace quorvel::form;

namespace {
const QString kNoConditions = QStringLiteral("你还没有设置录入数据的条件,请设置!");

// The titles are both the grid headings and the selected columns, so their order fixes the cell
// indexes used in this file: cell 1 the customer, 2 the meter, 3 the name, 4 the master, 5 the
// previous reading, 6 the current reading, 8 the water charge and 9 the subsidy volume.
const QStringList& readingTitles() {
    static const QStringList titles{"用户编号", "水表编号", "用户姓名", "所属总表", "上期示数", "本期示数",
                                    "抄表水量", "抄表水费", "贴补水量", "贴补水费", "容量水费", "水资源费",
                                    "最小需量", "排污水费", "上期欠费", "滞纳金",   "收费方式"};
    return titles;
}

}  // namespace

// Builds the customer reading panel hidden, with its three dialogs for entry conditions, views and
// release for invoicing.
void TFrm_MRDG::buildReadingPanel() {
    sPanFrmD = named(new QGroupBox(QStringLiteral("用水量输入"), clientArea()), "sPanFrmD");
    auto* layout = new QVBoxLayout(sPanFrmD);
    auto* d1 = clickButton(sPanFrmD, "sButD1", QStringLiteral("录入示数"), &TFrm_MRDG::sButD1Click);
    auto* d2 = clickButton(sPanFrmD, "sButD2", QStringLiteral("导出列表"), &TFrm_MRDG::sButD2Click);
    auto* d4 = clickButton(sPanFrmD, "sButD4", QStringLiteral("已录用户"), &TFrm_MRDG::sButD4Click);
    auto* d3 = clickButton(sPanFrmD, "sButD3", QStringLiteral("未录用户"), &TFrm_MRDG::sButD3Click);
    sButD5 = clickButton(sPanFrmD, "sButD5", QStringLiteral("提交出票"), &TFrm_MRDG::sButD5Click);
    sButD5->hide();
    toolBar(layout, {d1, d2, d4, d3, sButD5});
    auto* labels = new QHBoxLayout;
    sLab_DJH = named(new QLabel(sPanFrmD), "sLab_DJH");
    sLab_DZB = named(new QLabel(sPanFrmD), "sLab_DZB");
    sLab_DSSZB = named(new QLabel(sPanFrmD), "sLab_DSSZB");
    for (QLabel* l : {sLab_DJH, sLab_DZB, sLab_DSSZB}) labels->addWidget(l);
    labels->addStretch(1);
    layout->addLayout(labels);
    sGrid_M = named(new StringGrid(sPanFrmD), "sGrid_M");
    sGrid_M->keyHandler = [this](QKeyEvent* e) { return sGrid_MKeyPress(e->key(), e->text()); };
    layout->addWidget(sGrid_M, 1);
    sPanFrmD->hide();
    // Leaving a cell computes the row left; previousRow is below 1 for the title row and for no
    // previous cell, and moving_ keeps the code's own moves from computing rows.
    connect(sGrid_M, &QTableWidget::currentCellChanged, this, [this](int, int, int previousRow, int previousColumn) {
        if (!moving_ && previousRow >= 1) sGrid_MSelectCell(previousColumn, previousRow);
    });
    // A move key at the grid's edge leaves the row as a move would.
    connect(sGrid_M, &StringGrid::editEndedInPlace, this, [this](int column, int row) {
        if (!moving_) sGrid_MSelectCell(column, row);
    });

    sPanFrmDA = subPanel(sPanFrmD, "sPanFrmDA", QStringLiteral("设置录入条件"), 420, 220);
    planBoxes(sPanFrmDA, "DA", {&sCmbBoxDA1, &sCmbBoxDA2, &sCmbBoxDA3});
    dialogButtons(sPanFrmDA, 3, "sButDA2", QStringLiteral("录入数据"), &TFrm_MRDG::sButDA2Click, "sButDA1",
                  &TFrm_MRDG::sButDA1Click);
    connect(sCmbBoxDA1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDA1Change);

    sPanFrmDB = subPanel(sPanFrmD, "sPanFrmDB", QStringLiteral("未录用户"), 420, 220);
    planBoxes(sPanFrmDB, "DB", {&sCmbBoxDB1, &sCmbBoxDB2, &sCmbBoxDB3}, true);
    // The book box of the view dialog offers books 1 to 12.
    for (int i = 1; i <= 12; ++i) sCmbBoxDB3->addItem(QString::number(i));
    dialogButtons(sPanFrmDB, 3, "sButDB2", QStringLiteral("查看"), &TFrm_MRDG::sButDB2Click, "sButDB1",
                  &TFrm_MRDG::sButCA1Click);
    connect(sCmbBoxDB1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDB1Change);

    sPanFrmDF = subPanel(sPanFrmD, "sPanFrmDF", QStringLiteral("总表用户提交出票"), 420, 220);
    planBoxes(sPanFrmDF, "DF", {&sCmbBoxDF1, &sCmbBoxDF2});
    dialogButtons(sPanFrmDF, 2, "bsSkinButton7", QStringLiteral("提交出票"), &TFrm_MRDG::bsSkinButton7Click,
                  "bsSkinButton8", &TFrm_MRDG::sButCA1Click);
    connect(sCmbBoxDF1, &QComboBox::currentIndexChanged, this, &TFrm_MRDG::sCmbBoxDF1Change);
}

void TFrm_MRDG::bsSkinButton5Click() {
    if (!mayEnterReadings()) return;
    sGrid_M->showTitlesOnly(readingTitles(), QList<int>(readingTitles().size(), 60));
    for (QLabel* l : {sLab_DJH, sLab_DZB, sLab_DSSZB}) l->clear();
    sLab_DZB->setToolTip(QString());
    showPanel(sPanFrmD, QStringLiteral("用水量输入"));
}

void TFrm_MRDG::sButD1Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDA1, openPlans());
    fillBox(sCmbBoxDA2, {});
    fillBox(sCmbBoxDA3, {});
    showSubPanel(sPanFrmDA, QStringLiteral("设置录入条件"));
}

void TFrm_MRDG::sCmbBoxDA1Change() {
    // The book numbers 1 to 5 are offered only when the plan's masters could be loaded.
    if (!fillPlanMasters(sCmbBoxDA1, sCmbBoxDA2, sCmbBoxDA1)) return;
    fillBox(sCmbBoxDA3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5")});
}

void TFrm_MRDG::setReadingLabels(const QString& plan, const QString& master, const QString& book) {
    sLab_DJH->setText(QStringLiteral("【录入计划:") + plan + QStringLiteral(" 】"));
    // The tool tip holds the plan wrapped as CB_<plan>_A, which readingPlan unwraps to get the
    // plan back.
    sLab_DJH->setToolTip(QStringLiteral("CB_") + plan + QStringLiteral("_A"));
    sLab_DZB->setText(QStringLiteral("【录入总表:") + master + QStringLiteral("】"));
    sLab_DZB->setToolTip(master);
    sLab_DSSZB->setText(QStringLiteral("【所属账本:") + book + QStringLiteral("】"));
    sLab_DSSZB->setToolTip(book);
}

bool TFrm_MRDG::loadReadingGrid(const QString& plan, const QString& master, const QString& book,
                                const QString& extra) {
    // The plan is spliced into a table name and must pass the check; master and book are bound as
    // parameters, and `extra` is one of two fixed filters or empty.
    if (!isValidPlanName(plan)) {
        Messages::error(QStringLiteral("计划名称[") + plan + QStringLiteral("]不能用作表名"));
        return false;
    }
    int loaded = 0;
    try {
        QSqlQuery q = SharedConnection->exec(
            QStringLiteral("select %1 from %2 where 所属总表 = ? and 所属账本 = ? %3 order by 本组序号")
                .arg(readingTitles().join(QLatin1Char(',')), customerTable(plan), extra),
            {master, book});
        // moving_ stays set while the grid is refilled, so the cell changes of the refill compute
        // nothing; the catch clears it too.
        moving_ = true;
        FillStringGridFromQuery(q, sGrid_M);
        moving_ = false;
        // Only rows with a customer number count as loaded.
        for (int r = 1; r < sGrid_M->rowCountAll(); ++r)
            if (!sGrid_M->cell(1, r).isEmpty()) ++loaded;
    } catch (const DbError& e) {
        moving_ = false;
        Messages::error(e.message());
        return false;
    }
    paintReadingGrid();
    moving_ = true;
    // The first selection is made under moving_ as well, so it triggers no computation.
    sGrid_M->selectCell(8, 1);
    moving_ = false;
    sGrid_M->setFocus();
    // The count is appended to the status text already in slot 2.
    setStatusText(2, statusText(2) + QStringLiteral("[当前用户数:") + QString::number(loaded) + QStringLiteral("]"));
    return true;
}

void TFrm_MRDG::paintReadingGrid() {
    // A row is painted once its water charge, column 8, has text, that is once it has been
    // computed.
    sGrid_M->paintRows([this](int r) { return !trimBlanks(sGrid_M->cell(8, r)).isEmpty(); });
}

void TFrm_MRDG::sButDA2Click() {
    const QString plan = trimBlanks(sCmbBoxDA1->currentText());
    const QString master = trimBlanks(sCmbBoxDA2->currentText());
    const QString book = trimBlanks(sCmbBoxDA3->currentText());
    if (plan.isEmpty() || master.isEmpty() || book.isEmpty()) {
        Messages::info(kHint, kNoConditions);
        return;
    }
    if (!loadReadingGrid(plan, master, book, QString())) return;
    setReadingLabels(plan, master, book);
    sPanFrmDA->hide();
    // The lock state is read from the plan box's tool tip; while the master is locked the key
    // handler takes no keys and ComputeCustomerCharges stores nothing.
    MasterLocked = isLocked(sCmbBoxDA1->toolTip(), master);
    if (MasterLocked) Messages::info(kHint, lockedMasterText());
}

void TFrm_MRDG::openView(const QString& caption) {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDB1, openPlans());
    fillBox(sCmbBoxDB2, {});
    sCmbBoxDB3->setEditText(QString());
    showSubPanel(sPanFrmDB, caption);
}

void TFrm_MRDG::sCmbBoxDB1Change() {
    fillPlanMasters(sCmbBoxDB1, sCmbBoxDB2, nullptr);
}

void TFrm_MRDG::sButDB2Click() {
    const QString plan = trimBlanks(sCmbBoxDB1->currentText());
    const QString master = trimBlanks(sCmbBoxDB2->currentText());
    const QString book = trimBlanks(sCmbBoxDB3->currentText());
    // The labels are set before the check, so they show the conditions even when they are refused.
    setReadingLabels(plan, master, book);
    if (plan.isEmpty() || master.isEmpty() || book.isEmpty()) {
        Messages::info(kHint, kNoConditions);
        return;
    }
    // The dialog's title, which openView sets with its caption, decides whether rows without or
    // with a current reading are listed.
    const QString extra = sPanFrmDB->title() == QStringLiteral("未录用户") ? QStringLiteral("and 本期示数 is null")
                                                                          : QStringLiteral("and not(本期示数 is null)");
    if (!loadReadingGrid(plan, master, book, extra)) return;
    sPanFrmDB->hide();
}

bool TFrm_MRDG::sGrid_MKeyPress(int key, const QString& text) {
    // Row 0 holds the titles: no key reaches it.
    if (sGrid_M->col() != 6 || sGrid_M->row() < 1 || MasterLocked) return false;
    if (isEnter(key)) {
        // The value is taken: the next key starts a new edit.
        sGrid_M->endEdit();
        // ComputeCustomerCharges takes the row after the current one, so r inside it is the
        // current row and a stored reading moves the cursor down one row.
        ComputeCustomerCharges(MasterLocked, sGrid_M->row() + 1, 6, true);
        return true;
    }
    return editCell(sGrid_M, key, text);
}

// Runs once the cursor has moved: the row left is checked and computed, and the clerk's move stands, so that
// what is typed next goes to the row the clerk chose.
void TFrm_MRDG::sGrid_MSelectCell(int column, int row) {
    // Rows outside the data rows, the title row included, are ignored, and a row with no current
    // reading is left alone.
    if (row < 1 || row >= sGrid_M->rowCountAll()) return;
    const QString prev = trimBlanks(sGrid_M->cell(5, row));
    const QString cur = trimBlanks(sGrid_M->cell(6, row));
    if (cur.isEmpty()) return;
    // A reading that is no number goes on to the computation, which refuses it; a row without a previous
    // reading has nothing to roll over.
    const auto current = fields::strictWhole(cur);
    // A lower reading than the previous one, for example 12 after 9985, asks the rollover
    // question; a previous reading that is no number converts to 0 here.
    if (!prev.isEmpty() && current && *current < prev.toLongLong()) {
        // A settled row is not asked about: it keeps its reading.
        if (keepStoredRow(row)) return;
        const QString question = QStringLiteral("用户[") + trimBlanks(sGrid_M->cell(3, row)) +
                                 QStringLiteral("]输入的水表示数小于上期水表示数，如果示水表翻转请按”是“");
        if (!Messages::askDefaultNo(QStringLiteral("水表示数提示"), question)) {
            // Not a rollover: the clerk goes back to retype this customer's reading.
            moving_ = true;
            // The move back is made under moving_ so that it does not call this method again, and
            // the cell is then emptied for retyping.
            sGrid_M->selectCell(6, row);
            moving_ = false;
            sGrid_M->setCell(6, row, QString());
            return;
        }
        // A rollover: the row is computed and stored as after Enter, and the move stands.
        ComputeCustomerCharges(MasterLocked, row + 1, 6, false, true);
        return;
    }
    // Leaving any other column computes nothing: only a move out of the reading column takes the
    // row.
    if (column == 6) ComputeCustomerCharges(MasterLocked, row + 1, 6, false);
}

void TFrm_MRDG::showStoredReading(int r, const QVariant& stored) {
    // A null or missing value shows an empty cell; any other value is shown rounded to zero
    // decimal places.
    sGrid_M->setCell(6, r, stored.isNull() || !stored.isValid()
                               ? QString()
                               : QString::number(Decimal::fromVariant(stored).rounded(0).toLongLong()));
}

bool TFrm_MRDG::keepStoredRow(int r) {
    const QString customer = trimBlanks(sGrid_M->cell(1, r));
    StoredCustomerRow stored;
    try {
        // The settled and held state is read from the table, not the grid; on a database error the
        // row is kept as it is, so the caller stores nothing.
        stored = storedCustomerRow(*SharedConnection, readingPlan(), customer, trimBlanks(sGrid_M->cell(2, r)));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return true;
    }
    // A row neither settled nor held is not kept, and the caller goes on with the typed reading.
    if (!stored.settled && stored.held.isEmpty()) return false;
    const QString before = trimBlanks(sGrid_M->cell(6, r));
    showStoredReading(r, stored.reading);
    // Passing over a settled or held row that nobody typed into says nothing.
    if (before != trimBlanks(sGrid_M->cell(6, r)))
        Messages::info(kHint, stored.settled ? settledReadingText(customer) : stored.held);
    return true;
}

QString TFrm_MRDG::readingPlan() const {
    QString plan = trimBlanks(sLab_DJH->toolTip());
    // With the tool tip "CB_X_A" of size 6, mid(3, 1) gives "X"; a tool tip without both marks is
    // returned as it is.
    if (plan.startsWith(QLatin1String("CB_")) && plan.endsWith(QLatin1String("_A"))) plan = plan.mid(3, plan.size() - 5);
    return plan;
}

// Computes and stores the charges of row next - 1; moveTo clamps its row to the last row and sets
// moving_ so the move triggers no further computation.
void TFrm_MRDG::ComputeCustomerCharges(bool locked, int next, int column, bool onEnter, bool rolloverConfirmed) {
    const int r = next - 1;
    const auto moveTo = [this](int c, int row) {
        moving_ = true;
        sGrid_M->selectCell(c, std::min(row, sGrid_M->rowCountAll() - 1));
        moving_ = false;
    };
    if (locked) {
        // A locked master stores nothing; only Enter still moves the cursor on.
        if (onEnter) moveTo(column, next + 1);
        return;
    }
    const auto c = [&](int k) { return trimBlanks(sGrid_M->cell(k, r)); };
    const QString id = c(1);
    if (id.isEmpty()) return;
    const QString cur = c(6);
    if (cur.isEmpty()) return;
    CustomerReading in;
    in.plan = readingPlan();
    in.master = c(4);
    in.customer = id;
    in.meter = c(2);
    in.readingText = cur;
    // An empty previous reading: the meter's first reading, which the unit bills no water for.
    const bool hasPrevious = !c(5).isEmpty();
    in.hasPrevious = hasPrevious;
    // A previous reading or subsidy that is not a whole number stops the computation, and the
    // reading cell is reset to what the table holds.
    if ((hasPrevious && !wholeNumber(c(5), &in.previous)) || !wholeNumber(c(9), &in.subsidy)) {
        // Nothing is stored: the cell shows what the table holds.
        try {
            showStoredReading(r, storedCustomerRow(*SharedConnection, in.plan, in.customer, in.meter).reading);
        } catch (const DbError& e) {
            Messages::error(e.message());
        }
        return;
    }
    // The unit checks the reading itself; only a reading that is a number can ask the rollover question.
    const auto current = fields::strictWhole(cur);
    in.current = current.value_or(0);
    // The question is asked only when both readings are numbers and the new one is lower; a
    // settled or held row keeps its reading without being asked.
    if (hasPrevious && current && in.previous > in.current) {
        if (!rolloverConfirmed) {
            if (keepStoredRow(r)) return;
            if (!Messages::askDefaultNo(QStringLiteral("水表示数提示"), customerRolloverQuestion(c(3)))) {
                // A no sends the cursor back to this row's reading cell and empties it for
                // retyping.
                moveTo(6, r);
                sGrid_M->setCell(6, r, QString());
                return;
            }
        }
        in.rollover = true;
    }
    const CustomerReadingResult result = storeCustomerReading(*SharedConnection, in);
    if (!result.outcome.written) {
        // A refused reading is not kept in the grid: the cells show what the table holds.
        if (result.outcome.error.isEmpty()) {
            showStoredReading(r, result.stored);
            // When the refusal came with the stored start reading, column 5 is reset to it as
            // well, empty when it is null.
            if (result.storedStart.isValid())
                sGrid_M->setCell(5, r, result.storedStart.isNull()
                                           ? QString()
                                           : QString::number(Decimal::fromVariant(result.storedStart).rounded(0).toLongLong()));
        }
        // A settled or held row passed over as it stands says nothing, and Enter goes on past it.
        if ((result.settled || result.held) && c(6) == cur) {
            if (onEnter) moveTo(column, next);
            return;
        }
        result.outcome.show();
        return;
    }
    const ChargeItems& it = result.items;
    // The computed items fill columns 7, 8 and 10 to 14; the subsidy volume in column 9 keeps what
    // was typed.
    sGrid_M->setCell(7, r, QString::number(it.volume));
    sGrid_M->setCell(8, r, it.water.toString());
    sGrid_M->setCell(10, r, it.subsidy.toString());
    sGrid_M->setCell(11, r, it.capacity.toString());
    sGrid_M->setCell(12, r, it.resource.toString());
    sGrid_M->setCell(13, r, it.minimum.toString());
    sGrid_M->setCell(14, r, it.sewage.toString());
    paintReadingGrid();
    if (onEnter) moveTo(column, next);
}

// Release for invoicing.

void TFrm_MRDG::sButD5Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    fillBox(sCmbBoxDF1, openPlans());
    fillBox(sCmbBoxDF2, {});
    showSubPanel(sPanFrmDF, QStringLiteral("总表用户提交出票"));
}

void TFrm_MRDG::sCmbBoxDF1Change() {
    fillPlanMasters(sCmbBoxDF1, sCmbBoxDF2, sCmbBoxDF2);
}

void TFrm_MRDG::bsSkinButton7Click() {
    const QString plan = trimBlanks(sCmbBoxDF1->currentText());
    // The release is written first; only after it commits is the lock list reloaded and the dialog
    // closed.
    const Outcome out = releaseMaster(*SharedConnection, plan, trimBlanks(sCmbBoxDF2->currentText()));
    if (!out.written) {
        out.show();
        return;
    }
    QStringList masters;
    QString locks;
    // The master box's tool tip takes the plan's updated lock list from planRange.
    if (planRange(plan, &masters, &locks)) sCmbBoxDF2->setToolTip(locks);
    if (CurrentSubPanel) CurrentSubPanel->hide();
}

void TFrm_MRDG::sButD2Click() {
    if (CurrentSubPanel) CurrentSubPanel->hide();
    // A reading still being typed is taken or refused first, as leaving its row would: the list exports
    // only readings the table holds.
    if (sGrid_M->editing()) {
        const int row = sGrid_M->row();
        sGrid_M->endEdit();
        sGrid_MSelectCell(6, row);
    }
    const QString chosen = chooseSaveFile ? chooseSaveFile() : QString();
    if (chosen.isEmpty()) return;
    ExportStringGridToExcel(sGrid_M, workbookFileName(chosen));
}
