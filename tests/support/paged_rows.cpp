#include "paged_rows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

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

QStringList scrolledRows(Connection& connection, const PagedSelect& select, const QStringList& columns,
                         const std::function<void(int page)>& between, int pageSize)
{
    PagedListModel model;
    model.setPageSize(pageSize);
    model.setWindowPages(2);
    model.setPagedQuery(&connection, select);
    QList<int> at;
    for (const QString& c : columns)
        at << model.record().indexOf(c);
    QStringList rows;
    int shown = 0;
    for (int page = 1;; ++page) {
        // Each row as it first appears: a page evicted later is read again from its bookmark.
        for (; shown < model.rowCount(); ++shown) {
            QStringList values;
            for (int c : at)
                values << text(model.data(model.index(shown, c)));
            rows << values.join(QLatin1Char('|'));
        }
        if (!model.canFetchMore())
            break;
        between(page);
        model.fetchMore();
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList sortedRows(Connection& connection, const QString& sql, const QStringList& columns, const QVariantList& params)
{
    QStringList rows;
    QSqlQuery q = connection.exec(sql, params);
    while (q.next()) {
        QStringList values;
        for (const QString& c : columns)
            values << text(q.value(c));
        rows << values.join(QLatin1Char('|'));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void updateRows(Connection& desk, const QStringList& updates, const QStringList& tables, int page, bool vacuum)
{
    const auto update = [&] {
        for (const QString& u : updates)
            desk.exec(u, u.contains(QLatin1Char('?')) ? QVariantList{QString::number(page)} : QVariantList{});
    };
    update();
    if (!vacuum)
        return;
    if (desk.backend() == Backend::Sqlite) {
        desk.exec(QStringLiteral("vacuum"));
        return;
    }
    desk.exec(QStringLiteral("vacuum ") + tables.join(QStringLiteral(", ")));
    update();
}

}  // namespace quorvel::test
