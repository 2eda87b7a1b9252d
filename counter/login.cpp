#include "login.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"

namespace quorvel::counter {

bool connectCentral(Connection& connection, QString* error)
{
    connection.close();
    return connection.connectStep(centralDatabaseName(), error);
}

std::optional<Plant> findPlant(const std::vector<Plant>& catalogue, int chosen, const QString& caption)
{
    if (chosen >= 0 && chosen < int(catalogue.size()) && trimBlanks(catalogue[chosen].caption) == caption)
        return catalogue[chosen];
    std::optional<Plant> found;
    for (const Plant& plant : catalogue) {
        if (trimBlanks(plant.caption) != caption)
            continue;
        if (found)
            return std::nullopt;
        found = plant;
    }
    return found;
}

std::optional<Cashier> findCashier(Connection& connection, const QString& number)
{
    QSqlQuery row = connection.exec(
        QStringLiteral("select id, 职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, 总表维护, 检修人员, "
                       "抄表人员, 财务查询, 系统管理 from A_职工信息 where 职工工号 = ? order by id"),
        {number});
    if (!row.next())
        return std::nullopt;
    Cashier cashier;
    cashier.id = row.value(0);
    cashier.number = row.value(1).toString();
    cashier.name = row.value(2).toString();
    cashier.storedPassword = row.value(3).toString();
    for (int i = 0; i < kRightCount; ++i) {
        const QVariant value = row.value(4 + i);
        cashier.rights[i] = value.isNull() ? 0 : value.toString().toInt();
    }
    return cashier;
}

PasswordCheck verifyCashierPassword(Connection& connection, const Cashier& cashier, const QString& typed)
{
    const PasswordCheck check = checkPassword(typed, trimBlanks(cashier.storedPassword));
    if (check == PasswordCheck::MatchPlainText)
        (void)replacePlainPassword(connection, cashier.id, cashier.storedPassword, typed);
    return check;
}

}  // namespace quorvel::counter
