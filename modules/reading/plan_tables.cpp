#include "plan_tables.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>

#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

namespace {

struct Column {
    const char* name;
    const char* type;
};

// The billing columns in their order, then the four the query module reads.
constexpr Column kCustomerColumns[] = {
    {"用户编号", "varchar(16)"},    {"水表编号", "varchar(16)"},    {"用户姓名", "varchar(16)"},
    {"所属总表", "varchar(16)"},    {"所属账本", "varchar(16)"},    {"本组序号", "integer"},
    {"始抄表时", "integer"},        {"终抄表时", "integer"},        {"上期示数", "numeric(18,0)"},
    {"本期示数", "numeric(18,0)"},  {"抄表水量", "integer"},        {"水费单价", "numeric(19,2)"},
    {"抄表水费", "numeric(19,2)"},  {"贴补水量", "numeric(18,0)"},  {"贴补水费", "numeric(19,2)"},
    {"容量水费", "numeric(19,2)"},  {"水资源费", "numeric(19,2)"},  {"最小需量", "numeric(19,2)"},
    {"排污水费", "numeric(19,2)"},  {"上期欠费", "numeric(19,2)"},  {"滞纳金", "numeric(19,2)"},
    {"本期金额", "numeric(19,2)"},  {"开票金额", "numeric(19,0)"},  {"累积欠费", "numeric(19,2)"},
    {"管理人员", "varchar(16)"},    {"报修电话", "varchar(16)"},    {"收费人员", "varchar(16)"},
    {"收费方式", "varchar(30)"},    {"时间跨度", "varchar(16)"},    {"制据日期", "varchar(16)"},
    {"票据编号", "numeric(18,0)"},  {"票据状态", "varchar(16)"},    {"用户状态", "varchar(10)"},
    {"上期计划", "varchar(16)"},    {"本期计划", "varchar(16)"},    {"应收金额", "numeric(19,2)"},
    {"预存余额", "numeric(19,2)"},
};

// money of the original keeps four places.
constexpr Column kMasterLeading[] = {
    {"水表编号", "varchar(16)"}, {"总表名称", "varchar(16)"}, {"总表别名", "varchar(16)"},
    {"上期计划", "varchar(16)"}, {"本期计划", "varchar(16)"}, {"上期示数", "integer"},
    {"本期示数", "integer"},     {"贴补水量", "integer"},     {"供水总量", "numeric(10,0)"},
    {"收费水量", "integer"},
};
constexpr Column kMasterTrailing[] = {
    {"户贴补水", "integer"},       {"实收水量", "numeric(10,0)"}, {"水资源费", "numeric(19,2)"},
    {"滞纳金", "numeric(19,2)"},   {"容量水费", "numeric(19,4)"}, {"排污水费", "numeric(19,4)"},
    {"水费金额", "numeric(19,2)"}, {"收费户数", "integer"},       {"实收金额", "numeric(19,4)"},
    {"本期水损", "numeric(19,2)"},
};

QString def(const Column& c) { return QString::fromUtf8(c.name) + QLatin1Char(' ') + QLatin1String(c.type); }

void requireValid(const QString& plan) {
    if (!isValidPlanName(plan))
        throw std::invalid_argument("invalid plan name: " + plan.toStdString());
}

}  // namespace

bool isValidPlanName(const QString& plan) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4}N[0-9]{1,2}_[0-9]{4}N[0-9]{1,2}$"));
    return re.match(plan).hasMatch();
}

std::optional<QString> planName(int year, const QString& startMonth, const QString& endMonth) {
    if (startMonth.isEmpty() || endMonth.isEmpty()) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int m1 = startMonth.toInt(&ok1);
    const int m2 = endMonth.toInt(&ok2);
    if (!ok1 || !ok2) return std::nullopt;
    const int startYear = m1 > m2 ? year - 1 : year;
    return QString::number(startYear) + QLatin1Char('N') + startMonth + QLatin1Char('_') + QString::number(year) +
           QLatin1Char('N') + endMonth;
}

QString planName(int startYear, int startMonth, int endYear, int endMonth) {
    return QStringLiteral("%1N%2_%3N%4").arg(startYear).arg(startMonth).arg(endYear).arg(endMonth);
}

int planMonths(int startMonth, int endMonth) {
    return startMonth <= endMonth ? endMonth - startMonth + 1 : endMonth + 13 - startMonth;
}

QString planSpan(const QString& plan) {
    QString span = plan;
    span.replace(QLatin1Char('N'), QLatin1Char('.'));
    return span;
}

namespace {

QStringList validNames(QSqlQuery q) {
    QStringList plans;
    while (q.next()) {
        const QString plan = trimBlanks(q.value(0).toString());
        if (isValidPlanName(plan)) plans << plan;
    }
    return plans;
}

const QString kOpenPlans = QStringLiteral(
    "select 计划名称 from J_抄表计划 where coalesce(计划状态, '') <> '完成' order by 抄表日期 desc, 计划名称 desc");

}  // namespace

