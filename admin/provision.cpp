/*
 * Creates, drops and fills databases on either the embedded backend, one file per database, or a
 * PostgreSQL server, chosen by params.server. createAndFill builds on createEmptyDatabase: it
 * opens a fresh connection, runs the schema fill as one step, and drops the database again when
 * the open or the fill fails. The catalogue helpers read and write sysfilename rows in the central
 * database. The employee helpers hash the password before writing through a plant connection the
 * caller owns. Failures come back as false or nullopt, with the reason put in `error` when one is
 * passed.
 */
#include "provision.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlQuery>

#include "quorvel/catalogue.h"
#include "quorvel/outcome.h"
#include "quorvel/passwords.h"
#include "schema.h"

namespace quorvel::admin {

namespace {

// The file is the server's embedded folder, a slash, the catalogue and ".db": catalogue "p1" gives
// folder/p1.db.
QString embeddedFile(const ConnectionParams& params) {
    return ConnectionParams::embeddedFolder(params.server) + QLatin1Char('/') + params.catalogue + QStringLiteral(".db");
}

bool isEmbedded(const ConnectionParams& params) { return ConnectionParams::isEmbeddedServer(params.server); }

// Create and drop call this before a path or server statement is built from the name;
// databaseExists does not.
bool checkName(const ConnectionParams& params, QString* error) {
    if (ConnectionParams::isPlainDatabaseName(params.catalogue)) return true;
    if (error) *error = QStringLiteral("数据库名称[%1]只能由字母、数字、\"_\"和\"-\"组成").arg(params.catalogue);
    return false;
}

template <typename Fill>
bool createAndFill(const ConnectionParams& params, QString* error, Fill fill) {
    // Creation refuses a database that already exists, so the cleanup drop below can only remove
    // one this call made.
    if (!createEmptyDatabase(params, error)) return false;
    Connection conn;
    bool ok = conn.open(params, error) && conn.runStep(fill, error);
    // Closed before the drop so this connection holds no session or file on the database being
    // removed.
    conn.close();
    if (!ok) {
        // The drop's own error is discarded so that `error` keeps the reason the open or fill
        // failed.
        QString ignored;
        dropDatabase(params, &ignored);
    }
    return ok;
}

}  // namespace

bool databaseExists(const ConnectionParams& params) {
    // On the server, existence is judged by whether a connection opens, so an unreachable server
    // or refused login also reads as absent.
    if (isEmbedded(params)) return QFileInfo(embeddedFile(params)).isFile();
    Connection conn;
    const bool ok = conn.open(params);
    conn.close();
    return ok;
}

bool createEmptyDatabase(const ConnectionParams& params, QString* error) {
    if (!checkName(params, error)) return false;
    if (isEmbedded(params)) {
        const QString file = embeddedFile(params);
        // mkpath also succeeds when the folder is already there.
        if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
            if (error) *error = QStringLiteral("不能建立文件夹 %1").arg(QFileInfo(file).absolutePath());
            return false;
        }
        QFile f(file);
        // NewOnly makes the open fail on an existing file; this is what refuses a second creation
        // on the embedded backend.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (error) *error = QStringLiteral("数据库 %1 已经存在或不能建立").arg(file);
            return false;
        }
        f.close();
        // Only the owner may read or write the new file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Several desks may share the folder: write-ahead logging lets readers go on while one writes.
        Connection conn;
        if (conn.open(params, error)) {
            try {
                conn.exec(QStringLiteral("pragma journal_mode=wal"));
            } catch (const DbError&) {
                // Some file systems cannot hold the log; the default journal works there.
            }
        }
        conn.close();
        return true;
    }
    // On the server, the create statement itself refuses a database that already exists.
    return Connection::execOnServer(params, Dialect::forBackend(Backend::Postgres).createDatabaseSql(params.catalogue),
                                    error);
}

