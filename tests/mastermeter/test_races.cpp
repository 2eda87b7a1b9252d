/*
 * Runs master-meter steps from several desks at once, each desk on its own connection to the plant
 * database through runDesks, and checks that concurrent steps on the same data leave one winner
 * and no duplicate rows. Every test repeats for raceRounds() rounds and names its aliases and
 * meters after the round, so rows of earlier rounds never match a later round's checks. Each desk
 * writes only its own slot of a vector sized to the desk count, and the slots are read once
 * runDesks has returned.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <vector>

#include "desks.h"
#include "installation.h"
#include "mstm_fixture.h"

using namespace quorvel;
using namespace quorvel::mstm;
using namespace quorvel::test;

namespace {

// The refusal every losing desk must report when another desk has already archived the voucher.
const QString kMoved = QStringLiteral("该传票已被其他操作员处理,请重新选择传票!");
constexpr int kDesks = 3;

class MstmRaces : public MasterMeterTest {};

TEST_P(MstmRaces, OneInstallationArchivedByEveryDeskMakesOneMasterMeter)
{
    for (int round = 0; round < raceRounds(); ++round) {
        const QString alias = QStringLiteral("R%1").arg(round);
        const QString meter = QStringLiteral("S%1").arg(round);
        // The initial reading of 40 plus the round shows which value the register took: round 2
        // must end with 42 in D_总表信息.
        addMeter(meter, QStringLiteral("正品"), 40 + round);
        const Choice built = builtInstallation(alias, meter);
        std::vector<Outcome> outcomes(kDesks);
        runDesks(paramsFor(plantDb()), kDesks,
                 [&](int desk, Connection& c) { outcomes[desk] = archiveInstallation(c, built); });
        int done = 0;
        for (const Outcome& o : outcomes) {
            if (o.done())
                ++done;
            else
                EXPECT_EQ(o.text, kMoved) << "round " << round;
        }
        // Exactly one desk succeeds, and the register and reading tables each gain one row for the
        // alias.
        EXPECT_EQ(done, 1) << "round " << round;
        EXPECT_EQ(count(QStringLiteral("select count(*) from D_总表信息 where 总表别名=?"), {alias}), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from N_总抄示数 where 总表别名=?"), {alias}), 1);
        EXPECT_EQ(count(QStringLiteral("select 抄表示数 from D_总表信息 where 总表别名=?"), {alias}), 40 + round);
    }
}

TEST_P(MstmRaces, ApplicationsAtOnceGetDistinctNumbers)
{
    for (int round = 0; round < raceRounds(); ++round) {
        std::vector<Outcome> outcomes(kDesks);
        std::vector<QString> numbers(kDesks);
        runDesks(paramsFor(plantDb()), kDesks, [&](int desk, Connection& c) {
            // Each desk uses its own alias, e.g. round 1 desk 2 uses A1-2, so the alias check
            // never refuses one of them.
            const QString alias = QStringLiteral("A%1-%2").arg(round).arg(desk);
            outcomes[desk] = applyInstallation(
                c, {QStringLiteral("2026-12-13"), QStringLiteral("KE"), alias, alias, QStringLiteral("水井总表"), QStringLiteral("路")},
                &numbers[desk]);
        });
        for (const Outcome& o : outcomes)
            EXPECT_TRUE(o.done()) << o.text.toStdString();
        // A set drops duplicates, so its size equals the desk count only when every desk got a
        // number of its own.
        EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), kDesks) << "round " << round;
    }
    const int vouchers = count(QStringLiteral("select count(*) from Q_总表申请"));
    // With 3 desks over 2 rounds this is 6 vouchers, numbered from counter 0 to 5, so the highest
    // must be installationNumber(KE, 5).
    EXPECT_EQ(vouchers, kDesks * raceRounds());
    EXPECT_EQ(count(QStringLiteral("select count(distinct 传票编号) from Q_总表申请")), vouchers);
    EXPECT_EQ(text(QStringLiteral("select max(传票编号) from Q_总表申请")),
              installationNumber(QStringLiteral("KE"), vouchers - 1));
}

TEST_P(MstmRaces, OneStockMeterBuiltIntoTwoVouchersGoesToOneMasterMeter)
{
    for (int round = 0; round < raceRounds(); ++round) {
        const QString meter = QStringLiteral("T%1").arg(round);
        addMeter(meter, QStringLiteral("正品"));
        std::vector<Choice> built;
        // Both vouchers of a round are built with the same stock meter; building leaves the meter
        // in stock, so both reach the archive.
        for (int desk = 0; desk < 2; ++desk)
            built.push_back(builtInstallation(QStringLiteral("T%1-%2").arg(round).arg(desk), meter));
        std::vector<Outcome> outcomes(2);
        runDesks(paramsFor(plantDb()), 2,
                 [&](int desk, Connection& c) { outcomes[desk] = archiveInstallation(c, built[desk]); });
        // Differing outcomes mean exactly one archive succeeds; the loser must name the meter as
        // no longer in stock.
        EXPECT_NE(outcomes[0].done(), outcomes[1].done()) << "round " << round;
        for (const Outcome& o : outcomes)
            if (!o.done())
                EXPECT_EQ(o.text, QStringLiteral("水表[%1]已不是正品,不能使用!").arg(meter));
        EXPECT_EQ(count(QStringLiteral("select count(*) from D_总表信息 where 水表编号=?"), {meter}), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from N_总抄示数 where 水表编号=?"), {meter}), 1);
        // Only the losing voucher is left in state '4'; the winner has moved on.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Q_总表申请 where 水表编号=? and 传票状态='4'"), {meter}), 1);
    }
}

QUORVEL_DB_TEST(MstmRaces);

}  // namespace
