/*
 * Drives batch new-connection orders in F_报装申请 through the states 集1 to 集6. createBatchOrders
 * inserts n rows at 集1, BatchModel lets a grid edit each stage's columns, and submitBatchStage
 * moves every row of one stage at once inside one refusable step. Stages 1 to 3 only change the
 * state. Stage 4 checks the chosen meters, takes each one from stock and logs it. Stage 5 writes
 * the customers into H_用户信息, G_抄表信息 and K_水表示数, puts their meters in use, logs them, creates
 * prepaid rows and archives the orders at 集6. Refusals are thrown as Refusal from inside the step
 * passed to runRefusable.
 */
#include "batch_connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "numbering.h"
#include "prepaid_balance.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {

const QString kApplyTip = QStringLiteral("客户申请提示");

// For example, stateOf(3) gives "集3", the 传票状态 text the batch rows carry.
QString stateOf(int stage)
{
    return QStringLiteral("集%1").arg(stage);
}

const QStringList& stageColumns(int stage)
{
    // Index 0 is an empty list, which any stage outside 1 to 5 receives.
    static const QStringList columns[] = {
        {},
        {"传票号", "申请日期", "用水性质", "用户性质", "申请户主", "联系人", "联系电话", "家庭住址"},
        {"传票号", "联系人", "所属总表", "总表维护", "所属账本", "账本序号", "水表口径", "最小需量", "勘查结果", "勘查人员", "勘查备注"},
        {"传票号", "联系人", "用水性质", "开户费用", "材料费用", "其他费用"},
        {"传票号", "联系人", "用水性质", "水表口径", "水表编号", "施工人员", "施工日期", "施工备注"},
        {"传票号", "联系人", "用水性质", "总表维护", "用户评价", "验收备注"},
    };
    return columns[(stage >= 1 && stage <= 5) ? stage : 0];
}

// Columns of F_报装申请 the grid may write, with the scale of the numeric ones (-1: text).
int scaleOf(const QString& column)
{
    // Only the three fee columns have a scale (2). Every other column returns -1, including the
    // readings and 贴补核减, which cellValue tests before it calls this.
    if (column == QStringLiteral("开户费用") || column == QStringLiteral("材料费用") || column == QStringLiteral("其他费用"))
        return 2;
    return -1;
}

// What a typed cell stores: nothing when empty; a number read strictly against its column (sign, places
// and digits); a real date, in the short date format; a text that fits its column. Refused, naming the
// column, otherwise.
QVariant cellValue(Step& step, const QString& table, const QString& column, const QString& text)
{
    // An empty cell is stored as NULL before any column rule applies. After that, 贴补核减 goes
    // through requireWhole, the two readings through requireCount, the fees become amounts at
    // scale 2, and the two date columns are stored as dateText of the parsed date. Any other text
    // must fit its column.
    if (text.isEmpty())
        return QVariant();
    if (column == QStringLiteral("贴补核减"))
        return fields::requireWhole(text, column, 0, 1);
    if (column == QStringLiteral("新表示数") || column == QStringLiteral("老表示数"))
        return fields::requireCount(step, table, column, text, column);
    if (scaleOf(column) >= 0)
        return fields::requireAmount(step, table, column, text, column).toVariant(scaleOf(column));
    if (column == QStringLiteral("申请日期") || column == QStringLiteral("施工日期"))
        return dateText(fields::requireDate(text, column));
    fields::requireFits(step, table, column, text, column);
    return text;
}

}  // namespace

QString batchListSql(int stage)
{
    // Selects the id plus the stage's columns for the rows in that stage's 传票状态, sorted by order
    // number.
    return QStringLiteral("select id,%1 from F_报装申请 where 传票状态='%2' order by 传票号")
        .arg(stageColumns(stage).join(QLatin1Char(',')), stateOf(stage));
}

QStringList batchPickColumns(int stage)
{
    // Only stages 2 and 4 have columns picked from lists. Every other stage gets none.
    if (stage == 2)
        return {QStringLiteral("所属总表"), QStringLiteral("总表维护"), QStringLiteral("水表口径"), QStringLiteral("勘查人员")};
    if (stage == 4)
        return {QStringLiteral("水表编号"), QStringLiteral("施工人员")};
    return {};
}

