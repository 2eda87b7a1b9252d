#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {
class Step;
class Connection;
class Dialect;
}

namespace quorvel::schema {

// Version recorded in schema_version by a fresh database; upgrade() brings older ones to it. It is the last
// migration's number, and the one version the console, the cash desk and quorvel-admin accept.
int currentVersion();

// The version a database records; 0 when it records none (brought over from the old system). Throws DbError.
int recordedVersion(Connection& connection);

// Why a login must not use the database the connection is open on, in the clerk's words and naming the
// database; empty when it records currentVersion(). An older one (or one without a record) is for the
// administrator to upgrade, never for a desk behind the others' backs; a newer one needs a newer program.
// Throws DbError.
QString versionRefusal(Connection& connection);
// The same at a login, where a version that cannot be read refuses with `unreadable` instead of throwing.
QString versionRefusal(Connection& connection, const QString& unreadable);

// On the server, keeps the step's notices ("… already exists, skipping" of an idempotent statement) off
// the terminal: the admin's output is its own lines.
void quietNotices(Step& step);

// Creates every permanent table and index of the central database kelmasys and records the version.
void createCentral(Step& step);
// Creates every permanent table and index of a plant database, its seed rows (late-fee and
// account-opening settings dated `today`) and records the version. An earlier `version` applies only the
// migrations up to it (tests of older plants); 0 records no version at all, a later one records it as a
// newer program would.
void createPlant(Step& step, const QDate& today, int version = currentVersion());

// Applies the numbered migrations a plant or central database lacks. Returns false with the message on
// failure (nothing of the failed migration stays).
bool upgrade(Connection& connection, QString* error = nullptr);

// The permanent tables as data. `type` is the portable SQL type ("varchar(16)", "numeric(19,2)",
// "smallint", "integer", "text"), or "blob" for the backend's binary type.
struct ColumnDef {
    QString name;
    QString type;
};
struct IndexDef {
    QString name;
    QStringList columns;
};
struct TableDef {
    QString name;
    QList<ColumnDef> columns;  // in order; the surrogate id, when present, follows them
    bool surrogateId = false;
    QList<IndexDef> indexes;

    // Column names in table order, "id" last when the table carries one.
    QStringList columnNames() const;
};

const QList<TableDef>& centralTables();
const QList<TableDef>& plantTables();

// "create table if not exists …" and the "create index if not exists …" statements of one table.
QString createTableSql(const TableDef& table, const Dialect& dialect);
QStringList createIndexSql(const TableDef& table);

}  // namespace quorvel::schema
