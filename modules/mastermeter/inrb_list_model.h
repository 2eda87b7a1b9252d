#pragma once
// The window's MainQuery: every list of the window. Its selects carry the listed table's `id` in the first
// column (hidden in the grids), so that a cell typed into an editable grid is written to the row it came from.
#include <QSqlQueryModel>
#include <QVariantList>

namespace quorvel {
class Connection;
}

namespace quorvel::mstm {

class InrbListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit InrbListModel(QObject* parent = nullptr) : QSqlQueryModel(parent) {}

    // Runs `sql` (its first column the id of `table`) and fetches every row. Throws DbError.
    void open(Connection* connection, const QString& table, const QString& sql, const QVariantList& params = {});
    void reopen();
    const QString& table() const { return table_; }
    int columnOf(const QString& name) const;
    // Trimmed text of a named column of a row ("" when there is none).
    QString text(int row, const QString& column) const;
    qint64 rowId(int row) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Connection* connection_ = nullptr;
    QString table_;
    QString sql_;
    QVariantList params_;
};

}  // namespace quorvel::mstm
