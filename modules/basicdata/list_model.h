#pragma once
// The window's list query behind every grid (the original's MainQuery behind DataSource1). Grids that are
// left editable write an edited cell straight to the listed table, by the row's hidden `id`.

#include "datb_common.h"

namespace quorvel::datb {

class ListModel : public PagedListModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr) : PagedListModel(parent) {}

    // Runs the select (in pages when the list has a paged form). Throws DbError.
    void open(Connection* connection, const ListQuery& list);
    // Runs the last select again after a write, back at `row`: a paged list reads only that row's page
    // now, a plain one reads its rows again. Returns where that row is now. Throws DbError.
    int reopen(int row);
    const ListQuery& list() const { return list_; }
    // Whether the model shows `list`, read in pages.
    bool showsPaged(const ListQuery& list) const { return isPaged() && list.sql == list_.sql && list.params == list_.params; }
    bool editable() const { return !list_.table.isEmpty() && idColumn() >= 0; }
    int idColumn() const;
    int columnOf(const QString& name) const;
    // Text of a column of a row, as stored ("" when there is no such row).
    QString text(int row, const QString& column) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Connection* connection_ = nullptr;
    ListQuery list_;
};

}  // namespace quorvel::datb
