#pragma once
// The window's MainQuery: every list of the window. Its selects carry the listed table's `id` in the first
// column (hidden in the grids), so that a cell typed into an editable grid is written to the row it came from.
#include <QStringList>
#include <QVariantList>

#include "vouchers.h"
#include "written_cells_model.h"

namespace quorvel {
class Connection;
}

namespace quorvel::mstm {

// What a step lets the clerk type into its list: these columns of the rows still in `state`.
struct EditRule {
    QString stateColumn;
    QString state;
    QStringList textColumns;
    QStringList wholeColumns;
};

class InrbListModel : public WrittenCellsModel {
    Q_OBJECT
public:
    explicit InrbListModel(QObject* parent = nullptr) : WrittenCellsModel(parent) {}

    // Runs the select (its first column the id of `table`): a paged one reads its rows as the grid scrolls,
    // a plain one fetches every row. The list takes no edits until a step allows them. Throws DbError.
    void open(Connection* connection, const QString& table, const ListSelect& select);
    // Called by a step once its right was tested, for the list it just opened.
    void allowEdits(const EditRule& rule) { rule_ = rule; }
    const QString& table() const { return table_; }
    int columnOf(const QString& name) const;
    // Trimmed text of a named column of a row ("" when there is none).
    QString text(int row, const QString& column) const;
    qint64 rowId(int row) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes one cell to its voucher row; a refused value is told and nothing changes.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool editable(const QString& column) const;

    Connection* connection_ = nullptr;
    QString table_;
    EditRule rule_;
};

}  // namespace quorvel::mstm
