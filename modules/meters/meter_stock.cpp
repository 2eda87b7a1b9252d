#include "meter_stock.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "plan_tables.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/oplog.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::mtrm {

namespace {

const QString kInStock = QStringLiteral("正品");
const QString kScrapped = QStringLiteral("作废");
const QString kToCalibrate = QStringLiteral("待校");
const QString kReturned = QStringLiteral("待回");

// Meters one intake may enter: the range of the integer the count is read as.
constexpr qlonglong kLargestIntake = 2147483647;

const QString kColumns = QStringLiteral("水表编号,规格型号,初始示数,示数位数,初始日期,最近校验,生产厂家,检修人员,水表状态,最大示数");

Outcome refuse(const QString& text, const QString& focus, const QString& caption = QStringLiteral("提示"))
{
    Outcome out;
    out.refused = true;
    out.caption = caption;
    out.text = text;
    out.focus = focus;
    return out;
}

// The first column of a select, as text; no row gives one empty entry, as the pick lists want.
QStringList pickList(Connection& connection, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q = connection.exec(sql, params);
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    if (values.isEmpty())
        values << QString();
    return values;
}

// A box a dialog requires: its text, the refusal when it is empty and the box the focus goes back to.
struct Required {
    const QString& value;
    const char* refusal;
    const char* box;
};

// The refusal for the first empty required box, in the dialog's order; none (not refused) when all are filled.
Outcome firstMissing(std::initializer_list<Required> boxes)
{
    for (const Required& r : boxes)
        if (r.value.isEmpty())
            return refuse(QString::fromUtf8(r.refusal), QString::fromLatin1(r.box));
    return {};
}

// Runs one step; a refusal inside it (a check of a typed value) or a failure rolls it back and lands
// in the outcome.
Outcome runStep(Connection& connection, const std::function<void(Step&, Outcome&)>& body)
{
    Outcome out;
    QString error;
    std::optional<quorvel::Outcome> refused;
    out.done = connection.runStep(
        [&](Step& step) {
            try {
                body(step, out);
            } catch (const Refusal& r) {
                refused = r.outcome;
                throw;
            }
        },
        &error);
    if (refused) {
        Outcome r = refuse(refused->text, QString(), refused->caption);
        r.focus = out.focus;
        return r;
    }
    if (!out.done)
        out.error = error;
    return out;
}

constexpr qlonglong kLargestWhole = 999999999999999999LL;  // numeric(18,0)

// A typed reading: empty stores nothing; else a whole number that every reading column holds, refused
// otherwise.
QVariant readingValue(const QString& text, const QString& label)
{
    if (text.isEmpty())
        return QVariant();
    return fields::requireWhole(text, label, 0, fields::kLargestReading);
}

// A plan refuses every reading above the meter's top reading: an initial reading above it is refused here.
void requireInitialBelowLargest(const QVariant& initial, const QString& largest)
{
    const QString problem = fields::initialReadingProblem(initial.toLongLong(), largest);
    if (!problem.isEmpty())
        throw Refusal(quorvel::Outcome::refused(QStringLiteral("提示"), problem));
}

// A typed date: empty stays empty; else a real date, stored in the short date format.
QString dateValue(const QString& typed, const QString& label)
{
    return typed.isEmpty() ? QStringLiteral("") : dateText(fields::requireDate(typed, label));
}

// Refuses text longer than its column of the register.
void fitsRegister(Step& step, const QString& column, const QString& value, const QString& label)
{
    fields::requireFits(step, QStringLiteral("E_水表信息"), column, value, label);
}

// Typed text is stored as text, empty included (a null QString would bind as NULL).
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

void logMeter(Step& step, const QString& number, const QString& state, const QString& date, const QString& remark)
{
    step.exec(QStringLiteral("insert into E_水表日志(水表编号,操作状态,操作时间,操作备注) values(?,?,?,?)"),
              {number, state, text(date), remark});
}

// Entries per statement, well inside either backend's limit of bound values.
constexpr int kChunk = 500;

// Moves the listed meters to `state` and logs each entry (a meter listed twice is logged twice):
// one update and one insert per chunk of entries, never a round trip per meter.
void moveMeters(Step& step, const QStringList& numbers, const QString& state, const QString& date,
                const QString& remark)
{
    for (int from = 0; from < numbers.size(); from += kChunk) {
        const QStringList chunk = numbers.mid(from, kChunk);
        QStringList marks, rows;
        QVariantList keys{state}, values;
        for (const QString& n : chunk) {
            marks << QStringLiteral("?");
            rows << QStringLiteral("(?,?,?,?)");
            keys << n;
            values << n << state << text(date) << remark;
        }
        step.exec(QStringLiteral("update E_水表信息 set 水表状态=? where 水表编号 in (%1)").arg(marks.join(QLatin1Char(','))),
                  keys);
        step.exec(QStringLiteral("insert into E_水表日志(水表编号,操作状态,操作时间,操作备注) values %1")
                      .arg(rows.join(QLatin1Char(','))),
                  values);
    }
}

// The entries whose meter is still in `expected` (a list read earlier may be stale: another desk may
// have moved a meter since); each is kept as often as it is listed. The meters found are locked on the
// server until the step ends. `skipped` gets the others.
QStringList stillIn(Step& step, const QStringList& numbers, const QString& expected, QStringList* skipped)
{
    const bool server = step.database().driverName() == QLatin1String("QPSQL");
    QSet<QString> found;
    for (int from = 0; from < numbers.size(); from += kChunk) {
        const QStringList chunk = numbers.mid(from, kChunk);
        QStringList marks;
        QVariantList keys{expected};
        for (const QString& n : chunk) {
            marks << QStringLiteral("?");
            keys << n;
        }
        QSqlQuery q = step.exec(QStringLiteral("select 水表编号 from E_水表信息 where 水表状态=? and 水表编号 in (%1)%2")
                                    .arg(marks.join(QLatin1Char(',')), server ? QStringLiteral(" for update") : QString()),
                                keys);
        while (q.next())
            found.insert(q.value(0).toString());
    }
    QStringList kept;
    for (const QString& n : numbers) {
        if (found.contains(n))
            kept << n;
        else if (!skipped->contains(n))
            *skipped << n;
    }
    return kept;
}

// The message for meters left alone because their state changed; empty when none.
QString skippedText(const QStringList& skipped)
{
    return skipped.isEmpty() ? QString()
                             : QStringLiteral("水表[%1]的状态已经改变,没有处理!").arg(skipped.join(QLatin1Char(',')));
}

// Trimmed, non-empty entries: an empty list entry names no meter.
QStringList meterNumbers(const QStringList& entries)
{
    QStringList numbers;
    for (const QString& entry : entries) {
        const QString n = trimBlanks(entry);
        if (!n.isEmpty())
            numbers << n;
    }
    return numbers;
}

}  // namespace

