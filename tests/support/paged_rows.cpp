#include "paged_rows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorvel::test {
namespace {
QString text(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }
}  // namespace

QList<QStringList> selectRows(Connection& connection, const QString& sql, const QVariantList& params)
{
    QList<QStringList> rows;
    QSqlQuery q = connection.exec(sql, params);
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << text(q.value(c));
        rows << row;
    }
    return rows;
}

QList<QStringList> pagedRows(Connection& connection, const PagedSelect& select, int pageSize, int windowPages)
{
    PagedListModel model;
    model.setPageSize(pageSize);
    model.setWindowPages(windowPages);
    model.setPagedQuery(&connection, select);
    while (model.canFetchMore())
        model.fetchMore();
    QList<QStringList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c)
            row << text(model.data(model.index(r, c)));
        rows << row;
    }
    return rows;
}

}  // namespace quorvel::test
