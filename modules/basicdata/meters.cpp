#include "meters.h"

#include <optional>
#include <utility>

#include "plan_tables.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

QStringList meterDialogStates() {
    return {QStringLiteral("在用"), QStringLiteral("正品"), QStringLiteral("待校"), QStringLiteral("待回"),
            QStringLiteral("作废")};
}

namespace {

const QString kTable = QStringLiteral("E_水表信息");

// The stored value of a typed box of the meter dialog other than the number and the state, refused as the
// dialog refuses it (inside the step).
QVariant meterValue(Step& step, const QString& column, const QString& text) {
    if (column == QStringLiteral("初始示数")) return wholeValue(text, column, 0, fields::kLargestReading);
    if (column == QStringLiteral("示数位数")) return wholeValue(text, column, 0, fields::kMostReadingDigits);
    if (column == QStringLiteral("初始日期") || column == QStringLiteral("最近校验"))
        return dateText(fields::requireDate(text, column));
    if (column == QStringLiteral("校验周期")) return numberValue(step, kTable, column, text, column);
    requireFits(step, kTable, column, text, column);
    return text;
}

// The 最大示数 that goes with the digits `digits`, and the refusal of an initial reading above it.
QVariant largestFor(const QVariant& digits) {
    const QString largest = fields::largestReading(digits.toInt());
    return largest.isEmpty() ? QVariant() : QVariant(largest);
}

void requireInitialFits(const QVariant& initial, const QVariant& largest) {
    const QString problem = fields::initialReadingProblem(initial.toLongLong(), largest.toString());
    if (!problem.isEmpty()) refuse(info(fields::kCaption, problem));
}

// What the grid lets the clerk type: what the modify dialog changes. The number is the meter's key and
// 最大示数 follows 示数位数, as the dialog writes them.
CellEdits meterCells() {
    QList<CellColumn> columns;
    for (const char* box : {"规格型号", "初始示数", "示数位数", "检修人员", "初始日期", "最近校验", "校验周期", "生产厂家"})
        columns.append({QString::fromUtf8(box), [](Step& step, Result& result, const Cell& cell) {
                            if (cell.text.isEmpty()) refuse(meterSettingsIncomplete());
                            const QVariant value = meterValue(step, cell.column, cell.text);
                            if (cell.column == QStringLiteral("初始示数")) {
                                requireInitialFits(value, storedValue(step, kTable, QStringLiteral("最大示数"), cell));
                            } else if (cell.column == QStringLiteral("示数位数")) {
                                const QVariant stored = storedValue(step, kTable, cell.column, cell);
                                if (stored.isNull() || stored.toInt() != value.toInt()) {
                                    const QVariant largest = largestFor(value);
                                    requireInitialFits(storedValue(step, kTable, QStringLiteral("初始示数"), cell), largest);
                                    result.rows += writeLoadedRow(step, kTable, cell.id, QList<ColumnValue>{{QStringLiteral("最大示数"), largest}});
                                }
                            }
                            return value;
                        }});
    // A state the dialog's radio buttons offer.
    columns.append({QStringLiteral("水表状态"), [](Step&, Result&, const Cell& cell) {
                        return QVariant(requireOneOf(cell.text, cell.column, meterDialogStates()));
                    }});
    return cellEdits(kTable, columns);
}

// The register in the order of its meter numbers (the id tells equal numbers apart), read in pages.
ListQuery meterListWhere(const QString& condition, const QVariantList& params) {
    return pagedList(kTable, {QStringLiteral("水表编号")}, meterCells(), QStringLiteral("*"), condition, params);
}

}  // namespace

ListQuery meterList() { return meterListWhere({}, {}); }

QStringList meterSearchKeys() {
    return {QStringLiteral("水表编号"), QStringLiteral("规格型号"), QStringLiteral("初始示数"), QStringLiteral("示数位数"),
            QStringLiteral("初始日期"), QStringLiteral("最近校验"), QStringLiteral("校验周期"), QStringLiteral("生产厂家"),
            QStringLiteral("检修人员"), QStringLiteral("水表状态"), QStringLiteral("最大示数")};
}

