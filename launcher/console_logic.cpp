#include "console_logic.h"

#include <QSqlQuery>

#include "form_kit.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"

namespace quorvel::launcher {

bool LoginState::loggedIn(const Connection& connection) const
{
    return connection.isOpen() && !OperatorName.isEmpty();
}

void LoginState::endLogin()
{
    OperatorName.clear();
    EmployeeNo.clear();
}

QStringList plantCaptions(Connection& connection)
{
    return form::column(connection, QStringLiteral("select sjk_Caption, sjk_Name from sysfilename order by sjk_Caption"));
}

bool connectPlant(Connection& connection, const QString& caption, QString* error)
{
    QString database;
    try {
        QSqlQuery row =
            connection.exec(QStringLiteral("select sjk_Name from sysfilename where sjk_Caption = ?"), {caption});
        if (!row.next()) {
            if (error)
                *error = QStringLiteral("no plant");
            return false;
        }
        database = row.value(0).toString();
    } catch (const DbError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    // The connect step refuses an embedded database name that is not plain.
    return connection.connectStep(database, error);
}

Outcome addPlant(Connection& connection, const QString& centralCatalogue, const QString& caption,
                 const QString& databaseName)
{
    QString error;
    if (!connection.connectStep(centralCatalogue, &error)) {
        connection.close();
        return Outcome::failed(error);
    }
    const Outcome outcome = runRefusable(connection, [&](Step& step) {
        fields::requireFits(step, QStringLiteral("sysfilename"), QStringLiteral("sjk_Caption"), caption, QStringLiteral("水厂名称"));
        fields::requireFits(step, QStringLiteral("sysfilename"), QStringLiteral("sjk_Name"), databaseName, QStringLiteral("水厂数据库"));
        step.exec(QStringLiteral("insert into sysfilename(sjk_Caption, sjk_Name) values(?, ?)"), {caption, databaseName});
    });
    connection.close();
    return outcome;
}

std::optional<EmployeeRow> findEmployee(Connection& connection, const QString& number)
{
    QSqlQuery row = connection.exec(
        QStringLiteral("select id, 职工工号, 职工姓名, 操作密码 from A_职工信息 where 职工工号 = ? order by id"), {number});
    if (!row.next())
        return std::nullopt;
    return EmployeeRow{row.value(0), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()};
}

PasswordCheck verifyConsolePassword(Connection& connection, const EmployeeRow& row, const QString& typed)
{
    const QString trimmedTyped = trimBlanks(typed);
    const PasswordCheck check = checkPassword(trimmedTyped, trimBlanks(row.storedPassword));
    if (check == PasswordCheck::MatchPlainText) {
        const QString hash = hashPassword(trimmedTyped);
        // A failed upgrade leaves the plain text for the next login; the login itself stands.
        connection.runStep([&](Step& step) {
            step.exec(QStringLiteral("update A_职工信息 set 操作密码 = ? where id = ?"), {hash, row.id});
        });
    }
    return check;
}

bool changePassword(Connection& connection, const QString& employeeNo, const QString& newPassword, QString* error)
{
    if (!connection.isOpen()) {
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    const QString hash = hashPassword(newPassword);
    return connection.runStep(
        [&](Step& step) {
            step.exec(QStringLiteral("update A_职工信息 set 操作密码 = ? where 职工工号 = ?"), {hash, employeeNo});
        },
        error);
}

}  // namespace quorvel::launcher