QStringList stockColumns() { return kColumns.split(QLatin1Char(',')); }

namespace {

// The columns the edit dialog writes, in the order it checks their values, with the refusal of the box it
// requires filled (none: empty stores empty).
struct EditedColumn {
    const char* column;
    const char* missing;
};
constexpr EditedColumn kEdited[] = {
    {"初始示数", nullptr},
    {"最大示数", "请输入水表示数最大示数！"},
    {"初始日期", nullptr},
    {"最近校验", "请输入水表最近校验！"},
    {"规格型号", "请选择水表型号！"},
    {"生产厂家", nullptr},
};

const EditedColumn* editedColumn(const QString& column)
{
    for (const EditedColumn& c : kEdited)
        if (column == QString::fromUtf8(c.column))
            return &c;
    return nullptr;
}

// What the edit dialog stores for a typed text of one of its columns; a value it refuses throws Refusal.
QVariant editedValue(Step& step, const QString& column, const QString& typed)
{
    if (column == QStringLiteral("初始示数") || column == QStringLiteral("最大示数"))
        return readingValue(typed, column);
    if (column == QStringLiteral("初始日期") || column == QStringLiteral("最近校验"))
        return dateValue(typed, column);
    fitsRegister(step, column, typed, column);
    return text(typed);
}

}  // namespace

QStringList stockEditColumns()
{
    QStringList columns;
    for (const EditedColumn& c : kEdited)
        columns << QString::fromUtf8(c.column);
    return columns;
}

