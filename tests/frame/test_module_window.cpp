/*
 * Tests the shared module-window frame: showing it reads the employee row into the operator name,
 * rights and status bar; disconnect, relogin and login move it between states; a plain-text
 * password that matches is rehashed; panels follow resizes; and runModuleWindow runs a window
 * modally. TestWindow is a minimal concrete frame, a layout with a name and caption plus a counter
 * on the beforeEmployeeRead hook. FrameTest inserts employees with nine right columns in the
 * frame's order and opens windows attached to the fixture's connection, in the order attach, then
 * show.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <optional>

#include "db_fixture.h"
#include "module_entry.h"
#include "module_window.h"
#include "quorvel/passwords.h"

using quorvel::ModuleWindow;
using quorvel::Right;

namespace {

class TestWindow : public ModuleWindow {
public:
    // layout() is static because it runs in the member-initialiser list, before TestWindow's own
    // members exist.
    TestWindow() : ModuleWindow(layout()) {}
    static quorvel::FrameLayout layout()
    {
        quorvel::FrameLayout l;
        // The guard in the missing-employee test finds the window by this object name.
        l.windowName = QStringLiteral("TFrm_TEST");
        l.caption = QStringLiteral("Quorvel---测试");
        return l;
    }
    int beforeReadCalls = 0;

protected:
    // Counts hook calls; the first test expects exactly one during show.
    void beforeEmployeeRead() override { ++beforeReadCalls; }
};

class FrameTest : public quorvel::test::DbTest {
protected:
    // Rights in the frame's order: 申请人员 … 系统管理.
    void addEmployee(const QString& number, const QString& name, const QString& password,
                     const QVariantList& rights = {1, 1, 1, 1, 1, 1, 1, 1, 1})
    {
        // Number, name and password, then the nine rights: twelve values for the twelve
        // placeholders.
        QVariantList values{number, name, password};
        values += rights;
        sql(QStringLiteral("insert into A_职工信息(职工工号, 职工姓名, 操作密码, 申请人员, 勘察人员, 开票人员, 施工人员, "
                           "总表维护, 检修人员, 抄表人员, 财务查询, 系统管理) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
            values);
    }

    // A window shown as the entry export would show it, without the modal loop.
    std::unique_ptr<TestWindow> openWindow(const QString& number = QStringLiteral("0001"))
    {
        auto window = std::make_unique<TestWindow>();
        window->attach(&conn(), number, QStringLiteral("一水厂"));
        window->show();
        return window;
    }

    QString storedPassword(const QString& number)
    {
        // Reads the stored value back, so the tests can tell plain text from a hash after a login.
        return scalar(QStringLiteral("select 操作密码 from A_职工信息 where 职工工号 = ?"), {number}).toString();
    }
};

TEST_P(FrameTest, ShowReadsTheEmployeeAndFillsTheStatusBar)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), quorvel::hashPassword(QStringLiteral("pw")).value());
    auto w = openWindow();
    // The hook ran once, before the employee row was read.
    EXPECT_EQ(w->beforeReadCalls, 1);
    EXPECT_EQ(w->OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(w->sEditA1->text(), QStringLiteral("0001"));
    EXPECT_EQ(w->sEditA2->text(), QStringLiteral("张三"));
    // The password box opens empty and masked, and no tooltip gives the stored password away.
    EXPECT_TRUE(w->sEditA3->text().isEmpty());
    EXPECT_EQ(w->sEditA3->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->sEditA3->toolTip().isEmpty());  // the stored password is never a hint
    EXPECT_EQ(w->statusText(0), QStringLiteral("连接信息：成功连接到服务器"));
    EXPECT_EQ(w->statusText(1), QStringLiteral("用户信息：当前用户张三"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:无任何操作"));
    EXPECT_EQ(w->statusText(3), QStringLiteral("工作区域:一水厂"));
    EXPECT_FALSE(w->loginPanel->isVisible());  // the window opens logged in
    EXPECT_EQ(w->CurrentPanel, w->loginPanel);
    EXPECT_EQ(w->CurrentSubPanel, w->aboutPanel);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Quorvel---测试"));
    EXPECT_TRUE(messages().empty());
}

TEST_P(FrameTest, RightsAreReadInOrderAndOnlyOneGrants)
{
    // The fourth right is SQL NULL.
    addEmployee(QStringLiteral("0002"), QStringLiteral("李四"), QStringLiteral("x"),
                {1, 2, 0, QVariant(), 1, 0, 1, 0, 1});
    auto w = openWindow(QStringLiteral("0002"));
    // The NULL right reads as 0.
    const std::array<int, quorvel::kRightCount> expected{1, 2, 0, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(w->RightFlags, expected);
    // Only the value 1 grants a right: Surveyor holds 2 and is refused, and the NULL Builder is
    // refused.
    const struct {
        Right right;
        bool granted;
    } cases[] = {
        {Right::Applicant, true},   {Right::Surveyor, false},    {Right::Invoicer, false},
        {Right::Builder, false},    {Right::MasterMeterKeeper, true}, {Right::Repairer, false},
        {Right::MeterReader, true}, {Right::FinanceQuery, false}, {Right::SystemAdmin, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w->hasRight(c.right), c.granted) << static_cast<int>(c.right);
}

TEST_P(FrameTest, TheFirstOfSeveralRowsWithOneNumberIsTheEmployee)
{
    // Two rows share the number "0003"; the first inserted, which holds only the last right, is
    // the one the window reads.
    addEmployee(QStringLiteral("0003"), QStringLiteral("先来"), QStringLiteral("a"), {0, 0, 0, 0, 0, 0, 0, 0, 1});
    addEmployee(QStringLiteral("0003"), QStringLiteral("后到"), QStringLiteral("b"), {1, 1, 1, 1, 1, 1, 1, 1, 0});
    auto w = openWindow(QStringLiteral("0003"));
    EXPECT_EQ(w->OperatorName, QStringLiteral("先来"));
    EXPECT_TRUE(w->hasRight(Right::SystemAdmin));
    EXPECT_FALSE(w->hasRight(Right::Applicant));
}

TEST_P(FrameTest, DisconnectThenLoginAgain)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), quorvel::hashPassword(QStringLiteral("pw")).value());
    auto w = openWindow();
    // Disconnecting closes the connection and blanks every status area except the work area.
    w->disconnectClick();
    EXPECT_FALSE(conn().isOpen());
    EXPECT_EQ(w->statusText(0), QStringLiteral("连接信息：NULL"));
    EXPECT_EQ(w->statusText(1), QStringLiteral("用户信息：NULL"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:NULL"));
    EXPECT_EQ(w->statusText(3), QStringLiteral("工作区域:一水厂"));

    // Relogin shows the login panel and clears whatever was left in the password box.
    w->sEditA3->setText(QStringLiteral("left over"));
    w->reloginClick();
    EXPECT_TRUE(w->loginPanel->isVisible());
    EXPECT_TRUE(w->sEditA3->text().isEmpty());

    // A wrong password shows a prompt, clears the box, and leaves the connection closed.
    w->sEditA3->setText(QStringLiteral("wrong"));
    w->loginClick();
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("你输入的密码不正确，请输入正确的用户密码！"));
    EXPECT_TRUE(w->sEditA3->text().isEmpty());
    EXPECT_FALSE(conn().isOpen());

    // Enter in the password box logs in as "登录" does.
    w->sEditA3->setText(QStringLiteral("pw"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->sEditA3, &enter);
    EXPECT_TRUE(conn().isOpen());
    // The login reopens the connection on the plant database.
    EXPECT_EQ(conn().catalogue(), plantDb());
    EXPECT_EQ(w->statusText(0), QStringLiteral("连接信息：成功连接到服务器"));
    // After a login the user's name appears in brackets, unlike the unbracketed form shown when
    // the window opens.
    EXPECT_EQ(w->statusText(1), QStringLiteral("用户信息：当前用户[张三]"));
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:无任何操作"));
    EXPECT_FALSE(w->loginPanel->isVisible());
}

TEST_P(FrameTest, ReloginWhileConnectedOnlySaysSo)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    auto w = openWindow();
    w->reloginClick();
    ASSERT_EQ(messages().messages.size(), 1u);
    EXPECT_EQ(messages().last().caption, QStringLiteral("用户登录提示"));
    EXPECT_EQ(messages().last().text, QStringLiteral("网络没有断开，不需要重新连接！"));
    EXPECT_EQ(messages().last().icon, quorvel::MsgIcon::Information);
    EXPECT_FALSE(w->loginPanel->isVisible());
}

TEST_P(FrameTest, TheTypedPasswordIsNotTrimmed)
{
    const struct {
        const char* stored;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"secret ", "secret", true},   // the stored value is trimmed
        {"secret", "secret ", false},  // what was typed is not
        {" secret", " secret", false},
        {"Secret", "secret", false},
    };
    // Each case uses its own employee number, "100", "101" and so on, so the cases do not share a
    // row.
    int n = 0;
    for (const auto& c : cases) {
        const QString number = QStringLiteral("10%1").arg(n++);
        addEmployee(number, QStringLiteral("王五"), QString::fromUtf8(c.stored));
        auto w = openWindow(number);
        w->disconnectClick();
        w->reloginClick();
        w->sEditA3->setText(QString::fromUtf8(c.typed));
        w->loginClick();
        EXPECT_EQ(conn().isOpen(), c.accepted) << c.stored << "|" << c.typed;
        // A refused login leaves the connection closed; it is reopened so the next case's insert
        // and the read-back below can run.
        if (!conn().isOpen()) {
            ASSERT_TRUE(conn().open(paramsFor(plantDb())));
        }
        // A plain-text match is replaced by its hash; a refused try changes nothing.
        EXPECT_EQ(quorvel::isPasswordHash(storedPassword(number)), c.accepted) << c.stored;
    }
}

// "登录" replaces a plain-text password it matched by its hash: not when the hash cannot be made (the login
// stands, the plain text stays, the user is told), and never over a password another desk stored meanwhile.
TEST_P(FrameTest, APlainPasswordIsReplacedOnlyByItsHash)
{
    // Each case logs in with "pw" against a stored "pw", and the check that "said" is empty fails
    // if the login showed any box.
    const struct {
        const char* what;
        bool hashFails;
        const char* storedMeanwhile;  // by another desk after the window read the row; empty: none
        const char* said;             // empty: nothing
        const char* stays;            // the stored value afterwards; empty: the hash of "pw"
    } cases[] = {
        {"hash cannot be made", true, "", "密码无法加密，原密码没有改变，下次登录时再加密!", "pw"},
        {"changed meanwhile", false, "neu", "", "neu"},
        {"replaced", false, "", "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString number = QStringLiteral("20%1").arg(n++);
        addEmployee(number, QStringLiteral("王五"), QStringLiteral("pw"));
        auto w = openWindow(number);
        w->disconnectClick();
        // The connection is opened, the password updated and the connection closed again, so the
        // window still holds the row it read earlier and its stored password is stale.
        if (*c.storedMeanwhile) {
            ASSERT_TRUE(conn().open(paramsFor(plantDb())));
            sql(QStringLiteral("update A_职工信息 set 操作密码 = ? where 职工工号 = ?"),
                {QString::fromUtf8(c.storedMeanwhile), number});
            conn().close();
        }
        w->reloginClick();
        w->sEditA3->setText(QStringLiteral("pw"));
        // Clears the earlier boxes, so only what loginClick shows is compared.
        messages().clear();
        {
            // The inner block keeps the hash failure in force only during loginClick; the
            // read-back after it runs without it.
            std::optional<quorvel::PasswordHashesFail> failing;
            if (c.hashFails)
                failing.emplace();
            w->loginClick();
        }
        EXPECT_TRUE(conn().isOpen());
        // The box texts joined by '|'; an empty "said" therefore means no box at all.
        EXPECT_EQ(messages().texts().join(QLatin1Char('|')), QString::fromUtf8(c.said));
        const QString stored = storedPassword(number);
        // An empty "stays" means the stored value must now be a hash that matches "pw".
        if (*c.stays)
            EXPECT_EQ(stored, QString::fromUtf8(c.stays));
        else
            EXPECT_EQ(quorvel::checkPassword(QStringLiteral("pw"), stored), quorvel::PasswordCheck::Match);
    }
}

TEST_P(FrameTest, AboutSetsItsStatusAndOkClosesThePanel)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    auto w = openWindow();
    // The about panel becomes the current panel; OK hides it, and the status keeps the about
    // module's text.
    w->aboutClick();
    EXPECT_TRUE(w->aboutPanel->isVisible());
    EXPECT_EQ(w->CurrentPanel, w->aboutPanel);
    w->cancelClick();
    EXPECT_FALSE(w->aboutPanel->isVisible());
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:关于程序"));
}

TEST_P(FrameTest, PanelsFollowTheWindowsSizeAndLongStatusTextsShowWhole)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    auto w = openWindow();
    // The main box fills the client area, and the dialog is centred inside it.
    auto* main = new QGroupBox(w->clientArea());
    auto* dialog = new QGroupBox(main);
    dialog->resize(300, 200);
    w->fillClientArea(main);
    main->show();
    w->showCentred(dialog, main);
    w->aboutClick();

    // The window is made normal, so the resizes below change its actual size.
    w->showNormal();
    // One size larger and one far smaller than the layout, to test both directions.
    for (const QSize size : {QSize(1200, 900), QSize(200, 150)}) {
        w->resize(size);
        QCoreApplication::processEvents();
        const QWidget* client = w->clientArea();
        EXPECT_EQ(main->geometry(), client->rect()) << size.width();
        // Centring may round by a pixel on each axis, hence a Manhattan distance of at most 2.
        EXPECT_LE((dialog->geometry().center() - main->rect().center()).manhattanLength(), 2) << size.width();
        EXPECT_TRUE(client->rect().contains(w->aboutPanel->geometry())) << size.width();
        EXPECT_TRUE(main->rect().contains(dialog->geometry())) << size.width();
    }

    const QString area = QStringLiteral("工作区域:一个名字很长很长很长的水厂");
    w->setStatusText(3, area);
    // A user text with forty repeated characters, far wider than the 200-pixel window.
    const QString user = QStringLiteral("用户信息：当前用户[") + QString(40, QChar(0x5F20)) + QStringLiteral("]");
    w->setStatusText(1, user);
    w->resize(200, 150);
    QCoreApplication::processEvents();
    // Every status label must be at least as wide as its text, however narrow the window.
    for (QLabel* panel : w->StatusBar1->findChildren<QLabel*>())
        EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(panel->text())) << panel->text().toStdString();
}

TEST_P(FrameTest, AMissingEmployeeRowClosesTheWindowAtOnce)
{
    // Set by the guard if it had to close the window itself.
    bool stuck = false;
    // Safety net only: a window that stayed open would otherwise block the test forever.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TFrm_TEST"))
                w->close();
    });
    guard.start(10000);
    const QString number = QStringLiteral("nobody");
    const QString area = QStringLiteral("一水厂");
    // "nobody" has no employee row, so the modal run should return at once on its own.
    quorvel::runModuleWindow<TestWindow>(&conn(), &number, &area);
    EXPECT_FALSE(stuck);
    // The window closes without a box and leaves the fixture's connection open.
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(conn().isOpen());
}

TEST_P(FrameTest, TheEntryHelperShowsTheWindowModallyUntilClosed)
{
    addEmployee(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    QString seenStatus, seenTitle;
    bool modal = false;
    // A zero-delay timer fires only once the modal loop processes events; it reads the shown
    // window and then closes it through its own close handler.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* window = dynamic_cast<TestWindow*>(w);
            if (!window || !window->isVisible())
                continue;
            seenStatus = window->statusText(1);
            seenTitle = window->windowTitle();
            modal = window->isModal();
            window->closeSystemClick();
        }
    });
    const QString number = QStringLiteral("0001");
    const QString area = QStringLiteral("一水厂");
    quorvel::runModuleWindow<TestWindow>(&conn(), &number, &area);
    EXPECT_EQ(seenStatus, QStringLiteral("用户信息：当前用户张三"));
    EXPECT_EQ(seenTitle, QStringLiteral("Quorvel---测试"));
    // runModuleWindow shows the window modally.
    EXPECT_TRUE(modal);
}

QUORVEL_DB_TEST(FrameTest);

}  // namespace
