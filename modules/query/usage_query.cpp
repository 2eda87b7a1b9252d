#include "usage_query.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <climits>
#include <optional>
#include <stdexcept>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::query {

namespace {
const QString kHint = QStringLiteral("提示");
}  // namespace

namespace {

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Places a percentage may have, and the factor that makes it whole.
constexpr int kPercentPlaces = 4;
constexpr qlonglong kPercentScale = 10000;

// A typed percentage, compared exactly as the clerk reads it: the later volume × 100 against the earlier
// × (100 + X), in whole numbers scaled so that X is whole (no division cuts a fraction off).
struct Percent {
    bool whole = true;
    qlonglong value = 0;  // the number itself, or scaled by kPercentScale when not whole
    qlonglong scale() const { return whole ? 1 : kPercentScale; }
};

std::optional<Percent> percentage(const QString& text)
{
    if (const auto whole = fields::strictWhole(text); whole && *whole >= INT_MIN && *whole <= INT_MAX)
        return Percent{true, *whole};
    const auto value = fields::strictDecimal(text, kPercentPlaces);
    if (!value)
        return std::nullopt;
    QString digits = value->toString(kPercentPlaces);
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qlonglong scaled = digits.toLongLong(&ok);
    // Far beyond any jump; the scaled comparison stays within whole numbers of 64 bits.
    if (!ok || scaled > 10000 * kPercentScale || scaled < -10000 * kPercentScale)
        return std::nullopt;
    return Percent{false, scaled};
}

}  // namespace

const QStringList& usageColumns()
{
    static const QStringList columns = {
        QStringLiteral("用户编号"), QStringLiteral("用户姓名"), QStringLiteral("所属总表"), QStringLiteral("本组序号"),
        QStringLiteral("管理人员"), QStringLiteral("上期计划"), QStringLiteral("本期计划"), QStringLiteral("上期示数"),
        QStringLiteral("本期示数"), QStringLiteral("贴补水量"), QStringLiteral("抄表水量"), QStringLiteral("容量水费"),
        QStringLiteral("最小需量"), QStringLiteral("排污水费"), QStringLiteral("水费单价"), QStringLiteral("本期金额"),
        QStringLiteral("上期欠费"), QStringLiteral("开票金额"), QStringLiteral("累积欠费"), QStringLiteral("票据编号")};
    return columns;
}

UsageQueryResult runUsageQuery(Connection& connection, const UsageQueryInput& input)
{
    UsageQueryResult result;
    auto refuse = [&](const QString& text) {
        result.outcome = Outcome::refused(kHint, text, MsgIcon::Information);
        return result;
    };
    if (input.plans.size() < 2)
        return refuse(QStringLiteral("跃变查询必须指定连续两次的抄表计划!"));

    const QString x = trimBlanks(input.x);
    const QString y = trimBlanks(input.y);
    const QString z = trimBlanks(input.z);
    if (input.exactly && z.isEmpty())
        return refuse(QStringLiteral("请输入跃变指数“等于”的数值!"));
    if (input.atLeast && x.isEmpty())
        return refuse(QStringLiteral("请输入跃变指数“大于等于”的数值!"));
    if (input.atMost && y.isEmpty())
        return refuse(QStringLiteral("请输入用水量“小于等于”的数值!"));

    // The percentages go into the statement as bound whole numbers; anything else stops the step.
    const std::optional<int> xv = wholeNumber(x), yv = wholeNumber(y);
    const auto failNotWhole = [&](const QString& text) {
        result.outcome = Outcome::failed(quorvel::notIntegerText(text));
        return result;
    };
    if (input.atLeast && input.atMost) {
        if (!xv)
            return failNotWhole(x);
        if (!yv)
            return failNotWhole(y);
        if (*xv > *yv)
            return refuse(QStringLiteral("你输入的小于的数值不合法，比大于的数值大，请重新输入!"));
    }

    const QString master = trimBlanks(input.master);
    if (master.isEmpty())
        return refuse(QStringLiteral("请选择你要查找的总表名称!"));
    // Each ticked box: a whole number, or a number with up to four places, computed exactly.
    std::optional<Percent> xp, yp, zp;
    const auto read = [&](bool ticked, const QString& text, const QString& label, std::optional<Percent>& out) {
        if (!ticked)
            return true;
        out = percentage(text);
        return out.has_value() || (refuse(fields::notNumberText(label)), false);
    };
    if (!read(input.atLeast, x, QStringLiteral("跃变指数“大于等于”"), xp) ||
        !read(input.atMost, y, QStringLiteral("跃变指数“小于等于”"), yp) ||
        !read(input.exactly, z, QStringLiteral("跃变指数“等于”"), zp))
        return result;

    QStringList tables;
    try {
        for (const QString& plan : input.plans)
            tables << reading::customerTable(plan);
    } catch (const std::invalid_argument& e) {
        result.outcome = Outcome::failed(QString::fromUtf8(e.what()));
        return result;
    }

    const QStringList& cols = usageColumns();
    QString error;
    const bool ok = connection.runStep(
        [&](Step& step) {
            // One run's rows at a time: a second desk waits until this one has read its result.
            if (connection.backend() == Backend::Postgres)
                step.exec(QStringLiteral("lock table U_用水查询 in exclusive mode"));
            step.exec(QStringLiteral("delete from U_用水查询"));
            for (int i = 1; i < tables.size(); ++i) {
                const QString& p = tables[i - 1];
                const QString& c = tables[i];
                QStringList picked;
                for (const QString& col : cols)
                    picked << c + QLatin1Char('.') + col;
                QString sql = QStringLiteral("insert into U_用水查询 (%1) select %2 from %3, %4 where %4.用户编号 = %3.用户编号"
                                             " and %4.所属总表 = %3.所属总表 and %3.所属总表 = ?")
                                  .arg(cols.join(QLatin1Char(',')), picked.join(QLatin1Char(',')), c, p);
                QVariantList params{master};
                // later * 100 * s OP earlier * (100 * s + X * s): no division at all. A whole X (s = 1) of any
                // size and a scaled one (within ±10000 %) both stay within 64 bits.
                const auto jump = [&](const char* op, const Percent& percent) {
                    sql += QStringLiteral(" and cast(%1.抄表水量 as bigint) * %4 %2 cast(%3.抄表水量 as bigint) * "
                                          "(%4 + cast(? as bigint))")
                               .arg(c, QLatin1String(op), p, QString::number(100 * percent.scale()));
                    params << percent.value;
                };
                if (input.atLeast)
                    jump(">=", *xp);
                if (input.atMost)
                    jump("<=", *yp);
                if (input.exactly)
                    jump("=", *zp);
                step.exec(sql, params);
            }
            QSqlQuery rows = step.exec(
                QStringLiteral("select %1 from U_用水查询 order by 所属总表, 用户编号, 本期计划, 抄表水量%2")
                    .arg(cols.join(QLatin1Char(',')), input.descending ? QStringLiteral(" desc") : QString()));
            while (rows.next()) {
                QVariantList row;
                row.reserve(cols.size());
                for (int k = 0; k < cols.size(); ++k)
                    row << rows.value(k);
                result.rows.push_back(std::move(row));
            }
        },
        &error);
    if (!ok) {
        result.rows.clear();
        result.outcome = Outcome::failed(error);
        return result;
    }
    result.columns = cols;
    return result;
}

}  // namespace quorvel::query
