// Every step reads a deduction flag as generation does (a blank one bills the credit), credits of two flags never
// merge on one carried row, and a plan submitted with a row unread leaves each credit under its own flag.
#include <gtest/gtest.h>

#include "credits_fixture.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class CreditFlags : public CreditsAndMeters {
protected:
    // The customer's carried credit and flag, "credit|flag".
    std::string waiting()
    {
        return scalar(QStringLiteral("select cast(贴补水量 as text) || '|' || coalesce(cast(贴补核减 as text), '') from K_水表示数 "
                                     "where 用户编号=?"),
                      {kCustomer})
            .toString()
            .toStdString();
    }
};

// A batch change whose fitter left the flag blank: generation bills its credit, a plan made after it is deleted at
// once, and a second batch change of flag 1 or a sewage credit of flag 1 joins it with no refusal.
TEST_P(CreditFlags, ABlankFlagIsReadAsGenerationReadsIt)
{
    const struct {
        const char* name;
        std::function<Outcome()> second;  // after the blank batch change, before the plan
        const char* credit;               // what the plan bills
    } cases[] = {
        {"the blank flag alone", {}, "30"},
        {"a batch change of flag 1", [&] { return applyBatchOf(20, 1); }, "50"},
        {"a sewage credit of flag 1", [&] { return archiveSewageOf(4, 1); }, "34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        const Outcome blank = applyBatchOf(30, QVariant());
        ASSERT_TRUE(blank.done()) << blank.text.toStdString();
        if (c.second) {
            const Outcome second = c.second();
            ASSERT_TRUE(second.done()) << second.text.toStdString();
            EXPECT_EQ(second.text.toStdString(), "");
        }
        generate(kPlan1, "9", "10");
        EXPECT_EQ(planRow(kPlan1, meterOf()).value(4).toStdString(), c.credit);
        const reading::Outcome deleted = reading::deletePlan(conn(), kPlan1);
        EXPECT_TRUE(deleted.written) << deleted.message.toStdString();
    }
}

// A sewage credit of flag 0 beside the 30 m³ a batch change credited under flag 1 is refused, naming the batch
// change, until the next plan has taken that credit; archived then, the plan bills the 30 m³ and the 4 m³ stay out
// of the next one.
TEST_P(CreditFlags, ASewageCreditOfTheOtherFlagWaitsForTheBatchCredit)
{
    ASSERT_TRUE(applyBatchOf(30, 1).done());
    const Outcome refused = archiveSewageOf(4, 0);
    EXPECT_EQ(refused.kind, Outcome::Kind::Refused);
    EXPECT_EQ(refused.text.toStdString(),
              "该水表已有总表[ZB]的批量换表的贴补水量30(核减)等待下一个抄表计划,与本传票的贴补核减不同,请在下一个抄表计划生成以后再归档!");
    EXPECT_EQ(waiting(), "30|1");
    EXPECT_EQ(count("O_A排污营业", "执行情况='待入库'"), 1);

    generate(kPlan1, "9", "10");
    const Outcome archived = business::archiveSewage(
        conn(), {QStringLiteral("KE-100002-3"), kCustomer, QStringLiteral("同意"), QStringLiteral("好"), QStringLiteral("2010-10-15")});
    ASSERT_TRUE(archived.done()) << archived.text.toStdString();
    read(kPlan1, 20);
    EXPECT_EQ(planRow(kPlan1, meterOf()).join(u'|').toStdString(), "N2|0|20|20|30|75.00");
    settleAndSubmit(kPlan1);
    EXPECT_EQ(waiting(), "4|0");
    generate(kPlan2, "11", "12");
    EXPECT_EQ(planRow(kPlan2, meterOf()).value(4).toStdString(), "0");
}

// A plan took a credit at generation, billing it or keeping it out by its flag; a credit of the other flag (or the
// same) was archived while it was open, and the plan was submitted with the row unread. The next plan bills what
// was due under flag 1 and keeps out what flag 0 kept out.
TEST_P(CreditFlags, APlanSubmittedWithTheRowUnreadKeepsEachCreditUnderItsFlag)
{
    const struct {
        const char* name;
        int firstFlag, secondFlag;  // 4 m³ before the plan, 5 m³ while it is open
        const char* carried;        // after the submission
        const char* next;           // the next plan's credit and its charge
    } cases[] = {
        {"billed, then a credit kept out", 1, 0, "4|1", "4|10.00"},
        {"kept out, then a credit billed", 0, 1, "5|1", "5|12.50"},
        {"billed, then billed", 1, 1, "9|1", "9|22.50"},
        {"kept out, then kept out", 0, 0, "9|0", "0|0.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(archiveSewageOf(4, c.firstFlag).done());
        generate(kPlan1, "9", "10");
        const Outcome second = archiveSewageOf(5, c.secondFlag);
        ASSERT_TRUE(second.done()) << second.text.toStdString();
        const reading::Outcome submitted = reading::submitPlan(conn(), kPlan1);
        ASSERT_TRUE(submitted.written) << submitted.message.toStdString();
        EXPECT_EQ(waiting(), c.carried);
        generate(kPlan2, "11", "12");
        read(kPlan2, 10);
        const QStringList row = planRow(kPlan2, meterOf());
        EXPECT_EQ((row.value(4) + u'|' + row.value(5)).toStdString(), c.next);
    }
}

}  // namespace

QUORVEL_DB_TEST(CreditFlags);
