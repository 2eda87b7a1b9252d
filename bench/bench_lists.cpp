// The lists the windows open unfiltered, each timed in a fresh process of its own (cold) and then again
// in that process (warm, best of five), beside the same select with `limit 100`; and the memory of a
// fresh process after scrolling to the end of the meter register. Lines as the rest of the table:
//   list_open_<list>_<cold|warm> <ours_ms> <raw_ms> <ratio>
//   list_end_rss_mb <rows> <MB>
// And the same lists opened again after a write where the clerk scrolled far down (row 400,000, or four
// fifths down a shorter list), their screen shown, beside one page read there by a plain select with
// `limit 100` after the key of the row before; each side right after a write, the best of five:
//   list_reopen_<list> <ours_ms> <raw_ms> <ratio>
#include "bench_lists.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <cstdio>

#include "list_model.h"
#include "meters.h"
#include "numbering.h"
#include "plan_tables.h"
#include "quorvel/paged_list_model.h"

double benchMs(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

void benchFail(const QString& part, const QString& what) {
    std::fprintf(stderr, "bench_%s: %s\n", qPrintable(part), qPrintable(what));
    std::exit(1);
}

namespace {

using quorvel::Connection;
using quorvel::ConnectionParams;

double ms(const QElapsedTimer& t) { return benchMs(t); }

[[noreturn]] void fail(const QString& what) { benchFail(QStringLiteral("lists"), what); }

// The list a window opens: the meter register as basic data opens it, a plan's rows as invoicing does.
quorvel::PagedSelect listOf(const QString& which, const QString& plan) {
    if (which == QLatin1String("register")) return quorvel::datb::meterList().paged;
    return quorvel::invoice::planPrintList(plan).paged;
}

QString plainOf(const QString& which, const QString& plan) {
    if (which == QLatin1String("register")) return quorvel::datb::meterList().sql;
    return quorvel::invoice::planPrintList(plan).sql;
}

// The first screen: the list open and its hundredth row shown. The model is the window's, kept between opens.
double openOurs(Connection& conn, quorvel::PagedListModel& model, const quorvel::PagedSelect& select) {
    QElapsedTimer t;
    t.start();
    model.setPagedQuery(&conn, select);
    if (model.rowCount() < 100) fail(QStringLiteral("the list shows too few rows"));
    for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(99, c));
    return ms(t);
}

double openRaw(Connection& conn, const QString& sql) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q = conn.exec(sql + QStringLiteral(" limit 100"));
    int n = 0;
    while (q.next()) ++n;
    if (n != 100) fail(QStringLiteral("raw list"));
    return ms(t);
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith("VmRSS:")) return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

QStringList childRun(const QString& program, const ConnectionParams& params, const QString& plan, const QString& what,
                     const QString& side) {
    return benchChild(program, {QStringLiteral("--lists"), what, side, params.server, params.user, params.password,
                                params.catalogue, plan});
}

}  // namespace

