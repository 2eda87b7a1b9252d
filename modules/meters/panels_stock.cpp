// Search, edit and delete on the stock grid.
#include <QLabel>
#include <QCalendarWidget>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTableView>

#include "form_kit.h"
#include "mtrm_window.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

using namespace quorvel;
using namespace quorvel::mtrm;

// Builds the search dialog CB and the edit dialog CC, both as children of the stock panel.
void TFrm_MTRM::buildStockDialogs()
{
    sPanFrm_CB = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CB"));
    auto* grid = new QGridLayout(sPanFrm_CB);
    sCmbBox_CB1 = form::labelledCombo(grid, 0, QStringLiteral("选择条件："), QStringLiteral("sCmbBox_CB1"), false);
    sEdit_CB1 = form::labelledEdit(grid, 1, QStringLiteral("输入条件："), QStringLiteral("sEdit_CB1"));
    // searchModes returns the two mode buttons; the search treats sCheckBox_CB2 being checked as a
    // fuzzy match.
    std::tie(sCheckBox_CB1, sCheckBox_CB2) = form::searchModes(sPanFrm_CB, QStringLiteral("sCheckBox_CB1"), QStringLiteral("sCheckBox_CB2"));
    grid->addWidget(sCheckBox_CB1, 2, 0);
    grid->addWidget(sCheckBox_CB2, 2, 1);
    std::tie(sBut_CB2, sBut_CB1) = dialogButtons(grid, 3, QStringLiteral("sBut_CB2"), QStringLiteral("查找"),
                                                 QStringLiteral("sBut_CB1"), &TFrm_MTRM::sBut_CB2Click,
                                                 &TFrm_MTRM::sBut_CB1Click);

    sPanFrm_CC = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CC"));
    grid = new QGridLayout(sPanFrm_CC);
    // The edit dialog reuses the seven meter rows. The number and calibration boxes are read-only,
    // since the update is keyed by the loaded row's id.
    std::tie(sEdit_CC1, sCmbBox_CC1, sEdit_CC2, sEdit_CC3, sEdit_CC4, sEdit_CC5, sEdit_CC6) =
        meterRows(grid, QStringLiteral("CC"), QStringLiteral("水表编号："), QStringLiteral("最大示数："));
    sEdit_CC1->setReadOnly(true);
    sEdit_CC5->setReadOnly(true);
    useKeyFilter(sEdit_CC3);
    useKeyFilter(sEdit_CC5);
    // Close reuses sBut_CA1Click, which only closes the open sub-panel.
    std::tie(sBut_CC2, sBut_CC1) = dialogButtons(grid, 7, QStringLiteral("sBut_CC2"), QStringLiteral("修改"),
                                                 QStringLiteral("sBut_CC1"), &TFrm_MTRM::sBut_CC2Click,
                                                 &TFrm_MTRM::sBut_CA1Click);
}

// Offers the grid's column names as search keys, starting from field 1 because field 0 is the row
// id. If the query has no record yet, it falls back to stockColumns().
void TFrm_MTRM::sBut_C4Click()
{
    sEdit_CB1->clear();
    {
        const QSignalBlocker block(sCmbBox_CB1);
        sCmbBox_CB1->clear();
        // The titles of the grid's columns, left to right (the hidden id is no column of the grid).
        const QSqlRecord columns = stockQuery->record();
        for (int c = 1; c < columns.count(); ++c)
            sCmbBox_CB1->addItem(columns.fieldName(c));
        if (columns.isEmpty())
            sCmbBox_CB1->addItems(stockColumns());
        // No column is chosen until the clerk picks one.
        sCmbBox_CB1->setCurrentIndex(-1);
    }
    openSubPanel(sPanFrm_CB, QStringLiteral("查找水表"));
}

void TFrm_MTRM::sBut_CB1Click() { closeSubPanel(); }