Outcome writeStockCell(Connection& connection, const QVariant& id, const QString& column, const QString& typed)
{
    // The grid edits what the edit dialog edits, with its checks; the column is named in the statement.
    const EditedColumn* edited = editedColumn(column);
    if (!edited)
        return {};
    if (typed.isEmpty() && edited->missing)
        return refuse(QString::fromUtf8(edited->missing), QString());
    return runStep(connection, [&](Step& step, Outcome& out) {
        const QVariant value = editedValue(step, column, typed);
        // The initial reading stays within the top reading, whichever of the two the cell changes.
        const bool initialCell = column == QStringLiteral("初始示数");
        if (initialCell || column == QStringLiteral("最大示数")) {
            const bool server = step.database().driverName() == QLatin1String("QPSQL");
            const QSqlRecord row = step.lookup(QStringLiteral("select 初始示数, 最大示数 from E_水表信息 where id=?%1")
                                                   .arg(server ? QStringLiteral(" for update") : QString()),
                                               {id});
            // A top reading the meter does not have (NULL) bounds nothing.
            const QVariant largest = initialCell ? row.value(1) : value;
            if (!row.isEmpty() && !largest.isNull())
                requireInitialBelowLargest(initialCell ? value : row.value(0), largest.toString());
        }
        step.exec(QStringLiteral("update E_水表信息 set %1=? where id=?").arg(column), {value, id});
        out.rows = step.rowsAffected();
    });
}

namespace {

// The meters a condition picks, in the order of their numbers (the id tells equal numbers apart).
StockList stockListWhere(const QString& condition, const QVariantList& params)
{
    PagedSelect paged{QStringLiteral("id,") + kColumns, QStringLiteral("E_水表信息"), condition, params,
                      {{QStringLiteral("水表编号"), QStringLiteral("水表编号")},
                       {QStringLiteral("id"), QStringLiteral("id"), false, false}}};
    return {paged.plainSql(), params, paged};
}

}  // namespace

StockList stockList() { return stockListWhere(QStringLiteral("水表状态=?"), {kInStock}); }

QStringList meterModels(Connection& connection)
{
    return pickList(connection, QStringLiteral("select 水表型号 from E_水表型号 order by 水表型号"));
}

Outcome logOperation(Connection& connection, const QString& operatorName, const QString& operation)
{
    return runStep(connection, [&](Step& step, Outcome&) { writeOperationLog(step, operatorName, operation); });
}

namespace {

// The run's numbers prefix-(first + j), j = 0 .. count - 1, made on the server.
const QString kRun = QStringLiteral("with recursive seq(j) as (select 0 union all select j + 1 from seq where j + 1 < ?) ");
const QString kRunNumber = QStringLiteral("cast(? as varchar(32)) || '-' || cast(cast(? as bigint) + j as varchar(20))");

// The first number of the run that the register holds already; empty when none.
QString numberTaken(Step& step, const QString& prefix, qlonglong first, int count)
{
    QSqlQuery q = step.exec(kRun + QStringLiteral("select E_水表信息.水表编号 from seq, E_水表信息 where E_水表信息.水表编号 = %1 "
                                                  "order by j limit 1")
                                       .arg(kRunNumber),
                            {count, prefix, first});
    return q.next() ? q.value(0).toString() : QString();
}

}  // namespace

