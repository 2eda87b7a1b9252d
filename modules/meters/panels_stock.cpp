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

void TFrm_MTRM::buildStockDialogs()
{
    sPanFrm_CB = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CB"));
    auto* grid = new QGridLayout(sPanFrm_CB);
    sCmbBox_CB1 = form::labelledCombo(grid, 0, QStringLiteral("选择条件："), QStringLiteral("sCmbBox_CB1"), false);
    sEdit_CB1 = form::labelledEdit(grid, 1, QStringLiteral("输入条件："), QStringLiteral("sEdit_CB1"));
    std::tie(sCheckBox_CB1, sCheckBox_CB2) = form::searchModes(sPanFrm_CB, QStringLiteral("sCheckBox_CB1"), QStringLiteral("sCheckBox_CB2"));
    grid->addWidget(sCheckBox_CB1, 2, 0);
    grid->addWidget(sCheckBox_CB2, 2, 1);
    sBut_CB2 = form::button(sPanFrm_CB, QStringLiteral("sBut_CB2"), QStringLiteral("查找"), true);
    sBut_CB1 = form::button(sPanFrm_CB, QStringLiteral("sBut_CB1"), QStringLiteral("关闭"), true);
    grid->addWidget(sBut_CB2, 3, 0);
    grid->addWidget(sBut_CB1, 3, 1);
    connect(sBut_CB2, &QPushButton::clicked, this, [this] { sBut_CB2Click(); });
    connect(sBut_CB1, &QPushButton::clicked, this, [this] { sBut_CB1Click(); });

    sPanFrm_CC = form::dialogPanel(sPanFrmC, QStringLiteral("sPanFrm_CC"));
    grid = new QGridLayout(sPanFrm_CC);
    sEdit_CC1 = form::labelledEdit(grid, 0, QStringLiteral("水表编号："), QStringLiteral("sEdit_CC1"));
    sCmbBox_CC1 = form::labelledCombo(grid, 1, QStringLiteral("规格型号："), QStringLiteral("sCmbBox_CC1"), true);
    sEdit_CC2 = form::labelledEdit(grid, 2, QStringLiteral("初始示数："), QStringLiteral("sEdit_CC2"));
    sEdit_CC3 = form::labelledEdit(grid, 3, QStringLiteral("最大示数："), QStringLiteral("sEdit_CC3"));
    sEdit_CC4 = form::labelledEdit(grid, 4, QStringLiteral("初始日期："), QStringLiteral("sEdit_CC4"));
    sEdit_CC5 = form::labelledEdit(grid, 5, QStringLiteral("最近校验："), QStringLiteral("sEdit_CC5"));
    sEdit_CC6 = form::labelledEdit(grid, 6, QStringLiteral("生产厂家："), QStringLiteral("sEdit_CC6"));
    sEdit_CC1->setReadOnly(true);
    sEdit_CC5->setReadOnly(true);
    useKeyFilter(sEdit_CC3);
    useKeyFilter(sEdit_CC5);
    sBut_CC2 = form::button(sPanFrm_CC, QStringLiteral("sBut_CC2"), QStringLiteral("修改"), true);
    sBut_CC1 = form::button(sPanFrm_CC, QStringLiteral("sBut_CC1"), QStringLiteral("关闭"), true);
    grid->addWidget(sBut_CC2, 7, 0);
    grid->addWidget(sBut_CC1, 7, 1);
    connect(sBut_CC2, &QPushButton::clicked, this, [this] { sBut_CC2Click(); });
    connect(sBut_CC1, &QPushButton::clicked, this, [this] { sBut_CA1Click(); });
}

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

void TFrm_MTRM::sBut_CC2Click()
{
    EditInput in;
    in.id = sPanFrm_CC->property("rowId");
    in.number = trimBlanks(sEdit_CC1->text());
    in.model = trimBlanks(sCmbBox_CC1->currentText());
    in.initialReading = trimBlanks(sEdit_CC2->text());
    in.largest = trimBlanks(sEdit_CC3->text());
    in.initialDate = trimBlanks(sEdit_CC4->text());
    in.lastCalibration = trimBlanks(sEdit_CC5->text());
    in.maker = trimBlanks(sEdit_CC6->text());
    in.today = today();
    if (!report(editMeter(*SharedConnection, in), sPanFrm_CC))
        return;
    openStockList();
    closeSubPanel();
}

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

int TFrm_MTRM::currentStockRow() const
{
    const QModelIndex current = sDBGrid_C->currentIndex();
    if (current.isValid())
        return current.row();
    return stockQuery->rowCount() > 0 ? 0 : -1;
}