void TFrm_MTRM::sBut_CB2Click()
{
    // searchList builds the list from the key, the value and the fuzzy flag. A refusal is shown
    // and the dialog stays open. If open fails, it has already shown its own error, and the dialog
    // also stays open.
    Search search;
    search.key = trimBlanks(sCmbBox_CB1->currentText());
    search.value = trimBlanks(sEdit_CB1->text());
    search.fuzzy = sCheckBox_CB2->isChecked();
    StockList list;
    Outcome refusal;
    if (!searchList(SharedConnection->dialect(), search, &list, &refusal)) {
        report(refusal, nullptr);
        return;
    }
    if (!stockQuery->open(SharedConnection, list))
        return;
    refreshGridWidths();
    closeSubPanel();
}

// Loads the current row, or row 0 when no cell is current, into the edit dialog. On an empty grid
// the row is -1, so every box is emptied and the stored id is an invalid QVariant.
void TFrm_MTRM::sBut_C2Click()
{
    const int row = currentStockRow();
    sEdit_CC1->setText(stockQuery->text(row, QStringLiteral("水表编号")));
    sCmbBox_CC1->setEditText(stockQuery->text(row, QStringLiteral("规格型号")));
    sEdit_CC2->setText(stockQuery->text(row, QStringLiteral("初始示数")));
    sEdit_CC3->setText(stockQuery->text(row, QStringLiteral("最大示数")));
    sEdit_CC4->setText(stockQuery->text(row, QStringLiteral("初始日期")));
    sEdit_CC5->setText(stockQuery->text(row, QStringLiteral("最近校验")));
    sEdit_CC6->setText(stockQuery->text(row, QStringLiteral("生产厂家")));
    // The update goes to the row that was loaded.
    sPanFrm_CC->setProperty("rowId", stockQuery->rowId(row));
    sMCalendar_CA->setSelectedDate(QDate::currentDate());
    openSubPanel(sPanFrm_CC, QStringLiteral("修改信息"));
}

// The update is keyed by the id saved when the dialog was filled, not by the grid's current row,
// so moving the selection in between does not change which meter is written.
void TFrm_MTRM::sBut_CC2Click()
{
    const EditInput in{sPanFrm_CC->property("rowId"),     trimBlanks(sEdit_CC1->text()),
                       trimBlanks(sCmbBox_CC1->currentText()), trimBlanks(sEdit_CC2->text()),
                       trimBlanks(sEdit_CC3->text()),         trimBlanks(sEdit_CC4->text()),
                       trimBlanks(sEdit_CC5->text()),         trimBlanks(sEdit_CC6->text()),
                       today()};
    if (!report(editMeter(*SharedConnection, in), sPanFrm_CC))
        return;
    openStockList();
    closeSubPanel();
}

// Checks the meter's state before asking, then asks for confirmation, then deletes by row id and
// reloads. A refused state or a "no" answer stops before any write.
void TFrm_MTRM::sBut_C3Click()
{
    const int row = currentStockRow();
    const QString state = trimBlanks(stockQuery->text(row, QStringLiteral("水表状态")));
    const Outcome refusal = deletionRefusal(state);
    if (refusal.refused) {
        report(refusal, nullptr);
        return;
    }
    const QString number = trimBlanks(stockQuery->text(row, QStringLiteral("水表编号")));
    if (!Messages::ask(QStringLiteral("删除提示"), deletionQuestion(number)))
        return;
    if (!report(deleteMeter(*SharedConnection, stockQuery->rowId(row)), nullptr))
        return;
    openStockList();
}

// Returns the current cell's row; with no current cell, returns row 0 if there are rows and -1 if
// there are none. For example, an unselected grid of 5 rows gives 0, and an empty grid gives -1.
int TFrm_MTRM::currentStockRow() const
{
    const QModelIndex current = sDBGrid_C->currentIndex();
    if (current.isValid())
        return current.row();
    return stockQuery->rowCount() > 0 ? 0 : -1;
}
