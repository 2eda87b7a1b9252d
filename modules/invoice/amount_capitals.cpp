#include "amount_capitals.h"

namespace quorvel::invoice {

QString capitalDigit(QChar digit)
{
    static const QString capitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    if (digit >= QLatin1Char('0') && digit <= QLatin1Char('9'))
        return QString(capitals.at(digit.unicode() - '0'));
    return QString(digit);
}

AmountCells FillAmountInCapitals(const QString& amount)
{
    AmountCells cells;
    if (amount.isEmpty())
        return cells;
    QString s = QStringLiteral("￥");
    for (QChar c : amount)
        s += capitalDigit(c);
    // Cells are cut one character at a time from the end, so no cell ever holds half a character.
    QString* fromRight[] = {&cells.g, &cells.s, &cells.b, &cells.q};
    for (QString* cell : fromRight) {
        if (s.isEmpty())
            break;
        *cell = s.right(1);
        s.chop(1);
    }
    cells.w = s;
    return cells;
}

QString amountLabel(const QString& amount)
{
    return amount + QStringLiteral(".00");
}

}  // namespace quorvel::invoice
