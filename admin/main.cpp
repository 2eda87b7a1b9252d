// quorvel-admin: creates the central and plant databases, adds plants, sets passwords, applies upgrades
// and fills demo plants. The console itself never creates a database.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <cstdio>

#include "provision.h"
#include "quorvel/connection.h"
#include "quorvel/settings.h"
#include "quorvel/texts.h"
#include "schema.h"
#if __has_include("demo.h")
#include "demo.h"
// Defined only when demo.h is present; without it the demo command reports that it is not built.
#define QUORVEL_HAVE_DEMO 1
#endif

using namespace quorvel;

namespace {

void say(const QString& text) { std::printf("%s\n", text.toUtf8().constData()); }
// Writes to standard error with the program prefix and returns 1, so a command can return it as
// its exit code.
int fail(const QString& text) {
    std::fprintf(stderr, "quorvel-admin: %s\n", text.toUtf8().constData());
    return 1;
}

// Where the databases are: --server/--user (password from QUORVEL_DB_PASSWORD) or the embedded folder
// <home>/data.
ConnectionParams serverParams(const QCommandLineParser& args) {
    ConnectionParams p;
    // --server takes precedence; the database password comes only from the environment, never from
    // the command line.
    if (args.isSet(QStringLiteral("server"))) {
        p.server = args.value(QStringLiteral("server"));
        p.user = args.value(QStringLiteral("user"));
        p.password = qEnvironmentVariable("QUORVEL_DB_PASSWORD");
    } else {
        const DatabaseSettings settings = DatabaseSettings::load();
        // A settings file that names a server is used whole unless --data asks for an embedded
        // folder; its catalogue is left empty for the caller to set.
        if (!settings.server.isEmpty() && !args.isSet(QStringLiteral("data"))) return {settings.server, settings.user, settings.password, {}};
        // In the embedded case the server field holds the data folder's absolute path.
        p.server = args.isSet(QStringLiteral("data")) ? QDir(args.value(QStringLiteral("data"))).absolutePath()
                                                     : quorvelHome() + QStringLiteral("/data");
    }
    return p;
}

// Takes the parameters by value and returns a copy naming one database, so the caller's set is
// unchanged.
ConnectionParams withCatalogue(ConnectionParams p, const QString& catalogue) {
    p.catalogue = catalogue;
    return p;
}

// The caption names the plant at every login: one another plant holds would leave one of the two unreachable.
int createPlant(const ConnectionParams& server, const QString& givenCaption, const QString& plantDb) {
    QString error;
    const QString caption = trimBlanks(givenCaption);
    if (caption.isEmpty()) return fail(QStringLiteral("请用 --plant-caption 给出水厂名称"));
    const ConnectionParams central = withCatalogue(server, centralDatabaseName());
    // No result means the lookup failed; an empty name means no plant holds the caption yet.
    const std::optional<QString> holder = admin::captionHolder(central, caption, &error);
    if (!holder) return fail(error);
    if (!holder->isEmpty())
        return fail(QStringLiteral("水厂名称[%1]已经对应数据库[%2]，请用 --plant-caption 另给一个名称").arg(caption, *holder));
    const ConnectionParams plant = withCatalogue(server, plantDb);
    // An existing database is never reused or overwritten.
    if (admin::databaseExists(plant)) return fail(QStringLiteral("数据库[%1]已经存在").arg(plantDb));
    // Only a generated password is printed; one from the environment is referred to by its
    // variable name.
    QString password = qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD");
    const bool generated = password.isEmpty();
    if (generated) password = admin::generatePassword();
    if (!admin::createPlantDatabase(plant, &error)) return fail(error);
    Connection conn;
    // The administrator is added only if the open succeeds, and the connection is closed before
    // the catalogue is touched.
    bool ok = conn.open(plant, &error) &&
              admin::addAdministrator(conn, QStringLiteral("0001"), QStringLiteral("管理员"), password, &error);
    conn.close();
    // The plant is catalogued last, so a login never meets a plant half made.
    ok = ok && admin::addPlantToCatalogue(central, caption, plantDb, &error);
    // Any failure after the database was made drops it again; a drop error is ignored, so the
    // first error is the one reported.
    if (!ok) {
        QString ignored;
        admin::dropDatabase(plant, &ignored);
        return fail(error);
    }
    say(QStringLiteral("已建立水厂[%1]，数据库 %2").arg(caption, plantDb));
    say(QStringLiteral("登录：水厂 %1，职工工号 0001，密码 %2")
            .arg(caption, generated ? password : QStringLiteral("(QUORVEL_ADMIN_PASSWORD)")));
    return 0;
}

int cmdInit(const QCommandLineParser& args) {
    const ConnectionParams server = serverParams(args);
    const ConnectionParams central = withCatalogue(server, centralDatabaseName());
    QString error;
    // An existing central database is reused, while createPlant still refuses a plant database
    // that already exists.
    if (!admin::databaseExists(central)) {
        if (!admin::createCentralDatabase(central, &error)) return fail(error);
        say(QStringLiteral("已建立中心数据库 %1").arg(central.catalogue));
    }
    const QString caption = args.value(QStringLiteral("plant-caption"));
    const QString plantDb = args.value(QStringLiteral("plant-db"));
    if (int rc = createPlant(server, caption, plantDb)) return rc;

    // The console finds the databases through the settings file.
    DatabaseSettings settings = DatabaseSettings::load();
    // A settings file that already names a server is left as it is; in the embedded case the
    // server saved here is the data folder path.
    if (settings.server.isEmpty()) {
        settings = {server.server, server.user, server.password};
        if (!settings.save()) return fail(QStringLiteral("不能写设置文件 %1").arg(settingsFilePath()));
        say(QStringLiteral("设置文件 %1 已写入服务器地址").arg(settingsFilePath()));
    }
    return 0;
}

// A further plant is named by its administrator: a made-up caption would stay, as nothing renames one.
int cmdAddPlant(const QCommandLineParser& args) {
    // The option has a default that init uses, so add-plant checks that it was given explicitly.
    if (!args.isSet(QStringLiteral("plant-caption"))) return fail(QStringLiteral("请用 --plant-caption 给出新水厂的名称"));
    return createPlant(serverParams(args), args.value(QStringLiteral("plant-caption")),
                       args.value(QStringLiteral("plant-db")));
}

int cmdSetPassword(const QCommandLineParser& args) {
    QString password = qEnvironmentVariable("QUORVEL_ADMIN_PASSWORD");
    const bool generated = password.isEmpty();
    if (generated) password = admin::generatePassword();
    Connection conn;
    QString error;
    const QString number = args.value(QStringLiteral("number"));
    // Opens the plant named by --plant-db, resolving the server in the same way as the other
    // commands.
    if (!conn.open(withCatalogue(serverParams(args), args.value(QStringLiteral("plant-db"))), &error) ||
        !admin::setEmployeePassword(conn, number, password, &error))
        return fail(error);
    say(generated ? QStringLiteral("职工工号 %1 的新密码：%2").arg(number, password)
                  : QStringLiteral("职工工号 %1 的密码已更改").arg(number));
    return 0;
}

// Upgrades the database the connection is open on; says so only when it had migrations to apply.
bool upgradeDatabase(Connection& conn, QString* error) {
    int before = 0;
    try {
        // recordedVersion reports failure by throwing DbError and upgrade by its return value;
        // both paths end in error.
        before = schema::recordedVersion(conn);
    } catch (const DbError& e) {
        *error = e.message();
        return false;
    }
    if (!schema::upgrade(conn, error)) return false;
    // before is read ahead of the upgrade, so an unchanged version means nothing was applied and
    // nothing is printed.
    if (before != schema::currentVersion())
        say(QStringLiteral("%1: 已从第 %2 版升级到第 %3 版").arg(conn.catalogue()).arg(before).arg(schema::currentVersion()));
    return true;
}

int cmdUpgrade(const QCommandLineParser& args) {
    const ConnectionParams server = serverParams(args);
    // run.sh upgrades the databases of the home it manages; a server's are for its administrator.
    if (args.isSet(QStringLiteral("only-embedded")) && !ConnectionParams::isEmbeddedServer(server.server)) return 0;
    QStringList plants;
    {
        Connection central;
        QString error;
        // The central database is upgraded before its list of plant databases is read.
        if (!central.open(withCatalogue(server, centralDatabaseName()), &error) || !upgradeDatabase(central, &error))
            return fail(error);
        try {
            // distinct, so a database listed more than once is upgraded only once.
            QSqlQuery q = central.exec(QStringLiteral("select distinct sjk_Name from sysfilename"));
            while (q.next()) plants << q.value(0).toString();
        } catch (const DbError& e) {
            return fail(e.message());
        }
        central.close();
    }
    // A plant that fails keeps none of the others from their upgrade.
    bool ok = true;
    // Each plant gets its own connection; a failure is printed and remembered but the loop goes
    // on, and the exit code becomes 1.
    for (const QString& plant : plants) {
        Connection conn;
        QString error;
        if (!conn.open(withCatalogue(server, plant), &error) || !upgradeDatabase(conn, &error)) {
            fail(QStringLiteral("%1: %2").arg(plant, error));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

int cmdDemo(const QCommandLineParser& args) {
#ifdef QUORVEL_HAVE_DEMO
    demo::DemoOptions options;
    bool ok = true;
    // Each parse that runs resets ok, and an unset option leaves it true, so every check follows
    // its own parse.
    if (args.isSet(QStringLiteral("customers"))) options.customers = args.value(QStringLiteral("customers")).toInt(&ok);
    if (!ok) return fail(QStringLiteral("--customers: 不是整数"));
    if (args.isSet(QStringLiteral("master-meters")))
        options.masterMeters = args.value(QStringLiteral("master-meters")).toInt(&ok);
    if (!ok) return fail(QStringLiteral("--master-meters: 不是整数"));
    if (args.isSet(QStringLiteral("seed"))) options.seed = args.value(QStringLiteral("seed")).toUInt(&ok);
    if (!ok) return fail(QStringLiteral("--seed: 不是整数"));
    Connection conn;
    QString error;
    if (!conn.open(withCatalogue(serverParams(args), args.value(QStringLiteral("plant-db"))), &error) ||
        !demo::fillDemoPlant(conn, options, &error))
        return fail(error);
    // Reports the requested customer count.
    say(QStringLiteral("演示数据已生成：%1 户").arg(options.customers));
    return 0;
#else
    Q_UNUSED(args);
    return fail(QStringLiteral("demo is not built"));
#endif
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-admin"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Quorvel database administration.\n\n"
        "Commands:\n"
        "  init          create the central database (when missing) and one plant with an administrator\n"
        "  add-plant     create one more plant database and add it to the catalogue (--plant-caption required)\n"
        "  set-password  set an employee's password (QUORVEL_ADMIN_PASSWORD, or a generated one)\n"
        "  upgrade       apply schema migrations to the central and every catalogued plant database (prints\n"
        "                only what it upgraded)\n"
        "  demo          fill a plant with a demonstration register\n\n"
        "Embedded databases live in <home>/data unless the settings file names a server; --server host[:port]\n"
        "--user U uses PostgreSQL, with the password in QUORVEL_DB_PASSWORD."));
    args.addHelpOption();
    args.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init | add-plant | set-password | upgrade | demo"));
    args.addOptions({
        {QStringLiteral("home"), QStringLiteral("Folder of the settings file (default $QUORVEL_HOME or ~/.config/quorvel)."), QStringLiteral("dir")},
        {QStringLiteral("data"), QStringLiteral("Folder of the embedded databases (default <home>/data)."), QStringLiteral("dir")},
        {QStringLiteral("server"), QStringLiteral("PostgreSQL server host[:port]."), QStringLiteral("host")},
        {QStringLiteral("user"), QStringLiteral("PostgreSQL login."), QStringLiteral("user")},
        {QStringLiteral("plant-caption"),
         QStringLiteral("Display name of the plant, held by no other plant (init: default 自来水厂; add-plant: required)."),
         QStringLiteral("text"), QStringLiteral("自来水厂")},
        {QStringLiteral("plant-db"), QStringLiteral("Database name of the plant."), QStringLiteral("name"), QStringLiteral("plant")},
        {QStringLiteral("number"), QStringLiteral("Employee number."), QStringLiteral("number"), QStringLiteral("0001")},
        {QStringLiteral("customers"), QStringLiteral("Demo customers."), QStringLiteral("n")},
        {QStringLiteral("master-meters"), QStringLiteral("Demo master meters."), QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Demo random seed."), QStringLiteral("s")},
        {QStringLiteral("only-embedded"), QStringLiteral("upgrade: only when the databases are embedded; a server is left alone.")},
    });
    args.process(app);
    // Set before ensureSettingsFile, so the settings file is looked for under the given home.
    if (args.isSet(QStringLiteral("home"))) qputenv("QUORVEL_HOME", QDir(args.value(QStringLiteral("home"))).absolutePath().toUtf8());
    ensureSettingsFile();

    const QStringList positional = args.positionalArguments();
    // value(0) is empty when no command is given, which falls through to the help.
    const QString command = positional.value(0);
    if (command == QLatin1String("init")) return cmdInit(args);
    if (command == QLatin1String("add-plant")) return cmdAddPlant(args);
    if (command == QLatin1String("set-password")) return cmdSetPassword(args);
    if (command == QLatin1String("upgrade")) return cmdUpgrade(args);
    if (command == QLatin1String("demo")) return cmdDemo(args);
    // Prints the help and exits with status 2 for a missing or unknown command.
    args.showHelp(2);
}
