// The reading grid's edges under a clerk's own keys: a move key that finds no row to go to ends the edit and
// stores the reading as a move would, so the digits typed next are a new reading of the same row.
#include "reading_screen.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

class ReadingEdgesOnScreen : public ReadingBookOnScreen {};

TEST_P(ReadingEdgesOnScreen, AMoveKeyAtTheEdgeStoresTheReadingAndTheNextDigitsStartANewOne)
{
    const struct {
        int row;
        Qt::Key key;
        const char* name;
        const char* first;  // the book after 1012 and the key
        const char* then;   // after 5 and Enter
        int next;           // the row Enter leads to
    } cases[] = {
        {1, Qt::Key_Up, "Up in the first row", "1012|-|-|-|510", "5|-|-|-|510", 2},
        {1, Qt::Key_PageUp, "PageUp in the first row", "1012|-|-|-|510", "5|-|-|-|510", 2},
        {5, Qt::Key_Down, "Down in the last row", "-|-|-|-|1012", "-|-|-|-|5", 5},
        {5, Qt::Key_PageDown, "PageDown in the last row", "-|-|-|-|1012", "-|-|-|-|5", 5},
    };
    // The first and last rows start from 0, so that neither reading asks about a rollover.
    sql(QStringLiteral("update %1 set 上期示数 = 0 where 本组序号 in (1, 5)").arg(kBookTable));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql(QStringLiteral("update %1 set 本期示数 = null where 用户编号 <> '100015'").arg(kBookTable));
        sql(QStringLiteral("update %1 set 本期示数 = 510 where 用户编号 = '100015'").arg(kBookTable));
        runOnBook([&] {
            x::click(cellAt(6, c.row));
            ASSERT_TRUE(expectState("a click on the row", 6, c.row, "-|-|-|-|510"));
            x::type(QStringLiteral("1012"));
            x::key(c.key);
            ASSERT_TRUE(expectState("1012 and the key", 6, c.row, QString::fromLatin1(c.first)));
            x::type(QStringLiteral("5"));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("5 and Enter", 6, c.next, QString::fromLatin1(c.then)));
            EXPECT_EQ(grid->cell(6, c.row).toStdString(), "5");
            EXPECT_EQ(scalar(QStringLiteral("select 抄表水量 from %1 where 本组序号 = ?").arg(kBookTable), {c.row}).toInt(), 5);
        });
    }
}

QUORVEL_DB_TEST(ReadingEdgesOnScreen);

}  // namespace
