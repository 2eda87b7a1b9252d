// The loose searches that can match most of the register, opened as their panels open them, each timed in a
// fresh process of its own (cold) and then again in that process (warm, best of five), beside the plain
// select of the same condition with `limit 100`; and a page deep in each (after row 150,000, or halfway down a
// shorter list), scrolled to as a view scrolls and then read on, best of five, beside the same plain select
// (both sides on warm pages):
//   list_open_search_<name>_<cold|warm> <ours_ms> <raw_ms> <ratio>
//   list_page_deep_<name> <ours_ms> <raw_ms> <ratio>
#include "bench_searches.h"

#include "bench_lists.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

#include "archive_query.h"
#include "data_change.h"
#include "quorvel/paged_list_model.h"
#include "shared_steps.h"

namespace {

using quorvel::Connection;
using quorvel::ConnectionParams;

[[noreturn]] void fail(const QString& what) { benchFail(QStringLiteral("searches"), what); }

double ms(const QElapsedTimer& t) { return benchMs(t); }

// A search as its panel runs it: the list read in pages, and the plain select of the same condition.
struct Search {
    quorvel::PagedSelect paged;
    QString sql;
    QVariantList params;
};

const QStringList& searchNames() {
    static const QStringList names{QStringLiteral("customer"), QStringLiteral("datachange"), QStringLiteral("archive")};
    return names;
}

// The business customer search and the data-change search for customer numbers holding "1", the archive
// search for owners named with "王", all loose.
Search searchOf(const QString& name, const quorvel::Dialect& dialect) {
    if (name == QLatin1String("customer") || name == QLatin1String("datachange")) {
        const auto q = name == QLatin1String("customer")
                           ? quorvel::business::customerSearchQuery(QStringLiteral("用户编号"), QStringLiteral("1"), false)
                           : quorvel::business::dataChangeSearchQuery(QStringLiteral("用户编号"), QStringLiteral("1"), false);
        if (!q) fail(QStringLiteral("no search ") + name);
        return {q->paged, q->sql, q->params};
    }
    const auto s = quorvel::query::customerSearch(dialect, QStringLiteral("户主姓名"), QStringLiteral("王"), false);
    if (s.sql.isEmpty()) fail(s.outcome.text);
    return {s.paged, s.sql, s.params};
}

// The first screen: the list open and its hundredth row shown (the last, on a small plant where fewer match).
// The model is the panel's, kept between opens.
double openOurs(Connection& conn, quorvel::PagedListModel& model, const quorvel::PagedSelect& select) {
    QElapsedTimer t;
    t.start();
    model.setPagedQuery(&conn, select);
    const int last = std::min(100, model.rowCount()) - 1;
    if (last < 0) fail(QStringLiteral("the search shows no rows"));
    for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(last, c));
    return ms(t);
}

double openRaw(Connection& conn, const QString& sql, const QVariantList& params) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q = conn.exec(sql + QStringLiteral(" limit 100"), params);
    int n = 0;
    while (q.next()) ++n;
    if (n == 0) fail(QStringLiteral("raw search"));
    return ms(t);
}

// One page deep in the list: scrolled to page by page, then the next page read and its last row shown, the
// best of five pages there. Another model has read those pages before, so that they find the tables' pages
// in memory, as the raw side's best of five does.
double deepOurs(Connection& conn, quorvel::PagedListModel& model, const quorvel::PagedSelect& select) {
    const int total =
        conn.scalar(QStringLiteral("select count(*) from (%1) t").arg(select.plainSql()), select.params).toInt();
    const int deep = std::min(150000, total / 2);
    {
        quorvel::PagedListModel before;
        before.setPagedQuery(&conn, select);
        before.fetchUpTo(deep + 6 * before.pageSize());
        before.clear();
    }
    model.setPagedQuery(&conn, select);
    model.fetchUpTo(deep);
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        if (!model.canFetchMore()) fail(QStringLiteral("the search ends before its deep pages"));
        const int before = model.rowCount();
        QElapsedTimer t;
        t.start();
        model.fetchMore();
        const int last = model.rowCount() - 1;
        if (last < before) fail(QStringLiteral("a deep page shows no rows"));
        for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(last, c));
        best = std::min(best, ms(t));
    }
    return best;
}

QStringList childRun(const QString& program, const ConnectionParams& params, const QString& name, const QString& side) {
    return benchChild(program, {QStringLiteral("--searches"), name, side, params.server, params.user, params.password,
                                params.catalogue});
}

}  // namespace

void benchSearches(const QString& program, const ConnectionParams& params) {
    for (const QString& name : searchNames()) {
        const QStringList ours = childRun(program, params, name, QStringLiteral("ours"));
        const QStringList raw = childRun(program, params, name, QStringLiteral("raw"));
        if (ours.size() != 2 || raw.size() != 2) fail(QStringLiteral("child output"));
        printLine(QStringLiteral("list_open_search_%1_cold").arg(name), ours[0].toDouble(), raw[0].toDouble());
        printLine(QStringLiteral("list_open_search_%1_warm").arg(name), ours[1].toDouble(), raw[1].toDouble());
        const QStringList deep = childRun(program, params, name, QStringLiteral("deep"));
        if (deep.size() != 1) fail(QStringLiteral("child output"));
        printLine(QStringLiteral("list_page_deep_%1").arg(name), deep[0].toDouble(), raw[1].toDouble());
    }
}

int runSearchChild(const QStringList& args) {
    // --searches <name> <ours|raw|deep> <server> <user> <password> <database>
    if (args.size() < 8) fail(QStringLiteral("--searches wants 6 values"));
    const QString name = args[2], side = args[3];
    Connection conn;
    QString error;
    if (!conn.open({args[4], args[5], args[6], args[7]}, &error)) fail(error);
    const Search search = searchOf(name, conn.dialect());
    const bool ours = side == QLatin1String("ours");
    quorvel::PagedListModel model;
    if (side == QLatin1String("deep")) {
        std::printf("%.3f\n", deepOurs(conn, model, search.paged));
        model.clear();
        conn.close();
        return 0;
    }
    const auto once = [&] { return ours ? openOurs(conn, model, search.paged) : openRaw(conn, search.sql, search.params); };
    const double cold = once();
    double warm = 1e300;
    for (int i = 0; i < 5; ++i) warm = std::min(warm, once());
    std::printf("%.3f %.3f\n", cold, warm);
    model.clear();
    conn.close();
    return 0;
}