QStringList benchChild(const QString& program, const QStringList& args) {
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        fail(QString::fromUtf8(child.readAllStandardError()));
    return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void printLine(const QString& op, double ours, double raw) {
    const int places = ours < 10 ? 2 : 0;
    std::printf("%s %.*f %.*f %.2f\n", qPrintable(op), places, ours, places, raw, raw > 0 ? ours / raw : 0.0);
    std::fflush(stdout);
}

void benchLists(const QString& program, const ConnectionParams& params, const QString& plan) {
    for (const QString& which : {QStringLiteral("register"), QStringLiteral("plan")}) {
        const QStringList ours = childRun(program, params, plan, which, QStringLiteral("ours"));
        const QStringList raw = childRun(program, params, plan, which, QStringLiteral("raw"));
        if (ours.size() != 2 || raw.size() != 2) fail(QStringLiteral("child output"));
        printLine(QStringLiteral("list_open_%1_cold").arg(which), ours[0].toDouble(), raw[0].toDouble());
        printLine(QStringLiteral("list_open_%1_warm").arg(which), ours[1].toDouble(), raw[1].toDouble());
    }
    const QStringList end = childRun(program, params, plan, QStringLiteral("register"), QStringLiteral("end"));
    if (end.size() != 2) fail(QStringLiteral("child output"));
    std::printf("list_end_rss_mb %s %s\n", qPrintable(end[0]), qPrintable(end[1].trimmed()));
    std::fflush(stdout);
}

namespace {

// One page at `row` by hand: the list's select after the keys of the row before (its tie-breaker left
// out), in the list's order, `limit 100`.
double reopenRaw(Connection& conn, const quorvel::PagedSelect& s, const QSqlRecord& before) {
    QStringList keys, marks, order;
    QVariantList params = s.params;
    for (int i = 0; i < s.order.size(); ++i) {
        const quorvel::PageKey& k = s.order[i];
        order << (k.descending ? k.expr + QStringLiteral(" desc") : k.expr);
        if (i == s.order.size() - 1 || k.column.isEmpty()) continue;
        keys << k.expr;
        marks << QStringLiteral("?");
        params << before.value(k.column);
    }
    const QString after = keys.size() == 1 ? keys[0] + QStringLiteral(" > ?")
                                           : QStringLiteral("(%1) > (%2)").arg(keys.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const QString sql = QStringLiteral("select %1 from %2 where %3%4 order by %5 limit 100")
                            .arg(s.columns, s.from, s.where.isEmpty() ? QString() : QStringLiteral("(%1) and ").arg(s.where),
                                 after, order.join(QStringLiteral(", ")));
    QElapsedTimer t;
    t.start();
    QSqlQuery q = conn.exec(sql, params);
    int n = 0;
    while (q.next()) ++n;
    const double took = ms(t);
    if (n != 100) fail(QStringLiteral("raw reopen read %1 rows").arg(n));
    return took;
}

// The list reopened at `row` after a write to that row, and its screen shown.
double reopenOurs(quorvel::PagedListModel& model, const std::function<int(int)>& reopen, int row) {
    QElapsedTimer t;
    t.start();
    const int back = reopen(row);
    // The screen from there, as the view fetches it: the row may lie near its page's end.
    model.fetchUpTo(back + 30);
    if (back < 0 || back + 30 > model.rowCount()) fail(QStringLiteral("reopened list too short"));
    for (int r = back; r < back + 30; ++r)
        for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
    return ms(t);
}

}  // namespace

void benchListReopen(Connection& conn, const QString& plan) {
    for (const QString& which : {QStringLiteral("register"), QStringLiteral("plan")}) {
        const quorvel::PagedSelect select = listOf(which, plan);
        const int total = conn.scalar(QStringLiteral("select count(*) from (%1) t").arg(select.plainSql()),
                                      select.params)
                              .toInt();
        const int row = std::min(400000, total / 5 * 4);
        // The window's own model: the register's edits go through its reopen.
        quorvel::datb::ListModel registerModel;
        quorvel::PagedListModel planModel;
        quorvel::PagedListModel& model = which == QLatin1String("register") ? registerModel : planModel;
        std::function<int(int)> reopen;
        std::function<void(int)> write;
        if (which == QLatin1String("register")) {
            registerModel.open(&conn, quorvel::datb::meterList());
            reopen = [&](int r) { return registerModel.reopen(r); };
            write = [&](int i) {
                conn.exec(QStringLiteral("update E_水表信息 set 生产厂家 = ? where id = ?"),
                          {QStringLiteral("厂%1").arg(i), model.record(row).value(QStringLiteral("id"))});
            };
        } else {
            planModel.setPagedQuery(&conn, select);
            reopen = [&](int r) { return planModel.refresh(r); };
            write = [&](int i) {
                const QSqlRecord r = model.record(row);
                conn.exec(QStringLiteral("update %1 set 收费人员 = ? where %2")
                              .arg(quorvel::reading::customerTable(plan), quorvel::reading::customerMeterWhere()),
                          {QStringLiteral("员%1").arg(i), r.value(QStringLiteral("用户编号")), r.value(QStringLiteral("水表编号"))});
            };
        }
        // The clerk scrolls there, page by page, and the view shows the row.
        model.fetchUpTo(row + 1);
        if (model.rowCount() <= row) fail(QStringLiteral("list too short to scroll to row %1").arg(row));
        for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(row, c));
        const QSqlRecord before = model.record(row - 1);
        // Each side right after a write of its own.
        double ours = 1e300, raw = 1e300;
        for (int i = 0; i < 10; ++i) {
            write(i);
            if (i % 2 == 0)
                ours = std::min(ours, reopenOurs(model, reopen, row));
            else
                raw = std::min(raw, reopenRaw(conn, select, before));
        }
        printLine(QStringLiteral("list_reopen_%1").arg(which), ours, raw);
    }
}

int runListChild(const QStringList& args) {
    // --lists <register|plan> <ours|raw|end> <server> <user> <password> <database> <plan>
    if (args.size() < 9) fail(QStringLiteral("--lists wants 7 values"));
    const QString which = args[2], side = args[3], plan = args[8];
    Connection conn;
    QString error;
    if (!conn.open({args[4], args[5], args[6], args[7]}, &error)) fail(error);
    if (side == QLatin1String("end")) {
        // Scrolled to the end as a view does: page by page, each row shown once.
        quorvel::PagedListModel model;
        model.setPagedQuery(&conn, listOf(which, plan));
        for (int r = 0;; ++r) {
            if (r >= model.rowCount()) {
                if (!model.canFetchMore()) break;
                model.fetchMore();
                if (r >= model.rowCount()) break;
            }
            for (int c = 0; c < model.columnCount(); ++c) (void)model.data(model.index(r, c));
        }
        std::printf("%d %.0f\n", model.rowCount(), residentMb());
        return 0;
    }
    const bool ours = side == QLatin1String("ours");
    quorvel::PagedListModel model;
    const auto once = [&] {
        return ours ? openOurs(conn, model, listOf(which, plan)) : openRaw(conn, plainOf(which, plan));
    };
    const double cold = once();
    double warm = 1e300;
    for (int i = 0; i < 5; ++i) warm = std::min(warm, once());
    std::printf("%.3f %.3f\n", cold, warm);
    conn.close();
    return 0;
}
