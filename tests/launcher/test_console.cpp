#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <optional>

#include "console_window.h"
#include "db_fixture.h"
#include "dialogs.h"
#include "provision.h"
#include "quorvel/catalogue.h"
#include "quorvel/connection.h"
#include "quorvel/passwords.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"

using namespace quorvel::launcher;

namespace {

const QString kPlant = QStringLiteral("一水厂");
const QString kConnectFailureText = QStringLiteral("请检查网络连接收否正确，或者你输入服务器地址是否正确");

template <class T>
T* visibleTopLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Runs `trigger`, which opens a modal dialog of type T, and works the dialog with `body` once it shows.
// A dialog still open afterwards is cancelled.
template <class T>
bool withDialog(const std::function<void(T*)>& body, const std::function<void()>& trigger)
{
    bool seen = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        T* dialog = visibleTopLevel<T>();
        if (!dialog)
            return;
        seen = true;
        body(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start(0);
    trigger();
    return seen;
}

class ConsoleTest : public quorvel::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        addPlant(kPlant, plantDb());
        addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("abc"));
        console = std::make_unique<TFRM_SOFTKZT>();
        QCoreApplication::instance()->setProperty("fakeCalls", 0);
    }
    void TearDown() override
    {
        console.reset();
        DbTest::TearDown();
    }

    void addPlant(const QString& caption, const QString& database)
    {
        QString error;
        ASSERT_TRUE(quorvel::admin::addPlantToCatalogue(paramsFor(centralDb()), caption, database, &error))
            << error.toStdString();
    }
    // A row as an older catalogue may hold it, past the dialog's checks.
    void addCatalogueRow(const QString& caption, const QString& database)
    {
        quorvel::Connection central;
        ASSERT_TRUE(central.open(paramsFor(centralDb())));
        central.exec(QStringLiteral("insert into sysfilename(sjk_Caption, sjk_Name) values(?, ?)"), {caption, database});
    }
    int catalogueRows(const QString& caption)
    {
        quorvel::Connection central;
        EXPECT_TRUE(central.open(paramsFor(centralDb())));
        return central.scalar(QStringLiteral("select count(*) from sysfilename where sjk_Caption = ?"), {caption}).toInt();
    }
    void addEmployee(const QString& number, const QString& name, const QString& password)
    {
        sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, "
                           "总表维护, 检修人员, 抄表人员, 财务查询, 系统管理) values(?,?,?,1,1,1,1,1,1,1,1,1)"),
            {number, name, password});
    }
    QString storedPassword(const QString& number)
    {
        return scalar(QStringLiteral("select 操作密码 from A_职工信息 where 职工工号 = ? order by id"), {number})
            .toString();
    }
    // A login as the dialog leaves it: connection on the plant, the employee kept.
    void logInDirectly()
    {
        ASSERT_TRUE(console->connection().connectStep(plantDb()));
        console->loginState().OperatorName = QStringLiteral("张三");
        console->loginState().EmployeeNo = QStringLiteral("0001");
        console->loginState().WorkArea = kPlant;
    }
    // A login dialog on the console's connection, open on the central catalogue with the plant list filled.
    std::unique_ptr<TFrm_GLDL> loginDialogOnCentral()
    {
        EXPECT_TRUE(console->connection().connectStep(centralDb()));
        auto dialog = std::make_unique<TFrm_GLDL>(console->connection(), console->loginState(), console->LabDlUser,
                                                  console->LabDlWater);
        dialog->fillPlants(quorvel::readCatalogue(console->connection()));
        return dialog;
    }
    QVariant fake(const char* name) const { return QCoreApplication::instance()->property(name); }

    std::unique_ptr<TFRM_SOFTKZT> console;
};

