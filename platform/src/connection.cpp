#include "quorvel/connection.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include "quorvel/messages.h"
#include "quorvel/paged_list_model.h"
#include "quorvel/settings.h"

namespace quorvel {

namespace {

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("quorvel-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// An embedded desk waits this long for another desk's step (the longest, generating a plan over 500,000
// customers, takes seconds) before it is told to try again.
constexpr int kBusyTimeoutMs = 120000;

QString errorText(const QSqlError& error) {
    // The server's codes of a deadlock and of a serialisation failure: nothing of the step stays, and the
    // same step tried again goes through.
    const QString state = error.nativeErrorCode();
    if (state == QLatin1String("40P01") || state == QLatin1String("40001")) return QString::fromUtf8(kConflictText);
    QString text = error.databaseText();
    if (text.isEmpty()) text = error.text();
    if (text.isEmpty()) text = error.driverText();
    text = text.trimmed();
    if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked")))
        return QString::fromUtf8(kBusyText);
    return text;
}

// Typed or pasted NUL characters are dropped here, once for every statement.
void bindAll(QSqlQuery& q, const QVariantList& params) {
    for (const QVariant& p : params) q.addBindValue(withoutNul(p));
}

// Statements without values run unprepared: PostgreSQL cannot prepare DDL.
// `whole`: the server's driver reads a forward-only select row by row, and an error the server sends after
// the first rows (a lock further on met another desk) would be dropped when the next statement is sent,
// leaving that one to fail in the stopped transaction. A step's select takes its whole result, or its error,
// before it returns.
QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& params, int* rows = nullptr,
              bool whole = false) {
    QSqlQuery q(db);
    q.setForwardOnly(!(whole && db.driverName() == QLatin1String("QPSQL")));
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            bindAll(q, params);
            ok = q.exec();
        }
    }
    if (!ok) throw DbError(errorText(q.lastError()));
    if (rows) *rows = q.numRowsAffected();
    return q;
}

QVariant firstValue(QSqlQuery q) { return q.next() ? q.value(0) : QVariant(); }

// Splits "host" or "host:port".
void splitServer(const QString& server, QString* host, int* port) {
    *host = server;
    *port = -1;
    const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int p = server.mid(colon + 1).toInt(&ok);
        if (ok) {
            *host = server.left(colon);
            *port = p;
        }
    }
}

void configurePostgres(QSqlDatabase& db, const ConnectionParams& params) {
    QString host;
    int port;
    splitServer(params.server, &host, &port);
    db.setHostName(host);
    if (port > 0) db.setPort(port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.catalogue);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    // numeric columns arrive as text, so money stays exact.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

}  // namespace

QVariant withoutNul(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return value;
    QString text = value.toString();
    if (!text.contains(QChar(0))) return value;
    text.remove(QChar(0));
    return text;
}

QString centralDatabaseName() {
    const QString env = qEnvironmentVariable("QUORVEL_CENTRAL_DB");
    return env.isEmpty() ? QString::fromLatin1(kCentralDatabase) : env;
}

DbError::DbError(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

bool ConnectionParams::isEmbeddedServer(const QString& server) {
    return server.startsWith(QLatin1Char('/')) || server.startsWith(QStringLiteral("./")) ||
           server.startsWith(QLatin1Char('~'));
}

QString ConnectionParams::embeddedFolder(const QString& server) {
    QString folder = server;
    if (folder.startsWith(QLatin1Char('~'))) folder = QDir::homePath() + folder.mid(1);
    return QDir::cleanPath(QDir(folder).absolutePath());
}

bool ConnectionParams::isPlainDatabaseName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return plain.match(name).hasMatch();
}

namespace {

// A step over a large plant runs the same few updates once per master meter or per reading: preparing them
// again each time costs as much as running them (and three round trips on the server). Only statements that
// return no rows are kept, so no caller can still be reading a kept statement when it runs again.
constexpr int kKeptStatements = 128;

bool keepsPrepared(const QString& sql) {
    const QString head = sql.left(7).trimmed().toLower();
    return (head == QLatin1String("update") || head == QLatin1String("insert") || head == QLatin1String("delete")) &&
           !sql.contains(QLatin1String("returning"), Qt::CaseInsensitive);
}

}  // namespace

