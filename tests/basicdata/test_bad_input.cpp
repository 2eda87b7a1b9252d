// Bad input from a careless or hostile clerk: every unit refuses it with a message naming the field and
// leaves the database as it was; searches on number columns find nothing instead of failing; adds that
// refuse a duplicate hold when two desks add the same record at once.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>

#include "capacity_fees.h"
#include "charge_modes.h"
#include "customers.h"
#include "datb_fixture.h"
#include "desks.h"
#include "employees.h"
#include "fee_settings.h"
#include "master_meters.h"
#include "materials.h"
#include "meter_models.h"
#include "meters.h"
#include "quorvel/fields.h"
#include "use_types.h"

namespace quorvel::test {
namespace {

using datb::Result;
using Call = std::function<Result(Connection&, const QString&)>;

// A value with a quote and a comment marker that would drop the plan table if pasted into SQL. The
// one-row count of J_抄表计划 at the end of the text test shows the table survives.
const QString kDrop = QStringLiteral("'; drop table J_抄表计划;--");
// Ten thousand characters, longer than any column or box checked here.
const QString kLong = QString(10000, QLatin1Char('x'));
// Thirty-eight nines exceed both the 15 significant digits of the amount columns and the 18 whole
// digits of the whole-number columns.
const QString kNines38 = QString(38, QLatin1Char('9'));

// A master meter that is taken as it stands. Each case changes one field of a copy, so a refusal
// can only come from that field.
datb::MasterMeterInput masterMeter() {
    datb::MasterMeterInput in;
    in.meter = QStringLiteral("Z-1");
    in.name = in.alias = QStringLiteral("北区");
    in.manager = QStringLiteral("张三");
    in.location = QStringLiteral("北门");
    in.perCustomer = in.capacity = in.loss = in.lossReward = in.lossPenalty = in.chargeShare = in.plantShare =
        QStringLiteral("1");
    in.kind = QStringLiteral("一级总表");
    in.collectiveLoss = in.collectiveReader = QStringLiteral("0");
    return in;
}

// A meter input that is taken as it stands. Cases replace number, digits, initial reading, dates
// or period in a copy.
datb::MeterInput meter() {
    return {QStringLiteral("M-1"), QStringLiteral("LXS-20"), QStringLiteral("0"), QStringLiteral("5"),
            QStringLiteral("张三"), QStringLiteral("2026-01-05"), QStringLiteral("2026-01-05"), QStringLiteral("6"),
            QStringLiteral("宁波"), QStringLiteral("正品")};
}

// The id of the stock meter M-9, the row a modify dialog loads.
QVariant meterNine(Connection& c) {
    // Looked up on each call, because the modify functions write by this id.
    return rowId(c, QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M-9'"));
}

// Uses customer number 100001, which SetUp seeds, so saveCustomer here works on an existing
// customer.
datb::CustomerInput customer() {
    return {QStringLiteral("100001"), QStringLiteral("王五"), QStringLiteral("王五"), QStringLiteral("123"),
            QStringLiteral("居民"), QStringLiteral("居民"), QStringLiteral("5"), QStringLiteral("1"),
            QStringLiteral("北门1号")};
}

// Seeds the rows that the modify, search and stock cases rely on, on top of employee 001.
class DatbBadInput : public DatbTest {
protected:
    void SetUp() override {
        DatbTest::SetUp();
        if (HasFatalFailure()) return;
        sql(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values('居民',2.50,0.8,0.2)"));
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values('100001','王五')"));
        // Customer 100001 is row 1 of master 北区. The position search for "1" finds exactly this
        // row.
        sql(QStringLiteral("insert into G_抄表信息(用户编号,总表名称,本组序号,最小需量) values('100001','北区',1,5)"));
        // M-9 is the meter in stock (状态 正品) with maximum reading 99999. The meter search finds it
        // by that maximum, and the stock cases issue it.
        sql(QStringLiteral("insert into E_水表信息(水表编号,初始示数,示数位数,校验周期,最大示数,水表状态) "
                           "values('M-9',0,5,6,99999,'正品')"));
        // The single plan row whose survival shows kDrop never ran as SQL.
        sql(QStringLiteral("insert into J_抄表计划(计划名称) values('P1')"));
    }

    // Every table a unit of basic data writes, as sorted rows of text: equal before and after a refusal.
    QStringList snapshot() {
        // Rows are prefixed with their table name and joined by '|', then sorted. Equal snapshots
        // then mean equal contents regardless of the order the backend returns rows.
        QStringList rows;
        for (const char* table : {"B_用水性质", "I_容量水费", "C_材料设置", "T_开户费用", "T_滞纳设置", "D_总表信息",
                                  "E_水表信息", "E_水表型号", "A_职工信息", "H_用户信息", "G_抄表信息", "J_抄表计划"}) {
            QSqlQuery q = sql(QStringLiteral("select * from %1").arg(QString::fromUtf8(table)));
            while (q.next()) {
                QStringList values{QString::fromUtf8(table)};
                for (int c = 0; c < q.record().count(); ++c) values << q.value(c).toString();
                rows << values.join(QLatin1Char('|'));
            }
        }
        rows.sort();
        return rows;
    }

    // A refusal must set `refused`, carry no database error, show exactly `text` under the shared
    // caption, and leave every snapshot table unchanged.
    void expectRefused(const QString& unit, const Call& call, const QString& typed, const QString& text) {
        const QStringList before = snapshot();
        const Result r = call(conn(), typed);
        // Only the first 40 characters of the input go into the failure label, so kLong does not
        // flood the output.
        const std::string where = unit.toStdString() + " <" + typed.left(40).toStdString() + ">";
        EXPECT_TRUE(r.refused) << where << " " << r.error.toStdString();
        EXPECT_TRUE(r.error.isEmpty()) << where << " " << r.error.toStdString();
        EXPECT_EQ(r.notice.text, text) << where;
        EXPECT_EQ(r.notice.caption, fields::kCaption) << where;
        EXPECT_EQ(snapshot(), before) << where;
    }

    // Counts by stepping through the result. A database error throws, which the search test
    // catches with EXPECT_NO_THROW.
    int rows(const datb::ListQuery& list) {
        QSqlQuery q = conn().exec(list.sql, list.params);  // throws on a database error
        int n = 0;
        while (q.next()) ++n;
        return n;
    }
};

// Each amount field has a number of places and whole digits adding up to 15. For example, 用水单价 has
// 2 + 13, 滞纳金标准 has 6 + 9, and 户头定额 has 4 + 11.
TEST_P(DatbBadInput, PricesAndFeesRefuseWhatIsNoAmountOfTheirColumn) {
    struct Field {
        QString label;
        int places;
        int whole;  // whole digits the column keeps exactly on both backends: 15 significant digits
        Call call;
    };
    // Each field is reached through the function the window calls for it. Modify cases write to
    // the seeded 居民 row by its id.
    const QList<Field> fieldsUnderTest{
        {QStringLiteral("用水单价"), 2, 13,
         [](Connection& c, const QString& v) {
             return datb::addUseType(c, {QStringLiteral("商业"), v, QStringLiteral("1"), QStringLiteral("0.1")});
         }},
        {QStringLiteral("排污水费"), 4, 11,
         [](Connection& c, const QString& v) {
             return datb::modifyUseType(c, rowId(c, QStringLiteral("B_用水性质"), QStringLiteral("用水性质 = '居民'")), {},
                                        {QStringLiteral("居民"), QStringLiteral("2"), v, QStringLiteral("0.1")});
         }},
        {QStringLiteral("容量水费"), 2, 13,
         [](Connection& c, const QString& v) { return datb::addCapacityFee(c, QStringLiteral("居民"), QStringLiteral("LXS-20"), v); }},
        {QStringLiteral("单价"), 2, 13,
         [](Connection& c, const QString& v) { return datb::addMaterial(c, QStringLiteral("水管"), QStringLiteral("DN20"), v); }},
        {QStringLiteral("开户费用"), 2, 13, [](Connection& c, const QString& v) { return datb::saveOpeningFee(c, v); }},
        {QStringLiteral("滞纳金标准"), 6, 9,
         [](Connection& c, const QString& v) { return datb::saveLateFee(c, {v, QStringLiteral("2026-01-01"), true}); }},
        {QStringLiteral("户头定额"), 4, 11,
         [](Connection& c, const QString& v) {
             datb::MasterMeterInput in = masterMeter();
             in.perCustomer = v;
             return datb::addMasterMeter(c, in);
         }},
        {QStringLiteral("校验周期"), 2, 13,
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             in.period = v;
             return datb::addMeter(c, in);
         }},
    };
    // Exponents, full-width digits, thousands separators, a leading plus sign, blanks, SQL
    // wildcards and an impossible date must each be refused as no number.
    const QStringList notNumbers{QStringLiteral("abc"), QStringLiteral("1e308"), QStringLiteral("１２"),
                                 QStringLiteral("1,000"), QStringLiteral("+7"), QStringLiteral("'"), kDrop,
                                 QStringLiteral("%"), QStringLiteral("_"), kLong, QStringLiteral("   "),
                                 QStringLiteral("1 2"), QStringLiteral("2026-02-30")};
    for (const Field& f : fieldsUnderTest) {
        for (const QString& typed : notNumbers) expectRefused(f.label, f.call, typed, fields::notNumberText(f.label));
        // A minus sign is reported as a negative amount, not as text that is no number.
        expectRefused(f.label, f.call, QStringLiteral("-5"), fields::negativeText(f.label));
        // One place too many: for 2 places the input "1.555" is refused with the places message
        // for 2.
        expectRefused(f.label, f.call, QStringLiteral("1.") + QString(f.places + 1, QLatin1Char('5')),
                      fields::placesText(f.label, f.places));
        // Whole digits are bound by the column's own precision, not by the widest amount.
        for (const QString& big : {QString(f.whole + 1, QLatin1Char('9')), QStringLiteral("1") + QString(f.whole, QLatin1Char('0')),
                                   kNines38})
            expectRefused(f.label, f.call, big, fields::wholeDigitsText(f.label, f.whole));
        // The widest value the column holds is taken on both backends.
        const QString widest = QStringLiteral("000") + QString(f.whole, QLatin1Char('9')) + QLatin1Char('.') +
                               QString(f.places, QLatin1Char('9'));
        // For 用水单价 the widest value is "000" then 13 nines, ".99". Leading zeros are not whole
        // digits, so this is taken while 14 nines or 1 followed by 13 zeros is refused.
        const Result r = f.call(conn(), widest);
        EXPECT_TRUE(r.done) << f.label.toStdString() << " " << r.error.toStdString() << r.notice.text.toStdString();
    }
}

TEST_P(DatbBadInput, WholeNumbersAndDatesAreReadStrictly) {
    struct Field {
        QString label;
        // `wrong` is expected for every malformed entry. `outOfRange`, when set, is expected for
        // "-5" instead.
        QString wrong;  // the refusal for text that is no whole number / date
        QString outOfRange;
        Call call;
        QString tooLong;  // the refusal for a number of more digits than the column holds; `wrong` when empty
    };
    const QList<Field> fieldsUnderTest{
        {QStringLiteral("最小需量"), fields::notWholeText(QStringLiteral("最小需量")),
         fields::negativeText(QStringLiteral("最小需量")),
         [](Connection& c, const QString& v) {
             datb::CustomerInput in = customer();
             in.minimum = v;
             // 100001 is the seeded customer, so this saves over an existing record.
             return datb::saveCustomer(c, QStringLiteral("100001"), QString(), {}, in);
         },
         fields::wholeDigitsText(QStringLiteral("最小需量"), 18)},
        {QStringLiteral("原最小需量"), fields::notWholeText(QStringLiteral("原最小需量")),
         fields::negativeText(QStringLiteral("原最小需量")),
         [](Connection& c, const QString& v) { return datb::changeMinimumQuantity(c, v, QStringLiteral("6")); },
         fields::wholeDigitsText(QStringLiteral("原最小需量"), 18)},
        {QStringLiteral("示数位数"), fields::notWholeText(QStringLiteral("示数位数")),
         fields::rangeText(QStringLiteral("示数位数"), 0, 9),
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             in.digits = v;
             return datb::addMeter(c, in);
         }},
        {QStringLiteral("初始示数"), fields::notWholeText(QStringLiteral("初始示数")),
         fields::rangeText(QStringLiteral("初始示数"), 0, 999999999),
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             // Keeps the meter's own number, so only the reading can cause a refusal.
             in.number = QStringLiteral("M-9");  // modifying the meter that exists
             in.initialReading = v;
             return datb::modifyMeter(c, meterNine(c), {}, in);
         }},
        {QStringLiteral("初始日期"), fields::notDateText(QStringLiteral("初始日期")), QString(),
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             in.initialDate = v;
             return datb::addMeter(c, in);
         }},
        {QStringLiteral("最近校验"), fields::notDateText(QStringLiteral("最近校验")), QString(),
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             in.number = QStringLiteral("M-9");
             in.lastCalibration = v;
             return datb::modifyMeter(c, meterNine(c), {}, in);
         }},
    };
    // Decimals, signs, full-width or grouped digits and exponents are no whole numbers.
    // "2026-02-30" and "2026/01/05" are no valid dates.
    const QStringList wrong{QStringLiteral("abc"), QStringLiteral("1.5"), QStringLiteral("12.345"), QStringLiteral("+7"),
                            QStringLiteral("１"), QStringLiteral("1,000"), QStringLiteral("1e3"), kNines38,
                            QStringLiteral("'"), kDrop, QStringLiteral("%"), QStringLiteral("_"), kLong,
                            QStringLiteral("   "), QStringLiteral("2026-02-30"), QStringLiteral("2026/01/05")};
    for (const Field& f : fieldsUnderTest) {
        // Only kNines38 on a field with an 18-digit limit gets the too-many-digits message. Every
        // other entry, and dates, get `wrong`.
        for (const QString& typed : wrong)
            expectRefused(f.label, f.call, typed, typed == kNines38 && !f.tooLong.isEmpty() ? f.tooLong : f.wrong);
        // Dates have no range, so "-5" on them is simply no date.
        if (!f.outOfRange.isEmpty()) {
            expectRefused(f.label, f.call, QStringLiteral("-5"), f.outOfRange);
        } else {
            expectRefused(f.label, f.call, QStringLiteral("-5"), f.wrong);
        }
    }
}