TEST_P(ConsoleTest, StartsLoggedOutWithDateWeekdayAndEightButtons)
{
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Quorvel V2010"));
    EXPECT_EQ(console->LabDate->text(), quorvel::dateText(QDate::currentDate()));
    EXPECT_EQ(console->LabWeek->text(), quorvel::weekdayName(QDate::currentDate()));
    EXPECT_EQ(console->LabDlUser->text(), QStringLiteral("<NULL>"));
    EXPECT_EQ(console->LabDlWater->text(), QStringLiteral("登录水厂：NULL"));
    EXPECT_FALSE(console->windowFlags() & Qt::WindowCloseButtonHint);
    for (const char* code : {"DATB", "CUSV", "MRDG", "INRB", "FNCM", "INVM", "SYSQ", "MTRM"}) {
        EXPECT_NE(console->findChild<QLabel*>(QStringLiteral("Lab_But_") + QLatin1String(code)), nullptr) << code;
        EXPECT_NE(console->findChild<QLabel*>(QStringLiteral("Img_But_") + QLatin1String(code)), nullptr) << code;
    }
    // The tray menu: the six items with a line between every two.
    QStringList items;
    for (QAction* a : console->bsSkinPopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{QStringLiteral("用户登录"), QStringLiteral("-"), QStringLiteral("更改用户"),
                                  QStringLiteral("-"), QStringLiteral("断开连接"), QStringLiteral("-"),
                                  QStringLiteral("服务器设置"), QStringLiteral("-"), QStringLiteral("关于..."),
                                  QStringLiteral("-"), QStringLiteral("退出系统")}));
    EXPECT_EQ(console->LabDlWater->textFormat(), Qt::PlainText);
    EXPECT_FALSE(console->loginState().loggedIn(console->connection()));
}

TEST_P(ConsoleTest, SettingsDialogRefusesEmptyInputAndWritesTheFile)
{
    QFile file(quorvel::settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();

    TFrm_DataBase dialog;
    EXPECT_EQ(dialog.bsSkinEdit2->echoMode(), QLineEdit::Password);
    dialog.bsSkinEdit1->setText(QStringLiteral("  \t "));
    dialog.bsSkinEdit2->setText(QStringLiteral("pw"));
    dialog.saveClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入服务器地址,请输入服务器地址!"));
    dialog.bsSkinEdit1->setText(QStringLiteral("db.example:5433"));
    dialog.bsSkinEdit2->setText(QStringLiteral(" "));
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("数据库密码没有输入,请输入!"));
    EXPECT_EQ(QFileInfo(file).size(), 0);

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
    const qsizetype section = text.indexOf(QStringLiteral("[WaterDB]"));
    const qsizetype ip = text.indexOf(QStringLiteral("IPDRESS=db.example:5433"));
    const qsizetype pw = text.indexOf(QStringLiteral("PASSWORD=p;w,'x'"));
    const qsizetype user = text.indexOf(QStringLiteral("USERNAME="));
    EXPECT_TRUE(section >= 0 && section < ip && ip < pw && pw < user) << text.toStdString();
    EXPECT_EQ(QFile::permissions(quorvel::settingsFilePath()) & 0x0777,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_P(ConsoleTest, NetworkSettingsEndsTheLoginWhateverTheDialogDid)
{
    logInDirectly();
    EXPECT_TRUE(withDialog<TFrm_DataBase>([](TFrm_DataBase* d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("网络设置")); },
                                          [&] { console->networkSettingsClick(); }));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_TRUE(console->loginState().EmployeeNo.isEmpty());
    EXPECT_EQ(console->loginState().WorkArea, kPlant);
    EXPECT_TRUE(console->connection().isOpen());
}

TEST_P(ConsoleTest, PlantDialogStoresTheNameIntactAndLeavesTheConnectionClosed)
{
    logInDirectly();
    TFrm_SjkInfo dialog(console->connection(), centralDb());
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入登陆水厂的名称,请输入登陆水厂名称!"));
    dialog.bsSkinEdit1->setText(QStringLiteral(" O'Brien 水厂 "));
    dialog.saveClick();
    EXPECT_EQ(messages().last().text, QStringLiteral("你还没有输入登陆水厂的数据库名称，请输入数据库名称"));
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(console->connection().isOpen());  // nothing happened yet

    dialog.bsSkinEdit2->setText(QStringLiteral("plant_two"));
    dialog.saveClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你已经对水厂名称和数据库设置成功!"));
    EXPECT_FALSE(console->connection().isOpen());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    quorvel::Connection central;
    ASSERT_TRUE(central.open(paramsFor(centralDb())));
    QSqlQuery row = central.exec(QStringLiteral("select sjk_Name from sysfilename where sjk_Caption = ?"),
                                 {QStringLiteral("O'Brien 水厂")});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("plant_two"));
    central.close();
}

