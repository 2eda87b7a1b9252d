// Rows read before another business acted on them, under a clerk's own keys: a row whose meter a fault replaced
// keeps the old meter's rates whenever the grid prices it again, and a row a batch change or an archived survey
// priced from keeps its reading. Passing over either as it stands (a click and Down, or Enter) says nothing and
// changes nothing, and what the clerk types next lands in the cell moved to.
#include "reading_screen.h"

#include <QPointer>
#include <QSqlRecord>

#include "batch_meter_change.h"
#include "meter_fault.h"
#include "quorvel/decimal.h"
#include "readings.h"
#include "suspension.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Closes with Enter each box that shows while it lives, once the box has the keyboard, keeping its text.
class BoxCloser {
public:
    BoxCloser()
    {
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered_ || !x::hasFocus(box))
                return;
            answered_ = box;
            shown << box->text();
            x::key(Qt::Key_Return);
        });
        poll_.start();
    }
    QStringList shown;

private:
    QTimer poll_;
    QPointer<QMessageBox> answered_;
};

// The clerk clicks a row's reading cell, types `typed` (nothing: the row as it stands) and presses `key`; then
// types `next` into the cell the cursor reached, with Enter.
struct Pass {
    const char* what;
    int row;
    const char* typed;
    Qt::Key key;
    QString box;          // the one box shown, "" for none
    int at;               // the row the cursor ends on
    const char* shows;    // the row's reading cell afterwards
    const char* book;     // the book's readings afterwards
    const char* charges;  // the row's stored charges afterwards
    const char* next;     // "" for nothing
    const char* after;    // the book after `next`
};

class ReplacedRowsOnScreen : public ReadingBookOnScreen {
protected:
    // The grid's own entry of a book row (王一 … 王五 are 100011 … 100015, meters B01 … B05) from its previous
    // reading.
    void readRow(int row, long long current)
    {
        reading::CustomerReading in;
        in.plan = kBookPlan;
        in.master = QStringLiteral("M1");
        in.customer = QString::number(100010 + row);
        in.meter = QStringLiteral("B0%1").arg(row);
        in.previous = 100 * row;
        in.current = current;
        in.readingText = QString::number(current);
        const reading::CustomerReadingResult stored = reading::storeCustomerReading(conn(), in);
        ASSERT_TRUE(stored.outcome.written) << stored.outcome.message.toStdString() << stored.outcome.error.toStdString();
    }
    void addStockMeter(const QString& meter, const char* state)
    {
        // A model without a capacity-fee row: priced by this meter, a row would cost no capacity fee.
        sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态, 最大示数) values (?, 'LXS-20', ?, 99999)"),
            {meter, QString::fromUtf8(state)});
    }

    // A row's stored volume, water, capacity fee, resource fee, minimum and sewage charge.
    std::string charges(int row)
    {
        QSqlQuery q = sql(QStringLiteral("select 抄表水量, 抄表水费, 容量水费, 水资源费, 最小需量, 排污水费 from %1 where 本组序号 = ?")
                              .arg(kBookTable),
                          {row});
        if (!q.next())
            return "no row";
        QStringList out{QString::number(q.value(0).toLongLong())};
        for (int i = 1; i < 6; ++i)
            out << (q.value(i).isNull() ? QStringLiteral("-") : Decimal::fromVariant(q.value(i)).rounded(2).toString(2));
        return out.join(u'|').toStdString();
    }

    // The book's readings and charges as the test set them up, written back before each case.
    void keepBook()
    {
        kept.clear();
        QSqlQuery q = sql(QStringLiteral("select %1, 用户编号, 水表编号 from %2").arg(kItems, kBookTable));
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            kept << row;
        }
    }
    void restoreBook()
    {
        for (const QVariantList& row : kept)
            sql(QStringLiteral("update %1 set 本期示数 = ?, 抄表水量 = ?, 抄表水费 = ?, 容量水费 = ?, 水资源费 = ?, 最小需量 = ?, "
                               "排污水费 = ? where 用户编号 = ? and 水表编号 = ?")
                    .arg(kBookTable),
                row);
    }

    void check(const Pass& c, const QString& before)
    {
        SCOPED_TRACE(c.what);
        restoreBook();
        runOnBook([&] {
            x::click(cellAt(6, c.row));
            ASSERT_TRUE(expectState("a click on the row", 6, c.row, before));
            BoxCloser boxes;
            if (*c.typed)
                x::type(QString::fromLatin1(c.typed));
            x::key(c.key);
            // A refusal leaves the cursor where it was: the box tells that the key was taken.
            if (!c.box.isEmpty()) {
                EXPECT_TRUE(waitFor([&] { return !boxes.shown.isEmpty(); })) << "no box; " << x::focusNow();
            }
            ASSERT_TRUE(expectState("the key", 6, c.at, QString::fromLatin1(c.book)));
            EXPECT_EQ(boxes.shown.join(u'\n').toStdString(), c.box.toStdString());
            EXPECT_EQ(grid->cell(6, c.row).toStdString(), c.shows);
            EXPECT_EQ(charges(c.row), c.charges);
            if (!*c.next)
                return;
            x::type(QString::fromLatin1(c.next));
            x::key(Qt::Key_Return);
            ASSERT_TRUE(expectState("the next reading and Enter", 6, std::min(c.at + 1, 5), QString::fromLatin1(c.after)));
            EXPECT_EQ(grid->cell(6, c.at).toStdString(), c.next);
            EXPECT_EQ(boxes.shown.join(u'\n').toStdString(), c.box.toStdString());
            EXPECT_EQ(charges(c.row), c.charges);
        });
    }

    static inline const QString kItems = QStringLiteral("本期示数, 抄表水量, 抄表水费, 容量水费, 水资源费, 最小需量, 排污水费");
    QList<QVariantList> kept;
};

