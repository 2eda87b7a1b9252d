#include <gtest/gtest.h>

#include "late_fee.h"
#include "settlement.h"

using quorvel::Decimal;
using namespace quorvel::finance;

namespace {

Decimal d(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

TEST(LateFeeFactor, IsTheDateNumberDifferenceTimesTheRate)
{
    const LateFeeSetting on{true, d("0.003"), QDate(2010, 5, 1)};
    EXPECT_EQ(lateFeeFactor(on, QDate(2010, 5, 20)), d("0.057"));
    EXPECT_EQ(lateFeeFactor(on, QDate(2010, 5, 1)), Decimal());
    // Not a count of days: across a year end the date numbers jump.
    EXPECT_EQ(dateNumber(QDate(2009, 1, 1)) - dateNumber(QDate(2008, 12, 31)), 8870);
    // A start still ahead counts as 0, and so does a switched-off setting.
    EXPECT_EQ(lateFeeFactor(on, QDate(2010, 4, 30)), Decimal());
    EXPECT_EQ(lateFeeFactor(LateFeeSetting{false, d("0.003"), QDate(2010, 5, 1)}, QDate(2010, 5, 20)), Decimal());
}

TEST(LateFee, LimitsAndSums)
{
    const struct {
        const char* sum;
        const char* factor;
        bool limits;
        const char* fee;
    } cases[] = {
        {"50.80", "0.057", true, "2.90"},   // 2.8956
        {"77.80", "0.057", true, "4.43"},   // 4.4346
        {"10.00", "0.057", true, "1.00"},   // 0.57 raised to 1
        {"10.00", "0.040", false, "0.40"},  // no limits: kept below 1
        {"1.50", "0.057", true, "0.75"},    // raised to 1, then cut to half the sum
        {"1.25", "0.057", true, "0.63"},    // half of 1.25 is 0.625
        {"100.00", "0.9", true, "50.00"},   // cut to half the sum
        {"100.00", "0.9", false, "90.00"},
        {"77.80", "0", true, "0.00"},       // factor 0: no fee and no limit
        {"0.00", "0.057", true, "0.00"},    // nothing owed, no fee
        {"-5.00", "0.057", true, "0.00"},   // a credit gets no fee
    };
    for (const auto& c : cases)
        EXPECT_EQ(lateFee(d(c.sum), d(c.factor), c.limits).toString(2), QString::fromLatin1(c.fee))
            << c.sum << " x " << c.factor;
}

TEST(LateFee, InvoiceAmountIsRoundedHalfAwayFromZeroAndTheRestCarried)
{
    const struct {
        const char* sum;
        const char* fee;
        const char* period;
        const char* invoice;
        const char* carried;
    } cases[] = {
        {"11.50", "1.00", "12.50", "13", "-0.50"},
        {"12.49", "0", "12.49", "12", "0.49"},
        {"-12.50", "0", "-12.50", "-13", "0.50"},
        {"77.80", "4.43", "82.23", "82", "0.23"},
        {"50.80", "2.90", "53.70", "54", "-0.30"},
    };
    for (const auto& c : cases) {
        const BillAmounts a = billAmounts(d(c.sum), d(c.fee));
        EXPECT_EQ(a.periodAmount.toString(2), QString::fromLatin1(c.period)) << c.sum;
        EXPECT_EQ(a.invoiceAmount.toString(0), QString::fromLatin1(c.invoice)) << c.sum;
        EXPECT_EQ(a.carried.toString(2), QString::fromLatin1(c.carried)) << c.sum;
    }
}

}  // namespace
