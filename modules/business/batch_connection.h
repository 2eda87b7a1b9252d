#pragma once
// The batch new connection: many work orders of F_报装申请 at once, states '集1' to '集6'; every stage is
// typed into the grid and submitted for all rows of the stage together.
#include <QHash>
#include <QPair>
#include <QSqlQueryModel>
#include <QString>

#include "quorvel/outcome.h"
#include "written_cells_model.h"

namespace quorvel::business {

// The list of a stage (1 application … 5 archiving): the row id first (hidden in the grid), then the
// stage's columns, ordered by 传票号.
QString batchListSql(int stage);
// Columns of a stage that take a pick list: survey 所属总表, 总表维护, 水表口径, 勘查人员; construction
// 水表编号, 施工人员.
QStringList batchPickColumns(int stage);
// The pick list of a column (the first row read before the end is tested: an empty table gives one
// empty entry).
QStringList batchPickList(Connection& connection, const QString& column);

struct BatchApplication {
    QString date, count, useType, customerKind;
    QString prefix = QStringLiteral("KE");
};
// Creates the work orders, numbered from the count of F_报装申请 taken inside the step.
Outcome createBatchOrders(Connection& connection, const BatchApplication& input, int* created = nullptr);

QString meterTwiceText(const QString& meter);
QString customerExistsText(const QString& customer);

int batchRowsInStage(Connection& connection, int stage);
// The question asked before a stage is submitted.
QString batchQuestion(int stage);
// Moves every row of the stage on: 1-3 the state only, 4 issues the meters (each still in stock, none to
// two rows), 5 creates the register rows (refused when a customer number is already taken).
Outcome submitBatchStage(Connection& connection, int stage, const QString& today);

// The list query of the batch grid: editable between an edit item and its submit; an edited cell is
// written straight to its row of F_报装申请 (by the hidden id).
class BatchModel : public WrittenCellsModel {
    Q_OBJECT
public:
    explicit BatchModel(QObject* parent = nullptr) : WrittenCellsModel(parent) {}
    void setConnection(Connection* connection) { connection_ = connection; }
    // The table the grid writes and the columns it may write (default: F_报装申请 and the stage columns). With
    // `state`, a condition on the row, a cell is written only while its row still meets it; a row another desk
    // moved on meanwhile is left as it is, and the clerk reads `changed`.
    void setTarget(const QString& table, const QStringList& columns, const QString& state = QString(),
                   const QString& changed = QString())
    {
        table_ = table;
        columns_ = columns;
        state_ = state;
        changed_ = changed;
    }
    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

protected:
    void queryChange() override { forgetWritten(); }

private:
    Connection* connection_ = nullptr;
    bool editable_ = false;
    QString table_;
    QStringList columns_;
    QString state_;
    QString changed_;
};

}  // namespace quorvel::business
