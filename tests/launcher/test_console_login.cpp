#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>
#include <optional>

#include "console_fixture.h"
#include "quorvel/passwords.h"

using namespace quorvel::launcher;
using namespace quorvel::launcher::console_test;

namespace {

TEST_P(ConsoleTest, LoginRoadChoosesThePlantAndKeepsTheEmployee)
{
    const bool seen = withDialog<TFrm_GLDL>(
        [&](TFrm_GLDL* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("用户登录"));
            EXPECT_EQ(d->sEditC->echoMode(), QLineEdit::Password);
            EXPECT_EQ(console->connection().catalogue(), centralDb());
            ASSERT_EQ(d->sCmbBoxA->count(), 1);
            EXPECT_EQ(d->sCmbBoxA->currentIndex(), -1);
            d->sCmbBoxA->setCurrentIndex(0);
            EXPECT_EQ(console->connection().catalogue(), plantDb());
            EXPECT_TRUE(console->connection().isOpen());
            d->sEditA->setText(QStringLiteral(" 0001 "));
            d->sEditAExit();
            EXPECT_EQ(d->sEditB->text(), QStringLiteral("张三"));
            d->sEditC->setText(QStringLiteral(" abc "));
            d->bsSkinSpeedButton1->click();
            EXPECT_FALSE(d->isVisible());
        },
        [&] { console->userLoginClick(); });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    const LoginState& state = console->loginState();
    EXPECT_EQ(state.OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(state.EmployeeNo, QStringLiteral("0001"));
    EXPECT_EQ(state.WorkArea, kPlant);
    EXPECT_TRUE(state.loggedIn(console->connection()));
    EXPECT_EQ(console->LabDlUser->text(), QStringLiteral("张三"));
    EXPECT_EQ(console->LabDlWater->text(), QStringLiteral("登录水厂：一水厂"));
    // The plain-text password from the old system is now a hash.
    EXPECT_TRUE(quorvel::isPasswordHash(storedPassword(QStringLiteral("0001"))));
}

TEST_P(ConsoleTest, LoginAgainEndsThePreviousLoginEvenWhenCancelled)
{
    logInDirectly();
    console->LabDlUser->setText(QStringLiteral("张三"));
    EXPECT_TRUE(withDialog<TFrm_GLDL>([](TFrm_GLDL* d) { d->bsSkinSpeedButton2->click(); },
                                      [&] { console->changeUserClick(); }));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_TRUE(console->loginState().EmployeeNo.isEmpty());
    EXPECT_EQ(console->LabDlUser->text(), QStringLiteral("NULL"));
    EXPECT_EQ(console->LabDlWater->text(), QStringLiteral("登录水厂：NULL"));
    EXPECT_EQ(console->connection().catalogue(), centralDb());  // as the dialog left it
}

TEST_P(ConsoleTest, LoginDialogRefusals)
{
    auto d = loginDialogOnCentral();
    const auto expectLast = [&](const char* caption, const QString& text) {
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().caption, QString::fromUtf8(caption));
        EXPECT_EQ(messages().last().text, text);
        EXPECT_EQ(messages().last().icon, quorvel::MsgIcon::Information);
    };

    d->sEditA->setText(QStringLiteral("0001"));
    d->bsSkinSpeedButton1Click();
    expectLast("登录提示", QStringLiteral("你还没有输入用户密码！"));

    // No plant chosen: the central database has no employees.
    d->sEditAExit();
    expectLast("用户登录提示", kConnectFailureText);
    d->sEditC->setText(QStringLiteral("abc"));
    d->bsSkinSpeedButton1Click();
    expectLast("用户登录提示", QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());

    d->sCmbBoxA->setCurrentIndex(0);
    d->sEditA->setText(QStringLiteral("9999"));
    d->sEditB->setText(QStringLiteral("x"));
    d->sEditAExit();
    expectLast("用户登录提示", QStringLiteral("你输入的该职工工号不存在！重新输入职工工号 "));
    EXPECT_TRUE(d->sEditA->text().isEmpty());
    EXPECT_TRUE(d->sEditB->text().isEmpty());

    messages().clear();
    d->sEditA->setText(QStringLiteral("   "));
    d->sEditAExit();
    EXPECT_TRUE(messages().empty());  // an empty number does nothing

    d->sEditA->setText(QStringLiteral("0001"));
    d->sEditAExit();
    d->sEditC->setText(QStringLiteral("abd"));
    d->bsSkinSpeedButton1Click();
    expectLast("用户登录提示", QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
    EXPECT_TRUE(d->sEditC->text().isEmpty());
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());

    console->connection().close();
    d->sEditA->setText(QStringLiteral("0001"));
    d->sEditAExit();
    expectLast("用户登录提示", QStringLiteral("请检查网络连接收否正确，或者选择登陆水厂"));
    EXPECT_TRUE(d->sEditA->text().isEmpty());
    EXPECT_TRUE(d->sEditC->text().isEmpty());
}

