#pragma once
// A list whose grid writes a typed cell straight to its row: the cell shows the value written until the
// select runs again, without reading the whole list back.
#include <QHash>
#include <QPair>

#include "quorvel/paged_list_model.h"

namespace quorvel {

class WrittenCellsModel : public PagedListModel {
public:
    using PagedListModel::PagedListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
            const auto it = written_.constFind({index.row(), index.column()});
            if (it != written_.constEnd())
                return *it;
        }
        return PagedListModel::data(index, role);
    }

protected:
    // The cell shows `value` from now on.
    void keepWritten(const QModelIndex& index, const QVariant& value) { written_.insert({index.row(), index.column()}, value); }
    void forgetWritten() { written_.clear(); }

private:
    QHash<QPair<int, int>, QVariant> written_;  // cells written since the list was opened
};

}  // namespace quorvel