// 王一 read 100 → 120: 20 m³ at 2.50, the LXS-15 capacity fee 3 a month over the plan's two months, resource and
// sewage. A fault then fits F1, an LXS-20 without a capacity fee, and the register row moves to it; the plan row
// keeps B01 and its reading. Priced again, it costs what it cost when read, never 0.00.
TEST_P(ReplacedRowsOnScreen, ARowWhoseMeterAFaultReplacedKeepsItsRatesWhenPricedAgain)
{
    readRow(1, 120);
    ASSERT_EQ(charges(1), "20|50.00|6.00|4.00|0.00|4.00");
    addStockMeter(QStringLiteral("F1"), "已配");
    sql(QStringLiteral("insert into O_F故障营业 (传票号, 用户编号, 申请种类, 执行情况, 原表编号, 水表编号, 水表示数, 贴补水量) "
                       "values ('KE-100011-1', '100011', '水表故障', '待入库', 'B01', 'F1', 0, 0)"));
    const Outcome fault = business::archiveFault(
        conn(), {QStringLiteral("KE-100011-1"), QStringLiteral("100011"), QStringLiteral("同意"), QStringLiteral("好"),
                 QStringLiteral("2010-06-10"), QVariant()});
    ASSERT_TRUE(fault.done()) << fault.text.toStdString();
    ASSERT_EQ(scalar(QStringLiteral("select 水表编号 from G_抄表信息 where 用户编号 = '100011'")).toString().toStdString(), "F1");
    keepBook();

    const char* read = "20|50.00|6.00|4.00|0.00|4.00";
    const Pass cases[] = {
        {"a click and Down, nothing typed", 1, "", Qt::Key_Down, "", 2, "120", "120|-|-|-|510", read, "210", "120|210|-|-|510"},
        {"Enter, nothing typed", 1, "", Qt::Key_Return, "", 2, "120", "120|-|-|-|510", read, "210", "120|210|-|-|510"},
        {"125 and Enter", 1, "125", Qt::Key_Return, "", 2, "125", "125|-|-|-|510", "25|62.50|6.00|5.00|0.00|4.00", "", ""},
    };
    for (const Pass& c : cases)
        check(c, QStringLiteral("120|-|-|-|510"));
}

