/*
 * A table widget for the reading panels, with titles in row 0 and a narrow column 0 that keys and
 * clicks never enter. Editing happens without any editor: the panel's key handler calls editCell,
 * which types into or restores the current cell through typeText, backspace and cancelEdit. An
 * edit is tied to the cell where it began, so moving the cursor closes it. FillStringGridFromQuery
 * loads a query result into the grid, and ExportStringGridToExcel writes the grid's contents out
 * to a workbook.
 */
#include "string_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

#include "quorvel/messages.h"
#include "quorvel/texts.h"
#include "quorvel/workbook.h"

namespace quorvel::reading {

// The headers are hidden because row 0 carries the titles as data. NoEditTriggers keeps Qt's
// editor closed, and any move of the current cell ends an open edit.
StringGrid::StringGrid(QWidget* parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(this, &QTableWidget::currentCellChanged, this, [this] { endEdit(); });
}

QString StringGrid::cell(int column, int row) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

// Items are created on demand, enabled and selectable but never editable, so text only changes
// through this call.
void StringGrid::setCell(int column, int row, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, it);
    }
    it->setText(text);
}

// Remembers the cell and its text when the edit opens, so cancelEdit can restore it; an edit
// already open on the current cell is kept.
void StringGrid::beginEdit() {
    if (editing()) return;
    editRow_ = currentRow();
    editColumn_ = currentColumn();
    stored_ = cell(editColumn_, editRow_);
}

// Whether the edit is fresh is read before beginEdit opens it. For a cell holding "120", typing 5
// then 3 gives "5", then "53".
void StringGrid::typeText(const QString& text) {
    const bool fresh = !editing();
    beginEdit();
    setCell(editColumn_, editRow_, fresh ? text : cell(editColumn_, editRow_) + text);
}

// Opens an edit without replacing the text: "120" becomes "12", and a later digit appends to that.
void StringGrid::backspace() {
    beginEdit();
    QString t = cell(editColumn_, editRow_);
    t.chop(1);
    setCell(editColumn_, editRow_, t);
}

bool StringGrid::cancelEdit() {
    if (!editing()) return false;
    setCell(editColumn_, editRow_, stored_);
    endEdit();
    return true;
}

// editing() compares these against the current cell, so -1 closes the edit wherever the cursor is.
void StringGrid::endEdit() {
    editRow_ = editColumn_ = -1;
    stored_.clear();
}

// Coordinates outside the grid are ignored rather than moving the cursor.
void StringGrid::selectCell(int column, int row) {
    if (row >= 0 && row < rowCount() && column >= 0 && column < columnCount()) setCurrentCell(row, column);
}

// Column 0 is 5 wide, and a title without a width gets 60. Row 1 is filled with empty cells so the
// grid always has one data row.
void StringGrid::showTitlesOnly(const QStringList& titles, const QList<int>& widths) {
    endEdit();
    const int n = int(titles.size());
    clearContents();
    setColumnCount(n + 1);
    setRowCount(2);
    setColumnWidth(0, 5);
    for (int i = 1; i <= n; ++i) {
        setCell(i, 0, titles[i - 1]);
        setColumnWidth(i, widths.value(i - 1, 60));
    }
    for (int i = 0; i <= n; ++i) setCell(i, 1, QString());
}

// Missing cells are created so every cell takes a background. Row 0 and column 0 use the window
// colour; unread data rows alternate, silver on even rows and button face on odd ones.
void StringGrid::paintRows(const std::function<bool(int)>& isRead) {
    const QColor read(166, 202, 240);
    const QColor silver(192, 192, 192);
    const QColor face = palette().color(QPalette::Button);
    const QColor fixed = palette().color(QPalette::Window);
    for (int r = 0; r < rowCount(); ++r) {
        const QColor colour = r == 0 ? fixed : isRead(r) ? read : (r % 2 == 0 ? silver : face);
        for (int c = 0; c < columnCount(); ++c) {
            if (!item(r, c)) setCell(c, r, QString());
            item(r, c)->setBackground(c == 0 ? fixed : colour);
        }
    }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // Moving around stays with the table; everything else goes through the panel's key filter.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Taken before the base class moves, to tell a move that went nowhere.
        const QModelIndex from = currentIndex();
        QTableWidget::keyPressEvent(event);
        selectCurrent();
        // A move ends the edit through currentCellChanged; an edit still open here went nowhere.
        if (editing() && currentIndex() == from) {
            endEdit();
            emit editEndedInPlace(from.column(), from.row());
        }
        return;
    }
    default:
        break;
    }
    if (keyHandler) keyHandler(event);
    event->accept();
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    // Clicks on row 0 or column 0 are swallowed, so a fixed cell never becomes current.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && isFixed(at)) {
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
    selectCurrent();
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a quick pair on a cell the keys have left since the first one goes there again, as
    // a click does.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at != currentIndex()) {
        // The synthetic press goes through mousePressEvent, so the fixed-cell check and the
        // selection follow as for a click.
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        mousePressEvent(&press);
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex from = currentIndex();
    QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    // A free target, or a grid too small to have any free cell, is returned as the base class
    // chose it.
    if (!to.isValid() || !isFixed(to) || rowCount() < 2 || columnCount() < 2) return to;
    // Backtab from the first column goes on to the end of the row above, Tab past the end to the start of
    // the next row; anything else stops at the first row or column.
    if (action == MovePrevious && from.isValid() && from.row() > 1 && from.column() <= 1)
        return model()->index(from.row() - 1, columnCount() - 1);
    // Up from row 1 lands on row 0 and is clamped back to 1; Backtab from row 3, column 1 goes to
    // row 2's last column instead.
    return model()->index(std::max(to.row(), 1), std::max(to.column(), 1));
}

