// quorvel-admin: a caption names one plant, and a password is stored only as its hash.
#include <QCoreApplication>
#include <QProcess>
#include <functional>
#include <optional>

#include "db_fixture.h"
#include "provision.h"
#include "quorvel/passwords.h"

namespace quorvel::test {
namespace {

// Its SetUp adds kHeld to the central catalogue, pointing at the fixture's plant, so every test
// starts with one caption already taken.
class AdminTest : public DbTest {
protected:
    const QString kHeld = QStringLiteral("一水厂");

    void SetUp() override {
        DbTest::SetUp();
        // Skips registering the plant when the base setup failed fatally, since there would then
        // be no databases to register.
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(admin::addPlantToCatalogue(paramsFor(centralDb()), kHeld, plantDb(), &error)) << error.toStdString();
    }

    // Runs quorvel-admin on the test's databases; returns its exit code and what it said.
    std::pair<int, QString> run(QStringList args) {
        // The connection arguments come from the plant's params: server and user on PostgreSQL,
        // the data location on SQLite. Passwords go through the environment instead.
        const ConnectionParams server = paramsFor(plantDb());
        if (backend() == Backend::Postgres)
            args << QStringLiteral("--server") << server.server << QStringLiteral("--user") << server.user;
        else
            args << QStringLiteral("--data") << server.server;
        QProcess admin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVEL_HOME"), home());
        env.insert(QStringLiteral("QUORVEL_CENTRAL_DB"), centralDb());
        env.insert(QStringLiteral("QUORVEL_DB_PASSWORD"), server.password);
        env.insert(QStringLiteral("QUORVEL_ADMIN_PASSWORD"), QStringLiteral("secret-1"));
        admin.setProcessEnvironment(env);
        admin.start(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvel-admin"), args);
        // Waits up to two minutes, and joins both output streams into one text, so callers see
        // every line whichever stream it went to.
        EXPECT_TRUE(admin.waitForFinished(120000));
        return {admin.exitCode(), QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError())};
    }

    // Lists the catalogue as caption=database lines sorted by caption, read on a connection of its
    // own.
    QStringList catalogue() {
        Connection central;
        EXPECT_TRUE(central.open(paramsFor(centralDb())));
        QSqlQuery q = central.exec(QStringLiteral("select sjk_Caption, sjk_Name from sysfilename order by sjk_Caption"));
        QStringList rows;
        while (q.next()) rows << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return rows;
    }
};

// add-plant names the new plant by a caption no plant holds: none given or one held is refused in words before
// any database is made.
TEST_P(AdminTest, AddPlantTakesOnlyACaptionNoPlantHolds) {
    const QString fresh = plantDb() + QStringLiteral("add");
    // Each case gives the arguments after add-plant, the first line expected and whether the
    // database gets made; the exit code must be 0 when it is made and 1 when refused. The second
    // caption has spaces around it and is still refused as held.
    const struct {
        QStringList args;
        QString says;  // the first line
        bool made;
    } cases[] = {
        {{QStringLiteral("--plant-db"), fresh}, QStringLiteral("quorvel-admin: 请用 --plant-caption 给出新水厂的名称"), false},
        {{QStringLiteral("--plant-caption"), QStringLiteral(" 一水厂 "), QStringLiteral("--plant-db"), fresh},
         QStringLiteral("quorvel-admin: 水厂名称[一水厂]已经对应数据库[%1]，请用 --plant-caption 另给一个名称").arg(plantDb()),
         false},
        {{QStringLiteral("--plant-caption"), QStringLiteral("二水厂"), QStringLiteral("--plant-db"), fresh},
         QStringLiteral("已建立水厂[二水厂]，数据库 %1").arg(fresh), true},
    };
    // The cases share one fresh name and run in order, so both refusals must leave no database
    // before the third run makes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto [code, said] = run(QStringList{QStringLiteral("add-plant")} + c.args);
        EXPECT_EQ(code, c.made ? 0 : 1);
        // Only the first line of the output is compared.
        EXPECT_EQ(said.section(QLatin1Char('\n'), 0, 0), c.says);
        EXPECT_EQ(admin::databaseExists(paramsFor(fresh)), c.made);
    }
    // Afterwards the catalogue holds just the held plant and 二水厂, so the refused runs wrote no
    // row; the database that was made is then dropped, with its error ignored.
    EXPECT_EQ(catalogue(), (QStringList{kHeld + QLatin1Char('=') + plantDb(), QStringLiteral("二水厂=") + fresh}));
    QString ignored;
    admin::dropDatabase(paramsFor(fresh), &ignored);
}

// A password that cannot be hashed is never stored: the step fails in words and the stored one stays; a number
// nobody holds changes nothing either.
TEST_P(AdminTest, PasswordStepsStoreOnlyAHash) {
    // Gives 0001 a stored password of old before the cases, and keeps that stored text to compare
    // with after each failed step.
    ASSERT_TRUE(admin::addAdministrator(conn(), QStringLiteral("0001"), QStringLiteral("管理员"), QStringLiteral("old"), nullptr));
    const auto stored = [&](const char* number) {
        return scalar(QStringLiteral("select 操作密码 from A_职工信息 where 职工工号 = ?"), {QString::fromLatin1(number)});
    };
    const QString before = stored("0001").toString();
    const struct {
        const char* what;
        bool hashFails;
        std::function<bool(QString*)> step;
        QString error;  // empty: done
    } cases[] = {
        {"set-password, hash cannot be made", true,
         [&](QString* e) { return admin::setEmployeePassword(conn(), QStringLiteral("0001"), QStringLiteral("new"), e); },
         QStringLiteral("密码无法加密，没有写入密码")},
        {"init's administrator, hash cannot be made", true,
         [&](QString* e) { return admin::addAdministrator(conn(), QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("new"), e); },
         QStringLiteral("密码无法加密，没有写入密码")},
        {"set-password, nobody holds the number", false,
         [&](QString* e) { return admin::setEmployeePassword(conn(), QStringLiteral("0009"), QStringLiteral("new"), e); },
         QStringLiteral("没有工号为[0009]的职工")},
        {"set-password", false,
         [&](QString* e) { return admin::setEmployeePassword(conn(), QStringLiteral("0001"), QStringLiteral("new"), e); },
         QString()},
    };
    // The cases run in order and the successful set-password comes last, because after it 0001's
    // password matches new, which every earlier case checks has not happened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // A PasswordHashesFail exists only while a hashFails step runs. reset() ends it before the
        // checks, so reading and checking the stored password run without it.
        std::optional<PasswordHashesFail> failing;
        if (c.hashFails) failing.emplace();
        // A step's result must be true exactly when no error is expected, and the error text must
        // match word for word.
        EXPECT_EQ(c.step(&error), c.error.isEmpty());
        failing.reset();
        EXPECT_EQ(error, c.error);
        // No row for 0002 may exist after any case, including the one whose hash failed while
        // adding it.
        EXPECT_FALSE(stored("0002").isValid());
        // The stored password must match new only after the successful case; in every failing case
        // it stays the text recorded before.
        EXPECT_EQ(checkPassword(QStringLiteral("new"), stored("0001").toString()) == PasswordCheck::Match, c.error.isEmpty());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(stored("0001").toString(), before);
        }
    }
}

QUORVEL_DB_TEST(AdminTest);

}  // namespace
}  // namespace quorvel::test
