#include "numbering.h"

#include <QSqlDatabase>

#include "quorvel/connection.h"

namespace quorvel::business {

namespace {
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
    if (step.database().driverName().startsWith(QStringLiteral("QPSQL")))
        step.exec(QStringLiteral("lock table F_报装申请 in exclusive mode"));
}

QString customerNumberFor(qlonglong count)
{
    return QString::number(count + 100001);
}

QString newConnectionOrderNumber(const QString& prefix, const QString& customer)
{
    return prefix + QLatin1Char('-') + customer + QStringLiteral("-1");
}

QString customerOfOrder(const QString& orderNumber)
{
    return orderNumber.section(QLatin1Char('-'), 1, 1);
}

QString readingMonth(const QString& dateText)
{
    const int dash = dateText.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return QString();
    QString month = dateText.mid(dash + 1, 2);
    month.remove(QLatin1Char('-'));
    return month;
}

}  // namespace quorvel::business
