#pragma once
// The list under the stock grid. Its first column is the row's hidden id; a value typed into a cell is
// written to that row of E_水表信息.
#include "meter_stock.h"

namespace quorvel::mtrm {

class StockModel : public PagedListModel {
    Q_OBJECT
public:
    explicit StockModel(QObject* parent = nullptr) : PagedListModel(parent) {}

    // Runs the select, its rows read in pages as the grid scrolls; false with the error box shown when it
    // fails.
    bool open(Connection* connection, const StockList& list);
    // Runs the last select again after a write, back at `row` (a paged list reads only that row's page
    // now); false with the error box shown when it fails.
    bool reopen(int row);
    // Text of a column of a row ("" when there is no such row).
    QString text(int row, const QString& column) const;
    QVariant rowId(int row) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Connection* connection_ = nullptr;
    StockList list_;
};

}  // namespace quorvel::mtrm
