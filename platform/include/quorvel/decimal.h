#pragma once
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

#include "quorvel/export.h"

namespace quorvel {

// Exact fixed-point decimal for money, prices, rates and volumes: an integer mantissa and a decimal
// scale (value = mantissa / 10^scale). Never goes through double except when reading a value that the
// database itself hands over as a floating number (SQLite), which is rounded to the wanted scale.
class QUORVEL_API Decimal {
public:
    static constexpr int kMaxScale = 12;

    constexpr Decimal() = default;
    Decimal(long long whole);  // NOLINT: implicit from integers is convenient and exact
    Decimal(int whole) : Decimal(static_cast<long long>(whole)) {}

    // Parses "-12.345", "+3", ".5", "7." with "." as the separator, blanks around allowed.
    static std::optional<Decimal> parse(const QString& text);
    // Parses or returns zero for empty/invalid text.
    static Decimal parseOr(const QString& text, const Decimal& fallback);
    // From a database value: integers and texts exactly; doubles rounded to `doubleScale` places.
    // NULL and empty text read as 0.
    static Decimal fromVariant(const QVariant& value, int doubleScale = 4);
    static Decimal fromMantissa(__int128 mantissa, int scale);

    // Rounded half away from zero to `scale` places (12.50 → 13, −12.50 → −13, 0.825 → 0.83).
    Decimal rounded(int scale) const;
    // Text with "." and exactly `scale` places (rounded half away from zero).
    QString toString(int scale) const;
    // Text with as many places as needed (no trailing zeros), "." separator.
    QString toString() const;
    // A value for binding into a numeric column: rounded text with `scale` places.
    QVariant toVariant(int scale) const { return toString(scale); }
    double toDouble() const;
    long long toLongLong() const;  // truncates toward zero

    int scale() const { return scale_; }
    __int128 mantissa() const { return mantissa_; }
    bool isZero() const { return mantissa_ == 0; }
    bool isNegative() const { return mantissa_ < 0; }

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    // Division is carried to kMaxScale places, rounded half away from zero. Division by zero yields 0.
    Decimal operator/(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == std::strong_ordering::equal; }

private:
    __int128 mantissa_ = 0;
    int scale_ = 0;
};

}  // namespace quorvel
