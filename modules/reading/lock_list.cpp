#include "lock_list.h"

#include <QSqlRecord>
#include <QStringView>

#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::reading {

QString lockColumn(LockList list) {
    return list == LockList::Released ? QStringLiteral("加锁总表") : QStringLiteral("结算加锁");
}

namespace {

// As trimBlanks, without a copy: a settled plan's list holds every master meter and is read at each step.
QStringView blankTrimmed(QStringView text) {
    while (!text.isEmpty() && text.front().unicode() <= 32) text = text.sliced(1);
    while (!text.isEmpty() && text.back().unicode() <= 32) text.chop(1);
    return text;
}

// The plan's list as the step sees it (empty when there is no plan row).
QString readList(Step& step, const QString& plan, const QString& column) {
    const QSqlRecord row = step.lookup(QStringLiteral("select %1 from J_抄表计划 where 计划名称 = ?").arg(column), {plan});
    return row.isEmpty() ? QString() : row.value(0).toString();
}

}  // namespace

bool isLocked(const QString& list, const QString& masterName) {
    const QStringView name = blankTrimmed(masterName);
    if (name.isEmpty()) return false;
    for (const QStringView entry : QStringView(list).tokenize(u'&'))
        if (blankTrimmed(entry) == name) return true;
    return false;
}

QString appendLock(const QString& list, const QString& masterName) {
    if (isLocked(list, masterName)) return list;
    return list + trimBlanks(masterName) + QLatin1Char('&');
}

bool isLocked(Step& step, const QString& plan, LockList list, const QString& masterName) {
    return isLocked(readList(step, plan, lockColumn(list)), masterName);
}

bool appendLock(Step& step, const QString& plan, LockList list, const QString& masterName) {
    const QString column = lockColumn(list);
    // Touching the row first holds its lock to the end of the step, so the list read next is the latest.
    step.exec(QStringLiteral("update J_抄表计划 set %1 = %1 where 计划名称 = ?").arg(column), {plan});
    const QString current = readList(step, plan, column);
    if (isLocked(current, masterName)) return false;
    step.exec(QStringLiteral("update J_抄表计划 set %1 = ? where 计划名称 = ?").arg(column),
              {appendLock(current, masterName), plan});
    return true;
}

}  // namespace quorvel::reading
