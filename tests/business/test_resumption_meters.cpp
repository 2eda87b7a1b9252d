// A resumption puts a suspended meter back into service. Of a customer with several meters it names a
// suspended one ("暂停" in the register row or in the stock), chosen where there are several, taken without
// a question where there is one; its archive never ends the order leaving that meter suspended; and each
// order is listed once. A customer with one meter is served as before: its order takes that meter.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>

#include "desks.h"
#include "paged_rows.h"
#include "shared_steps.h"
#include "suspension.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class ResumptionMeters : public BusinessWindowTest {
protected:
    // A customer with its new connection and one meter per letter of `states`, named customer + A, B, C …:
    // 'u' in service, 's' suspended in register and stock, 'r' suspended in the register only (the new meter
    // of a fault that replaced a suspended one).
    QString addCustomer(int index, const char* states)
    {
        const QString customer = QString::number(100100 + index);
        addOrder(QStringLiteral("KE-%1-1").arg(customer), customer, "6");
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名) values (?, '张三')"), {customer});
        for (int i = 0; states[i]; ++i) {
            const QString meter = customer + QChar(u'A' + i);
            const char s = states[i];
            sql(QStringLiteral("insert into E_水表信息 (水表编号, 规格型号, 水表状态) values (?, 'DN15', ?)"),
                {meter, s == 's' ? QStringLiteral("暂停") : QStringLiteral("在用")});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 总表名称, 所属账本, 本组序号, 用户状态) "
                               "values (?, ?, '居民', 'M1', 'B1', ?, ?)"),
                {customer, meter, i + 1, s == 'u' ? QStringLiteral("正常") : QStringLiteral("暂停")});
        }
        return customer;
    }
    // A meter of the customer by its letter; "X" another customer's, "" none.
    static QString meterOf(const QString& customer, const char* letter)
    {
        const QString l = QString::fromUtf8(letter);
        return l.isEmpty() || l == QStringLiteral("X") ? (l.isEmpty() ? QString() : QStringLiteral("X9")) : customer + l;
    }
    // Each of the customer's meters with its register and stock state.
    QList<QStringList> meterRows(const QString& customer)
    {
        return selectRows(conn(),
                          QStringLiteral("select G.水表编号, G.用户状态, E.水表状态 from G_抄表信息 G "
                                         "join E_水表信息 E on E.水表编号=G.水表编号 where G.用户编号=? order by G.水表编号"),
                          {customer});
    }
    std::string meterStates(const QString& customer) { return lines(meterRows(customer)); }
    static std::string lines(const QList<QStringList>& rows)
    {
        QStringList out;
        for (const QStringList& row : rows)
            out << row.join(QLatin1Char('|'));
        return out.join(QLatin1Char('\n')).toStdString();
    }
    // An order of the customer in `state`, naming `named` (null for none).
    void addResumption(const QString& number, const QString& customer, const QString& named, int state)
    {
        sql(QStringLiteral("insert into O_G暂停恢复 (传票编号, 用户编号, 申请日期, 传票状态, 勘察人员, 勘察备注, 恢复费用, 施工人员, "
                           "水表编号, 施工备注, 原表编号) values (?, ?, '2010-08-01', ?, '老张', '可以', 10, '老李', ?, '装', ?)"),
            {number, customer, QString::number(state), named.isEmpty() ? QVariant() : QVariant(named),
             named.isEmpty() ? QVariant() : QVariant(named)});
    }
    std::string messageTexts() { return messages().texts().join(QLatin1Char('|')).toStdString(); }
    // A refusal written with the letters of the customer's meters ("水表A…"), as the customer's.
    static std::string refusalOf(const QString& customer, QString text)
    {
        return text.replace(QRegularExpression(QStringLiteral("水表([A-C])")), QStringLiteral("水表") + customer + QStringLiteral("\\1"))
            .toStdString();
    }
};

