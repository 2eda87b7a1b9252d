#include "lock_list.h"

#include <QStringList>
#include <stdexcept>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

QString lockColumn(LockList list) {
    return list == LockList::Released ? QStringLiteral("加锁总表") : QStringLiteral("结算加锁");
}

bool isLocked(const QString& list, const QString& masterName) {
    const QString name = trimBlanks(masterName);
    if (name.isEmpty()) return false;
    const QStringList entries = list.split(QLatin1Char('&'));
    for (const QString& entry : entries)
        if (trimBlanks(entry) == name) return true;
    return false;
}

QString appendLock(const QString& list, const QString& masterName) {
    if (isLocked(list, masterName)) return list;
    return list + trimBlanks(masterName) + QLatin1Char('&');
}

bool isLocked(Step& step, const QString& plan, LockList list, const QString& masterName) {
    const QSqlRecord row =
        step.lookup(QStringLiteral("select %1 from J_抄表计划 where 计划名称 = ?").arg(lockColumn(list)), {plan});
    return !row.isEmpty() && isLocked(row.value(0).toString(), masterName);
}

bool appendLock(Step& step, const QString& plan, LockList list, const QString& masterName) {
    const QString column = lockColumn(list);
    // Touching the row first holds its lock to the end of the step, so the list read next is the latest.
    step.exec(QStringLiteral("update J_抄表计划 set %1 = %1 where 计划名称 = ?").arg(column), {plan});
    const QString current =
        step.scalar(QStringLiteral("select %1 from J_抄表计划 where 计划名称 = ?").arg(column), {plan}).toString();
    if (isLocked(current, masterName)) return false;
    step.exec(QStringLiteral("update J_抄表计划 set %1 = ? where 计划名称 = ?").arg(column),
              {appendLock(current, masterName), plan});
    return true;
}

}  // namespace quorvel::reading