TEST_P(ConsoleTest, PlantTextsLongerThanTheirColumnsAreRefusedNamingTheField)
{
    TFrm_SjkInfo dialog(console->connection(), centralDb());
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
    const Case cases[] = {
        {QString(51, QChar(u'水')), QStringLiteral("plant_x"), QStringLiteral("水厂名称最多只能输入50个字符！")},
        {QStringLiteral("长名水厂"), QString(65, QLatin1Char('p')), QStringLiteral("水厂数据库最多只能输入64个字符！")},
        {QString(50, QChar(u'水')), QString(64, QLatin1Char('p')), QString()},
    };
    int added = 0;
    for (const Case& c : cases) {
        const quorvel::Outcome o = quorvel::launcher::addPlant(console->connection(), centralDb(), c.caption, c.database);
        EXPECT_EQ(o.text, c.refusal);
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
        const QString caption = quorvel::trimBlanks(c.caption);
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
        EXPECT_EQ(catalogueRows(caption), 1);
        EXPECT_FALSE(console->connection().isOpen());
    }
}

// An older catalogue that holds one caption twice: each entry of the login list opens its own plant, and a
// login there finds that plant's employee.
TEST_P(ConsoleTest, EachEntryOfACaptionHeldTwiceOpensItsOwnPlant)
{
    const QString other = createExtraPlant();
    {
        quorvel::Connection plant;
        ASSERT_TRUE(plant.open(paramsFor(other)));
        plant.exec(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码) values('0001', '李四', 'xyz')"));
    }
    addCatalogueRow(kPlant, other);
    auto d = loginDialogOnCentral();
    ASSERT_EQ(d->sCmbBoxA->count(), 2);
    QStringList reached;
    for (const int entry : {0, 1, 0}) {
        SCOPED_TRACE(entry);
        d->sCmbBoxA->setCurrentIndex(entry);
        EXPECT_EQ(d->sCmbBoxA->currentText(), kPlant);
        const QString database = console->connection().catalogue();
        reached << database;
        d->sEditA->setText(QStringLiteral("0001"));
        d->sEditAExit();
        EXPECT_EQ(d->sEditB->text(), database == other ? QStringLiteral("李四") : QStringLiteral("张三"));
    }
    EXPECT_NE(reached[0], reached[1]);
    EXPECT_EQ(reached[2], reached[0]);
    EXPECT_EQ(QSet<QString>(reached.begin(), reached.end()), (QSet<QString>{plantDb(), other}));

    d->sCmbBoxA->setCurrentIndex(reached.indexOf(other));
    d->sEditA->setText(QStringLiteral("0001"));
    d->sEditAExit();
    d->sEditC->setText(QStringLiteral("xyz"));
    d->bsSkinSpeedButton1Click();
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(console->loginState().OperatorName, QStringLiteral("李四"));
    EXPECT_EQ(console->loginState().WorkArea, kPlant);
    EXPECT_EQ(console->connection().catalogue(), other);
}

TEST_P(ConsoleTest, PlantSettingsEndsTheLogin)
{
    logInDirectly();
    EXPECT_TRUE(withDialog<TFrm_SjkInfo>([](TFrm_SjkInfo* d) { EXPECT_EQ(d->windowTitle(), QStringLiteral("水厂设置")); },
                                         [&] { console->plantSettingsClick(); }));
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_FALSE(console->loginState().loggedIn(console->connection()));
}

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

TEST_P(ConsoleTest, CommandsThatNeedALogin)
{
    console->changeUserClick();
    EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("没有成功连接服务器,请先登录后使用本功能!"));

    logInDirectly();
    console->LabDlUser->setText(QStringLiteral("张三"));
    console->disconnectClick();
    EXPECT_FALSE(console->connection().isOpen());
    EXPECT_TRUE(console->loginState().OperatorName.isEmpty());
    EXPECT_EQ(console->LabDlUser->text(), QStringLiteral("张三"));
}

TEST_P(ConsoleTest, ModuleButtonWhileLoggedOutLoadsNothing)
{
    console->setModuleFolder(QStringLiteral(QUORVEL_FAKE_MODULE_DIR));
    console->show();
    // Logged out, and logged in by name only after the connection was closed.
    for (bool nameKept : {false, true}) {
        if (nameKept)
            console->loginState().OperatorName = QStringLiteral("张三");
        messages().clear();
        console->moduleClick(0);
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(messages().last().text, QStringLiteral("没有成功连接服务器,请先登录后再试!"));
        EXPECT_EQ(fake("fakeCalls").toInt(), 0);
        EXPECT_TRUE(console->isVisible());
    }
}

