/*
 * Derives customer and work-order numbers for new connections from the row count of F_报装申请, and
 * splits those numbers back into their parts. The count can be read either on a connection or
 * inside a step. A step that numbers new rows calls lockOrdersForCount before it counts.
 * customerNumberFor turns the count into a customer number, newConnectionOrderNumber wraps it as
 * prefix-customer-1, and customerOfOrder and orderSequence take such a number apart again.
 */
#include "numbering.h"

#include <QSqlDatabase>
#include <algorithm>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
// Counts every row regardless of state, so cancelled and archived orders still advance the next
// number.
const QString kCount = QStringLiteral("select count(*) from F_报装申请");
}

qlonglong connectionOrderCount(Connection& connection)
{
    return connection.scalar(kCount).toLongLong();
}

qlonglong connectionOrderCount(Step& step)
{
    return step.scalar(kCount).toLongLong();
}

void lockOrdersForCount(Step& step)
{
    // Only drivers whose name starts with QPSQL get the table lock; with any other driver no
    // statement runs here.
    if (step.database().driverName().startsWith(QStringLiteral("QPSQL")))
        step.exec(QStringLiteral("lock table F_报装申请 in exclusive mode"));
}

QString customerNumberFor(qlonglong count)
{
    // A count of 0 gives 100001, and a count of 5 gives 100006.
    return QString::number(count + 100001);
}

QString newConnectionOrderNumber(const QString& prefix, const QString& customer)
{
    return prefix + QLatin1Char('-') + customer + QStringLiteral("-1");
}

QString customerOfOrder(const QString& orderNumber)
{
    // KE-100006-1 gives 100006; a text with no "-" gives an empty string.
    return orderNumber.section(QLatin1Char('-'), 1, 1);
}

const QList<OrderNumberColumn>& customerOrderNumberColumns()
{
    // Built on the first call and shared by every later caller; two of the tables name the column
    // 传票编号 instead of 传票号.
    static const QList<OrderNumberColumn> columns{
        {QStringLiteral("F_报装申请"), QStringLiteral("传票号")},   {QStringLiteral("O_F故障营业"), QStringLiteral("传票号")},
        {QStringLiteral("O_A排污营业"), QStringLiteral("传票号")},  {QStringLiteral("O_B更名营业"), QStringLiteral("传票号")},
        {QStringLiteral("O_C销户营业"), QStringLiteral("传票号")},  {QStringLiteral("H_用户信息修改"), QStringLiteral("传票编号")},
        {QStringLiteral("O_D移表营业"), QStringLiteral("传票号")},  {QStringLiteral("O_E暂停营业"), QStringLiteral("传票号")},
        {QStringLiteral("O_G暂停恢复"), QStringLiteral("传票编号")},
    };
    return columns;
}

std::optional<qlonglong> orderSequence(const QString& orderNumber)
{
    // The section keeps everything after the second "-", so KE-100001-1-2 yields "1-2", which the
    // digit test below rejects.
    const QString n = trimBlanks(orderNumber).section(QLatin1Char('-'), 2);
    // Digits only, few enough that one more still fits.
    if (n.isEmpty() || n.size() > 18 || !std::all_of(n.begin(), n.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return n.toLongLong();
}

QString readingMonth(const QString& dateText)
{
    const int dash = dateText.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return QString();
    // For 2008-8-15 the dash is at 4, the two characters taken are "8-", and removing the dash
    // leaves "8".
    QString month = dateText.mid(dash + 1, 2);
    month.remove(QLatin1Char('-'));
    return month;
}

}  // namespace quorvel::business