QStringList batchPickList(Connection& connection, const QString& column)
{
    QString sql;
    // Each pick column has its own source query. An unknown column returns an empty list without
    // querying.
    if (column == QStringLiteral("所属总表"))
        sql = QStringLiteral("select 总表名称 from D_总表信息 order by id");
    else if (column == QStringLiteral("总表维护"))
        sql = QStringLiteral("select 职工姓名 from A_职工信息 where 总表维护='1'");
    else if (column == QStringLiteral("水表口径"))
        sql = QStringLiteral("select 水表型号 from E_水表型号 order by 水表型号");
    else if (column == QStringLiteral("勘查人员"))
        sql = QStringLiteral("select 职工姓名 from A_职工信息 where 勘察人员='1'");
    else if (column == QStringLiteral("水表编号"))
        sql = QStringLiteral("select 水表编号 from E_水表信息 where 水表状态='正品' order by id");
    else if (column == QStringLiteral("施工人员"))
        sql = QStringLiteral("select 职工姓名 from A_职工信息 where 施工人员='1'");
    else
        return {};
    QStringList items;
    QSqlQuery q = connection.exec(sql);
    while (q.next())
        items << trimBlanks(q.value(0).toString());
    // For a known column the list is never empty: a query with no rows gives one empty item.
    if (items.isEmpty())
        items << QString();
    return items;
}

Outcome createBatchOrders(Connection& connection, const BatchApplication& input, int* created)
{
    // Validation runs in this order: the count box, then the use type and customer kind, then the
    // integer parse. A count of zero or below passes and inserts nothing.
    const QString count = trimBlanks(input.count);
    if (count.isEmpty())
        return Outcome::refused(kApplyTip, QStringLiteral("请你输入要集体申请的用户数!"), MsgIcon::Information);
    const QString useType = trimBlanks(input.useType);
    const QString kind = trimBlanks(input.customerKind);
    if (useType.isEmpty() || kind.isEmpty())
        return Outcome::refused(kApplyTip, QStringLiteral("请选择用水性质或者用户性质!"), MsgIcon::Information);
    bool ok = false;
    const int n = count.toInt(&ok);
    if (!ok)
        return Outcome::failed(quorvel::notIntegerText(count));
    const QString date = trimBlanks(input.date);
    const Outcome outcome = runRefusable(connection, [&](Step& step) {
        // The count is read after the lock. Each new customer number comes from base + k: with a
        // base of 120 and n = 3, customerNumberFor receives 120, 121 and 122.
        lockOrdersForCount(step);
        const qlonglong base = connectionOrderCount(step);
        for (int k = 0; k < n; ++k) {
            const QString customer = customerNumberFor(base + k);
            step.exec(QStringLiteral("insert into F_报装申请 (申请日期, 传票号, 用户编号, 用水性质, 用户性质, 传票状态) "
                                     "values (?,?,?,?,?,'集1')"),
                      {date, newConnectionOrderNumber(input.prefix, customer), customer, useType, kind});
        }
    });
    // created may be null. It receives 0 unless the step was done, and never a negative number:
    // with a count of "-3" it receives 0.
    if (created)
        *created = outcome.done() ? std::max(0, n) : 0;
    return outcome;
}

int batchRowsInStage(Connection& connection, int stage)
{
    return connection.scalar(QStringLiteral("select count(*) from F_报装申请 where 传票状态=?"), {stateOf(stage)}).toInt();
}

QString meterTwiceText(const QString& meter)
{
    return QStringLiteral("水表%1不能同时装给两个用户,请重新选择水表!").arg(meter);
}

QString customerExistsText(const QString& customer)
{
    return QStringLiteral("用户编号%1已经存在,不能归档!").arg(customer);
}

QString batchQuestion(int stage)
{
    // Stages 3 and 4 share the construction question. Any other stage, 5 included, asks about
    // archiving.
    switch (stage) {
    case 1: return QStringLiteral("你确信所有申请用户的信息都填写完整,确实要提交勘查?");
    case 2: return QStringLiteral("你确信所有申请用户的信息都填写完整,确实要提交缴费?");
    case 3:
    case 4: return QStringLiteral("你确信所有申请用户的信息都填写完整,确实要提交给施工?");
    default: return QStringLiteral("你确信所有申请用户的信息都填写完整,确实要提交归档?");
    }
}

