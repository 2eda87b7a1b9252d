#include "prepaid_balance.h"

#include <QVariant>

#include "quorvel/connection.h"

namespace quorvel::finance {

void addToPrepaidBalance(Step& step, const QString& customer, const Decimal& amount, const QString& date,
                         const QString& clerk) {
    step.exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, ?, ?) "
                             "on conflict (用户编号) do update set 预存金额 = round(coalesce(E_预存水费.预存金额, 0) + "
                             "excluded.预存金额, 2), 预存日期 = excluded.预存日期, 经办人员 = excluded.经办人员"),
              {customer, amount.toVariant(2), date, clerk});
}

void ensurePrepaidRow(Step& step, const QString& customer, const QVariant& initial) {
    step.exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values (?, ?) on conflict (用户编号) do nothing"),
              {customer, initial});
}

}  // namespace quorvel::finance
