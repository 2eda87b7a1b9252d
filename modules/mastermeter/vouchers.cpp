#include "vouchers.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>

#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::mstm {

namespace {

// Voucher tables are fixed names of this module, never typed by the user.
bool knownVoucherTable(const QString& table)
{
    static const QStringList tables{QStringLiteral("Q_总表申请"), QStringLiteral("R_D总表排污"),
                                    QStringLiteral("R_B总表销户"), QStringLiteral("R_C总表故障")};
    return tables.contains(table);
}

}  // namespace

QString installationNumber(const QString& prefix, int existingVouchers)
{
    return prefix + QStringLiteral("-ZB-") + QString::number(existingVouchers + 1001);
}

QString voucherNumber(const QString& prefix, const QString& alias)
{
    return prefix + QStringLiteral("-") + trimBlanks(alias);
}

QString aliasFromVoucher(const QString& voucherText)
{
    const QString text = trimBlanks(voucherText);
    const int p = text.indexOf(QLatin1Char('-'));
    return p < 0 ? text : text.mid(p + 1);
}

QList<Choice> vouchersInState(Connection& conn, const QString& table, const QString& state)
{
    QList<Choice> out;
    if (!knownVoucherTable(table))
        return out;
    QSqlQuery q = conn.exec(QStringLiteral("select id, 传票编号 from %1 where 传票状态=? order by 传票编号, id")
                                .arg(table),
                            {state});
    while (q.next())
        out.append({q.value(0).toLongLong(), trimBlanks(q.value(1).toString())});
    return out;
}

QStringList lookupTexts(Connection& conn, const QString& sql)
{
    QStringList out;
    QSqlQuery q = conn.exec(sql);
    while (q.next())
        out << trimBlanks(q.value(0).toString());
    return out;
}

PagedSelect voucherListSelect(const QString& table, const QString& columns, const QString& state)
{
    return {QStringLiteral("id,") + columns, table, QStringLiteral("传票状态=?"), {state},
            {{QStringLiteral("传票编号"), QStringLiteral("传票编号")}, {QStringLiteral("id"), QStringLiteral("id"), false, false}}};
}

QString staffSelect(const QString& duty)
{
    return QStringLiteral("select 职工姓名 from A_职工信息 where %1=1 order by 职工姓名").arg(duty);
}

QString stockMeterSelect()
{
    return QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by 水表编号");
}

QStringList searchColumns()
{
    return {QStringLiteral("水表编号"), QStringLiteral("总表名称"), QStringLiteral("总表别名")};
}

std::optional<SqlText> masterMeterSearch(const Dialect& dialect, const QString& column, const QString& value, bool exact, bool everyColumn)
{
    if (!searchColumns().contains(column))
        return std::nullopt;
    // The row's id leads, for the grid that may edit it.
    const QString columns = everyColumn ? QStringLiteral("D_总表信息.id, D_总表信息.*")
                                        : QStringLiteral("id,水表编号,总表名称,总表别名,管理人员,总表位置,总表性质");
    SqlText out;
    if (exact) {
        out.sql = QStringLiteral("select %1 from D_总表信息 where %2 = ? order by D_总表信息.id").arg(columns, column);
        out.params = {value};
    } else {
        // Letters match whatever their case, on either backend.
        out.sql = QStringLiteral("select %1 from D_总表信息 where %2 order by D_总表信息.id")
                      .arg(columns, dialect.likeInsensitive(column, QStringLiteral("?")));
        out.params = {QStringLiteral("%") + value + QStringLiteral("%")};
    }
    return out;
}

void refuse(const QString& caption, const QString& text)
{
    throw Refusal(Outcome::refused(caption, text, MsgIcon::Information));
}

void requireVoucherMoved(Step& step)
{
    if (step.rowsAffected() != 1)
        refuse(QStringLiteral("提示"), QStringLiteral("该传票已被其他操作员处理,请重新选择传票!"));
}

QSqlQuery archiveVoucher(Step& step, const QString& table, qint64 id, const QString& from, const QString& to,
                         const QString& columns)
{
    // The state moves first: a second desk on the same voucher waits here and is then refused.
    step.exec(QStringLiteral("update %1 set 传票状态=? where id=? and 传票状态=?").arg(table), {to, id, from});
    requireVoucherMoved(step);
    QSqlQuery row = step.exec(QStringLiteral("select %1 from %2 where id=?").arg(columns, table), {id});
    row.next();
    return row;
}

Outcome archiveFilledIn(Connection& conn, const QString& table, const Choice& voucher, std::initializer_list<QString> boxes,
                        const QString& from, const QString& to, const QString& columns,
                        const std::function<void(Step&, QSqlQuery&)>& rest)
{
    const bool missing = voucher.empty() || std::any_of(boxes.begin(), boxes.end(), [](const QString& b) { return b.isEmpty(); });
    if (missing)
        return Outcome::refused(QStringLiteral("提示"), QStringLiteral("你的有关设置还没有完成,请检查并设置完整"),
                                MsgIcon::Information);
    return runRefusable(conn, [&](Step& s) {
        QSqlQuery row = archiveVoucher(s, table, voucher.id, from, to, columns);
        rest(s, row);
    });
}

void takeStockMeter(Step& step, const QString& meter)
{
    step.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' where 水表编号=? and 水表状态='正品'"), {meter});
    if (step.rowsAffected() == 0)
        refuse(QStringLiteral("提示"), QStringLiteral("水表[%1]已不是正品,不能使用!").arg(meter));
}

qlonglong requireCount(const QString& text, const QString& label)
{
    return fields::requireWhole(text, label, 0, std::numeric_limits<qint32>::max());
}

}  // namespace quorvel::mstm
