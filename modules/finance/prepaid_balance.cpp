#include "prepaid_balance.h"

#include <QVariant>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"

namespace quorvel::finance {

void addToPrepaidBalance(Step& step, const QString& customer, const Decimal& amount, const QString& date,
                         const QString& clerk) {
    const QString table = QStringLiteral("E_预存水费"), column = QStringLiteral("预存金额"), label = QStringLiteral("预存余额");
    // A new row holds the amount itself; an existing one takes the sum only while the column keeps it
    // exactly. The bound lies half a unit of the last place above the largest balance held: the embedded
    // backend adds in doubles, whose error at that size is far below it.
    fields::requireHeld(step, table, column, amount, label);
    const fields::NumericSize size = fields::heldSize(step, table, column);
    const QString bound = QString(size.wholeDigits(), QLatin1Char('9')) + QLatin1Char('.') +
                          QString(size.scale, QLatin1Char('9')) + QLatin1Char('5');
    step.exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) values (?, ?, ?, ?) "
                             "on conflict (用户编号) do update set 预存金额 = round(coalesce(E_预存水费.预存金额, 0) + "
                             "excluded.预存金额, 2), 预存日期 = excluded.预存日期, 经办人员 = excluded.经办人员 "
                             "where abs(coalesce(E_预存水费.预存金额, 0) + excluded.预存金额) < cast(? as numeric)"),
              {customer, amount.toVariant(2), date, clerk, bound});
    if (step.rowsAffected() != 1)
        throw Refusal(Outcome::refused(fields::kCaption, fields::wholeDigitsText(label, size.wholeDigits())));
}

void ensurePrepaidRow(Step& step, const QString& customer, const QVariant& initial) {
    step.exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额) values (?, ?) on conflict (用户编号) do nothing"),
              {customer, initial});
}

}  // namespace quorvel::finance
