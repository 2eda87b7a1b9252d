/*
 * Builds the SQL behind the customer archive queries and reads a customer's water-use rows.
 * customerSearch checks the chosen key and value and returns either a refusal or a statement with
 * its parameter and paged form. recordTabSql picks one record table by tab index. waterUseRows
 * reads the plan list and then the customer's rows from each plan's table.
 */
#include "archive_query.h"

#include <QSqlQuery>
#include <stdexcept>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/texts.h"

namespace quorvel::query {

namespace {
const QString kHint = QStringLiteral("提示");
}  // namespace

// The keys offered for a customer search; customerSearch turns the chosen key into a column name,
// so this list also serves as the allowed set.
const QStringList& searchKeys()
{
    static const QStringList keys = {QStringLiteral("用户编号"), QStringLiteral("户主姓名"), QStringLiteral("联系人"),
                                     QStringLiteral("联系电话"), QStringLiteral("家庭住址"), QStringLiteral("供电户号"),
                                     QStringLiteral("管理人员")};
    return keys;
}

// The checks run in order: a missing key and a missing value are refusals with a hint, while a key
// outside searchKeys() is a failure.
SearchStatement customerSearch(const Dialect& dialect, const QString& keyText, const QString& valueText, bool exact)
{
    SearchStatement out;
    const QString key = trimBlanks(keyText);
    if (key.isEmpty()) {
        out.outcome = Outcome::refused(kHint, QStringLiteral("你还没有选择要查询的方式，请选择查询方式!"));
        return out;
    }
    const QString value = trimBlanks(valueText);
    if (value.isEmpty()) {
        out.outcome = Outcome::refused(kHint, QStringLiteral("你还没有输入查询的条件，请输入你要查询的条件!"));
        return out;
    }
    // The key names a column, so only the offered keys are accepted.
    if (!searchKeys().contains(key)) {
        out.outcome = Outcome::failed(QStringLiteral("invalid column name: ") + key);
        return out;
    }
    // The manager column is taken from the master-meter table B; every other key comes from the
    // customer table C.
    const QString column = (key == QStringLiteral("管理人员") ? QStringLiteral("B.") : QStringLiteral("C.")) + key;
    const QString condition =
        exact ? column + QStringLiteral(" = ?") : dialect.likeInsensitive(column, QStringLiteral("?"));
    // A fuzzy search wraps the value in wildcards, so "张" becomes "%张%"; an exact search binds the
    // value unchanged.
    out.params = {exact ? value : QLatin1Char('%') + value + QLatin1Char('%')};
    const QString columns = QStringLiteral("C.用户编号, C.安装日期, C.户主姓名, C.联系人, C.联系电话, C.家庭住址");
    const QString tables = QStringLiteral("G_抄表信息 A inner join H_用户信息 C on A.用户编号 = C.用户编号 "
                                          "inner join D_总表信息 B on A.总表名称 = B.总表名称");
    out.sql = QStringLiteral("select %1 from %2 where %3").arg(columns, tables, condition);
    // The select has no order: the pages follow the ids of the joined rows, which tell every row apart,
    // the customer's first, so that a page walks the register by its key and tests each customer once.
    out.paged = {columns, tables, condition, out.params,
                 {PagedSelect::id(QStringLiteral("C")), PagedSelect::id(QStringLiteral("A")), PagedSelect::id(QStringLiteral("B"))}};
    return out;
}

QString recordTabSql(int tab)
{
    static const char* const tables[kRecordTabs] = {"F_报装申请", "G_抄表信息", "O_A排污营业",
                                                    "O_B更名营业", "O_F故障营业", "O_E暂停营业"};
    // A tab outside 0 to kRecordTabs-1 throws std::out_of_range instead of returning SQL.
    if (tab < 0 || tab >= kRecordTabs)
        throw std::out_of_range("record tab");
    return QStringLiteral("select * from %1 where 用户编号 = ?").arg(QString::fromUtf8(tables[tab]));
}

const QStringList& waterUseColumns()
{
    static const QStringList columns = {
        QStringLiteral("用户编号"), QStringLiteral("上期计划"), QStringLiteral("本期计划"), QStringLiteral("水费单价"),
        QStringLiteral("始抄表时"), QStringLiteral("终抄表时"), QStringLiteral("上期示数"), QStringLiteral("贴补水量"),
        QStringLiteral("本期示数"), QStringLiteral("抄表水量"), QStringLiteral("容量水费"), QStringLiteral("水资源费"),
        QStringLiteral("最小需量"), QStringLiteral("排污水费"), QStringLiteral("本期金额"), QStringLiteral("上期欠费"),
        QStringLiteral("开票金额"), QStringLiteral("应收金额"), QStringLiteral("预存余额"), QStringLiteral("累积欠费"),
        QStringLiteral("时间跨度"), QStringLiteral("制据日期"), QStringLiteral("票据编号"), QStringLiteral("票据状态"),
        QStringLiteral("用户状态")};
    return columns;
}

// Plan names are read in id order, and each plan's customer table is queried for this customer, so
// rows come grouped by plan. Any exception stops the loop and records a failed outcome; rows
// already gathered stay in `rows`.
WaterUseRows waterUseRows(Connection& connection, const QString& customer)
{
    WaterUseRows out;
    const QString number = trimBlanks(customer);
    try {
        QStringList plans;
        QSqlQuery planRows = connection.exec(QStringLiteral("select 计划名称 from J_抄表计划 order by id"));
        while (planRows.next())
            plans << trimBlanks(planRows.value(0).toString());
        const QString select = QStringLiteral("select %1 from %2 where 用户编号 = ?");
        const QString columns = waterUseColumns().join(QLatin1Char(','));
        for (const QString& plan : plans) {
            QSqlQuery rows = connection.exec(select.arg(columns, reading::customerTable(plan)), {number});
            while (rows.next()) {
                QStringList row;
                // Values are read by position, so each row follows the order of waterUseColumns().
                for (int k = 0; k < waterUseColumns().size(); ++k)
                    row << rows.value(k).toString();
                out.rows.push_back(row);
            }
        }
    } catch (const std::exception& e) {
        out.outcome = Outcome::failed(QString::fromUtf8(e.what()));
    }
    return out;
}

}  // namespace quorvel::query
