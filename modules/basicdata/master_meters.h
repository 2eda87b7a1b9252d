#pragma once
// Master meters (D_总表信息).
#include "datb_common.h"

namespace quorvel::datb {

struct MasterMeterInput {
    QString meter;           // 水表编号
    QString name;            // 总表名称
    QString alias;           // 总表别名, the row's key
    QString manager;         // 管理人员
    QString location;        // 总表位置
    QString perCustomer;     // 户头定额
    QString capacity;        // 容量定额
    QString sewage;          // 排污定额 (may be empty)
    QString loss;            // 水损定额
    QString lossReward;      // 水损奖
    QString lossPenalty;     // 水损罚
    QString chargeShare;     // 收费分配率
    QString plantShare;      // 水厂提留率
    QString resourceShare;   // 水资源费分配 (may be empty)
    QString kind;            // 总表性质: 一级总表 or 水井总表
    QString collectiveLoss;  // 集体用户损耗率: the box when ticked, else "0"
    QString collectiveReader;  // 水工集体用户: likewise
    bool averagePrice = false;  // 水价结算
};

ListQuery masterMeterList();
// The rows bearing an alias.
ListQuery masterMeterAliasList(const QString& alias);

// Adds a master meter (refuses a missing value and an alias that exists) and puts its meter in use.
Result addMasterMeter(Connection& connection, const MasterMeterInput& input);
// Writes into the master-meter row `id` the boxes changed from `loaded` (what the dialog showed), never its
// alias. A changed meter must be in stock; it goes in use and the row's former meter to calibration. A rename
// is refused while customers name it.
Result modifyMasterMeter(Connection& connection, const QVariant& id, const MasterMeterInput& loaded,
                         const MasterMeterInput& input);
// Deletes the master-meter row `id` chosen and sends its own meter to calibration, unless customers still
// hang on its name; its readings go with the last row of the name.
Result deleteMasterMeter(Connection& connection, const QVariant& id);

}  // namespace quorvel::datb
