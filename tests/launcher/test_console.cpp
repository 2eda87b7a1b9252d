/*
 * Drives the console window and its settings, plant and login dialogs against real catalogue and
 * plant databases. The tests check the texts shown, what reaches the settings file and the
 * catalogue, and the login state and connection left behind. Each test gets a fresh console from
 * ConsoleTest, with one plant in the catalogue and employee 0001 in it. messages() is read for the
 * caption, text and icon of the message boxes shown. Console clicks go through withDialog, which
 * cancels the dialog they open, so those tests show what a click does whatever the dialog returns;
 * dialogs built directly are driven by calling their slots.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSqlQuery>

#include "console_fixture.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"

using namespace quorvel::launcher;
using namespace quorvel::launcher::console_test;

namespace {

TEST_P(ConsoleTest, StartsLoggedOutWithDateWeekdayAndEightButtons)
{
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Quorvel V2010"));
    EXPECT_EQ(console->LabDate->text(), quorvel::dateText(QDate::currentDate()));
    EXPECT_EQ(console->LabWeek->text(), quorvel::weekdayName(QDate::currentDate()));
    EXPECT_EQ(console->LabDlUser->text(), QStringLiteral("<NULL>"));
    EXPECT_EQ(console->LabDlWater->text(), QStringLiteral("登录水厂：NULL"));
    EXPECT_FALSE(console->windowFlags() & Qt::WindowCloseButtonHint);
    // A missing widget is reported together with its code through the streamed message.
    for (const char* code : {"DATB", "CUSV", "MRDG", "INRB", "FNCM", "INVM", "SYSQ", "MTRM"}) {
        EXPECT_NE(console->findChild<QLabel*>(QStringLiteral("Lab_But_") + QLatin1String(code)), nullptr) << code;
        EXPECT_NE(console->findChild<QLabel*>(QStringLiteral("Img_But_") + QLatin1String(code)), nullptr) << code;
    }
    // The tray menu: the six items with a line between every two.
    QStringList items;
    // Separators are written as "-" so the expected list checks the item order and the dividing
    // lines in one comparison.
    for (QAction* a : console->bsSkinPopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("用户登录"), QStringLiteral("-"), QStringLiteral("更改用户"),
                                  QStringLiteral("-"), QStringLiteral("断开连接"), QStringLiteral("-"),
                                  QStringLiteral("服务器设置"), QStringLiteral("-"), QStringLiteral("关于..."),
                                  QStringLiteral("-"), QStringLiteral("退出系统")}));
    // Plain text keeps a plant caption that contains markup from being rendered as rich text.
    EXPECT_EQ(console->LabDlWater->textFormat(), Qt::PlainText);
    // loggedIn is judged against the connection as well as the stored login state.
    EXPECT_FALSE(console->loginState().loggedIn(console->connection()));
}

TEST_P(ConsoleTest, SettingsDialogRefusesEmptyInputAndWritesTheFile)
{
    // The settings file is emptied first, so a size of 0 after the two refusals shows that neither
    // of them wrote anything.
    QFile file(quorvel::settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();

    TFrm_DataBase dialog;
    EXPECT_EQ(dialog.bsSkinEdit2->echoMode(), QLineEdit::Password);
    // A server made only of blanks and a tab counts as empty and is refused.
    dialog.bsSkinEdit1->setText(QStringLiteral("  \t "));
    dialog.bsSkinEdit2->setText(QStringLiteral("pw"));
    dialog.saveClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入服务器地址,请输入服务器地址!"));
    dialog.bsSkinEdit1->setText(QStringLiteral("db.example:5433"));
    // A password of a single blank is refused in the same way.
    dialog.bsSkinEdit2->setText(QStringLiteral(" "));
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("数据库密码没有输入,请输入!"));
    EXPECT_EQ(QFileInfo(file).size(), 0);

    // Blanks around the password are trimmed on save, while the semicolon, comma and quotes inside
    // it are kept as typed, as the load below shows.
    dialog.bsSkinEdit2->setText(QStringLiteral(" p;w,'x' "));
    dialog.saveClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("服务器地址成功设置!"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const auto saved = quorvel::DatabaseSettings::load();
    EXPECT_EQ(saved.server, QStringLiteral("db.example:5433"));
    EXPECT_EQ(saved.password, QStringLiteral("p;w,'x'"));
    EXPECT_EQ(saved.user, QString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The keys must appear under the section in the order server, password, user; an index of -1
    // for any of them fails the check.
    const qsizetype section = text.indexOf(QStringLiteral("[WaterDB]"));
    const qsizetype ip = text.indexOf(QStringLiteral("IPDRESS=db.example:5433"));
    const qsizetype pw = text.indexOf(QStringLiteral("PASSWORD=p;w,'x'"));
    const qsizetype user = text.indexOf(QStringLiteral("USERNAME="));
    EXPECT_TRUE(section >= 0 && section < ip && ip < pw && pw < user) << text.toStdString();
    // Qt's permission flags use one hex digit each for owner, user, group and other; the 0x0777
    // mask drops the owner digit and expects only the user's read and write bits.
    EXPECT_EQ(QFile::permissions(quorvel::settingsFilePath()) & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_P(ConsoleTest, NetworkSettingsEndsTheLoginWhateverTheDialogDid)
{
    logInDirectly();
    // withDialog rejects the dialog after checking its title, so the state below is what the click
    // leaves even when the dialog is cancelled.
    EXPECT_TRUE(withDialog<TFrm_DataBase>([](TFrm_DataBase* d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("网络设置")); },
                                          [&] { console->networkSettingsClick(); }));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_TRUE(console->loginState().EmployeeNo.isEmpty());
    // Only the operator name and employee number are cleared; the work area and the open
    // connection stay.
    EXPECT_EQ(console->loginState().WorkArea, kPlant);
    EXPECT_TRUE(console->connection().isOpen());
}

TEST_P(ConsoleTest, PlantDialogStoresTheNameIntactAndLeavesTheConnectionClosed)
{
    logInDirectly();
    // The dialog shares the console's connection, which logInDirectly left open on the plant.
    TFrm_SjkInfo dialog(console->connection(), centralDb());
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入登陆水厂的名称,请输入登陆水厂名称!"));
    // The caption has blanks around it and an apostrophe inside; only the blanks are removed
    // before it is stored.
    dialog.bsSkinEdit1->setText(QStringLiteral(" O'Brien 水厂 "));
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入登陆水厂的数据库名称，请输入数据库名称"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(console->connection().isOpen());  // nothing happened yet

    dialog.bsSkinEdit2->setText(QStringLiteral("plant_two"));
    // A complete entry closes the console's connection, and it stays closed after the dialog
    // reports success.
    dialog.saveClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经对水厂名称和数据库设置成功!"));
    EXPECT_FALSE(console->connection().isOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    quorvel::Connection central;
    ASSERT_TRUE(central.open(paramsFor(centralDb())));
    // The lookup binds the trimmed caption, so it matches only if the stored name kept its
    // apostrophe.
    QSqlQuery row = central.exec(QStringLiteral("select sjk_Name from sysfilename where sjk_Caption = ?"),
                                 {QStringLiteral("O'Brien 水厂")});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("plant_two"));
    central.close();
}

TEST_P(ConsoleTest, PlantTextsLongerThanTheirColumnsAreRefusedNamingTheField)
{
    TFrm_SjkInfo dialog(console->connection(), centralDb());
    // The edits cap typed text at 50 and 64 characters, so the over-long values are passed to
    // addPlant directly below to reach its own length checks.
    dialog.bsSkinEdit1->setText(QString(51, QChar(u'水')));
    dialog.bsSkinEdit2->setText(QString(65, QLatin1Char('p')));
    EXPECT_EQ(dialog.bsSkinEdit1->text().size(), 50);
    EXPECT_EQ(dialog.bsSkinEdit2->text().size(), 64);

    auto stored = [&] {
        quorvel::Connection central;
        EXPECT_TRUE(central.open(paramsFor(centralDb())));
        return central.scalar(QStringLiteral("select count(*) from sysfilename")).toInt();
    };
    const int before = stored();
    struct Case {
        QString caption, database, refusal;  // refusal empty: stored
    };
    // Each refusal names the field that is too long; the third case sits exactly at both limits
    // and is stored.
    const Case cases[] = {
        {QString(51, QChar(u'水')), QStringLiteral("plant_x"), QStringLiteral("水厂名称最多只能输入50个字符！")},
        {QStringLiteral("长名水厂"), QString(65, QLatin1Char('p')), QStringLiteral("水厂数据库最多只能输入64个字符！")},
        {QString(50, QChar(u'水')), QString(64, QLatin1Char('p')), QString()},
    };
    int added = 0;
    for (const Case& c : cases) {
        const quorvel::Outcome o = quorvel::launcher::addPlant(console->connection(), centralDb(), c.caption, c.database);
        EXPECT_EQ(o.text, c.refusal);
        // A refusal adds no row and a stored case adds exactly one, so the running total must
        // match after every case.
        EXPECT_EQ(o.kind, c.refusal.isEmpty() ? quorvel::Outcome::Kind::Done : quorvel::Outcome::Kind::Refused);
        EXPECT_FALSE(console->connection().isOpen());
        added += c.refusal.isEmpty() ? 1 : 0;
        EXPECT_EQ(stored(), before + added);
    }
}

// A caption names one database: the dialog refuses, in words naming the database, a caption the catalogue
// holds, and stays open with what was typed.
TEST_P(ConsoleTest, PlantDialogRefusesACaptionTheCatalogueHolds)
{
    // The cases run in order on one catalogue: the third stores 二水厂 for plant_two, which the
    // fourth then finds as the holder.
    const struct {
        QString caption, database;
        QString holder;  // empty: stored
    } cases[] = {
        {kPlant, QStringLiteral("plant_two"), plantDb()},
        {QStringLiteral(" 一水厂 "), plantDb(), plantDb()},  // the same database again adds no second entry
        {QStringLiteral("二水厂"), QStringLiteral("plant_two"), QString()},
        {QStringLiteral("二水厂"), QStringLiteral("plant_three"), QStringLiteral("plant_two")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString() + " " + c.database.toStdString());
        // Refusals name the caption with its blanks trimmed, while the edit must still hold the
        // untrimmed text as typed.
        const QString caption = quorvel::trimBlanks(c.caption);
        // Cleared for each case so the count below checks that a save shows exactly one message.
        messages().clear();
        TFrm_SjkInfo dialog(console->connection(), centralDb());
        dialog.bsSkinEdit1->setText(c.caption);
        dialog.bsSkinEdit2->setText(c.database);
        dialog.saveClick();
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(messages().last().icon, quorvel::MsgIcon::Information);
        if (c.holder.isEmpty()) {
            EXPECT_EQ(messages().last().text, QStringLiteral("你已经对水厂名称和数据库设置成功!"));
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
        } else {
            EXPECT_EQ(messages().last().text,
                      QStringLiteral("水厂名称[%1]已经对应数据库[%2],请重新输入水厂名称!").arg(caption, c.holder));
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.bsSkinEdit1->text(), c.caption);
        }
        // Whether refused or stored, the trimmed caption is held by exactly one row afterwards,
        // even when the same pair is entered again.
        EXPECT_EQ(catalogueRows(caption), 1);
        EXPECT_FALSE(console->connection().isOpen());
    }
}

// An older catalogue that holds one caption twice: each entry of the login list opens its own plant, and a
// login there finds that plant's employee.
TEST_P(ConsoleTest, EachEntryOfACaptionHeldTwiceOpensItsOwnPlant)
{
    // The second plant gets its own employee 0001 with a different name and password, so the
    // filled-in name shows which database a lookup reached.
    const QString other = createExtraPlant();
    {
        quorvel::Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(other)));
        plant.exec(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码) values('0001', '李四', 'xyz')"));
    }
    // addCatalogueRow writes past the dialog's check, leaving the catalogue with two rows under
    // one caption.
    addCatalogueRow(kPlant, other);
    auto d = loginDialogOnCentral();
    ASSERT_EQ(d->sCmbBoxA->count(), 2);
    QStringList reached;
    // Going 0, 1, then back to 0 checks that choosing an entry switches the connection every time,
    // not only on first use.
    for (const int entry : {0, 1, 0}) {
        SCOPED_TRACE(entry);
        d->sCmbBoxA->setCurrentIndex(entry);
        EXPECT_EQ(d->sCmbBoxA->currentText(), kPlant);
        const QString database = console->connection().catalogue();
        reached << database;
        d->sEditA->setText(QStringLiteral("0001"));
        // Leaving the employee-number edit looks the number up in the current database and fills
        // the name edit.
        d->sEditAExit();
        EXPECT_EQ(d->sEditB->text(), database == other ? QStringLiteral("李四") : QStringLiteral("张三"));
    }
    EXPECT_NE(reached[0], reached[1]);
    EXPECT_EQ(reached[2], reached[0]);
    // Between them the two entries reach both plants, whatever order the list holds them in.
    EXPECT_EQ(QSet<QString>(reached.begin(), reached.end()), (QSet<QString>{plantDb(), other}));

    // The entry is found by the database it reached above, not by its position.
    d->sCmbBoxA->setCurrentIndex(reached.indexOf(other));
    d->sEditA->setText(QStringLiteral("0001"));
    d->sEditAExit();
    d->sEditC->setText(QStringLiteral("xyz"));
    // Logging in with the second plant's password must succeed without any message box, keep the
    // shared caption as work area and leave the connection on that plant.
    d->bsSkinSpeedButton1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(console->loginState().OperatorName, QStringLiteral("李四"));
    EXPECT_EQ(console->loginState().WorkArea, kPlant);
    EXPECT_EQ(console->connection().catalogue(), other);
}

TEST_P(ConsoleTest, PlantSettingsEndsTheLogin)
{
    logInDirectly();
    // As with the network settings, the login ends even though withDialog cancels the dialog.
    EXPECT_TRUE(withDialog<TFrm_SjkInfo>([](TFrm_SjkInfo* d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("水厂设置")); },
                                         [&] { console->plantSettingsClick(); }));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_FALSE(console->loginState().loggedIn(console->connection()));
}

// The suite's tests of test_console_*.cpp run on each backend from here too.
QUORVEL_DB_TEST(ConsoleTest);

}  // namespace