// The application: a customer with several meters names a suspended one; with one suspended it is taken,
// with none the application is refused. Refused applications store nothing.
TEST_P(ResumptionMeters, ApplicationNamesASuspendedMeter)
{
    struct Case {
        const char* meters;
        const char* chosen;
        QString refusal;    // empty: stored
        const char* named;  // the meter the order names
    } const cases[] = {
        {"u", "", {}, "A"},  // one meter: as before, whatever its state
        {"us", "", {}, "B"},
        {"ur", "", {}, "B"},
        {"us", "A", notSuspendedMeterText("A"), ""},
        {"uu", "", noSuspendedMeterText(), ""},
        {"uu", "B", notSuspendedMeterText("B"), ""},
        {"uss", "", chooseMeterText(), ""},
        {"uss", "C", {}, "C"},
        {"uss", "X", notCustomersMeterText("X9"), ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString customer = addCustomer(++index, c.meters);
        SCOPED_TRACE(std::string(c.meters) + " chosen " + c.chosen);
        const QString number = QStringLiteral("KE-%1-2").arg(customer);
        const Outcome out = applyResumption(conn(), number, customer, "2010-09-01", "暂停恢复", "回来", meterOf(customer, c.chosen));
        EXPECT_EQ(out.text.toStdString(), refusalOf(customer, c.refusal));
        EXPECT_EQ(lines(selectRows(conn(), QStringLiteral("select 原表编号 from O_G暂停恢复 where 用户编号=?"), {customer})),
                  c.refusal.isEmpty() ? meterOf(customer, c.named).toStdString() : std::string());
    }
}

// The archive: "同意" resumes a suspended meter of a customer with several, the one the order names while it
// is suspended, else the one chosen, else the only one; a meter in service is refused, and where none is
// suspended "同意" is refused. A refusal changes nothing.
TEST_P(ResumptionMeters, ArchiveNeverLeavesTheMeterItResumesSuspended)
{
    struct Case {
        const char* meters;
        const char* named;  // "W": a meter the customer no longer has
        const char* chosen;
        QString refusal;
        const char* resumed;
    } const cases[] = {
        {"us", "", "A", notSuspendedMeterText("A"), ""},
        {"us", "", "", {}, "B"},
        {"us", "A", "", {}, "B"},  // the build before named the meter in service
        {"us", "W", "", {}, "B"},  // a fault replaced the meter named
        {"ur", "W", "", {}, "B"},  // ... the suspended one: its successor's register row is suspended
        {"uu", "", "", noSuspendedMeterText(), ""},
        {"uu", "A", "", noSuspendedMeterText(), ""},
        {"ss", "", "", chooseMeterText(), ""},
        {"ss", "", "B", {}, "B"},
        {"ss", "A", "B", {}, "A"},  // the suspended meter it names
        {"s", "W", "", {}, "A"},    // one meter: as before
        {"u", "", "", {}, "A"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString customer = addCustomer(++index, c.meters);
        SCOPED_TRACE(std::string(c.meters) + " named " + c.named + " chosen " + c.chosen);
        const QString number = QStringLiteral("KE-%1-2").arg(customer);
        const QString named = QString::fromUtf8(c.named) == QStringLiteral("W") ? customer + QStringLiteral("W")
                                                                               : meterOf(customer, c.named);
        addResumption(number, customer, named, 4);
        const QList<QStringList> before = meterRows(customer);
        BusinessArchive archive{number, customer, "同意", "好", "2010-09-05", {}};
        archive.meter = meterOf(customer, c.chosen);
        const Outcome out = archiveResumption(conn(), archive);
        EXPECT_EQ(out.text.toStdString(), refusalOf(customer, c.refusal));
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(meterStates(customer), lines(before));
            EXPECT_EQ(count("O_G暂停恢复", "用户编号=? and 传票状态='4' and coalesce(原表编号, '-')=?",
                            {customer, named.isEmpty() ? QStringLiteral("-") : named}), 1);
            EXPECT_EQ(count("E_水表日志", "用户编号=?", {customer}), 0);
            EXPECT_EQ(orderText(QStringLiteral("KE-%1-1").arg(customer), QStringLiteral("传票号")),
                      QStringLiteral("KE-%1-1").arg(customer));
            continue;
        }
        const QString resumed = meterOf(customer, c.resumed);
        QList<QStringList> after = before;
        for (QStringList& row : after)
            if (row[0] == resumed)
                row = QStringList{resumed, QStringLiteral("正常"), QStringLiteral("在用")};
        EXPECT_EQ(meterStates(customer), lines(after));
        EXPECT_EQ(count("O_G暂停恢复", "用户编号=? and 传票状态='5' and 原表编号=?", {customer, resumed}), 1);
        EXPECT_EQ(count("E_水表日志", "用户编号=? and 水表编号=? and 操作状态='在用'", {customer, resumed}), 1);
    }
}

// Two desks archive two orders resuming the same suspended meter at once: the meter is resumed once; the
// later archive finds nothing suspended any more and is refused.
TEST_P(ResumptionMeters, TwoArchivesAtOnceResumeTheMeterOnce)
{
    for (int round = 0; round < raceRounds(); ++round) {
        SCOPED_TRACE(round);
        const QString customer = addCustomer(round + 1, "us");
        const QString first = QStringLiteral("KE-%1-2").arg(customer), second = QStringLiteral("KE-%1-3").arg(customer);
        addResumption(first, customer, customer + "B", 4);
        addResumption(second, customer, customer + "B", 4);
        QStringList texts(2);
        runDesks(paramsFor(plantDb()), 2, [&](int desk, Connection& c) {
            texts[desk] = archiveResumption(c, {desk ? second : first, customer, "同意", "好", "2010-09-05", {}}).text;
        });
        texts.sort();
        EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), ("|" + noSuspendedMeterText()).toStdString());
        EXPECT_EQ(count("O_G暂停恢复", "用户编号=? and 传票状态='5'", {customer}), 1);
        EXPECT_EQ(count("E_水表日志", "用户编号=?", {customer}), 1);
        EXPECT_EQ(meterStates(customer), lines({{customer + "A", "正常", "在用"}, {customer + "B", "正常", "在用"}}));
    }
}