TEST_P(ConsoleTest, OnlyMovingToAnotherControlLeavesTheNumberBox)
{
    auto d = loginDialogOnCentral();
    d->sCmbBoxA->setCurrentIndex(0);
    d->sEditA->setText(QStringLiteral("9999"));
    // A message box, a menu or another window taking the focus is no exit.
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(d->sEditA, &out);
        EXPECT_TRUE(messages().empty()) << reason;
    }
    EXPECT_EQ(d->sEditA->text(), QStringLiteral("9999"));
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d->sEditA, &tab);
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的该职工工号不存在！重新输入职工工号 "));
}

TEST_P(ConsoleTest, PressingCancelDoesNotLeaveTheNumberBox)
{
    auto d = loginDialogOnCentral();
    d->sCmbBoxA->setCurrentIndex(0);
    d->show();
    d->activateWindow();
    QApplication::processEvents();
    d->sEditA->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(d->sEditA->hasFocus());
    d->sEditA->setText(QStringLiteral("9999"));
    const QPoint middle = d->bsSkinSpeedButton2->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, d->bsSkinSpeedButton2->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, d->bsSkinSpeedButton2->mapToGlobal(middle),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d->bsSkinSpeedButton2, &press);
    QApplication::sendEvent(d->bsSkinSpeedButton2, &release);
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(console->LabDlWater->text(), QStringLiteral("登录水厂：NULL"));
    EXPECT_FALSE(d->isVisible());
}

TEST_P(ConsoleTest, ChoosingAPlantThatCannotOpenClosesTheDialog)
{
    addPlant(QStringLiteral("坏水厂"), QStringLiteral("../elsewhere"));
    addPlant(QStringLiteral("空水厂"), QStringLiteral("no_such_plant"));
    for (const QString& caption : {QStringLiteral("坏水厂"), QStringLiteral("空水厂")}) {
        messages().clear();
        auto d = loginDialogOnCentral();
        d->sCmbBoxA->setCurrentText(caption);
        ASSERT_FALSE(messages().empty()) << caption.toStdString();
        EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
        EXPECT_EQ(messages().last().text, kConnectFailureText);
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_FALSE(console->connection().isOpen());
    }
}

// A plant that an older program left (at each earlier version, and one without any record) and one that a newer
// program made: the login is refused in words naming the database and what to do, and nobody is logged in. Once
// the administrator has upgraded the older plant, the same login succeeds.
TEST_P(ConsoleTest, LoginRefusesAPlantOfAnotherSchemaVersion)
{
    for (const int version : quorvel::test::otherPlantVersions()) {
        SCOPED_TRACE(version);
        const bool newer = version > quorvel::schema::currentVersion();
        const QString database = createExtraPlant(version);
        quorvel::Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(database)));
        plant.exec(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码) values('0001', '张三', 'abc')"));
        const QString caption = QStringLiteral("旧水厂%1").arg(version);
        addPlant(caption, database);
        const auto logIn = [&] {
            messages().clear();
            auto d = loginDialogOnCentral();
            d->sCmbBoxA->setCurrentText(caption);
            d->sEditA->setText(QStringLiteral("0001"));
            d->sEditAExit();
            d->sEditC->setText(QStringLiteral("abc"));
            d->bsSkinSpeedButton1Click();
            return console->loginState().loggedIn(console->connection());
        };

        EXPECT_FALSE(logIn());
        ASSERT_FALSE(messages().empty());
        EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
        quorvel::test::expectVersionRefusal(messages().last().text, database, newer);
        EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
        if (newer)
            continue;
        QString error;
        ASSERT_TRUE(quorvel::schema::upgrade(plant, &error)) << error.toStdString();
        EXPECT_TRUE(logIn());
        EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(console->loginState().WorkArea, caption);
        console->disconnectClick();
    }
}

