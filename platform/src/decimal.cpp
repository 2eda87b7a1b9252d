/*
 * Fixed-point decimal arithmetic on an __int128 mantissa and a count of decimal places (scale), at
 * most kMaxScale. Text, variants and doubles are read digit by digit into mantissa and scale, and
 * arithmetic results pass through fromMantissa, which folds a negative scale into the mantissa and
 * rounds a scale above kMaxScale half away from zero. Addition, subtraction and comparison first
 * bring both operands to the larger scale. Multiplication adds the scales, and division works
 * digit by digit to kMaxScale places and then drops trailing zeros.
 */
#include "quorvel/decimal.h"

#include <QLocale>
#include <QMetaType>
#include <cmath>

namespace quorvel {

namespace {

using i128 = __int128;

i128 pow10(int n) {
    i128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Divides by 10^places, rounding half away from zero.
i128 dropPlaces(i128 mantissa, int places) {
    if (places <= 0) return mantissa;
    // 10^39 would not fit in __int128, and every __int128 is below half of it, so the rounded
    // result is 0.
    if (places > 38) return 0;
    const i128 p = pow10(places);
    i128 q = mantissa / p;
    i128 r = mantissa % p;
    if (r < 0) r = -r;
    // Example: mantissa -125 with 1 place gives q -12 and |r| 5; since 10 >= 10, q becomes -13, so
    // -12.5 rounds to -13.
    if (r * 2 >= p) q += mantissa < 0 ? -1 : 1;
    return q;
}

bool isBlank(QChar c) { return c.unicode() <= 32; }

// Digits kept before refusing a text: well inside __int128 even after scaling to 12 places.
constexpr int kMaxIntegerDigits = 24;

// Reads [sign] digits [. digits], keeping at most `maxScale` places (rounded half away from zero
// on the first dropped digit, which is exact for a decimal text).
std::optional<Decimal> parseText(const QString& text, int maxScale) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    // An empty or all-blank text is not a number.
    if (begin == end) return std::nullopt;

    bool negative = false;
    if (text[begin] == u'+' || text[begin] == u'-') {
        negative = text[begin] == u'-';
        ++begin;
    }
    i128 mantissa = 0;
    int scale = 0, intDigits = 0, digits = 0;
    bool seenPoint = false, roundUp = false, dropping = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        const int d = c.unicode() - u'0';
        ++digits;
        if (!seenPoint) {
            // Leading zeros before the point are skipped, so "000123" counts 3 integer digits
            // against kMaxIntegerDigits.
            if (mantissa == 0 && d == 0) continue;
            if (++intDigits > kMaxIntegerDigits) return std::nullopt;
            mantissa = mantissa * 10 + d;
        } else if (scale < maxScale) {
            mantissa = mantissa * 10 + d;
            ++scale;
        } else if (!dropping) {
            dropping = true;
            roundUp = d >= 5;
        }
    }
    // A lone sign or "." has no digits and is refused, while "5." reads as 5.
    if (digits == 0) return std::nullopt;
    // The round-up is applied to the magnitude before the sign, so it rounds half away from zero.
    if (roundUp) ++mantissa;
    return Decimal::fromMantissa(negative ? -mantissa : mantissa, scale);
}

// Brings both mantissas to the larger scale.
int align(const Decimal& a, const Decimal& b, i128& ma, i128& mb) {
    const int s = std::max(a.scale(), b.scale());
    ma = a.mantissa() * pow10(s - a.scale());
    mb = b.mantissa() * pow10(s - b.scale());
    return s;
}

}  // namespace

Decimal::Decimal(long long whole) : mantissa_(whole), scale_(0) {}

Decimal Decimal::fromMantissa(__int128 mantissa, int scale) {
    Decimal d;
    // A negative scale means a whole number times 10^-scale, so it is multiplied out to scale 0.
    if (scale < 0) {
        d.mantissa_ = mantissa * pow10(-scale);
        d.scale_ = 0;
    } else if (scale > kMaxScale) {
        d.mantissa_ = dropPlaces(mantissa, scale - kMaxScale);
        d.scale_ = kMaxScale;
    } else {
        d.mantissa_ = mantissa;
        d.scale_ = scale;
    }
    return d;
}

std::optional<Decimal> Decimal::parse(const QString& text) { return parseText(text, kMaxScale); }

Decimal Decimal::parseOr(const QString& text, const Decimal& fallback) {
    const auto d = parse(text);
    return d ? *d : fallback;
}