// The window's application offers the suspended meters where there are several and asks for none where
// there is one; with none it is refused.
TEST_P(ResumptionMeters, ApplicationFormOffersTheSuspendedMeters)
{
    const QString several = addCustomer(1, "uss"), one = addCustomer(2, "us"), none = addCustomer(3, "uu");
    auto w = openWindow();
    w->bsSkinButton15Click();
    auto* meters = w->control<QComboBox>("sCmbBoxL22");
    const auto apply = [&](const QString& customer) {
        w->control<QPushButton>("sButL1")->click();
        w->control<QComboBox>("sCmbBoxL11")->setCurrentIndex(4);  // 用户编号
        w->control<QLineEdit>("sEditL11")->setText(customer);
        w->control<QPushButton>("sButL12")->click();
        w->control<QPushButton>("sButL2")->click();
        w->control<QComboBox>("sCmbBoxL21")->setCurrentIndex(0);
        w->control<QPlainTextEdit>("sMemoL21")->setPlainText(QStringLiteral("回来"));
        messages().clear();
    };
    apply(several);
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmL2")->isVisible());
    ASSERT_TRUE(meters->isVisible());
    QStringList offered;
    for (int i = 0; i < meters->count(); ++i)
        offered << meters->itemText(i);
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(), (several + "B|" + several + "C").toStdString());
    meters->setCurrentIndex(1);
    w->control<QPushButton>("sButL22")->click();
    EXPECT_EQ(messageTexts(), "");
    EXPECT_EQ(count("O_G暂停恢复", "用户编号=? and 原表编号=?", {several, several + "C"}), 1);

    apply(one);
    ASSERT_TRUE(w->control<QGroupBox>("sPanFrmL2")->isVisible());
    EXPECT_FALSE(meters->isVisible());
    w->control<QPushButton>("sButL22")->click();
    EXPECT_EQ(messageTexts(), "");
    EXPECT_EQ(count("O_G暂停恢复", "用户编号=? and 原表编号=?", {one, one + "B"}), 1);

    apply(none);
    EXPECT_FALSE(meters->isVisible());
    w->control<QPushButton>("sButL22")->click();
    EXPECT_EQ(messageTexts(), noSuspendedMeterText().toStdString());
    EXPECT_TRUE(w->control<QGroupBox>("sPanFrmL2")->isVisible());
    EXPECT_EQ(count("O_G暂停恢复", "用户编号=?", {none}), 0);
}