// 王二 read 200 → 230, then a batch change fitted N2 with B02 read at 250, crediting 20 m³ from the row's reading.
// 王四 read 400 → 430, then a suspension surveyed at 440, priced from the row's reading, was archived. Passing
// over either says nothing and the digits typed next go to the row below; a changed reading is refused in words
// naming the business, the stored reading shown again and nothing written.
TEST_P(ReplacedRowsOnScreen, ARowAnotherBusinessPricedFromIsPassedOverInSilenceAndKeepsItsReading)
{
    readRow(2, 230);
    addStockMeter(QStringLiteral("N2"), "正品");
    ASSERT_TRUE(business::fillMeterChange(conn(), QStringLiteral("M1")).done());
    sql(QStringLiteral("delete from P_批量换表 where 用户编号 <> '100012'"));
    sql(QStringLiteral("update P_批量换表 set 新表编号 = 'N2', 新表示数 = 0, 老表示数 = 250, 贴补核减 = 1"));
    const Outcome applied = business::applyMeterChange(conn());
    ASSERT_TRUE(applied.done()) << applied.text.toStdString();
    ASSERT_EQ(scalar(QStringLiteral("select 贴补水量 from K_水表示数 where 用户编号 = '100012'")).toLongLong(), 20);

    readRow(4, 430);
    const QString order = QStringLiteral("KE-100014-1");
    const Outcome suspension = business::applySuspension(
        conn(), {order, QStringLiteral("100014"), QStringLiteral("2010-06-08"), QStringLiteral("暂停"), QStringLiteral("外出"),
                 {QStringLiteral("王四"), QString(), QString(), QString()}});
    ASSERT_TRUE(suspension.done()) << suspension.text.toStdString();
    ASSERT_TRUE(business::surveySuspension(conn(), order, QStringLiteral("100014"), QStringLiteral("440"), QStringLiteral("老张")).done());
    ASSERT_TRUE(business::paySuspension(conn(), order, QStringLiteral("1")).done());
    ASSERT_TRUE(business::buildSuspension(conn(), order, QStringLiteral("老李")).done());
    const Outcome archived = business::archiveSuspension(
        conn(), {order, QStringLiteral("100014"), QStringLiteral("同意"), QStringLiteral("好"), QStringLiteral("2010-06-10"), QVariant()});
    ASSERT_TRUE(archived.done()) << archived.text.toStdString();
    keepBook();

    // Both rows read 30 m³.
    const char* read = "30|75.00|6.00|6.00|0.00|4.00";
    ASSERT_EQ(charges(2), read);
    ASSERT_EQ(charges(4), read);
    const QString batch = reading::batchCreditedText(QStringLiteral("B02"), QStringLiteral("M1"));
    const QString survey = reading::archivedSurveyText(QStringLiteral("B04"), QStringLiteral("暂停"), order);
    const Pass cases[] = {
        {"batch change, a click and Down, nothing typed", 2, "", Qt::Key_Down, "", 3, "230", "-|230|-|430|510", read, "310",
         "-|230|310|430|510"},
        {"batch change, Enter, nothing typed", 2, "", Qt::Key_Return, "", 3, "230", "-|230|-|430|510", read, "310",
         "-|230|310|430|510"},
        {"batch change, 240 and Enter", 2, "240", Qt::Key_Return, batch, 2, "230", "-|230|-|430|510", read, "", ""},
        {"batch change, 240 and Down", 2, "240", Qt::Key_Down, batch, 3, "230", "-|230|-|430|510", read, "", ""},
        {"survey, a click and Down, nothing typed", 4, "", Qt::Key_Down, "", 5, "430", "-|230|-|430|510", read, "520",
         "-|230|-|430|520"},
        {"survey, Enter, nothing typed", 4, "", Qt::Key_Return, "", 5, "430", "-|230|-|430|510", read, "520", "-|230|-|430|520"},
        {"survey, 450 and Enter", 4, "450", Qt::Key_Return, survey, 4, "430", "-|230|-|430|510", read, "", ""},
    };
    for (const Pass& c : cases)
        check(c, QStringLiteral("-|230|-|430|510"));
}

QUORVEL_DB_TEST(ReplacedRowsOnScreen);

}  // namespace