Outcome intakeMeters(Connection& connection, const IntakeInput& in)
{
    const Outcome missing = firstMissing({{in.prefix, "请输入水表编号的前缀", "sEdit_CA1"},
                                          {in.model, "请选择水表型号！", "sCmbBox_CA1"},
                                          {in.digits, "请输入水表示数位数！", "sEdit_CA3"},
                                          {in.lastCalibration, "请输入水表校验周期！", "sEdit_CA5"},
                                          {in.firstNumber, "请输入第一只水表后缀数字！", "sEdit_CA7"},
                                          {in.count, "请输入需要添加的水表数！", "sEdit_CA8"}});
    if (missing.refused)
        return missing;

    const QString today = dateText(in.today);

    return runStep(connection, [&](Step& step, Outcome& out) {
        const int digits = int(fields::requireWhole(in.digits, QStringLiteral("示数位数"), 0, fields::kMostReadingDigits));
        const qlonglong first = fields::requireWhole(in.firstNumber, QStringLiteral("开始表号"), 0, kLargestWhole);
        const int count = int(fields::requireWhole(in.count, QStringLiteral("添加表数"), 0, kLargestIntake));
        const QString largest = largestReading(digits);
        const QVariant initial = readingValue(in.initialReading, QStringLiteral("初始示数"));
        const QVariant largestValue = largest.isEmpty() ? QVariant() : QVariant(largest);
        requireInitialBelowLargest(initial, largest);
        const QString initialDate = dateValue(in.initialDate, QStringLiteral("初始日期"));
        fitsRegister(step, QStringLiteral("规格型号"), in.model, QStringLiteral("规格型号"));
        fitsRegister(step, QStringLiteral("生产厂家"), in.maker, QStringLiteral("生产厂家"));
        fitsRegister(step, QStringLiteral("检修人员"), in.operatorName, QStringLiteral("检修人员"));
        if (count <= 0)
            return;
        // The longest number of the run is the last one.
        fitsRegister(step, QStringLiteral("水表编号"), in.prefix + QLatin1Char('-') + QString::number(first + count - 1),
                     QStringLiteral("水表编号"));
        // A number of the run that the register holds already is refused; on the server the register is
        // locked first, so that two desks entering the same run cannot both find it free.
        if (connection.backend() == Backend::Postgres)
            step.exec(QStringLiteral("lock table E_水表信息 in exclusive mode"));
        const QString taken = numberTaken(step, in.prefix, first, count);
        if (!taken.isEmpty()) {
            out.focus = QStringLiteral("sEdit_CA7");
            throw Refusal(quorvel::Outcome::refused(QStringLiteral("提示"),
                                                    QStringLiteral("水表编号[%1]已经存在,请重新输入开始表号！").arg(taken)));
        }
        // The whole run in two statements, however many meters it holds.
        const QString& run = kRun;
        const QString& number = kRunNumber;
        step.exec(run + QStringLiteral("insert into E_水表信息(%1) select %2, ?, cast(? as numeric(18,0)), cast(? as integer), "
                                       "?, ?, ?, ?, ?, cast(? as numeric(18,0)) from seq order by j")
                            .arg(kColumns, number),
                  {count, in.prefix, first, text(in.model), initial, digits, initialDate,
                   text(in.lastCalibration), text(in.maker), text(in.operatorName), kInStock, largestValue});
        out.rows = count;
        step.exec(run + QStringLiteral("insert into E_水表日志(水表编号,操作状态,操作时间,操作备注) select %1, ?, ?, ? "
                                       "from seq order by j")
                            .arg(number),
                  {count, in.prefix, first, kInStock, today, QStringLiteral("新表入库")});
    });
}

bool searchList(const Dialect& dialect, const Search& search, StockList* list, Outcome* refusal)
{
    // The key becomes a column name: only the columns the grid shows may.
    if (search.key.isEmpty() || !stockColumns().contains(search.key)) {
        *refusal = refuse(QStringLiteral("请选择你要查找的范围."), QString(), QStringLiteral("查找提示"));
        return false;
    }
    // Numbers are compared by their text, as the original's quoted values were; text columns stay bare so
    // that their indexes serve.
    static const QStringList numeric{QStringLiteral("初始示数"), QStringLiteral("示数位数"), QStringLiteral("最大示数")};
    const QString column = numeric.contains(search.key) ? dialect.castToText(search.key) : search.key;
    const QString where = search.fuzzy ? dialect.likeInsensitive(column, QStringLiteral("?")) : column + QStringLiteral("=?");
    *list = stockListWhere(where, {search.fuzzy ? QLatin1Char('%') + search.value + QLatin1Char('%') : search.value});
    return true;
}

Outcome editMeter(Connection& connection, const EditInput& in)
{
    const Outcome missing = firstMissing({{in.number, "请输入水表编号的前缀", "sEdit_CC1"},
                                          {in.model, "请选择水表型号！", "sCmbBox_CC1"},
                                          {in.largest, "请输入水表示数最大示数！", "sEdit_CC3"},
                                          {in.lastCalibration, "请输入水表最近校验！", "sEdit_CC5"}});
    if (missing.refused)
        return missing;

    return runStep(connection, [&](Step& step, Outcome& out) {
        const QVariant initial = editedValue(step, QStringLiteral("初始示数"), in.initialReading);
        const QVariant largest = editedValue(step, QStringLiteral("最大示数"), in.largest);
        requireInitialBelowLargest(initial, largest.toString());
        const QVariant initialDate = editedValue(step, QStringLiteral("初始日期"), in.initialDate);
        const QVariant lastCalibration = editedValue(step, QStringLiteral("最近校验"), in.lastCalibration);
        const QVariant model = editedValue(step, QStringLiteral("规格型号"), in.model);
        const QVariant maker = editedValue(step, QStringLiteral("生产厂家"), in.maker);
        step.exec(QStringLiteral("update E_水表信息 set 规格型号=?,初始示数=?,最大示数=?,初始日期=?,最近校验=?,生产厂家=? "
                                 "where id=? and 水表编号=?"),
                  {model, initial, largest, initialDate, lastCalibration, maker, in.id, in.number});
        out.rows = step.rowsAffected();
        // A meter deleted meanwhile was not edited: no log row for it.
        if (out.rows > 0)
            logMeter(step, in.number, kInStock, dateText(in.today), QStringLiteral("修改水表有关信息"));
    });
}

