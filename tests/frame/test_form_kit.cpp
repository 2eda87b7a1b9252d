// The read a window makes before it opens a panel: a database error is shown, not thrown.
#include <gtest/gtest.h>

#include "form_kit.h"
#include "message_recorder.h"
#include "quorvel/connection.h"

using namespace quorvel;

TEST(FormKitRead, ADatabaseErrorIsShownInTheErrorBoxAndStopsTheOpening)
{
    test::MessageRecorder boxes;
    EXPECT_FALSE(form::readOrShow([] { throw DbError(QStringLiteral("no such table: E_水表型号")); }));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.last().caption, QString::fromLatin1(Messages::kErrorCaption));
    EXPECT_EQ(boxes.last().text, QStringLiteral("no such table: E_水表型号"));
}

TEST(FormKitRead, AReadThatSucceedsShowsNothing)
{
    test::MessageRecorder boxes;
    int reads = 0;
    EXPECT_TRUE(form::readOrShow([&] { ++reads; }));
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(boxes.empty());
}
