#include "master_meters.h"

#include <QSqlQuery>
#include <utility>

#include "quorvel/texts.h"

namespace quorvel::datb {

namespace {

bool incomplete(const MasterMeterInput& in) {
    for (const QString* v : {&in.meter, &in.name, &in.alias, &in.manager, &in.location, &in.perCustomer, &in.capacity,
                             &in.loss, &in.lossReward, &in.lossPenalty, &in.chargeShare, &in.plantShare})
        if (v->isEmpty()) return true;
    return false;
}

const QString kTable = QStringLiteral("D_总表信息");

// The figures of the dialog: those it may leave empty store nothing.
const QStringList kOptionalFigures{QStringLiteral("排污定额"), QStringLiteral("集体用户损耗率"), QStringLiteral("水工集体用户"),
                                   QStringLiteral("水资源费分配")};

QVariant figureValue(Step& step, const QString& column, const QString& text) {
    return kOptionalFigures.contains(column) ? optionalNumberValue(step, kTable, column, text, column)
                                             : numberValue(step, kTable, column, text, column);
}

// The seventeen values after the alias, in the order of the columns below.
QVariantList figures(Step& step, const MasterMeterInput& in) {
    QVariantList values;
    for (const auto& [column, value] : {std::pair{"户头定额", &in.perCustomer}, std::pair{"容量定额", &in.capacity},
                                        std::pair{"排污定额", &in.sewage}, std::pair{"水损定额", &in.loss},
                                        std::pair{"水损奖", &in.lossReward}, std::pair{"水损罚", &in.lossPenalty},
                                        std::pair{"收费分配率", &in.chargeShare}, std::pair{"水厂提留率", &in.plantShare}})
        values << figureValue(step, QString::fromUtf8(column), *value);
    values << in.kind << figureValue(step, QStringLiteral("集体用户损耗率"), in.collectiveLoss)
           << figureValue(step, QStringLiteral("水工集体用户"), in.collectiveReader) << (in.averagePrice ? 1 : 0)
           << figureValue(step, QStringLiteral("水资源费分配"), in.resourceShare);
    return values;
}

void requireFitsMaster(Step& step, const MasterMeterInput& in) {
    for (const auto& [column, value] : {std::pair{"水表编号", &in.meter}, std::pair{"总表名称", &in.name},
                                        std::pair{"总表别名", &in.alias}, std::pair{"管理人员", &in.manager},
                                        std::pair{"总表位置", &in.location}, std::pair{"总表性质", &in.kind}})
        requireFits(step, kTable, QString::fromUtf8(column), *value, QString::fromUtf8(column));
}

void meterInUse(Step& step, const QString& meter) {
    step.exec(QStringLiteral("update E_水表信息 set 水表状态 = '在用' where 水表编号 = ?"), {meter});
}

void meterToCalibration(Step& step, const QString& meter) {
    step.exec(QStringLiteral("update E_水表信息 set 水表状态 = '待校' where 水表编号 = ?"), {meter});
}

// A register meter is given away only while it is in stock: another desk may have taken it since the list
// was read.
void requireInStock(Step& step, const QString& meter) {
    const QString lockRow = step.database().driverName() == QLatin1String("QPSQL") ? QStringLiteral(" for update")
                                                                                    : QString();
    QSqlQuery q = step.exec(QStringLiteral("select 水表状态 from E_水表信息 where 水表编号 = ?") + lockRow, {meter});
    if (q.next() && q.value(0).toString() != QStringLiteral("正品"))
        refuse(info(QStringLiteral("提示"), QStringLiteral("水表[%1]不在库存中,不能用作总表!").arg(meter)));
}

// The row `id` takes the meter `meter` (dialog and grid alike): its own meter, or one in stock, which goes in
// use while the one it replaces goes to calibration, as a deleted master meter's does.
void changeMeter(Step& step, Result& result, const QVariant& id, const QString& meter) {
    const QString own = trimBlanks(storedValue(step, kTable, QStringLiteral("水表编号"), id).toString());
    if (meter == own) return;
    requireInStock(step, meter);
    meterInUse(step, meter);
    result.rows += step.rowsAffected();
    if (!own.isEmpty()) {
        meterToCalibration(step, own);
        result.rows += step.rowsAffected();
    }
}

// A rename of the row `id` (dialog and grid alike) is refused while customers name the master meter: their
// register rows would name none. Its readings take the new name unless another row keeps the old one.
void rename(Step& step, Result& result, const QVariant& id, const QString& name) {
    const QString old = trimBlanks(storedValue(step, kTable, QStringLiteral("总表名称"), id).toString());
    if (name == old) return;
    refuseWhileNamed(step, QStringLiteral("G_抄表信息"), QStringLiteral("总表名称"), old,
                     info(QStringLiteral("提示"), QStringLiteral("总表[%1]下有用户,不可改名!").arg(old)));
    if (!heldByAnother(step, kTable, QStringLiteral("总表名称 = ?"), {old}, id))
        carryRename(step, result, QStringLiteral("N_总表示数"), QStringLiteral("总表名称"), old, name);
}

// What the grid lets the clerk type, each cell checked as the dialog checks its box: every column the
// modify dialog changes (the alias is the row's key), and the reading columns that no step writes. The
// subsidy columns are finance's.
CellEdits masterMeterCells() {
    const auto required = [](const Cell& cell) {
        if (cell.text.isEmpty()) refuse(meterSettingsIncomplete());
    };
    QList<CellColumn> columns{
        // The meter changes as the modify dialog changes it.
        {QStringLiteral("水表编号"),
         [required](Step& step, Result& result, const Cell& cell) {
             required(cell);
             requireFits(step, kTable, cell.column, cell.text, cell.column);
             changeMeter(step, result, cell.id, cell.text);
             return QVariant(cell.text);
         }},
        {QStringLiteral("总表名称"),
         [required](Step& step, Result& result, const Cell& cell) {
             required(cell);
             requireFits(step, kTable, cell.column, cell.text, cell.column);
             rename(step, result, cell.id, cell.text);
             return QVariant(cell.text);
         }}};
    for (const char* text : {"管理人员", "总表位置"})
        columns.append({QString::fromUtf8(text), [required](Step& step, Result&, const Cell& cell) {
                            required(cell);
                            requireFits(step, kTable, cell.column, cell.text, cell.column);
                            return QVariant(cell.text);
                        }});
    for (const char* figure : {"户头定额", "容量定额", "排污定额", "水损定额", "水损奖", "水损罚", "收费分配率", "水厂提留率",
                               "集体用户损耗率", "水工集体用户", "水资源费分配"})
        columns.append({QString::fromUtf8(figure), [required](Step& step, Result&, const Cell& cell) {
                            if (!kOptionalFigures.contains(cell.column)) required(cell);
                            return figureValue(step, cell.column, cell.text);
                        }});
    columns.append({QStringLiteral("总表性质"), [](Step&, Result&, const Cell& cell) {
                        return QVariant(requireOneOf(cell.text, cell.column, {QStringLiteral("一级总表"), QStringLiteral("水井总表")}));
                    }});
    columns.append({QStringLiteral("水价结算"), [](Step&, Result&, const Cell& cell) {
                        return wholeValue(cell.text, cell.column, 0, 1);
                    }});
    columns.append({QStringLiteral("抄表示数"), [](Step&, Result&, const Cell& cell) {
                        // An integer column.
                        return cell.text.isEmpty() ? QVariant() : wholeValue(cell.text, cell.column, 0, 2147483647);
                    }});
    columns.append({QStringLiteral("抄表计划"), [](Step& step, Result&, const Cell& cell) {
                        requireFits(step, kTable, cell.column, cell.text, cell.column);
                        return QVariant(cell.text);
                    }});
    return cellEdits(kTable, columns);
}

// The add and the change refuse the same incomplete or ill-fitting input before `write` runs with the
// checked figures.
Result runChecked(Connection& connection, const MasterMeterInput& in,
                  const std::function<void(Step&, Result&, const QVariantList&)>& write) {
    if (incomplete(in)) return refusal(meterSettingsIncomplete());
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFitsMaster(step, in);
        write(step, result, figures(step, in));
    });
}

}  // namespace

