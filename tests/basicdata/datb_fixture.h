#pragma once
// A plant with an administrator, and the basic-data window opened for an employee.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <memory>

#include "datb_window.h"
#include "db_fixture.h"
#include "list_model.h"

namespace quorvel::test {

// The id of the row of `table` that `where` picks (the key a dialog filled from that row writes by).
QVariant rowId(Connection& connection, const QString& table, const QString& where);

class DatbTest : public DbTest {
protected:
    void SetUp() override;

    // Adds an employee; `rights` in the order of the right columns of the dialog (勘察 … 系统管理).
    void addEmployee(const QString& number, const QString& name, const QString& rights = QStringLiteral("000000000"));
    // The window as the entry export hands it over, employee read.
    std::unique_ptr<TFRM_DATB> openWindow(const QString& employeeNo = QStringLiteral("001"));
    // Makes the row whose `column` equals `value` the grid's current row; false when there is none.
    bool selectRow(QTableView* grid, const QString& column, const QString& value);
    int count(const QString& sql, const QVariantList& params = {});
    int logRows(const QString& operation);
};

}  // namespace quorvel::test
