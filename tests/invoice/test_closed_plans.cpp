/*
 * Each of the five steps that write bills runs twice, once against a submitted plan and once
 * against a deleted one. Each run rebuilds the plan with openPlan, lets the step do any setup that
 * needs the plan still open, closes the plan with closePlan, and snapshots bills and stock with
 * written(). The step must then come back Refused with the words of closedPlanWords, leave the
 * snapshot unchanged and write no PDF.
 */
#include <gtest/gtest.h>
#include <functional>

#include <QSqlQuery>
#include <QSqlRecord>

#include "closed_plan.h"
#include "invoice_fixture.h"
#include "numbering.h"
#include "printing.h"
#include "stock.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

// A plan another desk submitted or deleted while the window still lists it: every step that writes the
// plan's bills refuses in words and writes nothing, neither bills nor stock nor ticket files.
class ClosedPlans : public InvoiceTest {
protected:
    // The plan afresh: c1 settled and waiting for a number (M1), p1 numbered and r1 printed (M12), two free
    // tickets, and an administrator.
    void openPlan()
    {
        // Rebuilt on every run, since the closePlan of the run before submitted or deleted this
        // plan.
        dropWorkList(conn());
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) {
                reading::dropPlanTables(step, kPlan);
                reading::createPlanTables(step, conn().dialect(), kPlan, {QStringLiteral("居民")});
            },
            &error))
            << error.toStdString();
        sql(QStringLiteral("delete from J_抄表计划"));
        sql(QStringLiteral("delete from M_票据状态"));
        // Both M12 and M1 are in the lock list, so every step finds its master meter settled and
        // only the closed plan can refuse it.
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态, 结算加锁) values (?, 'M1;M12', '录入示数', "
                           "'M12&M1&')"),
            {kPlan});
        addRow("c1", "M1", "2", 1);
        addRow("p1", "M12", "1", 1, QStringLiteral("未打印"));
        addRow("r1", "M12", "1", 2, QStringLiteral("已打印"));
        // 98 is not in the stock, which holds only 5001 and 5002.
        sql(QStringLiteral("update %1 set 票据编号 = 98 where 用户编号 = 'p1'").arg(kTable));
        addStock(5001, 5002);
    }
    // The plan's bills (while its table is there) and the stock, as text.
    QString written()
    {
        QStringList out;
        // openPlan leaves this plan as the only one, so any plan row means kPlan. The stock half
        // casts its number to text and puts 0 in the third column so both halves of the union line
        // up.
        const bool bills = scalar(QStringLiteral("select count(*) from J_抄表计划")).toInt() > 0;
        QSqlQuery q = conn().exec(
            (bills ? QStringLiteral("select 用户编号, 票据状态, 票据编号, 收费人员 from %1 union all ").arg(kTable) : QString()) +
            QStringLiteral("select cast(票据编号 as varchar(20)), 票据状态, 0, 打印用户 from M_票据状态"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).toString(), q.value(3).toString());
        // Sorted so the snapshot does not depend on the order rows come back in.
        out.sort();
        return out.join(QLatin1Char(' '));
    }
    // The ledger of c1 (M1, book 2), the one bill waiting for a number.
    NumberingGroup ledger()
    {
        NumberingGroup g;
        g.plan = kPlan;
        g.master = QStringLiteral("M1");
        g.book = QStringLiteral("2");
        return g;
    }
};

TEST_P(ClosedPlans, StepsWritingThePlansBillsRefuseIt)
{
    // Staff 009 may manage the system but not invoice; resetPrintState is run as this user.
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 开票人员, 系统管理) values ('009', '管理员', 0, 1)"));
    NumberingState waiting;
    QList<QSqlRecord> printable;
    const struct {
        const char* name;
        std::function<void()> prepare;  // while the plan is open
        std::function<Outcome()> run;
    } steps[] = {
        {"numbering", [] {},
         [&] {
             NumberingState state;
             return startNumbering(conn(), ledger(), QStringLiteral("5001"), state).outcome;
         }},
        {"continuation",
         [&] {
             waiting = NumberingState();
             // 4001 is not in the stock, so the numbering waits for a continuation number while
             // the plan is open; 5001 is offered only after the close.
             ASSERT_TRUE(startNumbering(conn(), ledger(), QStringLiteral("4001"), waiting).waiting);
         },
         [&] { return continueNumbering(conn(), QStringLiteral("5001"), waiting).outcome; }},
        {"allocation", [] {},
         [&] {
             AllocationInput in;
             in.plan = kPlan;
             in.master = QStringLiteral("M1");
             return allocateTickets(conn(), in).outcome;
         }},
        {"printing",
         [&] {
             const ListQuery list = unprintedList(kPlan);
             QSqlQuery q = conn().exec(list.sql, list.params);
             printable.clear();
             while (q.next())
                 printable << q.record();
             // Only p1 is waiting to print, c1 has no number yet and r1 is printed.
             ASSERT_EQ(printable.size(), 1);
         },
         [&] {
             return printRows(conn(), kPlan, printable, TicketLayout(), QImage(), QStringLiteral("张三"), QDate(2010, 5, 20))
                 .outcome;
         }},
        {"print-state reset", [] {},
         [&] { return resetPrintState(conn(), QStringLiteral("009"), kPlan, QStringLiteral("M12"), QStringLiteral("1"),
                                      QStringLiteral("9")); }},
    };
    for (const bool submitted : {true, false})
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.name) + (submitted ? " submitted" : " deleted"));
            openPlan();
            step.prepare();
            // An ASSERT inside prepare leaves only the lambda, so the test stops here instead.
            if (HasFatalFailure())
                return;
            // closePlan reports success as an empty string.
            ASSERT_EQ(closePlan(conn(), kPlan, submitted), QString());
            // Taken after the close, so the refusal must leave the closed plan exactly as it is.
            const QString before = written();
            const Outcome out = step.run();
            EXPECT_EQ(out.kind, Outcome::Kind::Refused);
            EXPECT_EQ(out.text, closedPlanWords(kPlan, submitted));
            EXPECT_EQ(written(), before);
            // The prints folder is never emptied between runs, so a PDF from any earlier run fails
            // this check too.
            EXPECT_EQ(pdfCount(), 0);
        }
}

QUORVEL_DB_TEST(ClosedPlans);

}  // namespace
