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

std::vector<Plant> readCatalogue(Connection& connection)
{
    QSqlQuery rows = connection.exec(QStringLiteral("select sjk_Caption, sjk_Name from sysfilename order by sjk_Caption"));
    std::vector<Plant> plants;
    while (rows.next())
        plants.push_back({rows.value(0).toString(), rows.value(1).toString()});
    return plants;
}

std::optional<Plant> findPlant(const std::vector<Plant>& catalogue, const QString& caption)
{
    for (const Plant& plant : catalogue)
        if (trimBlanks(plant.caption) == caption)
            return plant;
    return std::nullopt;
}

bool connectPlant(Connection& connection, const Plant& plant, QString* error)
{
    // The connect step refuses an embedded database name that is not plain.
    return connection.connectStep(trimBlanks(plant.database), error);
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
    if (check == PasswordCheck::MatchPlainText && cashier.id.isValid() && !cashier.id.isNull()) {
        const QString hash = hashPassword(typed);
        // A failed upgrade leaves the plain text for the next login; the login itself stands.
        connection.runStep([&](Step& step) {
            step.exec(QStringLiteral("update A_职工信息 set 操作密码 = ? where id = ?"), {hash, cashier.id});
        });
    }
    return check;
}

}  // namespace quorvel::counter
