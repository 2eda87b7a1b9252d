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
        insertPlant(step, {caption, databaseName});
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
    if (check == PasswordCheck::MatchPlainText)
        (void)replacePlainPassword(connection, row.id, row.storedPassword, trimmedTyped);
    return check;
}

Outcome changePassword(Connection& connection, const QString& employeeNo, const QString& newPassword)
{
    if (!connection.isOpen())
        return Outcome::failed(QStringLiteral("not connected"));
    const QString hint = QStringLiteral("提示");
    const std::optional<QString> hash = hashPassword(newPassword);
    if (!hash)
        return Outcome::refused(hint, QString::fromUtf8(kPasswordNotHashed), MsgIcon::Information);
    const Outcome outcome = runRefusable(connection, [&](Step& step) {
        step.exec(QStringLiteral("update A_职工信息 set 操作密码 = ? where 职工工号 = ?"), {*hash, employeeNo});
        // Another desk renumbered the employee meanwhile: nothing changed, and the old password still opens.
        if (step.rowsAffected() == 0)
            throw Refusal(Outcome::refused(
                hint, QStringLiteral("工号[%1]的职工已经不存在,密码没有修改,请重新登录后再修改密码!").arg(employeeNo),
                MsgIcon::Information));
    });
    if (!outcome.done())
        return outcome;
    return Outcome::doneWith(hint, QStringLiteral("密码修改成功，请你记住你新的密码!"), MsgIcon::Information);
}

}  // namespace quorvel::launcher
