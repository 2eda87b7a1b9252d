/*
 * Test fixture that gives each basic-data test a seeded employee and helpers to drive the
 * basic-data window. SetUp first runs the database fixture, then adds employee 001 with only the
 * last right set. openWindow attaches a window to the fixture's connection as that employee, and
 * selectRow picks grid rows. count and logRows read the database back as integers.
 */
#include "datb_fixture.h"

#include <QSqlQuery>
#include <climits>

#include "employees.h"
#include "quorvel/passwords.h"

namespace quorvel::test {

// The table name and condition are spliced into the statement, so `where` must be valid SQL. When
// no row matches, the result is an empty QVariant.
QVariant rowId(Connection& connection, const QString& table, const QString& where) {
    QSqlQuery q = connection.exec(QStringLiteral("select id from %1 where %2").arg(table, where));
    return q.next() ? q.value(0) : QVariant();
}

void DatbTest::SetUp() {
    DbTest::SetUp();
    // A fatal failure in the database setup leaves no connection, so nothing is added.
    if (HasFatalFailure()) return;
    addEmployee(QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("000000001"));
}

void DatbTest::addEmployee(const QString& number, const QString& name, const QString& rights) {
    QStringList columns;
    // Every added employee gets the hash of "pw" as password. The three leading values plus nine
    // rights fill the twelve placeholders below.
    QVariantList values{number, name, hashPassword(QStringLiteral("pw")).value()};
    // `rights` needs at least nine characters. For "000000001", only the ninth right column is
    // stored as 1.
    for (int i = 0; i < 9; ++i) {
        columns << QString::fromUtf8(datb::kRightColumns[i]);
        values << (rights.at(i) == QLatin1Char('1') ? 1 : 0);
    }
    sql(QStringLiteral("insert into A_职工信息(职工工号,职工姓名,操作密码,") + columns.join(QLatin1Char(',')) +
            QStringLiteral(") values(?,?,?,?,?,?,?,?,?,?,?,?)"),
        values);
}

std::unique_ptr<TFRM_DATB> DatbTest::openWindow(const QString& employeeNo) {
    auto window = std::make_unique<TFRM_DATB>();
    window->resize(1200, 800);
    // Opens for plant "一厂". readEmployee must succeed, otherwise the test is marked failed but the
    // window is still returned.
    window->attach(&conn(), employeeNo, QStringLiteral("一厂"));
    EXPECT_TRUE(window->readEmployee());
    return window;
}

bool DatbTest::selectRow(QTableView* grid, const QString& column, const QString& value) {
    auto* model = qobject_cast<datb::ListModel*>(grid->model());
    if (!model) return false;
    // Loads every remaining row, so a row past the first fetched batch can still be found.
    model->fetchUpTo(INT_MAX);  // as the user scrolls to it
    const int c = model->columnOf(column);
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->text(r, column).trimmed() == value) {
            grid->setCurrentIndex(model->index(r, c));
            return true;
        }
    return false;
}

int DatbTest::count(const QString& statement, const QVariantList& params) {
    return scalar(statement, params).toInt();
}

int DatbTest::logRows(const QString& operation) {
    return count(QStringLiteral("select count(*) from V_系统日志 where 操作 = ?"), {operation});
}

}  // namespace quorvel::test
