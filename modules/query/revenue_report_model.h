#pragma once
// The revenue-report grid's list, read-only.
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
};
