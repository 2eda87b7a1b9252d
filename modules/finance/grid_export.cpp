/*
 * Writes a table view's shown columns and all of its model's rows to a workbook file. The file
 * name comes from an installed chooser or, if none is installed, from a save dialog. The chooser
 * lives in one function-local static, which both setSaveFileChooser and askFileName use; an empty
 * chooser means the dialog. exportGridWithDialog gets a name from askFileName, passes it through
 * workbookFileName and hands it to ExportGridToExcel, which reports success or failure in a
 * message box.
 */
#include "grid_export.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <vector>

#include "quorvel/messages.h"
#include "quorvel/workbook.h"

namespace quorvel::finance {

namespace {

SaveFileChooser& chooser()
{
    // Starts empty, so the save dialog is used until a chooser is installed.
    static SaveFileChooser current;
    return current;
}

QString askFileName(QWidget* parent)
{
    if (chooser())
        return chooser()(parent);
    QFileDialog dialog(parent, QStringLiteral("Save file"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("All files Excel (*.xlsx)"));
    // Cancelling and an accepted dialog with no selected file both give an empty name, which
    // exportGridWithDialog treats as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

SaveFileChooser setSaveFileChooser(SaveFileChooser next)
{
    SaveFileChooser previous = std::move(chooser());
    chooser() = std::move(next);
    return previous;
}

void ExportGridToExcel(QTableView* grid, const QString& fileName)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    // A null grid or a grid without a model skips the export and ends in the warning message.
    bool ok = model != nullptr;
    if (ok) {
        const QHeaderView* header = grid->horizontalHeader();
        std::vector<int> columns;
        // Walking visual positions keeps the order the user sees after moving columns: a column at
        // visual 0 that is logical 3 goes first.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (logical >= 0 && !header->isSectionHidden(logical))
                columns.push_back(logical);
        }
        QStringList titles;
        for (int column : columns)
            titles << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        std::vector<QStringList> rows;
        // A list model holds only the rows fetched so far; the export takes every record, each page
        // read out as it comes in, while a paged list still holds it.
        for (int row = 0;; ++row) {
            if (row >= model->rowCount() && model->canFetchMore(QModelIndex()))
                model->fetchMore(QModelIndex());
            if (row >= model->rowCount())
                break;
            QStringList values;
            for (int column : columns)
                values << model->data(model->index(row, column), Qt::DisplayRole).toString();
            rows.push_back(std::move(values));
        }
        ok = writeWorkbook(fileName, titles, rows);
        // This runs whether or not the write succeeded.
        if (model->rowCount() > 0 && !columns.empty())
            grid->setCurrentIndex(model->index(model->rowCount() - 1, columns.front()));
    }
    if (ok)
        Messages::show(QStringLiteral("导出提示"), QStringLiteral("你已经成功导出列表中的数据!"), MsgIcon::None);
    else
        Messages::show(QStringLiteral("警告"), QStringLiteral("系统发生不可预料的错误，请你检查excel的格式是否正确！"),
                       MsgIcon::None);
}

void exportGridWithDialog(QWidget* parent, QTableView* grid)
{
    const QString chosen = askFileName(parent);
    if (chosen.isEmpty())
        return;
    ExportGridToExcel(grid, workbookFileName(chosen));
}

}  // namespace quorvel::finance
