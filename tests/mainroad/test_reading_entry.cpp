// A newcomer's road on a demo plant: after a plan is generated, the reading-entry conditions find every
// customer of every master meter in the books they offer, and a reading typed into the grid is charged.
#include <gtest/gtest.h>

#include <QComboBox>
#include <algorithm>

#include "mainroad_fixture.h"
#include "mrdg_window.h"
#include "plans.h"
#include "string_grid.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

const QString kPlan = QStringLiteral("2010N3_2010N4");
const QString kA = QStringLiteral("CB_2010N3_2010N4_A");

// More customers under each master meter than five books of at most 100 positions hold.
class MainRoadBooks : public MainRoadTest {
protected:
    MainRoadBooks() { demoOptions = {1200, 2, 7}; }
};

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}  // namespace

TEST_P(MainRoadBooks, ReadingEntryFindsEveryCustomerInTheBooksItOffers)
{
    reading::GenerationInput in;
    in.name = kPlan;
    in.date = QStringLiteral("2010-04-28");
    in.masters = masters;
    in.startMonth = QStringLiteral("3");
    in.endMonth = QStringLiteral("4");
    const reading::Outcome generated = reading::generatePlan(conn(), in);
    ASSERT_TRUE(generated.written) << generated.error.toStdString();

    TFrm_MRDG window;
    window.attach(&conn(), kEmployeeNo, QStringLiteral("一水厂"));
    ASSERT_TRUE(window.readEmployee());
    window.bsSkinButton5Click();
    const auto load = [&](const QString& master, const QString& book) {
        window.sButD1Click();
        window.sCmbBoxDA1->setCurrentText(kPlan);
        window.sCmbBoxDA2->setCurrentText(master);
        window.sCmbBoxDA3->setCurrentText(book);
        window.sButDA2Click();
        QStringList shown;
        for (int r = 1; r < window.sGrid_M->rowCountAll(); ++r)
            if (!window.sGrid_M->cell(1, r).isEmpty())
                shown << window.sGrid_M->cell(1, r);
        return shown;
    };

    QStringList found;
    for (const QString& master : masters) {
        SCOPED_TRACE(master.toStdString());
        window.sButD1Click();
        window.sCmbBoxDA1->setCurrentText(kPlan);
        ASSERT_EQ(items(window.sCmbBoxDA2), masters);
        const QStringList books = items(window.sCmbBoxDA3);
        ASSERT_EQ(books, (QStringList{"1", "2", "3", "4", "5"}));
        for (const QString& book : books) {
            const QStringList shown = load(master, book);
            EXPECT_FALSE(shown.isEmpty()) << book.toStdString();
            found += shown;
        }
    }
    QStringList planned = column(QStringLiteral("select 用户编号 from %1").arg(kA));
    EXPECT_EQ(planned.size(), demoOptions.customers);
    std::sort(found.begin(), found.end());
    std::sort(planned.begin(), planned.end());
    EXPECT_EQ(found, planned);

    // A reading typed into the first row of a book is stored and charged at the customer's price.
    ASSERT_FALSE(load(master, QStringLiteral("2")).isEmpty());
    reading::StringGrid* grid = window.sGrid_M;
    const QString customer = grid->cell(1, 1);
    const QString reading = QString::number(grid->cell(5, 1).toLongLong() + 12);
    grid->selectCell(6, 1);
    for (const QChar ch : reading)
        window.sGrid_MKeyPress(0, QString(ch));
    window.sGrid_MKeyPress(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(text(QStringLiteral("select 抄表水量 from %1 where 用户编号 = ?").arg(kA), {customer}).toInt(), 12);
    EXPECT_GT(amount(QStringLiteral("select 抄表水费 from %1 where 用户编号 = ?").arg(kA), {customer}), Decimal());
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

QUORVEL_DB_TEST(MainRoadBooks);
