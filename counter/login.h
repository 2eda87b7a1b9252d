#pragma once
// The counter's own connection and cashier login, without widgets.
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

#include "console_logic.h"
#include "module_window.h"
#include "quorvel/catalogue.h"
#include "quorvel/passwords.h"

namespace quorvel {
class Connection;
}

namespace quorvel::counter {

// The desk logs in as the console does, in its words.
using launcher::kConnectFailure;
using launcher::kLoginCaption;
// An employee without a password cannot log in at the desk.
inline const QString kNoPasswordSet = QStringLiteral("你还没有设置用户密码，请到基础数据->员工信息中设置密码后再登录！");

// "系统登录": closes the connection, reads the settings file again and connects to the central catalogue.
bool connectCentral(Connection& connection, QString* error = nullptr);

// The plant the combo names: the entry chosen from the list (`chosen`, its index), else the one entry whose
// caption was typed. A caption an older catalogue holds twice names no plant until an entry is chosen.
std::optional<Plant> findPlant(const std::vector<Plant>& catalogue, int chosen, const QString& caption);

// The employee row the login reads.
struct Cashier {
    QVariant id;
    QString number;          // 职工工号
    QString name;            // 职工姓名
    QString storedPassword;  // 操作密码, never shown
    std::array<int, kRightCount> rights{};  // 申请人员 … 系统管理; empty reads 0
};

// The first row with this number in insertion order. Throws DbError.
std::optional<Cashier> findCashier(Connection& connection, const QString& number);

// The counter's comparison: the typed text untrimmed against the trimmed stored password. A match
// against a plain-text password stores its hash in its place.
PasswordCheck verifyCashierPassword(Connection& connection, const Cashier& cashier, const QString& typed);

}  // namespace quorvel::counter
