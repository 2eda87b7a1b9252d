// 序号调整 (panel N): the reading order of one master meter.
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "form_kit.h"
#include "busm_window.h"
#include "quorvel/connection.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "reading_order.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::form;

// Builds panel N as a grid whose row headers can be dragged, with two sub-forms: one picks the
// master meter, and the other types a new position for one customer.
void TFrm_BUSM::buildReadingOrderPanel()
{
    sPanFrmN = mainPanel(clientArea(), QStringLiteral("sPanFrmN"));
    QVBoxLayout* layout = toolPanel(sPanFrmN, {{"sBut_N1", "用户确认", [this] { sBut_N1Click(); }},
                                               {"sBut_N2", "保存调整", [this] { sBut_N2Click(); }}});
    sGrid_N = new QTableWidget(sPanFrmN);
    sGrid_N->setObjectName(QStringLiteral("sGrid_N"));
    sGrid_N->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sGrid_N->verticalHeader()->setSectionsMovable(true);
    // The sectionMoved handler gets the logical index and the old and new visual positions. Visual
    // positions always match rows here, because each drag is undone at once.
    connect(sGrid_N->verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // Put the visual order back and move the data instead.
        const QSignalBlocker blocker(sGrid_N->verticalHeader());
        // QSignalBlocker stops this undoing move from raising sectionMoved again and re-entering
        // the handler.
        sGrid_N->verticalHeader()->moveSection(to, from);
        sGrid_NRowMoved(from, to);
    });
    // A click anywhere in a row opens that row's position form through sGrid_NClick.
    connect(sGrid_N, &QTableWidget::cellClicked, this, [this](int row, int) { sGrid_NClick(row); });
    layout->addWidget(sGrid_N);
    resetOrderGrid(0);

    sPanFrm_N1 = buildForm(sPanFrmN, QStringLiteral("sPanFrm_N1"), 280, 110,
                           {{"总表名称", "sCmbBox_N11", FormField::Combo}},
                           {{"sBut_N11", "确定", [this] { sBut_N11Click(); }}});
    sCmbBox_N11 = control<QComboBox>("sCmbBox_N11");
    sPanFrm_N2 = buildForm(sPanFrmN, QStringLiteral("sPanFrm_N2"), 280, 130, {{"用户编号", "sEdit_N21"}, {"新序号", "sEdit_N22"}},
                           {{"bsSkinButton18", "确定", [this] { bsSkinButton18Click(); }}});
    sEdit_N21 = control<QLineEdit>("sEdit_N21");
    sEdit_N21->setReadOnly(true);
    sEdit_N22 = control<QLineEdit>("sEdit_N22");
    // Only digits can be typed. The field can still be empty, and then toInt fails in
    // bsSkinButton18Click.
    sEdit_N22->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sEdit_N22));
}

// Rebuilds an empty grid with a header in row 0 and at least one more row. A negative count gives
// 5 columns and four titles, and any other count gives 6 columns with 新本组序号 too. For example, 0
// gives 6 columns and 2 rows. Column 0 gets no title.
void TFrm_BUSM::resetOrderGrid(int customerRows)
{
    sGrid_N->clear();
    sGrid_N->setColumnCount(customerRows < 0 ? 5 : 6);
    sGrid_N->setRowCount(1 + std::max(1, customerRows));
    const QStringList titles{QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("总表名称"),
                             QStringLiteral("原本组序号"), QStringLiteral("新本组序号")};
    for (int c = 0; c < sGrid_N->columnCount() - 1; ++c)
        setCell(sGrid_N, 0, c + 1, titles[c]);
    // The six widths cover the widest case. Column 0 is 10 px wide and has no title.
    const int widths[] = {10, 70, 70, 80, 90, 90};
    for (int c = 0; c < sGrid_N->columnCount(); ++c)
        sGrid_N->setColumnWidth(c, widths[c]);
}

void TFrm_BUSM::bsSkinButton17Click()
{
    // Opens without testing the connection or a right and writes no log row.
    closeMainPanel();
    // The combo is filled only when the shared connection is open. Otherwise it keeps the entries
    // it had.
    if (SharedConnection && SharedConnection->isOpen())
        FillComboFromQuery(sCmbBox_N11, QStringLiteral("select 总表名称 from D_总表信息 order by 总表名称"));
    resetOrderGrid(0);
    CurrentPanel = sPanFrmN;
    sPanFrmN->setTitle(QStringLiteral("本组序号调整"));
    fillClientArea(sPanFrmN);
    setStatusText(2, QStringLiteral("工作模块:本组序号调整"));
    sPanFrmN->show();
    sPanFrmN->raise();
}

void TFrm_BUSM::sBut_N1Click()
{
    closeSubPanel();
    clearText(sCmbBox_N11);
    openSubPanel(sPanFrm_N1, QStringLiteral("用户确认"));
}

