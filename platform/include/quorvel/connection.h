#pragma once
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

#include "quorvel/dialect.h"
#include "quorvel/export.h"

class QSqlQueryModel;

namespace quorvel {

// A failed statement; what() is the database's message (UTF-8).
class QUORVEL_API DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// Where the databases are. `server` is a folder for the embedded databases (it starts with "/", "./" or
// "~") or a PostgreSQL server "host" or "host:port"; empty fails to connect, as the original does.
struct QUORVEL_API ConnectionParams {
    QString server;
    QString user;
    QString password;
    QString catalogue;  // database name: kelmasys or a plant's sjk_Name

    static bool isEmbeddedServer(const QString& server);
    // Folder of the embedded databases, "~" expanded.
    static QString embeddedFolder(const QString& server);
    // A database name that may become a file name: letters, digits, "_" and "-".
    static bool isPlainDatabaseName(const QString& name);
};

inline constexpr const char* kCentralDatabase = "kelmasys";
// What a desk is told when another desk holds the embedded databases longer than it waits.
inline constexpr const char* kBusyText = "另一台电脑正在处理数据，请稍后再试！";
// What a desk is told when the server stopped its step for another desk's step on the same rows (a deadlock
// or a serialisation failure): the step was rolled back whole.
inline constexpr const char* kConflictText = "其他用户正在修改相同的数据,本次操作没有保存,请重试!";
// The central catalogue's database: kelmasys, or $QUORVEL_CENTRAL_DB where one server holds several
// systems (the tests use it to give every test a fresh catalogue).
QUORVEL_API QString centralDatabaseName();

// A bound value as it may reach a database: text without NUL characters (PostgreSQL cuts a statement
// there); every other value as it is.
QUORVEL_API QVariant withoutNul(const QVariant& value);

// A connection's prepared statements, kept from one step to the next, and how the server plans their runs.
struct KeptStatements {
    enum class Plans { Unknown, Fresh, Reused };
    QHash<QString, QSqlQuery> statements;
    Plans plans = Plans::Unknown;
};

// The statements of one step, run inside the transaction that Connection::runStep opened.
class QUORVEL_API Step {
public:
    // `kept` keeps the connection's prepared statements from one step to the next.
    explicit Step(QSqlDatabase db, KeptStatements* kept = nullptr) : db_(std::move(db)), kept_(kept) {}
    // Prepares, binds positionally and runs; throws DbError on failure. A select is positioned before
    // its first row. An update, insert or delete with values hands back an empty query (its count is in
    // rowsAffected()): its prepared statement stays with the connection for the next run.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Runs a statement and returns the first column of its first row (invalid QVariant when none).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // A select of rows found by a key: its first row (an empty record when none). Its prepared statement
    // stays with the connection, and the server may reuse its plan, which does not depend on the key.
    QSqlRecord lookup(const QString& sql, const QVariantList& params);
    // As exec for an update or delete of the rows of one key: kept, and its plan reused, as a lookup's.
    void execByKey(const QString& sql, const QVariantList& params);
    // Rows changed by the last exec.
    int rowsAffected() const { return lastRows_; }
    QSqlDatabase database() const { return db_; }

private:
    QSqlQuery& keptStatement(const QString& sql, KeptStatements::Plans plans);
    QSqlQuery execPrepared(const QString& sql, const QVariantList& params, KeptStatements::Plans plans);

    QSqlDatabase db_;
    KeptStatements* kept_ = nullptr;
    int lastRows_ = 0;
};

// The one database connection of a program: the console owns it for the program's life and hands it to
// a module by pointer; a module may close and reopen it.
class QUORVEL_API Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The original connect step: close, read the settings file again, set the parameters, open.
    // Returns false with the driver's message in `error` on any failure.
    bool connectStep(const QString& catalogue, QString* error = nullptr);
    // Opens with explicit parameters (admin tool, tests).
    bool open(const ConnectionParams& params, QString* error = nullptr);
    // Clears every registered list model, then closes. Closing a closed connection does nothing.
    void close();
    bool isOpen() const;

    const ConnectionParams& params() const { return params_; }
    QString catalogue() const { return params_.catalogue; }
    Backend backend() const { return backend_; }
    const Dialect& dialect() const { return Dialect::forBackend(backend_); }
    QSqlDatabase database() const;

    // Runs a statement outside any step (reads); throws DbError.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Runs the statements of one step in one transaction: commit when `body` returns, roll back when it
    // throws. Returns false with the message in `error` after a rollback.
    bool runStep(const std::function<void(Step&)>& body, QString* error = nullptr);
    // As runStep, but shows the error box on failure.
    bool runStepOrReport(const std::function<void(Step&)>& body);

    // Hands a select to a list model. The model is remembered and cleared before the connection closes.
    // Throws DbError when the select fails.
    void setModelQuery(QSqlQueryModel* model, const QString& sql, const QVariantList& params = {});
    void registerModel(QSqlQueryModel* model);

    // Server only: runs a statement on the server's maintenance database "postgres" (create/drop database).
    static bool execOnServer(const ConnectionParams& params, const QString& sql, QString* error = nullptr);

private:
    QString name_;
    ConnectionParams params_;
    Backend backend_ = Backend::Sqlite;
    QList<QPointer<QSqlQueryModel>> models_;
    KeptStatements kept_;
};

}  // namespace quorvel