Outcome submitBatchStage(Connection& connection, int stage, const QString& today)
{
    return runRefusable(connection, [&](Step& step) {
        const QString hasMeter = QStringLiteral("水表编号 is not null and 水表编号<>''");
        // Stages 1 to 3 move every row of the stage to the next state in one statement, with no
        // checks.
        if (stage >= 1 && stage <= 3) {
            step.exec(QStringLiteral("update F_报装申请 set 传票状态=? where 传票状态=?"), {stateOf(stage + 1), stateOf(stage)});
            return;
        }
        if (stage == 4) {
            // Each meter goes to one order, and only while it is still in stock.
            const QString twice = step.scalar(QStringLiteral("select min(水表编号) from F_报装申请 where 传票状态='集4' and %1 "
                                                             "group by 水表编号 having count(*)>1").arg(hasMeter))
                                      .toString();
            if (!twice.isEmpty())
                throw Refusal(Outcome::refused(kApplyTip, meterTwiceText(twice), MsgIcon::Information));
            QStringList meters;
            // The meter numbers are collected first and then taken from stock one by one, in
            // order-number order.
            QSqlQuery q = step.exec(QStringLiteral("select 水表编号 from F_报装申请 where 传票状态='集4' and %1 order by 传票号")
                                        .arg(hasMeter));
            while (q.next())
                meters << q.value(0).toString();
            for (const QString& meter : meters)
                takeStockMeter(step, meter);
            step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                     "select 水表编号, 用户编号, '待装', ?, '批量新装领表' from F_报装申请 "
                                     "where 传票状态='集4' and %1 order by 传票号").arg(hasMeter),
                      {today});
            // Only rows with a meter move to 集5. Rows still without one stay at 集4.
            step.exec(QStringLiteral("update F_报装申请 set 传票状态='集5' where 传票状态='集4' and %1").arg(hasMeter));
            return;
        }
        // A customer number already in the register (or twice in the batch) would give it a second customer.
        const QString known = step.scalar(QStringLiteral("select min(f.用户编号) from F_报装申请 f where f.传票状态='集5' and "
                                                         "(exists (select 1 from H_用户信息 h where h.用户编号=f.用户编号) or "
                                                         "(select count(*) from F_报装申请 g where g.传票状态='集5' and "
                                                         "g.用户编号=f.用户编号)>1)"))
                                  .toString();
        // Refused before any stage-5 write, so nothing of the batch is archived.
        if (!known.isEmpty())
            throw Refusal(Outcome::refused(kApplyTip, customerExistsText(known), MsgIcon::Information));
        const QString rows = QStringLiteral("from F_报装申请 where 传票状态='集5'");
        // withMeter narrows rows to orders whose meter exists in E_水表信息. Only those orders get a
        // K_水表示数 row and a reading plan.
        const QString withMeter =
            QStringLiteral("from F_报装申请 f where f.传票状态='集5' and exists "
                           "(select 1 from E_水表信息 e where e.水表编号=f.水表编号)");
        step.exec(QStringLiteral("insert into H_用户信息 (用户编号, 安装日期, 户主姓名, 联系人, 联系电话, 家庭住址) "
                                 "select 用户编号, 施工日期, 申请户主, 联系人, 联系电话, 家庭住址 %1 order by 传票号").arg(rows));
        // A blank 最小需量 or 账本序号 is stored as NULL through nullif(trim(...)). Any other value is
        // cast to numeric.
        step.exec(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 用户性质, 最小需量, 总表名称, 所属账本, 本组序号) "
                                 "select 用户编号, 水表编号, 用水性质, 用户性质, cast(nullif(trim(最小需量),'') as numeric(18,0)), "
                                 "所属总表, 所属账本, cast(nullif(trim(账本序号),'') as numeric(18,1)) %1 order by 传票号")
                      .arg(rows));
        // Arrears and credits start at 0: a NULL would make the first plan's sum NULL and leave the
        // customer without a bill.
        step.exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 水表示数, 贴补水量, 贴补核减, 累积欠费) "
                                 "select f.用户编号, f.水表编号, (select min(e.初始示数) from E_水表信息 e "
                                 "where e.水表编号=f.水表编号), 0, 0, 0 %1 order by f.传票号").arg(withMeter));
        // The new readings rows are marked with the plan NEW for the reading month derived from
        // today.
        step.exec(QStringLiteral("update K_水表示数 set 抄表计划='NEW', 抄表时间=? where 用户编号 in (select f.用户编号 %1)")
                      .arg(withMeter),
                  {readingMonth(today)});
        step.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' where 水表编号 in (select 水表编号 %1)").arg(rows));
        step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                 "select 水表编号, 用户编号, '在用', ?, '批量新装正式使用' %1 order by 传票号").arg(rows),
                  {today});
        QStringList customers;
        QSqlQuery q = step.exec(QStringLiteral("select 用户编号 %1 order by 传票号").arg(rows));
        while (q.next())
            customers << q.value(0).toString();
        // Each archived customer gets a prepaid row, requested with an invalid QVariant as its
        // second argument.
        for (const QString& customer : customers)
            finance::ensurePrepaidRow(step, customer, QVariant());
        // The archive date and 集6 are written last, after every register, meter and log write of
        // the batch.
        step.exec(QStringLiteral("update F_报装申请 set 归档日期=?, 传票状态='集6' where 传票状态='集5'"), {today});
    });
}

