// The master reading panel under a clerk's own keys and clicks: after the plan's "确定" the keyboard is in the
// first master meter's reading cell, so the digits typed next are its reading and Enter stores it.
#include <QGroupBox>
#include <QPushButton>

#include "reading_screen.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Adds to the shared reading-book fixture one query of the plan's master row, which this test
// checks after Enter.
class MasterReadingKeysOnScreen : public ReadingBookOnScreen {
protected:
    QString storedMasterReading()
    {
        // Reads 本期示数 of the 总表名称 'M1' row from the plan's CB_<plan>_B table. A null reading
        // becomes "-", so an unstored reading never equals "1200" and is printed in the failure
        // message.
        const QVariant v =
            scalar(QStringLiteral("select 本期示数 from CB_%1_B where 总表名称 = 'M1'").arg(kBookPlan));
        return v.isNull() ? QStringLiteral("-") : QString::number(v.toLongLong());
    }
};

TEST_P(MasterReadingKeysOnScreen, AfterConfirmingThePlanTheDigitsTypedGoToTheFirstReadingCell)
{
    TFrm_MRDG w;
    w.attach(&conn(), QStringLiteral("001"), QStringLiteral("一厂"));
    ASSERT_TRUE(w.readEmployee());
    RealMessageBoxes boxes;
    // singleShot(0) runs these steps only once exec() below has started the modal loop. The inner
    // lambda lets an ASSERT return early and still reach w.done(0), so exec() returns even when a
    // check fails.
    QTimer::singleShot(0, &w, [&] {
        [&] {
            // X clicks land by screen position, so the window must own the X focus and sit where
            // Qt maps it before anything is clicked.
            ASSERT_TRUE(waitFor([&] { return x::hasFocus(&w) && x::placed(&w); })) << x::focusNow();
            w.bsSkinButton6Click();
            w.sButE1Click();
            w.sCmbBoxE1->setCurrentText(kBookPlan);
            auto* confirm = w.sPanFrm_EA->findChild<QPushButton*>(QStringLiteral("sBut_EA2"));
            ASSERT_TRUE(confirm);
            ASSERT_TRUE(waitFor([&] { return confirm->isVisible(); }));
            x::click(confirm->mapToGlobal(confirm->rect().center()));
            // The plan panel hiding and cell (2, 1) showing M1 tell that the master rows are
            // loaded.
            ASSERT_TRUE(waitFor(
                [&] { return !w.sPanFrm_EA->isVisible() && w.sGrid_E->cell(2, 1) == QStringLiteral("M1"); }));
            ASSERT_TRUE(waitFor([&] { return x::hasFocus(&w); })) << x::focusNow();

            x::type(QStringLiteral("1200"));
            // Column 5 of row 1 is the first master meter's reading cell.
            EXPECT_TRUE(waitFor([&] { return w.sGrid_E->cell(5, 1) == QStringLiteral("1200"); }))
                << "reading cell " << w.sGrid_E->cell(5, 1).toStdString() << "; current column " << w.sGrid_E->col()
                << ", row " << w.sGrid_E->row() << "; " << x::focusNow();
            x::key(Qt::Key_Return);
            EXPECT_TRUE(waitFor([&] { return storedMasterReading() == QStringLiteral("1200"); }))
                << "stored " << storedMasterReading().toStdString();
        }();
        w.done(0);
    });
    // Blocks until w.done(0) above.
    w.exec();
}

QUORVEL_DB_TEST(MasterReadingKeysOnScreen);

}  // namespace
