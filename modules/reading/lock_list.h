#pragma once
// The plan's lock lists: 加锁总表 (master meters released for invoicing) and 结算加锁 (master meters
// settled). A list is master-meter names each followed by "&". A master meter is listed only when one
// whole entry equals its trimmed name, so "M1" is not listed by "M12&".
#include <QString>

namespace quorvel {
class Step;
}

namespace quorvel::reading {

enum class LockList {
    Released,  // 加锁总表
    Settled,   // 结算加锁
};

// Column name of the list in J_抄表计划.
QString lockColumn(LockList list);

// Whole-entry test on a list text (NULL or empty: nothing listed).
bool isLocked(const QString& list, const QString& masterName);
// The list with the trimmed name and "&" appended (unchanged when already listed).
QString appendLock(const QString& list, const QString& masterName);

// Reads the plan's list inside the step and tests it.
bool isLocked(Step& step, const QString& plan, LockList list, const QString& masterName);
// Appends the master meter to the plan's list inside the step: the plan row is locked first and the
// list re-read, so an entry another desk committed meanwhile is kept. Returns false when it was already
// listed (nothing written).
bool appendLock(Step& step, const QString& plan, LockList list, const QString& masterName);

}  // namespace quorvel::reading