Qt::ItemFlags BatchModel::flags(const QModelIndex& index) const
{
    // A cell is editable only when the model is editable, the index is valid, and the column is
    // not id. It must also either be one of columns_ or belong to a model with no table_ set.
    Qt::ItemFlags f = QSqlQueryModel::flags(index);
    const QString column = index.isValid() ? record().fieldName(index.column()) : QString();
    if (editable_ && index.isValid() && column != QStringLiteral("id") && (table_.isEmpty() || columns_.contains(column)))
        f |= Qt::ItemIsEditable;
    return f;
}

bool BatchModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !editable_ || !connection_ || !index.isValid())
        return false;
    const QSqlRecord rec = record();
    const QString column = rec.fieldName(index.column());
    const int idColumn = rec.indexOf(QStringLiteral("id"));
    // Only the columns of the lists above are written.
    bool known = false;
    if (!table_.isEmpty())
        known = columns_.contains(column);
    else
        for (int stage = 1; stage <= 5; ++stage)
            known = known || stageColumns(stage).contains(column);
    if (!known || idColumn < 0)
        return false;
    const QString text = trimBlanks(value.toString());
    const QVariant id = QSqlQueryModel::data(this->index(index.row(), idColumn));
    const QString table = table_.isEmpty() ? QStringLiteral("F_报装申请") : table_;
    // The column name is quoted by the connection's dialect. state_, when set, is appended to the
    // where clause, so a row that has left the expected state matches nothing.
    QString sql = QStringLiteral("update %1 set %2=? where id=?").arg(table, connection_->dialect().quote(column));
    if (!state_.isEmpty())
        sql += QStringLiteral(" and ") + state_;
    QVariant bound;
    const Outcome written = runRefusable(*connection_, [&](Step& step) {
        // The stored value is computed inside the step, because cellValue's checks need the step
        // and may refuse.
        bound = cellValue(step, table, column, text);
        step.exec(sql, {bound, id});
        // When a state filter is set, zero affected rows means the row's state has changed, and
        // the write is refused with changed_.
        if (!state_.isEmpty() && step.rowsAffected() == 0)
            throw Refusal(Outcome::refused(QStringLiteral("提示"), changed_, MsgIcon::Information));
    });
    // On failure the outcome is shown and false is returned, so the edit is not accepted.
    if (!written.done()) {
        written.show();
        return false;
    }
    // keepWritten receives the stored form, such as a date re-formatted by dateText or NULL for an
    // empty cell, not the typed text.
    keepWritten(index, bound);
    emit dataChanged(index, index);
    return true;
}

}  // namespace quorvel::business
