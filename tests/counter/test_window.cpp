/*
 * Exercises the counter desk's login, plant choice, password hashing, schema-version checks,
 * settings panel and access to charging. Each test drives the desk by calling its button and edit
 * handlers directly, then checks status-bar texts, the open catalogue, recorded message boxes and
 * rows read back by SQL. Logins follow one order: system login (bsSkinButton1Click), plant caption
 * in sCmbBoxA1, employee number plus sEditA1Exit, password, then sButA1Click. The tests are
 * parameterised, and QUORVEL_DB_TEST at the end runs them on each database backend.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPrinter>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSet>
#include <QTableView>
#include <QTableWidget>

#include "desk_window_fixture.h"
#include "halvex_window.h"
#include "quorvel/passwords.h"
#include "quorvel/settings.h"

using namespace quorvel;
using namespace quorvel::counter;
using namespace quorvel::test;

namespace {

// Before any connection, the four status fields read as disconnected and no connection is open,
// yet the settings file already exists; the re-login and charging buttons both answer with a
// prompt instead of acting.
TEST_P(CounterWindow, StartsDisconnectedWithASettingsFile)
{
    EXPECT_EQ(w().windowTitle(), "Quorvel---大厅开票管理");
    EXPECT_EQ(w().statusText(0), "连接信息：与服务器断开");
    EXPECT_EQ(w().statusText(1), "当前用户:与服务器断开");
    EXPECT_EQ(w().statusText(2), "工作模块:与服务器断开");
    EXPECT_EQ(w().statusText(3), "工作区域:与服务器断开");
    EXPECT_FALSE(w().MyAdoConnect.isOpen());
    EXPECT_TRUE(QFileInfo::exists(settingsFilePath()));

    w().bsSkinButton2Click();
    EXPECT_EQ(messages().last().text, "你还没有登陆，请登录！");
    EXPECT_EQ(messages().last().caption, "提示");
    w().bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
}

TEST_P(CounterWindow, LoginRoadWithTheCounterTrimRule)
{
    w().bsSkinButton1Click();
    ASSERT_TRUE(w().MyAdoConnect.isOpen());
    EXPECT_EQ(w().sCmbBoxA1->count(), 1);
    EXPECT_EQ(w().sCmbBoxA1->itemText(0), kPlant);
    EXPECT_EQ(w().statusText(2), "工作模块:系统登录");
    EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));

    // A partly typed name connects nowhere.
    w().sCmbBoxA1->setCurrentText("一");
    // A text that matches no entry leaves the connection on the central catalogue; only an exact
    // caption switches it to that plant's database.
    EXPECT_EQ(w().MyAdoConnect.catalogue(), centralDb());
    w().sCmbBoxA1->setCurrentText(kPlant);
    EXPECT_EQ(w().MyAdoConnect.catalogue(), plantDb());

    w().sEditA1->setText("999");
    w().sEditA1Exit();
    EXPECT_EQ(messages().last().text, "你输入的该用户不存在！重新输入职工工号！");
    EXPECT_EQ(messages().last().caption, "用户登录提示");
    // Nobody is logged in with an empty password when the number is unknown.
    for (const char* number : {"999", ""}) {
        w().sEditA1->setText(number);
        messages().clear();
        // Exactly one message per press: no password prompt follows the unknown-user one, and
        // OperatorName stays empty for both the unknown and the empty number.
        w().sButA1Click();
        ASSERT_EQ(messages().messages.size(), 1u) << number;
        EXPECT_EQ(messages().last().text, "你输入的该用户不存在！重新输入职工工号！");
        EXPECT_TRUE(w().OperatorName.isEmpty());
    }

    // For a known number, the exit handler fills the name box from the stored record.
    w().sEditA1->setText("007");
    w().sEditA1Exit();
    EXPECT_EQ(w().sEditA2->text(), "王五");
    // The typed text is not trimmed; the stored one is.
    w().sEditA3->setText("pw ");
    w().sButA1Click();
    EXPECT_EQ(messages().last().text, "你输入的密码不正确，请输入正确的用户密码！");
    // A wrong password empties the password box, so the cashier must type it again.
    EXPECT_TRUE(w().sEditA3->text().isEmpty());
    w().sEditA3->setText("pw");
    messages().clear();
    w().sButA1Click();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(w().OperatorName, "王五");
    // RightFlags is indexed by the Right enum; after this login the invoicer slot holds 1.
    EXPECT_EQ(w().RightFlags[static_cast<int>(Right::Invoicer)], 1);
    EXPECT_EQ(w().statusText(0), "连接信息：成功连接到服务器");
    EXPECT_EQ(w().statusText(1), "用户信息：当前用户[王五]");
    EXPECT_EQ(w().statusText(2), "工作模块:无任何操作");
    EXPECT_EQ(w().statusText(3), "工作区域:一水厂");
    EXPECT_FALSE(w().loginPanel->isVisibleTo(&w()));
    // The plain-text password has become its hash, and still logs in.
    const QString stored = scalar("select 操作密码 from A_职工信息 where 职工工号 = '007'").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_EQ(checkPassword("pw", stored), PasswordCheck::Match);

    // Disconnecting closes the connection, sets the connection and area fields to NULL text and
    // clears the operator.
    w().bsSkinButton3Click();
    EXPECT_FALSE(w().MyAdoConnect.isOpen());
    EXPECT_EQ(w().statusText(0), "连接信息：NULL");
    EXPECT_EQ(w().statusText(3), "工作区域:NULL");
    EXPECT_TRUE(w().OperatorName.isEmpty());
}

// An older catalogue that holds one caption twice: each entry of the desk's plant list opens its own plant; the
// caption typed names neither until an entry is chosen.
TEST_P(CounterWindow, EachEntryOfACaptionHeldTwiceOpensItsOwnPlant)
{
    // A second plant gets employee 007 under another name and is registered in sysfilename under
    // the same caption kPlant, so the plant list shows that caption twice. The connections are
    // scoped, so they close before the desk logs in.
    const QString other = createExtraPlant();
    {
        Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(other)));
        plant.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('007', '李四', 'qq', 1)"));
        Connection central;
        ASSERT_TRUE(central.open(paramsFor(centralDb())));
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {kPlant, other});
    }
    w().bsSkinButton1Click();
    ASSERT_EQ(w().sCmbBoxA1->count(), 2);
    w().sCmbBoxA1->setCurrentText(kPlant);
    // With two entries sharing a caption, setting the text picks neither, and the desk stays on
    // the central catalogue.
    EXPECT_EQ(w().MyAdoConnect.catalogue(), centralDb());

    QStringList reached;
    // Visiting entries 0, 1 and then 0 again checks that the entries open different databases and
    // that going back reopens the first one. The name shown for 007 tells which database answered.
    for (const int entry : {0, 1, 0}) {
        SCOPED_TRACE(entry);
        w().sCmbBoxA1->setCurrentIndex(entry);
        EXPECT_EQ(w().sCmbBoxA1->currentText(), kPlant);
        const QString database = w().MyAdoConnect.catalogue();
        reached << database;
        w().sEditA1->setText("007");
        w().sEditA1Exit();
        EXPECT_EQ(w().sEditA2->text(), database == other ? "李四" : "王五");
    }
    EXPECT_NE(reached[0], reached[1]);
    EXPECT_EQ(reached[2], reached[0]);
    // Comparing as a set makes the check independent of the order in which the catalogue lists the
    // two entries.
    EXPECT_EQ(QSet<QString>(reached.begin(), reached.end()), (QSet<QString>{plantDb(), other}));

    // indexOf(other) picks whichever entry reached the extra plant, so password 'qq' is checked
    // there, while the status shows the shared caption.
    w().sCmbBoxA1->setCurrentIndex(reached.indexOf(other));
    w().sEditA1->setText("007");
    w().sEditA1Exit();
    w().sEditA3->setText("qq");
    messages().clear();
    w().sButA1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
    EXPECT_EQ(w().MyAdoConnect.catalogue(), other);
    EXPECT_EQ(w().statusText(3), "工作区域:" + kPlant);
    EXPECT_FALSE(w().OperatorName.isEmpty());
}

// The desk replaces a plain-text password it matched by its hash; when the hash cannot be made the cashier is
// logged in all the same, the plain text stays and he is told.
TEST_P(CounterWindow, APlainPasswordIsReplacedOnlyByItsHash)
{
    // Each case gives whether hashing fails, the expected message texts joined by '|' (empty means
    // none) and whether the stored value ends up a hash.
    const struct {
        const char* what;
        bool hashFails;
        const char* said;  // empty: nothing
        bool hashed;
    } cases[] = {
        {"hash cannot be made", true, "密码无法加密，原密码没有改变，下次登录时再加密!", false},
        {"replaced", false, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 008's password is set back to plain text each round, because the previous case may have
        // hashed it.
        sql("update A_职工信息 set 操作密码 = 'pw' where 职工工号 = '008'");
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText("008");
        w().sEditA1Exit();
        w().sEditA3->setText("pw");
        messages().clear();
        {
            // The PasswordHashesFail guard is alive only while the login button is pressed; an
            // empty optional leaves hashing working.
            std::optional<PasswordHashesFail> failing;
            if (c.hashFails)
                failing.emplace();
            w().sButA1Click();
        }
        EXPECT_FALSE(w().OperatorName.isEmpty());
        EXPECT_EQ(messages().texts().join('|'), QString::fromUtf8(c.said));
        const QString stored = scalar("select 操作密码 from A_职工信息 where 职工工号 = '008'").toString();
        EXPECT_EQ(isPasswordHash(stored), c.hashed) << stored.toStdString();
        // Hashed or not, the stored value must still accept 'pw', so the plain text left behind by
        // a failed hash keeps logging in.
        EXPECT_NE(checkPassword("pw", stored), PasswordCheck::Mismatch);
    }
}

// A plant that an older program left (at each earlier version, and one without any record) and one that a newer
// program made: the cashier's login is refused in words naming the database and what to do, and charging stays
// shut. Once the administrator has upgraded the older plant, the same login succeeds.
TEST_P(CounterWindow, LoginRefusesAPlantOfAnotherSchemaVersion)
{
    // otherPlantVersions yields versions other than schema::currentVersion; those above it count
    // as newer and are never upgraded here.
    for (const int version : otherPlantVersions()) {
        SCOPED_TRACE(version);
        const bool newer = version > schema::currentVersion();
        const QString database = createExtraPlant(version);
        Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(database)));
        plant.exec(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('007', '王五', 'pw', 1)"));
        // The caption carries the version, so each round's plant has its own entry in the central
        // list.
        const QString caption = QStringLiteral("旧水厂%1").arg(version);
        Connection central;
        ASSERT_TRUE(central.open(paramsFor(centralDb())));
        central.exec(QStringLiteral("insert into sysfilename (sjk_Caption, sjk_Name) values (?, ?)"), {caption, database});
        // logIn runs the whole sequence from system login onward and reports whether an operator
        // name was set.
        const auto logIn = [&] {
            messages().clear();
            w().bsSkinButton1Click();
            w().sCmbBoxA1->setCurrentText(caption);
            w().sEditA1->setText("007");
            w().sEditA1Exit();
            w().sEditA3->setText("pw");
            w().sButA1Click();
            return !w().OperatorName.isEmpty();
        };

        EXPECT_FALSE(logIn());
        // Exactly one message is shown, the refusal; expectVersionRefusal checks its wording
        // against the database name and whether the plant is newer or older.
        ASSERT_EQ(messages().messages.size(), 1u) << messages().texts().join('|').toStdString();
        EXPECT_EQ(messages().last().caption, "用户登录提示");
        expectVersionRefusal(messages().last().text, database, newer);
        EXPECT_TRUE(w().sEditA3->text().isEmpty());
        EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));
        // After a refusal, charging still asks for a login.
        w().bsSkinButton6Click();
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
        // A newer plant cannot be brought down to the current version, so only older plants go on
        // to be upgraded and logged into again.
        if (newer)
            continue;
        QString error;
        ASSERT_TRUE(schema::upgrade(plant, &error)) << error.toStdString();
        EXPECT_TRUE(logIn());
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        EXPECT_EQ(w().statusText(3), "工作区域:" + caption);
    }
}

// A catalogue of another version offers no plant: "系统登录" refuses it in words, shows no login panel and
// leaves the connection closed; once upgraded, the plants are offered.
TEST_P(CounterWindow, SystemLoginRefusesACatalogueOfAnotherSchemaVersion)
{
    Connection central;
    ASSERT_TRUE(central.open(paramsFor(centralDb())));
    // Each entry of otherSchemaVersions is an SQL change that puts the central catalogue at
    // another version, with a fragment the refusal text must contain.
    for (const auto& c : otherSchemaVersions()) {
        SCOPED_TRACE(c.change.toStdString());
        central.exec(c.change);
        messages().clear();
        w().bsSkinButton1Click();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, "用户登录提示");
        EXPECT_TRUE(messages().last().text.contains(QString::fromUtf8(c.says))) << messages().last().text.toStdString();
        EXPECT_FALSE(w().MyAdoConnect.isOpen());
        EXPECT_FALSE(w().loginPanel->isVisibleTo(&w()));
        // After dropping the version table and running schema::upgrade, system login succeeds
        // silently and offers the one plant.
        central.exec(QStringLiteral("drop table if exists schema_version"));
        QString error;
        ASSERT_TRUE(schema::upgrade(central, &error)) << error.toStdString();
        messages().clear();
        w().bsSkinButton1Click();
        EXPECT_TRUE(messages().empty()) << messages().texts().join('|').toStdString();
        EXPECT_EQ(w().sCmbBoxA1->count(), 1);
        // Hiding the panel lets the next round check that a refusal leaves it hidden.
        w().loginPanel->hide();
    }
}

TEST_P(CounterWindow, LoginPanelLabelsAndButtonsAsTheDeskShowsThem)
{
    // Showing the window and activating the grid lays the panel out, so the button geometries
    // compared below are real.
    w().show();
    w().bsSkinButton1Click();
    auto* grid = qobject_cast<QGridLayout*>(w().loginPanel->layout());
    ASSERT_NE(grid, nullptr);
    grid->activate();
    // labelOf finds the grid row that holds a box and returns the text of the QLabel in column 0
    // of that row, or an empty string when that cell is not a label.
    const auto labelOf = [&](QWidget* box) {
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(box), &row, &column, &rows, &columns);
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        return label ? label->text() : QString();
    };
    EXPECT_EQ(labelOf(w().sCmbBoxA1), "登录水厂");
    EXPECT_EQ(labelOf(w().sEditA1), "工      号");
    EXPECT_EQ(labelOf(w().sEditA2), "用户名");
    EXPECT_EQ(labelOf(w().sEditA3), "密     码");

    auto* login = w().loginPanel->findChild<QPushButton*>("sButA1");
    auto* cancel = w().loginPanel->findChild<QPushButton*>("sBuA2");
    ASSERT_TRUE(login && cancel);
    EXPECT_TRUE(login->isVisibleTo(&w()) && cancel->isVisibleTo(&w()));
    // Each button rectangle is grown by one pixel on every side, so the check fails if the buttons
    // overlap or even touch.
    EXPECT_FALSE(login->geometry().adjusted(-1, -1, 1, 1).intersects(cancel->geometry()))
        << login->geometry().right() << " " << cancel->geometry().left();
}

TEST_P(CounterWindow, ChargingNeedsANewLoginAfterEveryConnect)
{
    // chargingOpens presses the charging button and reports whether the charging panel sPanFrmE
    // became visible.
    const auto chargingOpens = [&] {
        w().bsSkinButton6Click();
        return w().sPanFrmE->isVisibleTo(&w());
    };
    const std::function<void()> reconnects[] = {
        [&] { w().bsSkinButton3Click(); },                   // 断开连接
        [&] { w().bsSkinButton1Click(); },                   // 系统登录
        [&] {                                                // 系统登录 and the plant chosen again
            w().bsSkinButton1Click();
            w().sCmbBoxA1->setCurrentText(kPlant);
        },
    };
    // After each kind of reconnect, charging is refused with the login prompt, the operator is
    // cleared and the invoicer flag is back to 0. Only a fresh login reopens charging.
    for (const auto& reconnect : reconnects) {
        login("007", "pw");
        ASSERT_TRUE(chargingOpens());
        reconnect();
        messages().clear();
        EXPECT_FALSE(chargingOpens());
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
        EXPECT_EQ(messages().last().caption, "提示");
        EXPECT_TRUE(w().OperatorName.isEmpty());
        EXPECT_EQ(w().RightFlags[static_cast<int>(Right::Invoicer)], 0);
    }
    login("007", "pw");
    EXPECT_TRUE(chargingOpens());
}

TEST_P(CounterWindow, SettingsAreWrittenToTheSettingsFile)
{
    // before is kept so the check can show that an entry without a password leaves the stored user
    // unchanged.
    const DatabaseSettings before = DatabaseSettings::load();
    w().bsSkinButton7Click();
    w().sEdit_BA->setText("dbuser");
    w().sBut_BAClick();  // no password: nothing written, boxes kept
    EXPECT_EQ(w().sEdit_BA->text(), "dbuser");
    EXPECT_EQ(DatabaseSettings::load().user, before.user);
    w().sEdit_BB->setText("secret");
    w().sBut_BAClick();
    EXPECT_EQ(DatabaseSettings::load().user, "dbuser");
    EXPECT_EQ(DatabaseSettings::load().password, "secret");
    // A successful write empties the user box.
    EXPECT_TRUE(w().sEdit_BA->text().isEmpty());
    w().sEdit_AA->setText("/nowhere");
    w().sBut_AAClick();
    EXPECT_EQ(DatabaseSettings::load().server, "/nowhere");

    // Reopening the panel shows the tab on top again: its boxes are emptied.
    for (const int tab : {1, 0}) {
        w().sPageControl->setCurrentIndex(tab);
        for (QLineEdit* box : {w().sEdit_AA, w().sEdit_BA, w().sEdit_BB})
            box->setText("typed");
        w().bsSkinButton7Click();
        // Tab 0 holds the server box and tab 1 the user and password boxes; reopening the panel
        // empties only the boxes of the tab on top. For example, with tab 1 on top, sEdit_BA and
        // sEdit_BB are emptied and sEdit_AA keeps "typed".
        EXPECT_EQ(w().sEdit_AA->text().isEmpty(), tab == 0) << tab;
        EXPECT_EQ(w().sEdit_BA->text().isEmpty(), tab == 1) << tab;
        EXPECT_EQ(w().sEdit_BB->text().isEmpty(), tab == 1) << tab;
    }
}

TEST_P(CounterWindow, ChargingNeedsTheInvoiceOrAdminRight)
{
    // Employee 008 logs in, but the charging button refuses with the no-right message and the
    // panel stays hidden.
    login("008", "pw");
    ASSERT_EQ(w().OperatorName, "赵六");
    w().bsSkinButton6Click();
    EXPECT_EQ(messages().last().text, "你没有该功能的操作权限!");
    EXPECT_FALSE(w().sPanFrmE->isVisibleTo(&w()));
}

// The cashier is the employee whose password was checked: his stored name is shown, booked and totalled,
// whatever the name box held; the box is read-only, after "重新登录" too.
TEST_P(CounterWindow, TheCashierIsTheEmployeeWhosePasswordWasChecked)
{
    // Customer 100001 gets a metered reading. The cashier logs in, then re-logs in through
    // bsSkinButton2Click with an altered name in the read-only box.
    addRow(kTable, "100001", 1, metered("88"));
    login("007", "pw");
    EXPECT_TRUE(w().sEditA2->isReadOnly());
    w().bsSkinButton2Click();
    EXPECT_TRUE(w().sEditA2->isReadOnly());
    w().sEditA2->setText("王五X");
    w().sEditA3->setText("pw");
    w().sButA1Click();
    // The stored name wins over the typed "王五X" and is written back into the box.
    EXPECT_EQ(w().OperatorName, "王五");
    EXPECT_EQ(w().sEditA2->text(), "王五");
    EXPECT_EQ(w().statusText(1), "用户信息：当前用户[王五]");

    // Charging runs end to end: open on the plan, query, pick the first row, enter the receipt
    // number and amount paid, then print. Every booked record and the day's totals memo carry the
    // checked employee.
    openChargingOn(kPlan);
    w().sButEA2Click();
    w().sGrid_EBClick(0);
    w().sEdit_EE->setText("5001");
    w().sEdit_EF->setText("100");
    w().sButEB2Click();
    ASSERT_EQ(cell(kTable, "100001", "票据状态").toString(), "已打印");
    EXPECT_EQ(cell(kTable, "100001", "收费人员").toString(), "王五");
    EXPECT_EQ(scalar("select 经办人员 from E_预存日志 where 用户编号 = '100001'").toString(), "王五");
    EXPECT_EQ(scalar("select 经办人员 from E_预存水费 where 用户编号 = '100001'").toString(), "王五");
    EXPECT_EQ(w().sMemo_E->toPlainText(), "今日收费总额:93\n今日收费户数:1");
}

// An empty password logs nobody in, as at the console; an employee without a password is told to have one
// set in basic data.
TEST_P(CounterWindow, AnEmptyPasswordLogsNobodyIn)
{
    // 011 is stored with an empty password and 012 with NULL, covering both forms of "no
    // password".
    addCashier("011", "钱七", "", 1, 1);
    sql(QStringLiteral("insert into A_职工信息 (职工工号, 职工姓名, 操作密码, 开票人员) values ('012', '孙八', NULL, 1)"));
    const QString empty = QStringLiteral("你还没有输入用户密码！");
    const struct {
        const char* number;
        const char* typed;
        const char* caption;
        QString text;
    } cases[] = {
        {"007", "", "登录提示", empty},
        {"007", "  ", "登录提示", empty},
        {"011", "", "登录提示", empty},
        {"012", "", "登录提示", empty},
        {"011", "x", "用户登录提示", kNoPasswordSet},
        {"012", "pw", "用户登录提示", kNoPasswordSet},
    };
    // A blank or whitespace-only entry gets the not-entered prompt under "登录提示", even for
    // employees without a password. A non-empty entry for those employees gets kNoPasswordSet
    // under "用户登录提示". Either way nobody is logged in and charging stays shut.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.number) + " '" + c.typed + "'");
        w().bsSkinButton1Click();
        w().sCmbBoxA1->setCurrentText(kPlant);
        w().sEditA1->setText(c.number);
        w().sEditA1Exit();
        w().sEditA3->setText(c.typed);
        messages().clear();
        w().sButA1Click();
        ASSERT_EQ(messages().messages.size(), 1u) << messages().texts().join('|').toStdString();
        EXPECT_EQ(messages().last().caption, c.caption);
        EXPECT_EQ(messages().last().text, c.text);
        EXPECT_TRUE(w().OperatorName.isEmpty());
        EXPECT_TRUE(w().loginPanel->isVisibleTo(&w()));
        w().bsSkinButton6Click();
        EXPECT_EQ(messages().last().text, "你还没有登陆，请先登陆！");
    }
}

// The suite's tests of test_window_*.cpp run on each backend from here too.
QUORVEL_DB_TEST(CounterWindow);

}  // namespace
