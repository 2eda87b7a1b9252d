#include "employees.h"

#include <QSqlQuery>
#include <QStringList>

#include "plan_tables.h"
#include "quorvel/passwords.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

namespace {

QString rightColumnList() {
    QStringList names;
    for (const char* c : kRightColumns) names << QString::fromUtf8(c);
    return names.join(QLatin1Char(','));
}

const char* const kTable = "A_职工信息";

// The text columns of the dialog's boxes and the labels that name them.
struct TextBox {
    const char* column;
    const char* label;
};
constexpr TextBox kNumber{"职工工号", "职员工号"}, kName{"职工姓名", "职员姓名"}, kPhone{"联系电话", "联系电话"},
    kAddress{"家庭住址", "家庭住址"};

void requireFitsBox(Step& step, const TextBox& box, const QString& value) {
    requireFits(step, QString::fromUtf8(kTable), QString::fromUtf8(box.column), value, QString::fromUtf8(box.label));
}

void requireFitsEmployee(Step& step, const EmployeeInput& in) {
    requireFitsBox(step, kNumber, in.number);
    requireFitsBox(step, kName, in.name);
    requireFitsBox(step, kPhone, in.phone);
    requireFitsBox(step, kAddress, in.address);
}

// The password's hash cannot be made: nothing of the dialog is written, the stored password stays.
Notice passwordNotHashed(const char* what) {
    return info(QStringLiteral("提示"), QStringLiteral("密码无法加密，职员信息没有%1，请稍后再试!").arg(QString::fromUtf8(what)));
}

Notice nameTaken() {
    return info(QStringLiteral("客户申请提示提示"), QStringLiteral("职员的信息你已经设置,请重新设置员工的信息!"));
}

void appendRights(QVariantList& values, const EmployeeInput& input) {
    for (bool granted : input.rights) values << (granted ? 1 : 0);
}

// A rename reaches the rows that name the employee as the one who looks after something now: the rows of
// the plans not yet submitted (numbering and the bill group them by manager), the installations not yet
// archived (their archive makes the keeper the master meter's manager) and the master meters he manages.
// Rows that record what someone did (cashiers, surveyors, fitters, logs, past plans) keep the name they
// were written with.
void carryEmployeeRename(Step& step, Result& result, const QString& from, const QString& to) {
    // The plan rows first, as submission, settlement and deletion take them: a plan submitted or deleted
    // meanwhile is passed over, and one being generated copies its managers after this step.
    QStringList plans;
    {
        const bool server = step.database().driverName() == QLatin1String("QPSQL");
        // In the order the archives take them for share, so that neither holds one while waiting for the other.
        QSqlQuery q = step.exec(QStringLiteral("select 计划名称 from J_抄表计划 where 计划状态 = '录入示数' "
                                               "order by 抄表日期 desc, 计划名称 desc") +
                                (server ? QStringLiteral(" for update") : QString()));
        while (q.next()) plans << trimBlanks(q.value(0).toString());
    }
    for (const QString& plan : plans)
        if (reading::isValidPlanName(plan))
            carryRename(step, result, reading::customerTable(plan), QStringLiteral("管理人员"), from, to);
    // The installations before the master meters: one archived meanwhile has written its meter by then.
    step.exec(QStringLiteral("update Q_总表申请 set 维护人员 = ? where 维护人员 = ? and 传票状态 in ('2', '3', '4')"), {to, from});
    result.rows += step.rowsAffected();
    carryRename(step, result, QStringLiteral("D_总表信息"), QStringLiteral("管理人员"), from, to);
}

}  // namespace

ListQuery employeeList() {
    const QString table = QString::fromUtf8(kTable);
    const auto text = [](const TextBox& box) {
        return CellColumn{QString::fromUtf8(box.column), [box](Step& step, Result&, const Cell& cell) {
                              requireFitsBox(step, box, cell.text);
                              return QVariant(cell.text);
                          }};
    };
    // The name is the key the dialog modifies and deletes by, and never changes it: the grid keeps it too.
    QList<CellColumn> columns{text(kNumber), text(kPhone), text(kAddress)};
    // A right is granted or not, as the dialog's check box.
    for (const char* right : kRightColumns)
        columns.append({QString::fromUtf8(right), [](Step&, Result&, const Cell& cell) {
                            return wholeValue(cell.text, cell.column, 0, 1);
                        }});
    // The wage has no box: the grid is where it is typed.
    columns.append({QStringLiteral("基本工资"), [table](Step& step, Result&, const Cell& cell) {
                        return optionalNumberValue(step, table, cell.column, cell.text, cell.column);
                    }});
    return pagedList(table, {QString::fromUtf8(kNumber.column)}, cellEdits(table, columns),
                     QStringLiteral("职工工号,职工姓名,联系电话,家庭住址,") + rightColumnList() + QStringLiteral(",基本工资,id"));
}

Result addEmployee(Connection& connection, const EmployeeInput& input) {
    // Hashed before the step: the table stays locked no longer than the writes take.
    const std::optional<QString> hash = hashPassword(input.password);
    if (!hash) return refusal(passwordNotHashed("添加"));
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsEmployee(step, input);
        lockForInsert(step, QStringLiteral("A_职工信息"));
        if (step.exec(QStringLiteral("select id from A_职工信息 where 职工姓名 = ?"), {input.name}).next()) {
            result.refuseDuplicate(nameTaken());
            return;
        }
        QVariantList values{input.number, input.name, input.phone, *hash, input.address};
        appendRights(values, input);
        step.exec(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,联系电话,操作密码,家庭住址,") + rightColumnList() +
                      QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values);
        result.rows = step.rowsAffected();
    });
}

Result modifyEmployee(Connection& connection, const QVariant& id, const EmployeeInput& loaded, const EmployeeInput& input) {
    // The box shows no password: one typed is a change, an empty one keeps the stored hash.
    std::optional<QString> hash;
    if (!input.password.isEmpty()) {
        hash = hashPassword(input.password);
        if (!hash) return refusal(passwordNotHashed("修改"));
    }
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsEmployee(step, input);
        const QString table = QString::fromUtf8(kTable);
        if (input.name != loaded.name) {
            lockForInsert(step, table);
            if (heldByAnother(step, table, QStringLiteral("职工姓名 = ?"), {input.name}, id)) {
                result.refuse(nameTaken());
                return;
            }
            const QString stored = storedValue(step, table, QString::fromUtf8(kName.column), id).toString();
            if (stored != input.name) carryEmployeeRename(step, result, stored, input.name);
        }
        const auto box = [](const TextBox& b, const QString& was, const QString& now) {
            return BoxValue{QString::fromUtf8(b.column), now, was, now};
        };
        QList<BoxValue> boxes{box(kNumber, loaded.number, input.number), box(kName, loaded.name, input.name),
                              box(kPhone, loaded.phone, input.phone), box(kAddress, loaded.address, input.address)};
        if (hash) boxes.append({QStringLiteral("操作密码"), *hash, QString(), input.password});
        const auto flag = [](bool granted) { return granted ? QStringLiteral("1") : QStringLiteral("0"); };
        for (std::size_t i = 0; i < kRightColumns.size(); ++i)
            boxes.append({QString::fromUtf8(kRightColumns[i]), input.rights[i] ? 1 : 0, flag(loaded.rights[i]),
                          flag(input.rights[i])});
        result.rows = writeLoadedRow(step, table, id, boxes);
    });
}

Result deleteEmployee(Connection& connection, const QVariant& id) {
    return runStatement(connection, QStringLiteral("delete from A_职工信息 where id = ?"), {id});
}

}  // namespace quorvel::datb