// Does nothing when no master meter is chosen. Otherwise it loads that meter's customers and
// numbers them 1..n in load order in column 4, so each number equals its row.
void TFrm_BUSM::sBut_N11Click()
{
    const QString master = sCmbBox_N11->currentText();
    if (master.isEmpty())
        return;
    QList<OrderRow> rows;
    if (!readOrShow([&] { rows = loadReadingOrder(*SharedConnection, master); }))
        return;
    sGrid_N->clear();
    sGrid_N->setColumnCount(5);
    sGrid_N->setRowCount(1 + std::max<qsizetype>(1, rows.size()));
    const QStringList titles{QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("总表名称"), QStringLiteral("本组序号")};
    for (int c = 0; c < 4; ++c)
        setCell(sGrid_N, 0, c + 1, titles[c]);
    for (int r = 0; r < rows.size(); ++r) {
        setCell(sGrid_N, r + 1, 1, rows[r].customer);
        setCell(sGrid_N, r + 1, 2, rows[r].name);
        setCell(sGrid_N, r + 1, 3, rows[r].master);
        setCell(sGrid_N, r + 1, 4, QString::number(r + 1));
    }
    closeSubPanel();
}

// Moves the customer in row `from` to row `to` and shifts the rows between. For example, with from
// 2 and to 5, rows 3 to 5 move up to rows 2 to 4, and the old row 2 lands in row 5. Column 4 of
// rows 2 to 5 is then renumbered 2 to 5, keeping each number equal to its row. Row 0 (the header)
// and rows outside the grid are refused.
void TFrm_BUSM::sGrid_NRowMoved(int from, int to)
{
    if (from < 1 || to < 1 || from >= sGrid_N->rowCount() || to >= sGrid_N->rowCount())
        return;
    QStringList moved;
    for (int c = 1; c <= 3; ++c)
        moved << cellText(sGrid_N, from, c);
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step)
        for (int c = 1; c <= 3; ++c)
            setCell(sGrid_N, r, c, cellText(sGrid_N, r + step, c));
    for (int c = 1; c <= 3; ++c)
        setCell(sGrid_N, to, c, moved[c - 1]);
    for (int r = std::min(from, to); r <= std::max(from, to); ++r)
        setCell(sGrid_N, r, 4, QString::number(r));
}

// Ignores the header and empty rows. The row's current number is kept in sEdit_N22's tooltip, and
// bsSkinButton18Click reads it back.
void TFrm_BUSM::sGrid_NClick(int row)
{
    if (row < 1 || cellText(sGrid_N, row, 1).isEmpty())
        return;
    closeSubPanel();
    sEdit_N21->setText(cellText(sGrid_N, row, 1));
    sEdit_N22->clear();
    sEdit_N22->setToolTip(cellText(sGrid_N, row, 4));
    openSubPanel(sPanFrm_N2, QStringLiteral("修改【") + cellText(sGrid_N, row, 2) + QStringLiteral("】的本组序号"));
}

// Reads the new position from the field and the old one from the tooltip, and the move is rejected
// unless both are integers. The error text quotes only the typed value.
void TFrm_BUSM::bsSkinButton18Click()
{
    bool okNew = false, okOld = false;
    const int target = sEdit_N22->text().toInt(&okNew);
    const int old = sEdit_N22->toolTip().toInt(&okOld);
    if (!okNew || !okOld) {
        Messages::error(quorvel::notIntegerText(sEdit_N22->text()));
        return;
    }
    // A position outside the listed customers is refused rather than writing past the last row.
    const int last = sGrid_N->rowCount() - 1;
    if (target < 1 || target > last) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("新序号必须在1到%1之间!").arg(last));
        return;
    }
    // old works as a row index because column 4 always holds the row's own number.
    sGrid_NRowMoved(old, target);
    closeSubPanel();
}

// Saves column 4 as the new position of every row below the header. Nothing happens when the first
// row has no customer. On success the grid goes back to an empty header, and on failure it stays
// as it is for another try.
void TFrm_BUSM::sBut_N2Click()
{
    if (cellText(sGrid_N, 1, 1).isEmpty())
        return;
    QList<OrderRow> rows;
    for (int r = 1; r < sGrid_N->rowCount(); ++r)
        rows.append({cellText(sGrid_N, r, 1), cellText(sGrid_N, r, 2), cellText(sGrid_N, r, 3), cellText(sGrid_N, r, 4)});
    const Outcome outcome = saveReadingOrder(*SharedConnection, rows);
    outcome.show();
    if (!outcome.done())
        return;
    sGrid_N->clear();
    sGrid_N->setColumnCount(5);
    sGrid_N->setRowCount(2);
    const QStringList titles{QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("总表名称"), QStringLiteral("本组序号")};
    for (int c = 0; c < 4; ++c)
        setCell(sGrid_N, 0, c + 1, titles[c]);
}
