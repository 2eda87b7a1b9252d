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

TEST(LateFeeFactor, IsTheCalendarDaysTimesTheRate)
{
    const struct {
        QDate start;
        QDate today;
        const char* factor;
    } cases[] = {
        {QDate(2010, 5, 1), QDate(2010, 5, 20), "0.057"},
        {QDate(2010, 5, 1), QDate(2010, 5, 1), "0"},
        {QDate(2010, 12, 31), QDate(2011, 1, 1), "0.003"},  // one day across a year end
        {QDate(2010, 5, 31), QDate(2010, 6, 1), "0.003"},   // one day across a month end
        {QDate(2012, 2, 28), QDate(2012, 3, 1), "0.006"},   // a leap day counts
        {QDate(2010, 5, 1), QDate(2010, 4, 30), "0"},       // a start still ahead counts as 0
    };
    for (const auto& c : cases) {
        const LateFeeSetting on{true, d("0.003"), c.start};
        EXPECT_EQ(lateFeeFactor(on, c.today), d(c.factor)) << c.start.toString().toStdString();
        EXPECT_EQ(lateFeeFactor(c.start, c.today, d("0.003")), d(c.factor));
        // An earlier plan's bill runs from its own start, whatever the setting's.
        const LateFeeSetting elsewhere{true, d("0.003"), QDate(2009, 1, 1)};
        EXPECT_EQ(lateFeeFactor(elsewhere, c.start, c.today), d(c.factor));
    }
    const LateFeeSetting off{false, d("0.003"), QDate(2010, 5, 1)};
    EXPECT_EQ(lateFeeFactor(off, QDate(2010, 5, 20)), Decimal());
    EXPECT_EQ(lateFeeFactor(off, QDate(2010, 4, 1), QDate(2010, 5, 20)), Decimal());
}

TEST(LateFee, OneDayLateCostsOneDaysRate)
{
    // A 12.10 bill one day late across a year end or a month end: 12.10 x 0.003 = 0.04, raised to 1.
    for (const QDate start : {QDate(2010, 12, 31), QDate(2010, 5, 31)}) {
        const Decimal factor = lateFeeFactor(LateFeeSetting{true, d("0.003"), start}, start.addDays(1));
        EXPECT_EQ(lateFee(d("12.10"), factor, false).toString(2), "0.04");
        EXPECT_EQ(lateFee(d("12.10"), factor, true).toString(2), "1.00");
    }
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
