#pragma once
// The reading panels' string grids: row 0 holds the titles and column 0 is a narrow free column, as the
// panels address their cells (cells(column, row)). Keys reach the window's key handler, not an editor:
// the handler decides which keys change the selected cell.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class QSqlQuery;
class QKeyEvent;
class QMouseEvent;

namespace quorvel::reading {

class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString& text);
    int colCount() const { return columnCount(); }
    int rowCountAll() const { return rowCount(); }
    int col() const { return currentColumn(); }
    int row() const { return currentRow(); }
    void selectCell(int column, int row);
    // Empties the grid to the titles in row 0 from column 1 on, with their widths, and one empty row.
    void showTitlesOnly(const QStringList& titles, const QList<int>& widths);

    // Colours the data rows: light blue where `isRead(row)` holds, else silver / button face alternating.
    void paintRows(const std::function<bool(int row)>& isRead);

    // Typing into the selected cell, as an editor opened by a key would: the first key of an edit
    // replaces the text (backspace keeps it and removes its last character), later keys append, Escape
    // puts back the text the cell had when the edit began. Moving to another cell or endEdit() closes it.
    void typeText(const QString& text);
    void backspace();
    // False when no edit is open.
    bool cancelEdit();
    void endEdit();
    bool editing() const { return editRow_ >= 0 && editRow_ == currentRow() && editColumn_ == currentColumn(); }

    // Handles a key: returns true when it was consumed. Unset: every key is swallowed.
    std::function<bool(QKeyEvent*)> keyHandler;

signals:
    // A move key found no cell to go to (Up in the first row, Down in the last …) while an edit was open:
    // the edit has ended, as a move would end it, so the next key starts a new value.
    void editEndedInPlace(int column, int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Row 0 and column 0 are fixed: the keys move among the other cells only.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    void beginEdit();
    bool isFixed(const QModelIndex& index) const { return index.row() == 0 || index.column() == 0; }
    // The highlight follows the cursor where the panel sent it elsewhere while a key or click moved it.
    void selectCurrent();
    int editRow_ = -1;
    int editColumn_ = -1;
    QString stored_;  // the cell's text before the edit
};

// Copies a select into the grid: f fields give f + 1 columns, row 0 the field names, one row per record;
// no record leaves one empty row.
void FillStringGridFromQuery(QSqlQuery& query, StringGrid* grid);

// Enter or Return.
bool isEnter(int key);
// Digits, backspace and Escape edit the selected cell; the caller has decided that the cell takes keys.
bool editCell(StringGrid* grid, int key, const QString& text);
// A whole number from a grid cell; the failure reads like the original's conversion error.
bool wholeNumber(const QString& text, long long* value);

// Writes columns 1 to the last of every row (titles first) into a workbook; reports success or failure
// itself.
void ExportStringGridToExcel(const StringGrid* grid, const QString& fileName);

}  // namespace quorvel::reading