Decimal Decimal::fromVariant(const QVariant& value, int doubleScale) {
    if (!value.isValid() || value.isNull()) return {};
    doubleScale = std::clamp(doubleScale, 0, kMaxScale);
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v)) return {};
        // The shortest text that reads back as the same double: 0.825 stays "0.825", not 0.82499999...
        const QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
        // Example: 0.825 with doubleScale 2 reads as mantissa 82, and the dropped 5 rounds it up
        // to 0.83.
        const auto d = parseText(text, doubleScale);
        return d ? *d : Decimal();
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned 64-bit values above the long long range go through __int128 so they keep their
        // magnitude.
        return fromMantissa(static_cast<i128>(value.toULongLong()), 0);
    default:
        // Any other type is read as text. Text that does not parse gives a default Decimal.
        return parseOr(value.toString(), Decimal());
    }
}

Decimal Decimal::rounded(int scale) const {
    scale = std::clamp(scale, 0, kMaxScale);
    Decimal d;
    d.scale_ = scale;
    // A wider scale only appends zeros. A narrower one rounds half away from zero through
    // dropPlaces.
    if (scale >= scale_)
        d.mantissa_ = mantissa_ * pow10(scale - scale_);
    else
        d.mantissa_ = dropPlaces(mantissa_, scale_ - scale);
    return d;
}

QString Decimal::toString(int scale) const {
    const Decimal r = rounded(scale);
    i128 m = r.mantissa_;
    const bool negative = m < 0;
    if (negative) m = -m;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    if (r.scale_ > 0) {
        while (digits.size() <= r.scale_) digits.prepend(u'0');
        digits.insert(digits.size() - r.scale_, u'.');
    }
    if (negative) digits.prepend(u'-');
    return digits;
}

QString Decimal::toString() const {
    i128 m = mantissa_;
    int s = scale_;
    // Trailing zeros go first: 1.2300 (mantissa 12300, scale 4) prints as "1.23".
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    return fromMantissa(m, s).toString(s);
}

// Going through the exact decimal text gives the double nearest to the decimal value.
double Decimal::toDouble() const { return toString().toDouble(); }

// __int128 division truncates toward zero, so -2.7 gives -2.
long long Decimal::toLongLong() const { return static_cast<long long>(mantissa_ / pow10(scale_)); }

Decimal Decimal::operator-() const { return fromMantissa(-mantissa_, scale_); }

Decimal Decimal::operator+(const Decimal& o) const {
    i128 a, b;
    const int s = align(*this, o, a, b);
    return fromMantissa(a + b, s);
}

Decimal Decimal::operator-(const Decimal& o) const {
    i128 a, b;
    const int s = align(*this, o, a, b);
    return fromMantissa(a - b, s);
}

Decimal Decimal::operator*(const Decimal& o) const {
    // fromMantissa rounds a scale above kMaxScale back down, half away from zero.
    return fromMantissa(mantissa_ * o.mantissa_, scale_ + o.scale_);
}

Decimal Decimal::operator/(const Decimal& o) const {
    // A zero divisor yields a default Decimal instead of dividing.
    if (o.mantissa_ == 0) return {};
    // value = (a / 10^sa) / (b / 10^sb); wanted mantissa at kMaxScale = a * 10^(kMaxScale + sb - sa) / b.
    const bool negative = (mantissa_ < 0) != (o.mantissa_ < 0);
    const i128 n = mantissa_ < 0 ? -mantissa_ : mantissa_;
    const i128 d = o.mantissa_ < 0 ? -o.mantissa_ : o.mantissa_;
    const int extra = kMaxScale + o.scale_ - scale_;  // never negative: scale_ <= kMaxScale
    // Long division one digit at a time so that the scaled numerator never has to fit at once.
    i128 q = n / d;
    i128 r = n % d;
    for (int i = 0; i < extra; ++i) {
        q = q * 10 + (r * 10) / d;
        r = (r * 10) % d;
    }
    // The last remainder rounds the magnitude half away from zero, and the sign is applied
    // afterwards.
    if (r * 2 >= d) ++q;
    // Drop trailing zeros so that later products stay small.
    int s = kMaxScale;
    while (s > 0 && q % 10 == 0) {
        q /= 10;
        --s;
    }
    return fromMantissa(negative ? -q : q, s);
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    i128 a, b;
    // Comparing at a common scale makes 1.50 equal to 1.5.
    align(*this, o, a, b);
    if (a < b) return std::strong_ordering::less;
    if (a > b) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

}  // namespace quorvel
