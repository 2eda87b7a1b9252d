#pragma once
// The revenue-report grid's list: a typed number is written to the report row of its plan and master
// meter, and the list is read again.
#include <QSqlQueryModel>
#include <QVariantList>

namespace quorvel {
class Connection;
}

class RevenueReportModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit RevenueReportModel(QObject* parent = nullptr);
    // Runs the select. Throws DbError.
    void open(quorvel::Connection* connection, const QString& sql, const QVariantList& params = {});

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    quorvel::Connection* connection_ = nullptr;
    QString sql_;
    QVariantList params_;
};