ListQuery masterMeterList() { return pagedList(kTable, {QStringLiteral("总表名称")}, masterMeterCells()); }

ListQuery masterMeterAliasList(const QString& alias) {
    return pagedList(kTable, {QStringLiteral("总表名称")}, masterMeterCells(), QStringLiteral("*"),
                     QStringLiteral("总表别名 = ?"), {alias});
}

Result addMasterMeter(Connection& connection, const MasterMeterInput& in) {
    return runChecked(connection, in, [&](Step& step, Result& result, const QVariantList& checked) {
        lockForInsert(step, QStringLiteral("D_总表信息"));
        if (step.exec(QStringLiteral("select id from D_总表信息 where 总表别名 = ?"), {in.alias}).next()) {
            result.refuseDuplicate(info(QStringLiteral("提示"), QStringLiteral("水表别名已经存在,请重新设置水表别名!")));
            return;
        }
        requireInStock(step, in.meter);
        QVariantList values{in.meter, in.name, in.alias, in.manager, in.location};
        values += checked;
        step.exec(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,管理人员,总表位置,户头定额,容量定额,"
                                 "排污定额,水损定额,水损奖,水损罚,收费分配率,水厂提留率,总表性质,集体用户损耗率,"
                                 "水工集体用户,水价结算,水资源费分配) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                  values);
        result.rows = step.rowsAffected();
        meterInUse(step, in.meter);
        result.rows += step.rowsAffected();
    });
}

Result modifyMasterMeter(Connection& connection, const QVariant& id, const MasterMeterInput& loaded,
                         const MasterMeterInput& in) {
    return runChecked(connection, in, [&](Step& step, Result& result, const QVariantList& checked) {
        if (in.name != loaded.name) rename(step, result, id, in.name);
        if (in.meter != loaded.meter) changeMeter(step, result, id, in.meter);
        static const char* const figureColumns[] = {"户头定额", "容量定额", "排污定额", "水损定额", "水损奖", "水损罚",
                                                    "收费分配率", "水厂提留率", "总表性质", "集体用户损耗率", "水工集体用户",
                                                    "水价结算", "水资源费分配"};
        // The boxes' texts in the order of the checked figures.
        const auto figureTexts = [](const MasterMeterInput& m) {
            return QStringList{m.perCustomer, m.capacity,     m.sewage,         m.loss,
                               m.lossReward,  m.lossPenalty,  m.chargeShare,    m.plantShare,
                               m.kind,        m.collectiveLoss, m.collectiveReader,
                               m.averagePrice ? QStringLiteral("1") : QStringLiteral("0"), m.resourceShare};
        };
        const QStringList was = figureTexts(loaded), now = figureTexts(in);
        QList<BoxValue> boxes{{QStringLiteral("水表编号"), in.meter, loaded.meter, in.meter},
                              {QStringLiteral("总表名称"), in.name, loaded.name, in.name},
                              {QStringLiteral("管理人员"), in.manager, loaded.manager, in.manager},
                              {QStringLiteral("总表位置"), in.location, loaded.location, in.location}};
        for (int i = 0; i < checked.size(); ++i)
            boxes.append({QString::fromUtf8(figureColumns[i]), checked[i], was[i], now[i]});
        result.rows += writeLoadedRow(step, kTable, id, boxes);
    });
}

Result deleteMasterMeter(Connection& connection, const QVariant& id) {
    return runUnit(connection, [&](Step& step, Result& result) {
        const QString name = trimBlanks(storedValue(step, kTable, QStringLiteral("总表名称"), id).toString());
        const QString meter = trimBlanks(storedValue(step, kTable, QStringLiteral("水表编号"), id).toString());
        refuseWhileNamed(step, QStringLiteral("G_抄表信息"), QStringLiteral("总表名称"), name,
                         info(QStringLiteral("提示"), QStringLiteral("该总表下有用户,不可删除!")));
        step.exec(QStringLiteral("delete from D_总表信息 where id = ?"), {id});
        result.rows = step.rowsAffected();
        // The readings belong to the name: they go only with its last row.
        if (!step.exec(QStringLiteral("select id from D_总表信息 where 总表名称 = ?"), {name}).next()) {
            step.exec(QStringLiteral("delete from N_总表示数 where 总表名称 = ?"), {name});
            result.rows += step.rowsAffected();
        }
        meterToCalibration(step, meter);
        result.rows += step.rowsAffected();
        result.notice = info(QStringLiteral("提示"), QStringLiteral("总表成功删除!"));
    });
}

}  // namespace quorvel::datb
