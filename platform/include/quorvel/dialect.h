#pragma once
#include <QString>
#include <QStringList>

#include "quorvel/export.h"

namespace quorvel {

enum class Backend { Sqlite, Postgres };

// The few places where the SQL of SQLite and PostgreSQL differs.
class QUORVEL_API Dialect {
public:
    virtual ~Dialect() = default;
    virtual Backend backend() const = 0;

    // Quotes an identifier that comes from data (a water-use type naming a column): "a""b".
    QString quote(const QString& identifier) const;
    // Column definition of a surrogate key: "id integer primary key autoincrement" / identity.
    virtual QString autoIdColumn(const QString& name = QStringLiteral("id")) const = 0;
    // Column type for binary data.
    virtual QString blobType() const = 0;
    // A select returning the names of the user tables (one column).
    virtual QString listTablesSql() const = 0;
    // "create temporary table" or its equivalent; the table lives with the connection.
    virtual QString createTempTable(const QString& name, const QString& columns) const = 0;
    // Case-insensitive pattern match: "x like ?" / "x ilike ?".
    virtual QString likeInsensitive(const QString& expr, const QString& pattern) const = 0;
    // Server only: create and drop a database (SQLite databases are files).
    virtual QString createDatabaseSql(const QString& name) const;
    virtual QString dropDatabaseSql(const QString& name) const;
    // Text cast for numbers in expressions: cast(x as varchar) / cast(x as text).
    virtual QString castToText(const QString& expr) const = 0;
    // The larger and the smaller of two values that are never NULL: max(a, b) / greatest(a, b).
    virtual QString greatest(const QString& a, const QString& b) const = 0;
    virtual QString least(const QString& a, const QString& b) const = 0;

    static const Dialect& forBackend(Backend backend);
};

}  // namespace quorvel