QSqlQuery Step::exec(const QString& sql, const QVariantList& params) {
    if (kept_ && !params.isEmpty() && keepsPrepared(sql)) return execPrepared(sql, params, KeptStatements::Plans::Fresh);
    return run(db_, sql, params, &lastRows_, true);
}

QSqlQuery& Step::keptStatement(const QString& sql, KeptStatements::Plans plans) {
    // The server plans each run of a kept statement afresh unless it finds its rows by a key: a plan made
    // for one master meter or one state would misjudge another's rows. The setting is the session's, so
    // it changes only when the kind of statement does.
    if (kept_->plans != plans && db_.driverName() == QLatin1String("QPSQL")) {
        QSqlQuery set(db_);
        if (!set.exec(plans == KeptStatements::Plans::Reused ? QStringLiteral("set plan_cache_mode = auto")
                                                             : QStringLiteral("set plan_cache_mode = force_custom_plan")))
            throw DbError(errorText(set.lastError()));
        kept_->plans = plans;
    }
    auto& statements = kept_->statements;
    auto kept = statements.find(sql);
    if (kept == statements.end()) {
        if (statements.size() >= kKeptStatements) statements.clear();
        QSqlQuery q(db_);
        // As run's `whole`: a lookup's row, or its error, before it returns.
        q.setForwardOnly(db_.driverName() != QLatin1String("QPSQL"));
        if (!q.prepare(sql)) throw DbError(errorText(q.lastError()));
        kept = statements.emplace(sql, std::move(q));
    }
    return *kept;
}

QSqlQuery Step::execPrepared(const QString& sql, const QVariantList& params, KeptStatements::Plans plans) {
    QSqlQuery& q = keptStatement(sql, plans);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, withoutNul(params[i]));
    const bool ok = q.exec();
    const QString error = ok ? QString() : errorText(q.lastError());
    lastRows_ = ok ? q.numRowsAffected() : 0;
    // Done with: SQLite does not commit while a statement is still open.
    q.finish();
    if (!ok) throw DbError(error);
    return QSqlQuery(db_);
}

void Step::execByKey(const QString& sql, const QVariantList& params) {
    if (!kept_) {
        run(db_, sql, params, &lastRows_, true);
        return;
    }
    execPrepared(sql, params, KeptStatements::Plans::Reused);
}

QSqlRecord Step::lookup(const QString& sql, const QVariantList& params) {
    if (!kept_) {
        QSqlQuery q = run(db_, sql, params, &lastRows_, true);
        return q.next() ? q.record() : QSqlRecord();
    }
    QSqlQuery& q = keptStatement(sql, KeptStatements::Plans::Reused);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, withoutNul(params[i]));
    if (!q.exec()) {
        const QString error = errorText(q.lastError());
        q.finish();
        throw DbError(error);
    }
    // The row is copied out and the statement finished at once, so the next run finds it free.
    QSqlRecord row = q.next() ? q.record() : QSqlRecord();
    q.finish();
    return row;
}

QVariant Step::scalar(const QString& sql, const QVariantList& params) { return firstValue(exec(sql, params)); }

Connection::Connection() : name_(nextConnectionName()) {}

Connection::~Connection() {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(name_, false); }

bool Connection::connectStep(const QString& catalogue, QString* error) {
    close();
    const DatabaseSettings settings = DatabaseSettings::load();
    return open({settings.server, settings.user, settings.password, catalogue}, error);
}

