#pragma once
// The amount cells of an invoice in Chinese capital digits; the invoice window and the counter program
// fill their tickets with it.
#include <QString>

namespace quorvel::invoice {

struct AmountCells {
    QString w;  // 万: the yen sign and every digit above the thousands once there are five or more
    QString q;  // 千
    QString b;  // 百
    QString s;  // 十
    QString g;  // 元
    QString j = QStringLiteral("零");  // 角: invoice amounts are whole units
    QString f = QStringLiteral("零");  // 分
};

// The capital of one digit ('1' → "壹" …); other characters are returned unchanged.
QString capitalDigit(QChar digit);

// Fills the cells from the whole invoice amount as text ("1234"): "￥" and the capital digits, the units
// cell taking the last, the tens the one before and so on up to the thousands; the ten-thousands cell
// takes all that is left. A character that is not a digit keeps its place as one character; an empty
// amount leaves all five cells empty.
AmountCells FillAmountInCapitals(const QString& amount);

// The amount label: the amount followed by ".00".
QString amountLabel(const QString& amount);

}  // namespace quorvel::invoice
