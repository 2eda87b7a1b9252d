#pragma once
// A plant's tables and indexes as the database holds them, and the schema tests' fixture. One suite over
// schema_test.cpp, test_schema_upgrade.cpp and test_demo_plant.cpp: its tests share this one fixture class.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

#include "db_fixture.h"
#include "schema.h"

namespace quorvel::test {

// PostgreSQL folds unquoted ASCII letters to lower case; SQLite keeps the declared spelling.
inline QString folded(Backend backend, const QString& name) { return backend == Backend::Postgres ? name.toLower() : name; }

inline QStringList columnsOf(Connection& conn, const QString& table) {
    QSqlQuery q = conn.exec(QStringLiteral("select * from %1 where 1=0").arg(table));
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
    return names;
}

inline QStringList indexesOf(Connection& conn) {
    const QString sql = conn.backend() == Backend::Postgres
                            ? QStringLiteral("select indexname from pg_indexes where schemaname = current_schema()")
                            : QStringLiteral("select name from sqlite_master where type = 'index'");
    QSqlQuery q = conn.exec(sql);
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Every table of the inventory with its columns in order, and every index.
inline void expectSchema(Connection& conn, const QList<schema::TableDef>& tables) {
    const QStringList indexes = indexesOf(conn);
    for (const schema::TableDef& t : tables) {
        SCOPED_TRACE(t.name.toStdString());
        QStringList expected;
        for (const QString& c : t.columnNames()) expected << folded(conn.backend(), c);
        QStringList actual;
        try {
            actual = columnsOf(conn, t.name);
        } catch (const DbError& e) {
            ADD_FAILURE() << "missing table: " << e.what();
            continue;
        }
        EXPECT_EQ(actual, expected);
        for (const schema::IndexDef& ix : t.indexes) EXPECT_TRUE(indexes.contains(ix.name)) << ix.name.toStdString();
    }
}

class SchemaTest : public DbTest {
protected:
    std::unique_ptr<Connection> openCentral() {
        auto c = std::make_unique<Connection>();
        QString error;
        EXPECT_TRUE(c->open(paramsFor(centralDb()), &error)) << error.toStdString();
        return c;
    }
    // A plant made as the program of `version` left it, open.
    std::unique_ptr<Connection> openExtraPlant(int version) {
        auto c = std::make_unique<Connection>();
        QString error;
        EXPECT_TRUE(c->open(paramsFor(createExtraPlant(version)), &error)) << error.toStdString();
        return c;
    }
};

}  // namespace quorvel::test