bool dropDatabase(const ConnectionParams& params, QString* error) {
    if (!checkName(params, error)) return false;
    if (isEmbedded(params)) {
        const QString file = embeddedFile(params);
        // The log and shared-memory files are removed first, and their results are ignored because
        // they are often absent.
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        // A file that is already gone counts as dropped, so dropping twice succeeds.
        if (QFile::exists(file) && !QFile::remove(file)) {
            if (error) *error = QStringLiteral("不能删除 %1").arg(file);
            return false;
        }
        return true;
    }
    // Our own sessions on the database would block a plain drop, so end them first. A forced drop is no
    // way out: it refuses when an autovacuum worker happens to be busy in the fresh database, while the
    // plain drop stops such a worker itself.
    {
        ConnectionParams maintenance = params;
        // The sessions are ended from the postgres database, because a session on the target would
        // itself keep it in use.
        maintenance.catalogue = QStringLiteral("postgres");
        Connection conn;
        if (conn.open(maintenance, error)) {
            try {
                // Only sessions of the same user are ended, and not this one; the 5000 ms argument
                // lets each termination wait for the session to end.
                conn.exec(QStringLiteral("select pg_terminate_backend(pid, 5000) from pg_stat_activity "
                                         "where datname = ? and usename = current_user and pid <> pg_backend_pid()"),
                          {params.catalogue});
            } catch (const DbError&) {
                // The drop below reports what stays in the way.
            }
        }
        conn.close();
    }
    return Connection::execOnServer(params, Dialect::forBackend(Backend::Postgres).dropDatabaseSql(params.catalogue),
                                    error);
}

bool createCentralDatabase(const ConnectionParams& params, QString* error) {
    return createAndFill(params, error, [](Step& step) { schema::createCentral(step); });
}

bool createPlantDatabase(const ConnectionParams& params, QString* error, int version) {
    // Today's date goes to the seed rows.
    return createAndFill(params, error, [version](Step& step) { schema::createPlant(step, QDate::currentDate(), version); });
}

// There are three results: the holder's name from the first matching row, an empty string when no
// row matches, and nullopt when the open or the query fails.
std::optional<QString> captionHolder(const ConnectionParams& central, const QString& caption, QString* error) {
    Connection conn;
    if (!conn.open(central, error)) return std::nullopt;
    try {
        QSqlQuery row = conn.exec(QStringLiteral("select sjk_Name from sysfilename where sjk_Caption = ?"), {caption});
        if (row.next()) return row.value(0).toString();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return std::nullopt;
    }
    return QString();
}

bool addPlantToCatalogue(const ConnectionParams& central, const QString& caption, const QString& plantDb,
                         QString* error) {
    Connection conn;
    if (!conn.open(central, error)) return false;
    const Outcome added = runRefusable(conn, [&](Step& step) { insertPlant(step, {caption, plantDb}); });
    conn.close();
    // A refused insert leaves the Outcome's text as the reason.
    if (!added.done() && error) *error = added.text;
    return added.done();
}

namespace {

const QString kNotHashed = QStringLiteral("密码无法加密，没有写入密码");

}  // namespace

bool addAdministrator(Connection& plant, const QString& number, const QString& name, const QString& password,
                      QString* error) {
    // The hash is made before any write, so a password that cannot be hashed leaves the table
    // untouched.
    const std::optional<QString> hash = hashPassword(password);
    if (!hash) {
        if (error) *error = kNotHashed;
        return false;
    }
    return plant.runStep(
        [&](Step& step) {
            // All nine rights flags are set to 1, and the phone and address start as empty
            // strings.
            step.exec(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,联系电话,操作密码,家庭住址,勘察人员,施工人员,"
                                     "检修人员,抄表人员,开票人员,总表维护,申请人员,财务查询,系统管理) "
                                     "values(?,?,'',?,'',1,1,1,1,1,1,1,1,1)"),
                      {number, name, *hash});
        },
        error);
}

bool setEmployeePassword(Connection& plant, const QString& number, const QString& password, QString* error) {
    const std::optional<QString> hash = hashPassword(password);
    if (!hash) {
        if (error) *error = kNotHashed;
        return false;
    }
    int rows = 0;
    const bool ok = plant.runStep(
        [&](Step& step) {
            step.exec(QStringLiteral("update A_职工信息 set 操作密码=? where 职工工号=?"), {*hash, number});
            // The count is read inside the step, right after the update that produced it.
            rows = step.rowsAffected();
        },
        error);
    // A step that succeeds but matches no row still fails, so an unknown number is reported rather
    // than passed over.
    if (ok && rows == 0) {
        if (error) *error = QStringLiteral("没有工号为[%1]的职工").arg(number);
        return false;
    }
    return ok;
}

QString generatePassword() {
    // No look-alike characters: the password is read off a terminal and typed.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 12; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return out;
}

}  // namespace quorvel::admin
