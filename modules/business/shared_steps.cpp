#include "shared_steps.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::business {

NextNumber nextBusinessOrderNo(Connection& connection, const QString& prefix, const QString& customer)
{
    QSqlQuery q = connection.exec(QStringLiteral("select 传票号 from F_报装申请 where 用户编号=? order by id"), {customer});
    const QString stored = q.next() ? trimBlanks(q.value(0).toString()) : QString();
    const QString last = stored.right(1);
    bool ok = false;
    const int n = last.toInt(&ok);
    if (!ok)
        return {false, QString(), quorvel::notIntegerText(last)};
    return {true, prefix + QLatin1Char('-') + customer + QLatin1Char('-') + QString::number(n + 1), QString()};
}

QString meterTakenText(const QString& meter)
{
    return QStringLiteral("水表%1已经不是正品,请重新选择水表!").arg(meter);
}

void takeStockMeter(Step& step, const QString& meter, const QString& newState)
{
    step.exec(QStringLiteral("update E_水表信息 set 水表状态=? where 水表编号=? and 水表状态='正品'"), {newState, meter});
    if (step.rowsAffected() < 1)
        throw Refusal(Outcome::refused(QStringLiteral("提示"), meterTakenText(meter), MsgIcon::Information));
}

QString orderCustomerNo(const QString& orderText)
{
    const QString s = trimBlanks(orderText);
    const int first = s.indexOf(QLatin1Char('-'));
    if (first < 0)
        return QString();
    const int second = s.indexOf(QLatin1Char('-'), first + 1);
    if (second < 0)
        return QString();
    return s.mid(first + 1, second - first - 1);
}

const QStringList& searchKeys()
{
    static const QStringList keys{QStringLiteral("户主姓名"), QStringLiteral("家庭住址"), QStringLiteral("联系电话"),
                                  QStringLiteral("联系人"), QStringLiteral("用户编号")};
    return keys;
}

std::optional<SearchQuery> customerSearchQuery(const QString& key, const QString& value, bool exact)
{
    if (!searchKeys().contains(key))
        return std::nullopt;
    if (exact)
        return SearchQuery{QStringLiteral("select * from H_用户信息 where %1=?").arg(key), {value}};
    return SearchQuery{
        QStringLiteral("select H_用户信息.用户编号, H_用户信息.户主姓名, H_用户信息.联系人, H_用户信息.联系电话, "
                       "H_用户信息.家庭住址 from H_用户信息, G_抄表信息 where H_用户信息.%1 like ? "
                       "and H_用户信息.用户编号=G_抄表信息.用户编号 and not(G_抄表信息.水表编号='销户')")
            .arg(key),
        {QLatin1Char('%') + value + QLatin1Char('%')}};
}

QString staffSql(const QString& rightColumn)
{
    // Only the two right columns the steps name.
    const QString column = rightColumn == QStringLiteral("施工人员") ? rightColumn : QStringLiteral("勘察人员");
    return QStringLiteral("select 职工姓名 from A_职工信息 where %1='1'").arg(column);
}

void requireTextsFit(Step& step, const QString& table, std::initializer_list<TextForColumn> texts)
{
    for (const TextForColumn& t : texts)
        fields::requireFits(step, table, QString::fromUtf8(t.column), t.value,
                            QString::fromUtf8(t.label ? t.label : t.column));
}

}  // namespace quorvel::business
