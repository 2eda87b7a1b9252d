#include "employees.h"

#include <QStringList>

#include "quorvel/passwords.h"

namespace quorvel::datb {

namespace {

QString rightColumnList() {
    QStringList names;
    for (const char* c : kRightColumns) names << QString::fromUtf8(c);
    return names.join(QLatin1Char(','));
}

void requireFitsEmployee(Step& step, const EmployeeInput& in) {
    const QString table = QStringLiteral("A_职工信息");
    requireFits(step, table, QStringLiteral("职工工号"), in.number, QStringLiteral("职员工号"));
    requireFits(step, table, QStringLiteral("职工姓名"), in.name, QStringLiteral("职员姓名"));
    requireFits(step, table, QStringLiteral("联系电话"), in.phone, QStringLiteral("联系电话"));
    requireFits(step, table, QStringLiteral("家庭住址"), in.address, QStringLiteral("家庭住址"));
}

void appendRights(QVariantList& values, const EmployeeInput& input) {
    for (bool granted : input.rights) values << (granted ? 1 : 0);
}

}  // namespace

ListQuery employeeList() {
    return {QStringLiteral("select 职工工号,职工姓名,联系电话,家庭住址,") + rightColumnList() +
                QStringLiteral(",基本工资,id from A_职工信息 order by 职工工号"),
            {},
            QStringLiteral("A_职工信息")};
}

Result addEmployee(Connection& connection, const EmployeeInput& input) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsEmployee(step, input);
        lockForInsert(step, QStringLiteral("A_职工信息"));
        if (step.exec(QStringLiteral("select id from A_职工信息 where 职工姓名 = ?"), {input.name}).next()) {
            result.refuseDuplicate(info(QStringLiteral("客户申请提示提示"),
                               QStringLiteral("职员的信息你已经设置,请重新设置员工的信息!")));
            return;
        }
        QVariantList values{input.number, input.name, input.phone, hashPassword(input.password), input.address};
        appendRights(values, input);
        step.exec(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,联系电话,操作密码,家庭住址,") + rightColumnList() +
                      QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values);
        result.rows = step.rowsAffected();
    });
}

Result modifyEmployee(Connection& connection, const EmployeeInput& input) {
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsEmployee(step, input);
        QStringList sets{QStringLiteral("职工工号=?"), QStringLiteral("联系电话=?")};
        QVariantList values{input.number, input.phone};
        if (!input.password.isEmpty()) {
            sets << QStringLiteral("操作密码=?");
            values << hashPassword(input.password);
        }
        sets << QStringLiteral("家庭住址=?");
        values << input.address;
        for (const char* c : kRightColumns) sets << QString::fromUtf8(c) + QStringLiteral("=?");
        appendRights(values, input);
        values << input.name;
        step.exec(QStringLiteral("update A_职工信息 set ") + sets.join(QLatin1Char(',')) +
                      QStringLiteral(" where 职工姓名 = ?"),
                  values);
        result.rows = step.rowsAffected();
    });
}

Result deleteEmployee(Connection& connection, const QString& name) {
    return runStatement(connection, QStringLiteral("delete from A_职工信息 where 职工姓名 = ?"), {name});
}

}  // namespace quorvel::datb
