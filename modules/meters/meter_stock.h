#pragma once
// The meter stock (E_水表信息) and its log (E_水表日志): intake, search, edit, delete, return and
// calibration. Plain units on a Connection; the window shows what they hand back.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::mtrm {

// What a step hands back to its handler.
struct Outcome {
    bool done = false;     // the writes committed
    bool refused = false;  // a check refused the step; nothing written
    QString caption;       // message to show (refusal or report), empty text when none
    QString text;
    MsgIcon icon = MsgIcon::Information;
    QString focus;         // object name of the control a refusal sends the focus to
    QString error;         // database or conversion error: nothing written, the error box shows it
    int rows = 0;          // meters written

    bool hasMessage() const { return !text.isEmpty(); }
    // Shows the error box, or the message when there is one.
    void show() const
    {
        if (!error.isEmpty())
            Messages::error(error);
        else if (hasMessage())
            Messages::show(caption, text, icon);
    }
};

// The list a step leaves in the stock grid. The first column is the row's hidden id. `paged` is the same
// rows read page by page (the stock can hold a whole register).
struct StockList {
    QString sql;
    QVariantList params;
    PagedSelect paged;
};

// The register's columns as the stock grid shows them (the search keys).
QStringList stockColumns();
// The columns of the stock grid that take typing: those the edit dialog edits.
QStringList stockEditColumns();
// Writes a value typed into the stock grid to that column of the meter, checked as the edit dialog checks
// it; the other columns are not written.
Outcome writeStockCell(Connection& connection, const QVariant& id, const QString& column, const QString& typed);
// Meters in stock ("正品"), ordered by number.
StockList stockList();

// Meter models in table order; an empty table gives one empty entry.
QStringList meterModels(Connection& connection);

// Writes the operation-log row of a panel opener.
Outcome logOperation(Connection& connection, const QString& operatorName, const QString& operation);

struct IntakeInput {
    QString prefix;           // 编号前缀
    QString model;            // 规格型号
    QString initialReading;   // 初始示数
    QString digits;           // 示数位数
    QString initialDate;      // 初始日期
    QString lastCalibration;  // 最近校验
    QString maker;            // 生产厂家
    QString firstNumber;      // 开始表号
    QString count;            // 添加表数
    QString operatorName;     // 检修人员
    QDate today;
};
using fields::largestReading;
// Enters a run of new meters "正品" with their log rows, all in one step.
Outcome intakeMeters(Connection& connection, const IntakeInput& input);

struct Search {
    QString key;  // one of stockColumns()
    QString value;
    bool fuzzy = false;
};
// The list of a search over every state, or a refusal in `refusal`.
bool searchList(const Dialect& dialect, const Search& search, StockList* list, Outcome* refusal);

struct EditInput {
    QVariant id;              // the loaded row
    QString number;           // 水表编号 (read-only in the dialog)
    QString model;
    QString initialReading;
    QString largest;          // 最大示数
    QString initialDate;
    QString lastCalibration;
    QString maker;
    QDate today;
};
Outcome editMeter(Connection& connection, const EditInput& input);

// Refusal for deleting a meter in `state`; empty text when it may be deleted.
Outcome deletionRefusal(const QString& state);
QString deletionQuestion(const QString& number);
// Deletes the loaded row, only while it is in stock or scrapped.
Outcome deleteMeter(Connection& connection, const QVariant& id);

// Meter numbers in a state, in table order; none gives one empty entry.
QStringList metersInState(Connection& connection, const QString& state);

enum class Settle {
    ReturnScrapped,      // 回库作废
    ReturnToCalibration, // 回库待校
    CalibrationScrapped, // 校验作废
};
// Moves every listed meter to the action's state and logs it, in one step.
Outcome settleMeters(Connection& connection, const QStringList& numbers, Settle action, const QDate& today);
// Passes the listed meters as good; the log rows carry `date` (may be empty) and the note.
Outcome passAsGood(Connection& connection, const QStringList& numbers, const QString& date, const QString& note);

}  // namespace quorvel::mtrm
