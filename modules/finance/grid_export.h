#pragma once
// Grid export to a workbook, shared by every export button of the finance window and by the query
// module: row 1 the trimmed column titles, each record of the list below as text.
#include <QString>
#include <functional>

class QAbstractItemView;
class QTableView;
class QWidget;

namespace quorvel::finance {

// Asks for the file to write; returns an empty name when the user cancels. The programs show the save
// dialog; tests install a chooser of their own.
using SaveFileChooser = std::function<QString(QWidget* parent)>;
// Installs a chooser and returns the previous one (an empty function: the save dialog).
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

// Writes the grid's shown columns, in the grid's order, and every row of its list to `fileName`, then
// says how it went. Leaves the grid's current row on the last row.
void ExportGridToExcel(QTableView* grid, const QString& fileName);

// What an export button does: the save dialog, ".xlsx" appended to a name without extension, then the
// export. Cancelling does nothing.
void exportGridWithDialog(QWidget* parent, QTableView* grid);

}  // namespace quorvel::finance
