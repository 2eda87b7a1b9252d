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

const QString kPrepaymentColumns = QStringLiteral(
    "select e.用户编号, h.户主姓名, g.总表名称, h.联系电话, h.家庭住址, e.预存金额, e.经办人员, e.预存日期, g.本组序号 "
    "from E_预存水费 e join H_用户信息 h on h.用户编号 = e.用户编号 join G_抄表信息 g on g.用户编号 = e.用户编号 ");
const QString kSearchColumns = QStringLiteral(
    "select h.用户编号, h.户主姓名, g.总表名称, h.联系电话, h.家庭住址, g.本组序号 "
    "from H_用户信息 h join G_抄表信息 g on g.用户编号 = h.用户编号 ");
const QString kOrder = QStringLiteral("order by g.总表名称, g.本组序号");

}  // namespace

QString prepaymentListSql(bool oneCustomer)
{
    return kPrepaymentColumns + (oneCustomer ? QStringLiteral("where e.用户编号 = ? ") : QString()) + kOrder;
}

const QStringList& searchKeys()
{
    static const QStringList keys{QStringLiteral("户主姓名"), QStringLiteral("联系人"), QStringLiteral("用户编号")};
    return keys;
}

std::optional<SearchQuery> customerSearch(const Dialect& dialect, const QString& key, const QString& value, bool exact)
{
    // The key names a column: only the keys the box offers.
    if (!searchKeys().contains(key))
        return std::nullopt;
    const QString column = QStringLiteral("h.") + key;
    SearchQuery query;
    if (exact) {
        query.sql = kSearchColumns + QStringLiteral("where %1 = ? ").arg(column) + kOrder;
        query.params = {value};
    } else {
        query.sql = kSearchColumns + QStringLiteral("where %1 ").arg(dialect.likeInsensitive(column, QStringLiteral("?"))) + kOrder;
        query.params = {QStringLiteral("%") + value + QStringLiteral("%")};
    }
    return query;
}

Outcome ensureBalanceRow(Connection& connection, const QString& customer)
{
    return runRefusable(connection, [&](Step& step) { ensurePrepaidRow(step, customer, Decimal().toVariant(2)); });
}

Outcome topUp(Connection& connection, const QString& customer, const QString& amountText, const QString& operatorName,
              const QDate& today)
{
    const QString date = dateText(today);
    return runRefusable(connection, [&](Step& step) {
        const QString label = QStringLiteral("预存金额");
        const Decimal amount = fields::requireAmount(amountText, label, 2);
        if (amount.isZero())
            throw Refusal(Outcome::refused(fields::kCaption, label + QStringLiteral("必须大于0！")));
        // Added to what is stored now, not to the balance shown when the dialog opened.
        addToPrepaidBalance(step, customer, amount, date, operatorName);
        step.exec(QStringLiteral("insert into E_预存日志 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, ?, ?)"),
                  {customer, amount.toVariant(2), date, operatorName});
    });
}

}  // namespace quorvel::finance