namespace {

QStringList numericMeterColumns() {
    return {QStringLiteral("初始示数"), QStringLiteral("示数位数"), QStringLiteral("校验周期"), QStringLiteral("最大示数")};
}

bool incomplete(const MeterInput& in) {
    for (const QString* v : {&in.number, &in.model, &in.initialReading, &in.digits, &in.repairer, &in.initialDate,
                             &in.lastCalibration, &in.period, &in.maker})
        if (v->isEmpty()) return true;
    return false;
}

// The typed values in the order of the register's columns 初始示数, 示数位数, 初始日期, 最近校验, 校验周期,
// each checked (inside the step); the texts are checked against their columns.
QVariantList checkedValues(Step& step, const MeterInput& in) {
    for (const auto& [column, value] : {std::pair{"水表编号", &in.number}, std::pair{"规格型号", &in.model},
                                        std::pair{"检修人员", &in.repairer}, std::pair{"生产厂家", &in.maker}})
        meterValue(step, QString::fromUtf8(column), *value);
    QVariantList values;
    for (const auto& [column, value] :
         {std::pair{"初始示数", &in.initialReading}, std::pair{"示数位数", &in.digits}, std::pair{"初始日期", &in.initialDate},
          std::pair{"最近校验", &in.lastCalibration}, std::pair{"校验周期", &in.period}})
        values << meterValue(step, QString::fromUtf8(column), *value);
    return values;
}

}  // namespace

Result addMeter(Connection& connection, const MeterInput& in) {
    if (incomplete(in)) return refusal(meterSettingsIncomplete());
    return runUnit(connection, [&](Step& step, Result& result) {
        const QVariantList v = checkedValues(step, in);
        const QVariant largest = largestFor(v[1]);
        requireInitialFits(v[0], largest);
        lockForInsert(step, QStringLiteral("E_水表信息"));
        if (step.exec(QStringLiteral("select id from E_水表信息 where 水表编号 = ?"), {in.number}).next()) {
            result.refuseDuplicate(info(QStringLiteral("提示"), QStringLiteral("你输入的水表已经存在,请重新输入水表编号!")));
            return;
        }
        step.exec(QStringLiteral("insert into E_水表信息(水表编号,规格型号,初始示数,示数位数,检修人员,初始日期,最近校验,"
                                 "校验周期,水表状态,生产厂家,最大示数) values(?,?,?,?,?,?,?,?,?,?,?)"),
                  {in.number, in.model, v[0], v[1], in.repairer, v[2], v[3], v[4], in.state, in.maker, largest});
        result.rows = step.rowsAffected();
    });
}

Result modifyMeter(Connection& connection, const QVariant& id, const MeterInput& loaded, const MeterInput& in) {
    if (incomplete(in)) return refusal(meterSettingsIncomplete());
    return runUnit(connection, [&](Step& step, Result& result) {
        const QVariantList v = checkedValues(step, in);
        const auto box = [](const char* column, const QVariant& value, const QString& was, const QString& now) {
            return BoxValue{QString::fromUtf8(column), value, was, now};
        };
        QList<BoxValue> boxes{box("规格型号", in.model, loaded.model, in.model),
                              box("初始示数", v[0], loaded.initialReading, in.initialReading),
                              box("示数位数", v[1], loaded.digits, in.digits),
                              box("检修人员", in.repairer, loaded.repairer, in.repairer),
                              box("初始日期", v[2], loaded.initialDate, in.initialDate),
                              box("最近校验", v[3], loaded.lastCalibration, in.lastCalibration),
                              box("校验周期", v[4], loaded.period, in.period),
                              box("生产厂家", in.maker, loaded.maker, in.maker)};
        const bool digitsChanged = in.digits != loaded.digits;
        if (digitsChanged || in.initialReading != loaded.initialReading) {
            // The box left alone keeps what is stored, which is what the changed one must fit.
            QVariant largest = storedValue(step, kTable, QStringLiteral("最大示数"), id);
            if (digitsChanged) {
                const QVariant digits = storedValue(step, kTable, QStringLiteral("示数位数"), id);
                if (digits.isNull() || digits.toInt() != v[1].toInt()) {
                    largest = largestFor(v[1]);
                    boxes.append(box("最大示数", largest, loaded.digits, in.digits));
                }
            }
            const QVariant initial = in.initialReading != loaded.initialReading
                                         ? v[0]
                                         : storedValue(step, kTable, QStringLiteral("初始示数"), id);
            requireInitialFits(initial, largest);
        }
        // A state the radio buttons do not show (a suspended customer's meter) stays unless one was chosen.
        if (!in.state.isEmpty())
            boxes.append(box("水表状态", requireOneOf(in.state, QStringLiteral("水表状态"), meterDialogStates()), loaded.state,
                             in.state));
        result.rows = writeLoadedRow(step, kTable, id, boxes);
    });
}