// A catalogue of another version offers no plant: "用户登录" refuses it in words and leaves the connection
// closed; once upgraded, the login dialog opens.
TEST_P(ConsoleTest, LoginRefusesACatalogueOfAnotherSchemaVersion)
{
    quorvel::Connection central;
    ASSERT_TRUE(central.open(paramsFor(centralDb())));
    for (const auto& c : quorvel::test::otherSchemaVersions()) {
        SCOPED_TRACE(c.change.toStdString());
        central.exec(c.change);
        messages().clear();
        EXPECT_FALSE(withDialog<TFrm_GLDL>([](TFrm_GLDL*) {}, [&] { console->userLoginClick(); }));
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
        EXPECT_TRUE(messages().last().text.contains(QString::fromUtf8(c.says))) << messages().last().text.toStdString();
        EXPECT_FALSE(console->connection().isOpen());
        central.exec(QStringLiteral("drop table if exists schema_version"));
        QString error;
        ASSERT_TRUE(quorvel::schema::upgrade(central, &error)) << error.toStdString();
        messages().clear();
        EXPECT_TRUE(withDialog<TFrm_GLDL>([](TFrm_GLDL*) {}, [&] { console->userLoginClick(); }));
        EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_P(ConsoleTest, PasswordChange)
{
    console->changePasswordClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有成功登录服务器，请先登录再修改密码!"));

    logInDirectly();
    TFrm_XGMM d(console->connection(), console->loginState());
    EXPECT_EQ(d.sEdit_A->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.sEdit_B->echoMode(), QLineEdit::Password);
    d.changeClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("请输入你需要修改的新密码！"));
    d.sEdit_A->setText(QStringLiteral("new"));
    d.changeClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("请再次输入你需要修改的新密码"));
    d.sEdit_B->setText(QStringLiteral("neu"));
    d.changeClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你两次输入的需要修改的新密码不一致，请重新输入密码"));
    EXPECT_TRUE(d.sEdit_A->text().isEmpty());
    EXPECT_TRUE(d.sEdit_B->text().isEmpty());
    EXPECT_EQ(storedPassword(QStringLiteral("0001")), QStringLiteral("abc"));

    d.sEdit_A->setText(QStringLiteral(" new "));
    d.sEdit_B->setText(QStringLiteral("new"));
    d.changeClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("密码修改成功，请你记住你新的密码!"));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QString stored = storedPassword(QStringLiteral("0001"));
    EXPECT_TRUE(quorvel::isPasswordHash(stored));
    EXPECT_EQ(quorvel::checkPassword(QStringLiteral("new"), stored), quorvel::PasswordCheck::Match);

    // A module closed the connection: the console still holds the name, the change fails.
    console->connection().close();
    TFrm_XGMM again(console->connection(), console->loginState());
    again.sEdit_A->setText(QStringLiteral("x"));
    again.sEdit_B->setText(QStringLiteral("x"));
    again.changeClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
    EXPECT_EQ(messages().last().text, kConnectFailureText);
}

// Every console step that stores a password: a hash that cannot be made stores nothing and says so, a change
// is said only when a row changed, and the password that opens the account is the one stored.
TEST_P(ConsoleTest, PasswordsAreStoredOnlyAsTheirHashAndSuccessOnlyWhenARowChanged)
{
    const auto change = [&] {
        logInDirectly();
        TFrm_XGMM d(console->connection(), console->loginState());
        d.sEdit_A->setText(QStringLiteral("new"));
        d.sEdit_B->setText(QStringLiteral("new"));
        d.changeClick();
    };
    const auto logIn = [&] {
        auto d = loginDialogOnCentral();
        d->sCmbBoxA->setCurrentIndex(0);
        d->sEditA->setText(QStringLiteral("0001"));
        d->sEditAExit();
        d->sEditC->setText(QStringLiteral("abc"));
        d->bsSkinSpeedButton1Click();
        EXPECT_TRUE(console->loginState().loggedIn(console->connection()));
    };
    const struct {
        const char* what;
        std::function<void()> step;
        bool hashFails;
        bool renumbered;  // another desk changed the employee's number after the login
        QString said;     // the last message, "提示"; empty: none
        const char* opens;
        bool hashed;
    } cases[] = {
        {"change, hash cannot be made", change, true, false, QString::fromUtf8(quorvel::kPasswordNotHashed), "abc", false},
        {"change, number changed meanwhile", change, false, true,
         QStringLiteral("工号[0001]的职工已经不存在,密码没有修改,请重新登录后再修改密码!"), "abc", false},
        {"change", change, false, false, QStringLiteral("密码修改成功，请你记住你新的密码!"), "new", true},
        {"login, hash cannot be made", logIn, true, false, QStringLiteral("密码无法加密，原密码没有改变，下次登录时再加密!"),
         "abc", false},
        {"login", logIn, false, false, QString(), "abc", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sql(QStringLiteral("update A_职工信息 set 职工工号 = ?, 操作密码 = 'abc' where 职工姓名 = '张三'"),
            {c.renumbered ? QStringLiteral("0009") : QStringLiteral("0001")});
        messages().clear();
        {
            std::optional<quorvel::PasswordHashesFail> failing;
            if (c.hashFails)
                failing.emplace();
            c.step();
        }
        if (c.said.isEmpty()) {
            EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
            EXPECT_EQ(messages().last().text, c.said);
        }
        const QString stored =
            scalar(QStringLiteral("select 操作密码 from A_职工信息 where 职工姓名 = '张三'")).toString();
        EXPECT_EQ(quorvel::isPasswordHash(stored), c.hashed) << stored.toStdString();
        EXPECT_NE(quorvel::checkPassword(QString::fromUtf8(c.opens), stored), quorvel::PasswordCheck::Mismatch);
        console->disconnectClick();
    }
}

}  // namespace
