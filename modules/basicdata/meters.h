#pragma once
// The meter register (E_水表信息).
#include <QStringList>

#include "datb_common.h"

namespace quorvel::datb {

// The states the meter dialog offers, in the order its radio buttons are tested.
QStringList meterDialogStates();

struct MeterInput {
    QString number;          // 水表编号
    QString model;           // 规格型号
    QString initialReading;  // 初始示数
    QString digits;          // 示数位数
    QString repairer;        // 检修人员
    QString initialDate;     // 初始日期
    QString lastCalibration; // 最近校验
    QString period;          // 校验周期
    QString maker;           // 生产厂家
    QString state;           // 水表状态; empty on modification keeps the stored one
};

ListQuery meterList();
// Columns a search may use: the register's columns as the grid shows them.
QStringList meterSearchKeys();

// Adds a meter (refuses a missing value and an existing number); 最大示数 is a run of 9s as long as
// 示数位数, and an initial reading above it is refused.
Result addMeter(Connection& connection, const MeterInput& input);
// Writes into the meter row `id` the boxes changed from `loaded` (what the dialog showed), never its number;
// the state only when one was chosen, and 最大示数 follows a changed 示数位数.
Result modifyMeter(Connection& connection, const QVariant& id, const MeterInput& loaded, const MeterInput& input);
// The refusal for deleting a meter in `state`, empty when it may be deleted.
Notice meterDeletionRefusal(const QString& state);
// Deletes the meter row `id` chosen; refused while a customer's register row or a master meter names it.
Result deleteMeter(Connection& connection, const QVariant& id);

struct MeterSearch {
    QString key;    // one of meterSearchKeys()
    QString value;
    bool fuzzy = false;
};
// The list of a search, or a refusal (no key, or a key that is no column of the register).
bool meterSearchList(const Dialect& dialect, const MeterSearch& search, ListQuery* list, Notice* refusal);

}  // namespace quorvel::datb