bool Connection::open(const ConnectionParams& params, QString* error) {
    close();
    params_ = params;
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (params.server.isEmpty()) return fail(QStringLiteral("没有设置服务器地址"));

    const Backend wanted = ConnectionParams::isEmbeddedServer(params.server) ? Backend::Sqlite : Backend::Postgres;
    const QString driver = wanted == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).driverName() != driver)
        QSqlDatabase::removeDatabase(name_);
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(driver, name_);
    if (!db.isValid()) return fail(QStringLiteral("数据库驱动 %1 不可用").arg(driver));
    backend_ = wanted;

    if (wanted == Backend::Sqlite) {
        // The catalogue names a file in the data folder: only a plain name may do that.
        if (!ConnectionParams::isPlainDatabaseName(params.catalogue))
            return fail(QStringLiteral("数据库名称[%1]不正确").arg(params.catalogue));
        const QString file = ConnectionParams::embeddedFolder(params.server) + QLatin1Char('/') + params.catalogue +
                             QStringLiteral(".db");
        // Opening never creates a missing database.
        if (!QFileInfo(file).isFile()) return fail(QStringLiteral("数据库[%1]不存在").arg(file));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    } else {
        configurePostgres(db, params);
    }
    if (!db.open()) return fail(errorText(db.lastError()));
    if (wanted == Backend::Sqlite) {
        // Work lists and sorts stay in memory. The page cache keeps the engine's own size: a commit looks
        // through the whole cache, and a step per master meter or per payment commits often.
        QSqlQuery tune(db);
        if (!tune.exec(QStringLiteral("pragma temp_store=memory"))) return fail(errorText(tune.lastError()));
    } else {
        // Kept statements are planned for the values of each run, as statements prepared afresh are, unless
        // they find their rows by a key (see Step::lookup).
        QSqlQuery tune(db);
        if (!tune.exec(QStringLiteral("set plan_cache_mode = force_custom_plan"))) return fail(errorText(tune.lastError()));
        kept_.plans = KeptStatements::Plans::Fresh;
    }
    return true;
}

void Connection::close() {
    for (const QPointer<QSqlQueryModel>& model : models_)
        if (model) model->clear();
    models_.clear();
    kept_.statements.clear();
    kept_.plans = KeptStatements::Plans::Unknown;
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
}

bool Connection::isOpen() const { return QSqlDatabase::contains(name_) && database().isOpen(); }

QSqlQuery Connection::exec(const QString& sql, const QVariantList& params) {
    if (!isOpen()) throw DbError(QStringLiteral("连接没有打开"));
    return run(database(), sql, params);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) { return firstValue(exec(sql, params)); }

bool Connection::runStep(const std::function<void(Step&)>& body, QString* error) {
    if (!isOpen()) {
        if (error) *error = QStringLiteral("连接没有打开");
        return false;
    }
    QSqlDatabase db = database();
    bool begun;
    if (backend_ == Backend::Sqlite) {
        // Desks sharing an embedded folder: take the write lock at the start (waiting up to the busy
        // timeout) rather than failing when a step that began reading starts to write.
        QSqlQuery begin(db);
        begun = begin.exec(QStringLiteral("begin immediate"));
        if (!begun && error) *error = errorText(begin.lastError());
    } else {
        begun = db.transaction();
        if (!begun && error) *error = errorText(db.lastError());
    }
    if (!begun) return false;
    try {
        Step step(db, &kept_);
        body(step);
        if (!db.commit()) throw DbError(errorText(db.lastError()));
        return true;
    } catch (const std::exception& e) {
        db.rollback();
        // A setting changed in the step goes back with it.
        kept_.plans = KeptStatements::Plans::Unknown;
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool Connection::runStepOrReport(const std::function<void(Step&)>& body) {
    QString message;
    if (runStep(body, &message)) return true;
    Messages::error(message);
    return false;
}

void Connection::setModelQuery(QSqlQueryModel* model, const QString& sql, const QVariantList& params) {
    if (!isOpen()) throw DbError(QStringLiteral("连接没有打开"));
    QSqlQuery q(database());
    // A list model scrolls back and forth; it fetches its rows lazily as the view needs them.
    bool ok = q.prepare(sql);
    if (ok) {
        bindAll(q, params);
        ok = q.exec();
    }
    if (!ok) throw DbError(errorText(q.lastError()));
    if (auto* paged = qobject_cast<PagedListModel*>(model))
        paged->setPlainQuery(std::move(q));
    else
        model->setQuery(std::move(q));
    registerModel(model);
}

void Connection::registerModel(QSqlQueryModel* model) {
    for (const QPointer<QSqlQueryModel>& known : models_)
        if (known == model) return;
    models_.append(model);
}

bool Connection::execOnServer(const ConnectionParams& params, const QString& sql, QString* error) {
    const QString name = nextConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ConnectionParams maintenance = params;
        maintenance.catalogue = QStringLiteral("postgres");
        configurePostgres(db, maintenance);
        if (!db.open()) {
            if (error) *error = errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error) *error = errorText(q.lastError());
            q.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}  // namespace quorvel