Notice meterDeletionRefusal(const QString& state) {
    if (state == QStringLiteral("在用") || state == QStringLiteral("待回") || state == QStringLiteral("作废"))
        return info(QStringLiteral("提示"), QStringLiteral("水表正在使用,不可以删除!"));
    return {};
}

Result deleteMeter(Connection& connection, const QVariant& id) {
    return runUnit(connection, [&](Step& step, Result& result) {
        // The open plans are held before the meter's row, in the order the steps that fit meters take them.
        const QStringList plans = reading::holdOpenPlans(step);
        // The state is tested again: the meter may have been put in use since the list was read.
        const QString state = trimBlanks(storedValue(step, kTable, QStringLiteral("水表状态"), id).toString());
        const Notice inUse = meterDeletionRefusal(state);
        if (!inUse.empty()) refuse(inUse);
        const QVariant number = storedValue(step, kTable, QStringLiteral("水表编号"), id);
        refuseWhileNamed(step, QStringLiteral("G_抄表信息"), QStringLiteral("水表编号"), number,
                         info(QStringLiteral("提示"), QStringLiteral("水表[%1]还有用户在用,不可以删除!").arg(number.toString())));
        refuseWhileNamed(step, QStringLiteral("D_总表信息"), QStringLiteral("水表编号"), number,
                         info(QStringLiteral("提示"), QStringLiteral("水表[%1]是总表的水表,不可以删除!").arg(number.toString())));
        reading::refuseWhileInOpenPlan(step, plans, number.toString());
        step.exec(QStringLiteral("delete from E_水表信息 where id = ?"), {id});
        result.rows = step.rowsAffected();
    });
}

bool meterSearchList(const Dialect& dialect, const MeterSearch& search, ListQuery* list, Notice* refusal) {
    if (search.key.isEmpty()) {
        *refusal = info(QStringLiteral("查找提示"), QStringLiteral("请选择你要查找的范围."));
        return false;
    }
    // The key becomes a column name: only the register's own columns may.
    if (!meterSearchKeys().contains(search.key)) {
        *refusal = info(QStringLiteral("查找提示"), QStringLiteral("请选择你要查找的范围."));
        return false;
    }
    if (search.fuzzy) {
        // Numbers are matched by their text, as the original's like did.
        *list = meterListWhere(QStringLiteral("%1 like ?").arg(dialect.castToText(search.key)),
                               {QLatin1Char('%') + search.value + QLatin1Char('%')});
    } else if (numericMeterColumns().contains(search.key)) {
        // A number column matches only a number: other text finds no meter (the server would refuse it).
        const std::optional<Decimal> value = fields::strictDecimal(search.value, 2);
        *list = value ? meterListWhere(search.key + QStringLiteral(" = ?"), {value->toString()})
                      : meterListWhere(QStringLiteral("1 = 0"), {});
    } else {
        *list = meterListWhere(search.key + QStringLiteral(" = ?"), {search.value});
    }
    return true;
}

}  // namespace quorvel::datb
