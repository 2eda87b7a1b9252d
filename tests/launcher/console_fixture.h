#pragma once
// The console over a plant of the catalogue with one employee, and the modal dialogs it opens. One suite over
// test_console*.cpp: its tests share this one fixture class.
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

#include "console_window.h"
#include "db_fixture.h"
#include "dialogs.h"
#include "provision.h"
#include "quorvel/catalogue.h"
#include "quorvel/connection.h"

namespace quorvel::launcher::console_test {

inline const QString kPlant = QStringLiteral("一水厂");
inline const QString kConnectFailureText = QStringLiteral("请检查网络连接收否正确，或者你输入服务器地址是否正确");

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

}  // namespace quorvel::launcher::console_test