TEST_P(ConsoleTest, ModuleButtonCallsTheEntryWithTheConsolesConnection)
{
    console->setModuleFolder(QStringLiteral(QUORVEL_FAKE_MODULE_DIR));
    logInDirectly();
    console->show();
    console->moduleClick(0);  // "Dll_DATB.dll", shipped as DLL_DATB.so
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(fake("fakeCalls").toInt(), 1);
    EXPECT_EQ(fake("fakeConnection").value<quintptr>(), reinterpret_cast<quintptr>(&console->connection()));
    EXPECT_EQ(fake("fakeEmployee").toString(), QStringLiteral("0001"));
    EXPECT_EQ(fake("fakeArea").toString(), kPlant);
    EXPECT_FALSE(fake("fakeConsoleVisible").toBool());
    EXPECT_TRUE(console->isVisible());
}

TEST_P(ConsoleTest, MissingModuleFileOrEntryIsReported)
{
    console->setModuleFolder(QStringLiteral(QUORVEL_FAKE_MODULE_DIR));
    logInDirectly();
    console->show();
    const struct {
        int button;
        const char* text;
    } cases[] = {
        {1, "模块文件[DLL_BUSM.dll]中没有找到入口[DY_CUSV]!"},
        {2, "模块文件[DLL_MRDG.dll]无法加载!"},
    };
    for (const auto& c : cases) {
        messages().clear();
        console->moduleClick(c.button);
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
        EXPECT_EQ(messages().last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages().last().icon, quorvel::MsgIcon::Information);
        EXPECT_TRUE(console->isVisible());
    }
    EXPECT_EQ(fake("fakeCalls").toInt(), 0);
}

TEST_P(ConsoleTest, EveryModuleButtonOpensItsWindowLoggedIn)
{
    console->setModuleFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    logInDirectly();
    console->show();
    const struct {
        int button;
        const char* window;
        const char* caption;
    } cases[] = {
        {0, "TFRM_DATB", "Quorvel---基础数据管理"}, {1, "TFrm_BUSM", "Quorvel---业务管理"},
        {2, "TFrm_MRDG", "Quorvel---抄表管理"},     {3, "TFrm_INRB", "Quorvel-----内部业务管理"},
        {4, "TFrm_FNCM", "Quorvel---财务管理"},     {5, "TFrm_INVM", "Quorvel---票据管理"},
        {6, "TFrm_QRYM", "Quorvel---信息查询"},     {7, "TFrm_MTRM", "Quorvel----水表管理"},
    };
    for (const auto& c : cases) {
        QString title, user, area;
        bool consoleHidden = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            consoleHidden = !console->isVisible();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String(c.window) || !w->isVisible())
                    continue;
                title = w->windowTitle();
                if (auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusPanel1")))
                    user = panel->text();
                if (auto* panel = w->findChild<QLabel*>(QStringLiteral("StatusPanel3")))
                    area = panel->text();
                w->close();
            }
        });
        timer.start(0);
        console->moduleClick(c.button);
        EXPECT_EQ(title, QString::fromUtf8(c.caption)) << c.window;
        EXPECT_EQ(user, QStringLiteral("用户信息：当前用户张三")) << c.window;
        EXPECT_EQ(area, QStringLiteral("工作区域:一水厂")) << c.window;
        EXPECT_TRUE(consoleHidden) << c.window;
        EXPECT_TRUE(console->isVisible()) << c.window;
    }
    EXPECT_TRUE(messages().empty()) << messages().texts().join(QLatin1Char('|')).toStdString();
}

TEST_P(ConsoleTest, CloseWithoutATrayEndsTheProgram)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a notification area";
    // "关闭" and the window manager's close: without a tray nothing else could end the program.
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"关闭", [&] { console->closeClick(); }},
        {"window manager", [&] { console->close(); }},
    };
    for (const auto& [name, close] : closes) {
        console->show();
        QTimer::singleShot(0, console.get(), close);
        QTimer guard;  // the program did not end
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(5000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << name;
        EXPECT_FALSE(console->isVisible()) << name;
        console = std::make_unique<TFRM_SOFTKZT>();
    }
}

QUORVEL_DB_TEST(ConsoleTest);

}  // namespace