QStringList openPlanNames(Step& step) { return validNames(step.exec(kOpenPlans)); }
QStringList openPlanNames(Connection& connection) { return validNames(connection.exec(kOpenPlans)); }

QStringList holdOpenPlans(Step& step) {
    // The embedded backend holds its write lock from the start of the step.
    if (step.database().driverName() != QLatin1String("QPSQL")) return openPlanNames(step);
    // Rows are locked in the select's order. One a submission or deletion held is looked at again once it
    // is released: a plan submitted or deleted meanwhile no longer passes the condition.
    return validNames(step.exec(kOpenPlans + QStringLiteral(" for share")));
}

void refuseWhileInOpenPlan(Step& step, const QStringList& plans, const QString& meter) {
    if (plans.isEmpty()) return;
    // One statement over every open plan, so the tables are read as of one moment; the customer tables by
    // their meter index, the master tables (a row a master meter) whole.
    QStringList rows;
    QVariantList params;
    for (qsizetype i = 0; i < plans.size(); ++i)
        for (const QString& table : {customerTable(plans[i]), masterTable(plans[i])}) {
            rows << QStringLiteral("select %1 as n from %2 where 水表编号 = ?").arg(i).arg(table);
            params << meter;
        }
    QSqlQuery q = step.exec(QStringLiteral("select min(n) from (%1) u").arg(rows.join(QStringLiteral(" union all "))), params);
    if (!q.next() || q.value(0).isNull()) return;
    const QString plan = plans.value(q.value(0).toInt());
    throw Refusal(Outcome::refused(QStringLiteral("提示"),
                                   QStringLiteral("水表[%1]还在抄表计划[%2]中,请在该计划提交以后再删除!").arg(trimBlanks(meter), plan),
                                   MsgIcon::Information));
}

std::optional<QString> lockedPlanState(Connection& connection, Step& step, const QString& name, bool shared) {
    // The embedded backend holds its write lock from the start of the step.
    const QString lock = connection.backend() != Backend::Postgres ? QString()
                         : shared                                  ? QStringLiteral(" for share")
                                                                   : QStringLiteral(" for update");
    QSqlQuery row = step.exec(QStringLiteral("select 计划状态 from J_抄表计划 where 计划名称 = ?") + lock, {name});
    if (!row.next()) return std::nullopt;
    return trimBlanks(row.value(0).toString());
}

QString closedPlanText(const QString& plan, bool submitted) {
    return QStringLiteral("计划[") + plan +
           (submitted ? QStringLiteral("]已经提交,该计划不可做任何数据改动！") : QStringLiteral("]已经不存在,请重新选择计划！"));
}

QString lockedPlanRefusal(Connection& connection, Step& step, const QString& plan, bool shared) {
    const std::optional<QString> state = lockedPlanState(connection, step, plan, shared);
    if (!state) return closedPlanText(plan, false);
    if (*state == QStringLiteral("完成")) return closedPlanText(plan, true);
    return QString();
}

QString customerTable(const QString& plan) {
    requireValid(plan);
    return QStringLiteral("CB_") + plan + QStringLiteral("_A");
}

QString masterTable(const QString& plan) {
    requireValid(plan);
    return QStringLiteral("CB_") + plan + QStringLiteral("_B");
}

const QStringList& customerColumns() {
    static const QStringList names = [] {
        QStringList out;
        for (const Column& c : kCustomerColumns) out << QString::fromUtf8(c.name);
        return out;
    }();
    return names;
}

void createCustomerIndexes(Step& step, const QString& plan) {
    const QString a = customerTable(plan);
    step.exec(QStringLiteral("create index ix_%1_no on %2 (用户编号)").arg(a.toLower(), a));
    // Reading entry, settlement and numbering all work one master meter (and book) at a time.
    step.exec(QStringLiteral("create index ix_%1_master on %2 (所属总表, 所属账本, 本组序号)").arg(a.toLower(), a));
    // Invoice numbering by meter reader takes several master meters at once.
    step.exec(QStringLiteral("create index ix_%1_manager on %2 (管理人员)").arg(a.toLower(), a));
    createMeterIndex(step, plan);
}

void createMeterIndex(Step& step, const QString& plan) {
    // A meter is not deleted while an open plan's row names it: that test finds the rows by meter.
    const QString a = customerTable(plan);
    step.exec(QStringLiteral("create index if not exists ix_%1_meter on %2 (水表编号)").arg(a.toLower(), a));
}