TEST_P(DatbBadInput, TextsLongerThanTheirColumnAreRefusedNamingTheField) {
    struct Field {
        QString label;
        int size;
        Call call;
    };
    // Each limit is the length of the field's column. The same numbers recur in the box test
    // below.
    const QList<Field> fieldsUnderTest{
        {QStringLiteral("用水性质"), 16,
         [](Connection& c, const QString& v) {
             return datb::addUseType(c, {v, QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0.1")});
         }},
        {QStringLiteral("职员姓名"), 16,
         [](Connection& c, const QString& v) {
             datb::EmployeeInput in;
             in.number = QStringLiteral("009");
             in.name = v;
             return datb::addEmployee(c, in);
         }},
        {QStringLiteral("家庭住址"), 100,
         [](Connection& c, const QString& v) {
             datb::CustomerInput in = customer();
             in.address = v;
             return datb::saveCustomer(c, QStringLiteral("100001"), QString(), {}, in);
         }},
        {QStringLiteral("用户姓名"), 16,
         [](Connection& c, const QString& v) {
             datb::CustomerInput in = customer();
             in.name = v;
             return datb::saveCustomer(c, QStringLiteral("100001"), QString(), {}, in);
         }},
        {QStringLiteral("总表名称"), 16,
         [](Connection& c, const QString& v) {
             datb::MasterMeterInput in = masterMeter();
             in.name = v;
             return datb::addMasterMeter(c, in);
         }},
        {QStringLiteral("总表位置"), 100,
         [](Connection& c, const QString& v) {
             // A fresh alias on each call keeps the fitting location from being refused because 北区
             // already exists. The name case before this one has added that alias.
             static int added = 0;
             datb::MasterMeterInput in = masterMeter();
             in.alias = QStringLiteral("A%1").arg(++added);  // a new alias each time
             in.location = v;
             return datb::addMasterMeter(c, in);
         }},
        {QStringLiteral("名称"), 50,
         [](Connection& c, const QString& v) { return datb::addMaterial(c, v, QStringLiteral("DN20"), QStringLiteral("1")); }},
        {QStringLiteral("水表型号"), 32, [](Connection& c, const QString& v) { return datb::addMeterModel(c, v); }},
        {QStringLiteral("水表编号"), 16,
         [](Connection& c, const QString& v) {
             datb::MeterInput in = meter();
             in.number = v;
             return datb::addMeter(c, in);
         }},
    };
    for (const Field& f : fieldsUnderTest) {
        expectRefused(f.label, f.call, kLong, fields::tooLongText(f.label, f.size));
        // One character over the limit, written in a non-ASCII character, is refused with the same
        // message as plain text.
        expectRefused(f.label, f.call, QString(f.size + 1, QChar(0x6C34)), fields::tooLongText(f.label, f.size));
        // Exactly as long as the column: taken, quotes and all.
        const QString fits = (kDrop + QString(f.size, QLatin1Char('%'))).left(f.size);
        const Result r = f.call(conn(), fits);
        EXPECT_TRUE(r.done) << f.label.toStdString() << " " << r.error.toStdString() << r.notice.text.toStdString();
    }
    // The plan table still holds only the seeded row after every field took a value containing
    // kDrop.
    EXPECT_EQ(count(QStringLiteral("select count(*) from J_抄表计划")), 1);
}

TEST_P(DatbBadInput, BoxesTakeNoMoreThanTheirColumnHolds) {
    auto w = openWindow();
    w->bsSkinButton10->click();
    w->sButG1->click();
    // Each box is paired with the length of the column it writes. The model combo box is limited
    // through its line edit.
    const std::pair<QLineEdit*, int> boxes[] = {
        {w->sEditGA1, 16}, {w->sEditGB2, 16}, {w->sEditEA2, 16}, {w->sEditEA5, 100}, {w->sEditCB2, 16},
        {w->sEditCB7, 100}, {w->sEditIA1, 16}, {w->sEditIA4, 100}, {w->sEditDA1, 50}, {w->sEdit_JA, 32},
        {w->sEditHA1, 16}, {w->sCmbBoxFA2->lineEdit(), 32}};
    for (const auto& [box, size] : boxes) {
        EXPECT_EQ(fields::boxLimit(box), size) << box->objectName().toStdString();
        box->setText(kLong);
        // Setting text longer than the limit keeps only `size` characters.
        EXPECT_EQ(box->text().size(), size) << box->objectName().toStdString();
    }
}

TEST_P(DatbBadInput, ExactSearchesOnNumberColumnsFindNothingForText) {
    const QStringList typed{QStringLiteral("abc"), QStringLiteral("'"), kDrop, QStringLiteral("%"), QStringLiteral("_"),
                            QStringLiteral("1e308"), kNines38, QStringLiteral("１"), QStringLiteral("1,000"),
                            QStringLiteral("+1"), kLong, QStringLiteral("   ")};
    datb::CustomerSearch search;
    search.master = QStringLiteral("北区");
    search.page = datb::CustomerPage::Position;
    datb::ListQuery list;
    datb::Notice refusal;
    search.value = QStringLiteral("1");
    // Searching position "1" first finds the seeded row. This shows that the zero counts below
    // come from the value, not from a broken query.
    ASSERT_TRUE(datb::customerSearchList(search, &list, &refusal));
    EXPECT_EQ(rows(list), 1);
    for (const QString& value : typed) {
        search.value = value;
        ASSERT_TRUE(datb::customerSearchList(search, &list, &refusal));
        // Text on a number column must give an empty result, not a database error, which would
        // throw from rows().
        EXPECT_NO_THROW(EXPECT_EQ(rows(list), 0) << value.left(40).toStdString());
    }
    for (const QString& key : {QStringLiteral("初始示数"), QStringLiteral("最大示数"), QStringLiteral("校验周期"),
                               QStringLiteral("示数位数")}) {
        // Each of the four number columns of the meter list is searched with the same texts.
        datb::MeterSearch meters{key, QString(), false};
        for (const QString& value : typed) {
            meters.value = value;
            ASSERT_TRUE(datb::meterSearchList(conn().dialect(), meters, &list, &refusal));
            EXPECT_NO_THROW(EXPECT_EQ(rows(list), 0) << key.toStdString() << " " << value.left(40).toStdString());
        }
    }
    // A real maximum reading still finds M-9.
    datb::MeterSearch found{QStringLiteral("最大示数"), QStringLiteral("99999"), false};
    ASSERT_TRUE(datb::meterSearchList(conn().dialect(), found, &list, &refusal));
    EXPECT_EQ(rows(list), 1);
}

TEST_P(DatbBadInput, TwoDesksAddingTheSameRecordMakeOneRow) {
    struct Add {
        const char* table;
        // Deleting by this condition after each round brings the table back to its starting count.
        const char* added;  // the condition of the added row, deleted before the next round
        QString refusal;
        std::function<Result(Connection&)> call;
    };
    const QList<Add> adds{
        {"A_职工信息", "职工姓名 = '赵六'", QStringLiteral("职员的信息你已经设置,请重新设置员工的信息!"),
         [](Connection& c) {
             datb::EmployeeInput in;
             in.number = QStringLiteral("010");
             in.name = QStringLiteral("赵六");
             return datb::addEmployee(c, in);
         }},
        {"B_用水性质", "用水性质 = '商业'", QStringLiteral("该用水性质已经设置,请重新设置!"),
         [](Connection& c) {
             return datb::addUseType(c, {QStringLiteral("商业"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0.1")});
         }},
        {"I_容量水费", "用水性质 = '商业'", QStringLiteral("该用水性质的水表型号的容量水费已经设置,请重新设置!"),
         [](Connection& c) { return datb::addCapacityFee(c, QStringLiteral("商业"), QStringLiteral("LXS-20"), QStringLiteral("5")); }},
        {"C_材料设置", "材料 = '水管'", QStringLiteral("你输入的材料已经存在,请重新输入!"),
         [](Connection& c) { return datb::addMaterial(c, QStringLiteral("水管"), QStringLiteral("DN20"), QStringLiteral("3")); }},
        {"E_水表型号", "水表型号 = 'LXS-25'", QStringLiteral("你输入的水表型号已经存在,请重新输入水表型号!"),
         [](Connection& c) { return datb::addMeterModel(c, QStringLiteral("LXS-25")); }},
        {"E_水表信息", "水表编号 = 'M-1'", QStringLiteral("你输入的水表已经存在,请重新输入水表编号!"),
         [](Connection& c) { return datb::addMeter(c, meter()); }},
        {"D_总表信息", "总表别名 = '北区'", QStringLiteral("水表别名已经存在,请重新设置水表别名!"),
         [](Connection& c) { return datb::addMasterMeter(c, masterMeter()); }},
    };
    const QString baseline = QStringLiteral("select count(*) from %1");
    for (const Add& add : adds) {
        const QString table = QString::fromUtf8(add.table);
        const int before = count(baseline.arg(table));
        // Each round starts both desks on their own connections at once. Exactly one add is taken,
        // the other is refused with the unit's duplicate message, and neither reports a database
        // error.
        for (int round = 0; round < raceRounds(); ++round) {
            std::mutex lock;
            QStringList refusals, errors;
            std::atomic<int> done{0};
            runDesks(paramsFor(plantDb()), 2, [&](int, Connection& c) {
                const Result r = add.call(c);
                // The desks run concurrently, so the shared lists are only touched under the lock.
                const std::lock_guard<std::mutex> guard(lock);
                if (r.done) ++done;
                if (r.refused) refusals << r.notice.text;
                if (!r.error.isEmpty()) errors << r.error;
            });
            EXPECT_TRUE(errors.isEmpty()) << add.table << " " << errors.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(done.load(), 1) << add.table;
            EXPECT_EQ(refusals, QStringList{add.refusal}) << add.table;
            // Only one row is added even when both desks checked for a duplicate before either
            // wrote.
            EXPECT_EQ(count(baseline.arg(table)), before + 1) << add.table;
            sql(QStringLiteral("delete from %1 where %2").arg(table, QString::fromUtf8(add.added)));
        }
    }
}

TEST_P(DatbBadInput, AMasterMeterTakesOnlyAMeterStillInStock) {
    // M-9 was offered in stock; another desk has issued it since.
    sql(QStringLiteral("update E_水表信息 set 水表状态 = '在用' where 水表编号 = 'M-9'"));
    datb::MasterMeterInput in = masterMeter();
    in.meter = QStringLiteral("M-9");
    const Result r = datb::addMasterMeter(conn(), in);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.notice.text, QStringLiteral("水表[M-9]不在库存中,不能用作总表!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from D_总表信息")), 0);
    // Back in stock it is taken and put in use.
    sql(QStringLiteral("update E_水表信息 set 水表状态 = '正品' where 水表编号 = 'M-9'"));
    // Once the meter is back in stock (正品), the add is taken and the meter's status becomes 在用.
    EXPECT_TRUE(datb::addMasterMeter(conn(), in).done);
    EXPECT_EQ(scalar(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = 'M-9'")).toString(), QStringLiteral("在用"));
}

TEST_P(DatbBadInput, AMeterPutInUseSinceTheListWasReadIsNotDeleted) {
    // The list showed M-9 in stock; another desk has issued it since.
    sql(QStringLiteral("update E_水表信息 set 水表状态 = '在用' where 水表编号 = 'M-9'"));
    // The id is read before the call, as the list would hold it. The delete must still see the
    // current status and refuse.
    const Result r = datb::deleteMeter(conn(), rowId(conn(), QStringLiteral("E_水表信息"), QStringLiteral("水表编号 = 'M-9'")));
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.notice.text, QStringLiteral("水表正在使用,不可以删除!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from E_水表信息 where 水表编号 = 'M-9'")), 1);
}

QUORVEL_DB_TEST(DatbBadInput);

}  // namespace
}  // namespace quorvel::test