Outcome deletionRefusal(const QString& state)
{
    if (state != kInStock && state != kScrapped)
        return refuse(QStringLiteral("水表正在使用,不可以删除!"), QString());
    return {};
}

QString deletionQuestion(const QString& number)
{
    return QStringLiteral("数据删除不可回复,你确实要删除水表:[%1]的信息吗?").arg(number);
}

Outcome deleteMeter(Connection& connection, const QVariant& id)
{
    return runStep(connection, [&](Step& step, Outcome& out) {
        // The open plans are held before the meter's row, in the order the steps that fit meters take them.
        const QStringList plans = reading::holdOpenPlans(step);
        const QString number = step.scalar(QStringLiteral("select 水表编号 from E_水表信息 where id=?"), {id}).toString();
        // The state is tested again: the meter may have been issued since the list was read.
        step.exec(QStringLiteral("delete from E_水表信息 where id=? and 水表状态 in (?,?)"), {id, kInStock, kScrapped});
        out.rows = step.rowsAffected();
        if (out.rows == 0)
            throw Refusal(quorvel::Outcome::refused(QStringLiteral("提示"), QStringLiteral("水表正在使用,不可以删除!")));
        // Refused after the delete, the step rolls it back.
        reading::refuseWhileInOpenPlan(step, plans, number);
    });
}

QStringList metersInState(Connection& connection, const QString& state)
{
    return pickList(connection, QStringLiteral("select 水表编号 from E_水表信息 where 水表状态=? order by id"), {state});
}

Outcome settleMeters(Connection& connection, const QStringList& entries, Settle action, const QDate& today)
{
    QString state = kScrapped;
    QString remark;
    switch (action) {
    case Settle::ReturnScrapped: remark = QStringLiteral("回库作废"); break;
    case Settle::ReturnToCalibration:
        state = kToCalibrate;
        remark = QStringLiteral("回库待校");
        break;
    case Settle::CalibrationScrapped: remark = QStringLiteral("校验作废"); break;
    }
    // A returned meter is settled only while it waits for return, a calibrated one while it waits for
    // calibration.
    const QString expected = action == Settle::CalibrationScrapped ? kToCalibrate : kReturned;
    const QStringList numbers = meterNumbers(entries);
    const QString date = dateText(today);
    QStringList skipped;
    Outcome out = runStep(connection, [&](Step& step, Outcome& o) {
        const QStringList moved = stillIn(step, numbers, expected, &skipped);
        moveMeters(step, moved, state, date, remark);
        o.rows = int(moved.size());
    });
    if (out.done && !skipped.isEmpty()) {
        out.caption = QStringLiteral("提示");
        out.text = skippedText(skipped);
    }
    return out;
}

Outcome passAsGood(Connection& connection, const QStringList& entries, const QString& date, const QString& note)
{
    const QStringList numbers = meterNumbers(entries);
    QStringList skipped;
    Outcome out = runStep(connection, [&](Step& step, Outcome& o) {
        const QStringList moved = stillIn(step, numbers, kToCalibrate, &skipped);
        moveMeters(step, moved, kInStock, date, QStringLiteral("校验为正品--校验说明：") + note);
        o.rows = int(moved.size());
    });
    if (out.done) {
        out.caption = QStringLiteral("提示");
        out.text = skipped.isEmpty() ? QStringLiteral("水表校验成为正品操作成功!") : skippedText(skipped);
    }
    return out;
}

}  // namespace quorvel::mtrm
