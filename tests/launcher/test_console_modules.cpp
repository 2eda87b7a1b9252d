#include <gtest/gtest.h>

#include <QLabel>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

#include "console_fixture.h"

using namespace quorvel::launcher;
using namespace quorvel::launcher::console_test;

namespace {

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

}  // namespace