void StringGrid::selectCurrent() {
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

namespace {

int widthForLabel(const QString& label) {
    if (label == QStringLiteral("水表编号") || label == QStringLiteral("联系电话")) return 90;
    if (label == QStringLiteral("总表名称") || label == QStringLiteral("总表别名")) return 100;
    if (label == QStringLiteral("收费方式")) return 150;
    return 58;
}

// Numbers from the database as text, with "." whatever the locale and without trailing zeros, so that
// both backends show 37.5 and 0 (PostgreSQL hands numeric columns over as "37.50" and "0.00").
QString valueText(const QVariant& value, int fieldType) {
    if (value.isNull()) return QString();
    // Only text with a dot loses its zeros, so "100" stays "100" while "37.50" gives "37.5" and
    // "0.00" gives "0".
    if (fieldType == QMetaType::Double && value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
        return text;
    }
    if (value.typeId() == QMetaType::Double) {
        // Doubles are formatted to four places first, so one third shows as 0.3333.
        QString text = QString::number(value.toDouble(), 'f', 4);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
        return text;
    }
    return value.toString();
}

}  // namespace

// All records are read before the grid is cleared and resized. Titles take their widths from
// widthForLabel.
void FillStringGridFromQuery(QSqlQuery& query, StringGrid* grid) {
    const QSqlRecord record = query.record();
    const int f = record.count();
    std::vector<int> types;
    for (int i = 0; i < f; ++i) types.push_back(record.field(i).metaType().id());
    std::vector<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < f; ++i) row << valueText(query.value(i), types[i]);
        rows.push_back(std::move(row));
    }
    const int n = int(rows.size());
    grid->endEdit();
    grid->clearContents();
    grid->setColumnCount(f + 1);
    // An empty result still gets row 1, so the grid keeps one empty data row, as after
    // showTitlesOnly.
    grid->setRowCount(n > 0 ? n + 1 : 2);
    grid->setColumnWidth(0, 5);
    for (int i = 1; i <= f; ++i) {
        const QString label = record.fieldName(i - 1);
        grid->setCell(i, 0, label);
        grid->setColumnWidth(i, widthForLabel(label));
    }
    if (n > 0) {
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= f; ++i) grid->setCell(i, j, rows[j - 1][i - 1]);
    } else {
        for (int i = 0; i <= f; ++i) grid->setCell(i, 1, QString());
    }
}

// Column 0 and nothing but blanks around the text are left out; every row after the titles is
// written, even an empty one.
void ExportStringGridToExcel(const StringGrid* grid, const QString& fileName) {
    QStringList titles;
    for (int i = 1; i < grid->colCount(); ++i) titles << trimBlanks(grid->cell(i, 0));
    std::vector<QStringList> rows;
    for (int j = 1; j < grid->rowCountAll(); ++j) {
        QStringList row;
        for (int k = 1; k < grid->colCount(); ++k) row << trimBlanks(grid->cell(k, j));
        rows.push_back(std::move(row));
    }
    if (writeWorkbook(fileName, titles, rows))
        Messages::plain(QStringLiteral("导出提示"), QStringLiteral("你已经成功导出列表中的数据!"));
    else
        Messages::plain(QStringLiteral("警告"), QStringLiteral("系统发生不可预料的错误，请你检查excel的格式是否正确！"));
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Escape reports whether an edit was open to cancel. Only a single digit types; any other key
// returns false, leaving it to the caller.
bool editCell(StringGrid* grid, int key, const QString& text)
{
    if (key == Qt::Key_Escape)
        return grid->cancelEdit();
    if (key == Qt::Key_Backspace) {
        grid->backspace();
        return true;
    }
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        grid->typeText(text);
        return true;
    }
    return false;
}

// On failure the error is shown here, so callers only check the result.
bool wholeNumber(const QString& text, long long* value)
{
    bool ok = false;
    *value = text.toLongLong(&ok);
    if (!ok)
        Messages::error(quorvel::notIntegerText(text));
    return ok;
}

}  // namespace quorvel::reading