// Orders of customers with several meters, naming none, a replaced meter or a meter in service, in every
// state: each is listed once in the panel's first list and in each step's list and order box; every step
// shows the suspended meter it resumes, and the archive offers the suspended meters where there are several.
TEST_P(ResumptionMeters, EachOrderIsListedOnceWithTheMeterItResumes)
{
    struct Customer {
        QString number, named, shown;  // shown: the meter the steps show
        QStringList offered;           // the archive's choice
    };
    const QString a = addCustomer(1, "uss"), b = addCustomer(2, "us"), c = addCustomer(3, "ur"), d = addCustomer(4, "us");
    const QList<Customer> customers{{a, {}, {}, {a + "B", a + "C"}},
                                    {b, b + "W", b + "B", {}},
                                    {c, c + "W", c + "B", {}},
                                    {d, d + "A", d + "B", {}}};
    for (const Customer& cu : customers)
        for (int state = 1; state <= 5; ++state)
            addResumption(QStringLiteral("KE-%1-%2").arg(cu.number).arg(state + 1), cu.number, cu.named, state);
    auto w = openWindow();
    const auto listed = [&](const QString& number) {
        int n = 0;
        PagedListModel* model = w->listQuery();
        const int col = model->record().indexOf(QStringLiteral("传票编号"));
        for (int r = 0; r < model->rowCount(); ++r)
            n += model->data(model->index(r, col)).toString() == number;
        return n;
    };
    w->bsSkinButton15Click();
    for (const Customer& cu : customers)
        for (int state = 1; state <= 5; ++state)
            EXPECT_EQ(listed(QStringLiteral("KE-%1-%2").arg(cu.number).arg(state + 1)), 1) << cu.number.toStdString() << " " << state;
    const struct {
        const char *button, *orders, *meter;
    } steps[] = {{"sButL3", "sCmbBoxL31", "sCmbBoxL33"},
                 {"sButL4", "sCmbBoxL41", "sCmbBoxL42"},
                 {"sButL5", "sCmbBoxL51", "sCmbBoxL54"},
                 {"sButL6", "sCmbBoxL61", "sCmbBoxL63"}};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(steps[s].button);
        w->control<QPushButton>(QString::fromUtf8(steps[s].button))->click();
        auto* orders = w->control<QComboBox>(QString::fromUtf8(steps[s].orders));
        auto* meter = w->control<QComboBox>(QString::fromUtf8(steps[s].meter));
        EXPECT_EQ(orders->count(), customers.size());
        for (const Customer& cu : customers) {
            const QString number = QStringLiteral("KE-%1-%2").arg(cu.number).arg(s + 2);
            EXPECT_EQ(listed(number), 1) << number.toStdString();
            const int index = orders->findText(number);
            ASSERT_GE(index, 0) << number.toStdString();
            orders->setCurrentIndex(index);
            const bool offers = s == 3 && !cu.offered.isEmpty();
            EXPECT_EQ(meter->isEnabled(), offers) << number.toStdString();
            QStringList items;
            for (int i = 0; i < meter->count(); ++i)
                items << meter->itemText(i);
            EXPECT_EQ(items.join(QLatin1Char('|')).toStdString(), (offers ? cu.offered.join(QLatin1Char('|')) : cu.shown).toStdString())
                << number.toStdString();
        }
    }
    // The archive of the order that must be given its meter resumes the suspended meter chosen.
    auto* orders = w->control<QComboBox>("sCmbBoxL61");
    orders->setCurrentIndex(orders->findText(QStringLiteral("KE-%1-5").arg(a)));
    w->control<QComboBox>("sCmbBoxL63")->setCurrentIndex(1);
    w->control<QComboBox>("sCmbBoxL62")->setCurrentIndex(0);  // 同意
    w->control<QPlainTextEdit>("sMemoL61")->setPlainText(QStringLiteral("好"));
    messages().clear();
    w->control<QPushButton>("sButL62")->click();
    EXPECT_EQ(messageTexts(), "");
    EXPECT_EQ(meterStates(a), lines({{a + "A", "正常", "在用"}, {a + "B", "暂停", "暂停"}, {a + "C", "正常", "在用"}}));
}

}  // namespace

QUORVEL_DB_TEST(ResumptionMeters);
