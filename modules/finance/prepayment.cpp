/*
 * Builds the selects for the prepayment list and the customer search, each as one plain query and
 * as a PagedSelect in the same order, and runs the two writes of the top-up dialog. Search values
 * are always bound; only a column name from the fixed searchKeys list is spliced into the SQL.
 */
#include "prepayment.h"

#include <QVariant>

#include "prepaid_balance.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/dialect.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::finance {

namespace {

// A customer with two G_抄表信息 rows appears once per row.
const QString kPrepaymentColumns =
    QStringLiteral("e.用户编号, h.户主姓名, g.总表名称, h.联系电话, h.家庭住址, e.预存金额, e.经办人员, e.预存日期, g.本组序号");
const QString kPrepaymentTables = QStringLiteral(
    "E_预存水费 e join H_用户信息 h on h.用户编号 = e.用户编号 join G_抄表信息 g on g.用户编号 = e.用户编号");
// The search starts from H_用户信息, so customers without a balance row are listed too.
const QString kSearchColumns = QStringLiteral("h.用户编号, h.户主姓名, g.总表名称, h.联系电话, h.家庭住址, g.本组序号");
const QString kSearchTables = QStringLiteral("H_用户信息 h join G_抄表信息 g on g.用户编号 = h.用户编号");
// Appended after any where clause.
const QString kOrder = QStringLiteral(" order by g.总表名称, g.本组序号");

// Master meter and position; the two ids tell apart the rows of a customer with two meters (a balance
// row is one per customer).
QList<PageKey> listOrder()
{
    // Each page key pairs an SQL expression with its result column name.
    return {{QStringLiteral("g.总表名称"), QStringLiteral("总表名称")},
            {QStringLiteral("g.本组序号"), QStringLiteral("本组序号")},
            PagedSelect::id(QStringLiteral("g")),
            PagedSelect::id(QStringLiteral("h"))};
}

QString plainSql(const QString& columns, const QString& tables, const QString& where)
{
    // An empty where adds no clause.
    return QStringLiteral("select %1 from %2").arg(columns, tables) +
           (where.isEmpty() ? QString() : QStringLiteral(" where ") + where) + kOrder;
}

}  // namespace

QString prepaymentListSql(bool oneCustomer)
{
    return plainSql(kPrepaymentColumns, kPrepaymentTables, oneCustomer ? QStringLiteral("e.用户编号 = ?") : QString());
}

PagedSelect prepaymentList()
{
    // No filter and no parameters.
    return {kPrepaymentColumns, kPrepaymentTables, QString(), {}, listOrder()};
}

const QStringList& searchKeys()
{
    // Also the whitelist customerSearch checks keys against.
    static const QStringList keys{QStringLiteral("户主姓名"), QStringLiteral("联系人"), QStringLiteral("用户编号")};
    return keys;
}

std::optional<SearchQuery> customerSearch(const Dialect& dialect, const QString& key, const QString& value, bool exact)
{
    // The key names a column: only the keys the box offers.
    if (!searchKeys().contains(key))
        return std::nullopt;
    // The key is spliced only after the check above.
    const QString column = QStringLiteral("h.") + key;
    const QString where = exact ? column + QStringLiteral(" = ?") : dialect.likeInsensitive(column, QStringLiteral("?"));
    // When not exact, the value is wrapped in %, so any % or _ it contains also acts as a
    // wildcard.
    const QVariantList params{exact ? value : QStringLiteral("%") + value + QStringLiteral("%")};
    // Both forms share one where clause and its parameters.
    return SearchQuery{plainSql(kSearchColumns, kSearchTables, where), params,
                       {kSearchColumns, kSearchTables, where, params, listOrder()}};
}

Outcome ensureBalanceRow(Connection& connection, const QString& customer)
{
    // A new row starts at zero with two places; an existing row is left as it is.
    return runRefusable(connection, [&](Step& step) { ensurePrepaidRow(step, customer, Decimal().toVariant(2)); });
}

Outcome topUp(Connection& connection, const QString& customer, const QString& amountText, const QString& operatorName,
              const QDate& today)
{
    // Worked out once, before the step.
    const QString date = dateText(today);
    return runRefusable(connection, [&](Step& step) {
        const QString label = QStringLiteral("预存金额");
        // Text that is not an amount with at most two places is refused here, before anything is
        // written.
        const Decimal amount = fields::requireAmount(amountText, label, 2);
        if (amount.isZero())
            throw Refusal(Outcome::refused(fields::kCaption, label + QStringLiteral("必须大于0！")));
        // Added to what is stored now, not to the balance shown when the dialog opened.
        addToPrepaidBalance(step, customer, amount, date, operatorName);
        // Logged only after the balance update succeeded, so a refused balance leaves no log row.
        step.exec(QStringLiteral("insert into E_预存日志 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, ?, ?)"),
                  {customer, amount.toVariant(2), date, operatorName});
    });
}

}  // namespace quorvel::finance