void createPlanTables(Step& step, const Dialect& dialect, const QString& plan, const QStringList& useTypes,
                      bool customerIndexes) {
    const QString a = customerTable(plan);
    const QString b = masterTable(plan);

    QStringList cols;
    for (const Column& c : kCustomerColumns) cols << def(c);
    // Lists page over the plan by position and this id, which an update does not move.
    cols << dialect.autoIdColumn();
    cols << QString::fromUtf8(kStartCreditColumn) + QStringLiteral(" numeric(18,0)");
    step.exec(QStringLiteral("create table %1 (%2)").arg(a, cols.join(QStringLiteral(", "))));
    if (customerIndexes) createCustomerIndexes(step, plan);

    cols.clear();
    for (const Column& c : kMasterLeading) cols << def(c);
    for (const QString& type : useTypes) {
        cols << dialect.quote(type) + QStringLiteral(" integer");
        cols << dialect.quote(type + QStringLiteral("水费")) + QStringLiteral(" numeric(18,2)");
    }
    for (const Column& c : kMasterTrailing) cols << def(c);
    step.exec(QStringLiteral("create table %1 (%2)").arg(b, cols.join(QStringLiteral(", "))));
    step.exec(QStringLiteral("create index ix_%1_name on %2 (总表名称)").arg(b.toLower(), b));
}

void dropPlanTables(Step& step, const QString& plan) {
    const QString a = customerTable(plan);
    const QString b = masterTable(plan);
    // A table already gone must not keep the plan row from being deleted.
    step.exec(QStringLiteral("drop table if exists ") + a);
    step.exec(QStringLiteral("drop table if exists ") + b);
}

QString customerMeterWhere(const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("%1用户编号 = ? and coalesce(%1水表编号, '') = coalesce(?, '')").arg(a);
}

QString customerRowOrder(bool printedFirst) {
    return QStringLiteral("case when coalesce(水表编号, '') = ? then 0 else 1 end, case when 票据状态 = ? then %1 else %2 end, "
                          "coalesce(水表编号, '')")
        .arg(printedFirst ? 0 : 1)
        .arg(printedFirst ? 1 : 0);
}

QString soleMeter(const QString& registerAlias) {
    return QStringLiteral("not exists (select 1 from G_抄表信息 o where o.用户编号 = %1.用户编号 and o.水表编号 <> %1.水表编号)")
        .arg(registerAlias);
}

namespace {

// A chain of replacements from (customer, meter) on, one meter a row: `from` and `to` name the order's columns
// of the meter a step leaves and the one it reaches. The server types the start as the orders' columns, which a
// recursive union needs. Every lookup goes through the orders' customer index.
QString replacementChain(const QString& customer, const QString& meter, const char* faultFrom, const char* faultTo,
                         const char* batchFrom, const char* batchTo) {
    return QStringLiteral(
               "with recursive chain(u, m) as (select cast(%1 as varchar(16)), cast(%2 as varchar(16)) union "
               "select c.u, coalesce(F.%4, P.%6) from chain c "
               "left join O_F故障营业 F on F.用户编号 = c.u and F.%3 = c.m and F.执行情况 = '已入库' "
               "left join P_批量换表 P on P.用户编号 = c.u and P.%5 = c.m and P.换表状态 in ('已入库', '已归档') "
               "where coalesce(F.%4, P.%6) is not null) select m from chain")
        .arg(customer, meter, QString::fromUtf8(faultFrom), QString::fromUtf8(faultTo), QString::fromUtf8(batchFrom),
             QString::fromUtf8(batchTo));
}

}  // namespace

QString fittedInPlaceOf(const QString& customer, const QString& meter) {
    return replacementChain(customer, meter, "原表编号", "水表编号", "水表编号", "新表编号");
}

QString replacedBy(const QString& customer, const QString& meter) {
    return replacementChain(customer, meter, "水表编号", "原表编号", "新表编号", "水表编号");
}

QString registerJoin(const QString& planAlias, const QString& registerAlias) {
    return QStringLiteral("%2.用户编号 = %1.用户编号 and (%2.水表编号 = %1.水表编号 or %3 or not exists (select 1 from "
                          "G_抄表信息 own where own.用户编号 = %1.用户编号 and own.水表编号 = %1.水表编号) and %2.水表编号 in (%4))")
        .arg(planAlias, registerAlias, soleMeter(registerAlias),
             fittedInPlaceOf(planAlias + QStringLiteral(".用户编号"), planAlias + QStringLiteral(".水表编号")));
}

QStringList splitRange(const QString& range) {
    QStringList masters;
    qsizetype from = 0;
    qsizetype cut;
    while ((cut = range.indexOf(QLatin1Char(';'), from)) >= 0) {
        const QString piece = range.mid(from, cut - from);
        from = cut + 1;
        if (!trimBlanks(piece).isEmpty()) masters << piece;
    }
    return masters;
}

}  // namespace quorvel::reading
