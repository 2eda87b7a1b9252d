#pragma once
// Employees and their nine rights (A_职工信息).
#include <QString>
#include <array>

#include "datb_common.h"

namespace quorvel::datb {

// The right columns in the order of the dialog's check boxes EA1 … EA9, which is also the order in which
// an employee row is written.
inline constexpr std::array<const char*, 9> kRightColumns = {"勘察人员", "施工人员", "检修人员", "抄表人员", "开票人员",
                                                             "总表维护", "申请人员", "财务查询", "系统管理"};

struct EmployeeInput {
    QString number;    // 职工工号
    QString name;      // 职工姓名
    QString phone;     // 联系电话
    QString password;  // typed password; on modification empty keeps the stored one
    QString address;   // 家庭住址
    std::array<bool, 9> rights{};  // in kRightColumns order
};

// The employee list: every column but the password, the hidden id last.
ListQuery employeeList();

// Adds an employee unless one with the same name exists; the password is stored as its hash.
Result addEmployee(Connection& connection, const EmployeeInput& input);
// Writes into the employee row `id` the boxes changed from `loaded` (what the dialog showed); an empty password
// keeps the stored one. A new name another employee holds is refused, as adding refuses it.
Result modifyEmployee(Connection& connection, const QVariant& id, const EmployeeInput& loaded, const EmployeeInput& input);
// Deletes the employee row `id` chosen in the list.
Result deleteEmployee(Connection& connection, const QVariant& id);

}  // namespace quorvel::datb
