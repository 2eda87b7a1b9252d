#pragma once
// What a box may take, checked the same way by the box and by the unit behind it: text lengths from the
// column the value goes into, whole numbers, amounts, dates. Each refusal names the field.
#include <QDate>
#include <QString>
#include <algorithm>
#include <optional>

#include "quorvel/decimal.h"
#include "quorvel/export.h"

class QLineEdit;
class QSqlDatabase;

namespace quorvel {

class Connection;
class Step;

namespace fields {

inline const QString kCaption = QStringLiteral("提示");

// The declared size of a varchar column, in characters (0 when it has none, or the column is unknown).
// Read from the database's catalogue once per database and cached.
QUORVEL_API int columnLength(const QSqlDatabase& db, const QString& table, const QString& column);
QUORVEL_API int columnLength(Connection& connection, const QString& table, const QString& column);
QUORVEL_API int columnLength(Step& step, const QString& table, const QString& column);

// The significant digits a number with places keeps on both backends: the embedded one holds it as a
// double, exact to 15 digits. A whole number is kept to 18 digits (a 64-bit integer there).
inline constexpr int kExactDigits = 15;
inline constexpr int kExactWholeDigits = 18;
// The most digits a meter's register may have: every reading of such a meter fits every reading column,
// the integer ones of the master meters and their plans included.
inline constexpr int kMostReadingDigits = 9;
inline constexpr qlonglong kLargestReading = 999999999;

// The declared precision and scale of a numeric column (both 0 when it has none, or the column is
// unknown), from the same catalogue.
struct NumericSize {
    int precision = 0;
    int scale = 0;
    bool known() const { return precision > 0; }
    // The whole digits the column keeps exactly on both backends, which may be fewer than it declares.
    int wholeDigits() const
    {
        return scale > 0 ? std::min(precision, kExactDigits) - scale : std::min(precision, kExactWholeDigits);
    }
};
// The money columns: numeric(19, places).
inline NumericSize moneySize(int places) { return {19, places}; }
QUORVEL_API NumericSize columnNumeric(const QSqlDatabase& db, const QString& table, const QString& column);
QUORVEL_API NumericSize columnNumeric(Connection& connection, const QString& table, const QString& column);
QUORVEL_API NumericSize columnNumeric(Step& step, const QString& table, const QString& column);
// The size a sum stored in the column must fit: the column's, or money's with two places when unknown.
QUORVEL_API NumericSize heldSize(Step& step, const QString& table, const QString& column);

// Characters as the database counts them: code points, so a character outside the basic plane is one.
QUORVEL_API qsizetype characterCount(const QString& text);
// Limits the box to the column's size in characters (a box over a column without size is left alone):
// what is typed, pasted or set past it is cut where it went in. QLineEdit's own maxLength would count
// UTF-16 units instead.
QUORVEL_API void limitToColumn(QLineEdit* box, Connection& connection, const QString& table, const QString& column);
// The same with a size known beforehand.
QUORVEL_API void limitLength(QLineEdit* box, int size);
// The characters a box limited to its column takes (0 when it has no such limit).
QUORVEL_API int boxLimit(const QLineEdit* box);

// Refusal texts.
QUORVEL_API QString tooLongText(const QString& label, int max);
QUORVEL_API QString notWholeText(const QString& label);
QUORVEL_API QString notNumberText(const QString& label);
QUORVEL_API QString negativeText(const QString& label);
QUORVEL_API QString placesText(const QString& label, int places);
QUORVEL_API QString wholeDigitsText(const QString& label, int digits);
QUORVEL_API QString rangeText(const QString& label, qlonglong low, qlonglong high);
QUORVEL_API QString notDateText(const QString& label);

// Strict readers of typed text (blanks around allowed): ASCII digits, an optional leading "-", at most
// one "."; no "+", exponent, digit grouping, fullwidth digits or blanks inside. Nothing when the text
// is not one, or is out of range.
QUORVEL_API std::optional<qlonglong> strictWhole(const QString& text);
QUORVEL_API std::optional<Decimal> strictDecimal(const QString& text, int maxPlaces);
// A real date "yyyy-MM-dd" (also "yyyy-M-d"); nothing for "2026-02-30".
QUORVEL_API std::optional<QDate> strictDate(const QString& text);

// The empty text when `value` fits the column, else the refusal text naming `label`.
QUORVEL_API QString lengthProblem(Step& step, const QString& table, const QString& column, const QString& value,
                                  const QString& label);
QUORVEL_API QString lengthProblem(Connection& connection, const QString& table, const QString& column,
                                  const QString& value, const QString& label);

// Checks that throw a Refusal (caption "提示") inside a step, so nothing is written.
QUORVEL_API void requireFits(Step& step, const QString& table, const QString& column, const QString& value,
                             const QString& label);
// A whole number in [low, high].
QUORVEL_API qlonglong requireWhole(const QString& text, const QString& label, qlonglong low, qlonglong high);
// An amount with at most `places` decimals and the whole digits a money column of that scale keeps,
// not negative unless `allowNegative`.
QUORVEL_API Decimal requireAmount(const QString& text, const QString& label, int places, bool allowNegative = false);
// An amount for the numeric column `table`.`column`: at most its scale of decimals and the whole digits it
// keeps, so that neither backend rounds, overflows or loses digits of it.
QUORVEL_API Decimal requireAmount(Step& step, const QString& table, const QString& column, const QString& text,
                                  const QString& label, bool allowNegative = false);
// A whole number, not negative, with no more digits than the numeric column `table`.`column` holds.
QUORVEL_API qlonglong requireCount(Step& step, const QString& table, const QString& column, const QString& text,
                                   const QString& label);
// A computed value (a sum) for the numeric column: refused, naming `label`, with more whole digits than
// the column keeps.
QUORVEL_API void requireHeld(Step& step, const QString& table, const QString& column, const Decimal& value,
                             const QString& label);
// The empty text when `value` has no more whole digits than the column holds, else the refusal naming `label`.
QUORVEL_API QString digitsProblem(Connection& connection, const QString& table, const QString& column, qlonglong value,
                                  const QString& label);
QUORVEL_API QDate requireDate(const QString& text, const QString& label);

// A meter's 最大示数: "9" repeated `digits` times; empty for 0 or less.
QUORVEL_API QString largestReading(int digits);
// The refusal of an initial reading above the meter's 最大示数 `largest` (empty: no limit); empty when it fits.
QUORVEL_API QString initialReadingProblem(qlonglong initial, const QString& largest);
// A material list is stored as "name(price*quantity=amount)#": the refusal of a material `name` holding one
// of those marks, naming them and `label`; empty when it holds none.
QUORVEL_API QString materialNameProblem(const QString& name, const QString& label);

}  // namespace fields
}  // namespace quorvel
