/*
 * Tests a decimal number type: rounding half away from zero, exact sums, products kept to at most
 * twelve places, quotients cut to twelve, and parsing and printing with a point whatever the
 * locale. It also tests reading database values held in QVariant. The helper d turns text into a
 * value and fails the test on bad text, and the rounding cases come from one table.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "quorvel/decimal.h"

using quorvel::Decimal;

namespace {

// A bad text marks the test failed but still returns Decimal(), which is zero, so the test carries
// on.
Decimal d(const char* text) {
    const auto v = Decimal::parse(QString::fromLatin1(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Decimal());
}

// Text to round, the places to round to, and the expected text at exactly those places.
struct RoundCase {
    const char* value;
    int scale;
    const char* expected;
};

class DecimalRounding : public ::testing::TestWithParam<RoundCase> {};

// Checks the printed text, the scale kept and the value. For example -0.004 rounds to "0.00" with
// no sign, and 99.995 carries into a new digit as "100.00".
TEST_P(DecimalRounding, RoundsHalfAwayFromZero) {
    const RoundCase& c = GetParam();
    const Decimal r = d(c.value).rounded(c.scale);
    EXPECT_EQ(r.toString(c.scale), QString::fromLatin1(c.expected));
    EXPECT_EQ(r.scale(), c.scale);
    EXPECT_EQ(r, d(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, DecimalRounding,
                         ::testing::Values(RoundCase{"12.50", 0, "13"}, RoundCase{"-12.50", 0, "-13"},
                                           RoundCase{"0.825", 2, "0.83"}, RoundCase{"1.725", 2, "1.73"},
                                           RoundCase{"2.8956", 2, "2.90"}, RoundCase{"12.49", 0, "12"},
                                           RoundCase{"-0.005", 2, "-0.01"}, RoundCase{"-0.004", 2, "0.00"},
                                           RoundCase{"7", 2, "7.00"}, RoundCase{"99.995", 2, "100.00"}));

TEST(Decimal, ProductOfPriceAndRatesRoundsToCents) {
    const Decimal amount = Decimal(3) * d("1.15") * d("0.5");
    EXPECT_EQ(amount, d("1.725"));
    EXPECT_EQ(amount.rounded(2).toString(2), "1.73");
}

TEST(Decimal, AddsAndSubtractsExactly) {
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    EXPECT_EQ((Decimal(5) - d("7.25")).toString(), "-2.25");
    // A thousand additions of 0.01 land exactly on 10, with no drift.
    Decimal sum;
    for (int i = 0; i < 1000; ++i) sum += d("0.01");
    EXPECT_EQ(sum, Decimal(10));
    EXPECT_EQ((-d("3.5")).toString(), "-3.5");
}

TEST(Decimal, MultipliesKeepingPlacesUpToTwelve) {
    const Decimal p = d("1.15") * Decimal(3);
    EXPECT_EQ(p.scale(), 2);
    EXPECT_EQ(p.toString(), "3.45");
    EXPECT_EQ((d("-2.5") * d("0.4")).toString(), "-1");
    // 1.5e-12 needs 13 places: back to 12, half away from zero.
    const Decimal tiny = d("0.000001") * d("0.0000015");
    // The exact product 0.0000000000015 would need 13 places, so the scale stops at kMaxScale.
    EXPECT_EQ(tiny.scale(), Decimal::kMaxScale);
    EXPECT_EQ(tiny.toString(), "0.000000000002");
    EXPECT_EQ((d("-0.000001") * d("0.0000015")).toString(), "-0.000000000002");
}

TEST(Decimal, DividesToTwelvePlaces) {
    EXPECT_EQ((Decimal(10) / Decimal(4)).toString(), "2.5");
    // The quotient is cut to twelve places with the last digit rounded, so 1/3 ends in 3 and 2/3
    // ends in 7.
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.333333333333");
    EXPECT_EQ((Decimal(2) / Decimal(3)).toString(), "0.666666666667");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(), "-0.666666666667");
    EXPECT_EQ((d("7.50") / d("-0.25")).toString(), "-30");
    // The result, about 1.2e20, is larger than a 64-bit integer can hold and still comes out
    // exact.
    EXPECT_EQ((d("123456789.12") / d("0.000000000001")).toString(), "123456789120000000000");
    // Dividing by zero, at any scale, gives zero and does not fail.
    EXPECT_TRUE((Decimal(5) / Decimal()).isZero());
    EXPECT_TRUE((Decimal(5) / d("0.00")).isZero());
}

TEST(Decimal, Compares) {
    EXPECT_EQ(d("1.50"), d("1.5"));
    EXPECT_LT(d("-1"), d("0.5"));
    EXPECT_GT(d("0.125"), d("0.12"));
    EXPECT_NE(d("0.1"), d("0.01"));
    EXPECT_LE(Decimal(), d("-0.00"));
}

TEST(Decimal, ParsesAndFormatsWithAPoint) {
    const struct {
        const char* text;
        const char* shortest;
    } cases[] = {
        {"-12.345", "-12.345"}, {"+3", "3"},   {".5", "0.5"},       {"7.", "7"},
        {" 1.20 ", "1.2"},      {"-0.50", "-0.5"}, {"000120", "120"}, {"-0", "0"},
        {"0.1234567890125", "0.123456789013"},
    };
    // With no places given, toString prints the shortest form. Trailing zeros and a bare point go,
    // "-0" prints as "0", and more than twelve places round to twelve, so …0125 becomes …013.
    for (const auto& c : cases) EXPECT_EQ(d(c.text).toString(), QString::fromLatin1(c.shortest)) << c.text;

    // An exponent, a comma, an inner space, a lone sign or a lone point each make parse return
    // nothing.
    for (const char* bad : {"", "  ", "abc", "1.2.3", "1,5", "-", ".", "+-1", "1e5", "12a", "1 2"})
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(bad)).has_value()) << bad;

    EXPECT_EQ(d("-3").toString(2), "-3.00");
    EXPECT_EQ(d("0.5").toString(2), "0.50");
    EXPECT_EQ(d("0.05").toString(1), "0.1");
    EXPECT_EQ(Decimal::parseOr("x", Decimal(7)), Decimal(7));
    // toLongLong drops the fraction toward zero, so -2.7 gives -2.
    EXPECT_EQ(d("-2.7").toLongLong(), -2);
    EXPECT_DOUBLE_EQ(d("-2.75").toDouble(), -2.75);
    EXPECT_EQ(d("12.5").toVariant(2), QVariant(QStringLiteral("12.50")));
}

TEST(Decimal, IgnoresTheLocale) {
    // The default locale is put back at the end; EXPECT does not stop the test, so the restore
    // always runs.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(d("1234.5").toString(2), "1234.50");
    EXPECT_FALSE(Decimal::parse("1,5").has_value());
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.825), 2).toString(2), "0.83");
    QLocale::setDefault(saved);
}

TEST(Decimal, ReadsDatabaseValues) {
    // Each of these doubles lies just short of its halfway point in binary, yet each still rounds
    // away from zero at two places.
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.825), 2).toString(2), "0.83");
    EXPECT_EQ(Decimal::fromVariant(QVariant(1.005), 2).toString(2), "1.01");
    EXPECT_EQ(Decimal::fromVariant(QVariant(-2.675), 2).toString(2), "-2.68");
    EXPECT_EQ(Decimal::fromVariant(QVariant(123456.789), 2).toString(), "123456.79");
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1 + 0.2)).toString(), "0.3");
    EXPECT_TRUE(Decimal::fromVariant(QVariant(1e-20)).isZero());
    EXPECT_EQ(Decimal::fromVariant(QVariant(1e20), 2).toString(), "100000000000000000000");
    EXPECT_EQ(Decimal::fromVariant(QVariant(7)), Decimal(7));
    EXPECT_EQ(Decimal::fromVariant(QVariant(Q_INT64_C(-9000000000))), Decimal(-9000000000LL));
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("12.3456789"))).toString(), "12.3456789");
    // A null variant, a null double, and an empty or blank string all read as zero.
    EXPECT_TRUE(Decimal::fromVariant(QVariant()).isZero());
    EXPECT_TRUE(Decimal::fromVariant(QVariant(QMetaType::fromType<double>())).isZero());
    EXPECT_TRUE(Decimal::fromVariant(QVariant(QString())).isZero());
    EXPECT_TRUE(Decimal::fromVariant(QVariant(QStringLiteral("  "))).isZero());
}

}  // namespace
