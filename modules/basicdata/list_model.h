#pragma once
// The window's list query behind every grid (the original's MainQuery behind DataSource1). A grid left
// editable hands a typed cell to its list's unit, which checks it as the panel's dialog does and writes it
// to the row of the hidden `id`.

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
    // Whether the clerk may type into `column` of this list.
    bool editable(int column) const;
    int idColumn() const;
    int columnOf(const QString& name) const;
    // Text of a column of a row, as stored ("" when there is no such row).
    QString text(int row, const QString& column) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Hands a typed cell to the list's unit; a refused value is told and the cell keeps what is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The id of a row (invalid when there is no such row).
    QVariant rowId(int row) const;
    // Where the row of `id` is, read on past the rows read so far until it shows (-1 when it is not in the
    // list).
    int findRow(const QVariant& id);

signals:
    // A typed cell was stored: the list is about to be read again, then was read again. `reordered`: the
    // cell was a key of the list's order, so rows may have moved past those read so far.
    void readingAgain();
    void readAgain(bool reordered);

private:
    // The row of `id` among the rows read so far, from row `from` on (-1 when none is).
    int rowOfId(const QVariant& id, int from) const;

    Connection* connection_ = nullptr;
    ListQuery list_;
};

}  // namespace quorvel::datb
