#include "data_change.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

#include "meter_fault.h"
#include "meter_orders.h"
#include "new_connection.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
const QString kColumns = QStringLiteral(
    "H_用户信息.用户编号, H_用户信息.户主姓名, H_用户信息.联系人, H_用户信息.联系电话, H_用户信息.家庭住址, G_抄表信息.水表编号, "
    "G_抄表信息.用水性质, G_抄表信息.用户性质, G_抄表信息.最小需量, G_抄表信息.总表名称, G_抄表信息.所属账本, G_抄表信息.本组序号");
const QString kJoin = QStringLiteral(" from H_用户信息, G_抄表信息 where H_用户信息.用户编号=G_抄表信息.用户编号");

// The values a request may change: the register's, then the reading record's.
const QStringList kRegisterValues{QStringLiteral("户主姓名"), QStringLiteral("联系人"), QStringLiteral("联系电话"),
                                  QStringLiteral("家庭住址")};
const QStringList kReadingValues{QStringLiteral("用水性质"), QStringLiteral("用户性质"), QStringLiteral("最小需量"),
                                 QStringLiteral("总表名称"), QStringLiteral("所属账本"), QStringLiteral("本组序号"),
                                 QStringLiteral("收费方式")};

QStringList changeableValues() { return kRegisterValues + kReadingValues; }

// A request's values in the order of changeableValues, trimmed.
QStringList requestValues(const DataChange& d)
{
    QStringList values;
    for (const QString* s : {&d.owner, &d.contact, &d.phone, &d.address, &d.useType, &d.kind, &d.minimum, &d.master,
                             &d.book, &d.position, &d.chargeMode})
        values << trimBlanks(*s);
    return values;
}

[[noreturn]] void refuseChange(const QString& text)
{
    throw Refusal(Outcome::refused(QStringLiteral("提示"), text, MsgIcon::Information));
}

// The reading record of the request's meter among the customer's rows, locked, as its id and then its
// values: the meter named at the application; a customer with one row keeps it when that meter has changed
// since (a replaced meter). Empty when neither.
QVariantList requestMeterValues(Step& step, const QString& customer, const QString& meter)
{
    QSqlQuery q = step.exec(QStringLiteral("select id, coalesce(水表编号,''), ") + kReadingValues.join(QStringLiteral(", ")) +
                                QStringLiteral(" from G_抄表信息 where 用户编号=? order by id") + rowLock(step),
                            {customer});
    QList<QVariantList> rows;
    qsizetype named = -1;
    while (q.next()) {
        QVariantList row{q.value(0)};
        for (int i = 0; i < kReadingValues.size(); ++i)
            row << q.value(i + 2);
        if (named < 0 && trimBlanks(q.value(1).toString()) == meter)
            named = rows.size();
        rows << row;
    }
    if (named >= 0)
        return rows[named];
    return rows.size() == 1 ? rows.first() : QVariantList();
}

QVariant requestMeterRow(Step& step, const QString& customer, const QString& meter)
{
    const QVariantList row = requestMeterValues(step, customer, meter);
    if (row.isEmpty())
        refuseChange(notCustomersMeterText(meter));
    return row.first();
}

// The places the archive stores a number with; -1 for a text.
int archivedScale(const QString& column)
{
    if (column == QStringLiteral("最小需量"))
        return 0;
    return column == QStringLiteral("本组序号") ? 1 : -1;
}

// Whether a typed value differs from a stored one: texts trimmed, numbers as the archive would store the text.
bool differs(const QString& column, const QString& typed, const QVariant& stored)
{
    const int scale = archivedScale(column);
    if (scale < 0)
        return typed != trimBlanks(stored.toString());
    const auto number = numericOrNull(typed, scale);
    if (!number)
        return true;  // not a number: the archive could not store it as it stands
    if (number->isNull() || stored.isNull())
        return number->isNull() != stored.isNull();
    return number->toString() != Decimal::fromVariant(stored, scale).toString(scale);
}

// Which of the request's values (in the order of changeableValues) differ from the customer's register row
// and the reading record of the request's meter as they stand, both locked so the record holds to the commit.
QStringList appliedChanges(Step& step, const QString& customer, const QString& meter, const QStringList& typed)
{
    QVariantList current;
    QSqlQuery q = step.exec(QStringLiteral("select ") + kRegisterValues.join(QStringLiteral(", ")) +
                                QStringLiteral(" from H_用户信息 where 用户编号=? order by id") + rowLock(step),
                            {customer});
    const bool registered = q.next();
    for (int i = 0; i < kRegisterValues.size(); ++i)
        current << (registered ? q.value(i) : QVariant());
    const QVariantList reading = requestMeterValues(step, customer, meter);
    for (qsizetype i = 0; i < kReadingValues.size(); ++i)
        current << (reading.isEmpty() ? QVariant() : reading[i + 1]);
    QStringList changed;
    for (qsizetype i = 0; i < changeableValues().size(); ++i)
        if (differs(changeableValues()[i], typed[i], current[i]))
            changed << changeableValues()[i];
    return changed;
}
}  // namespace

QString dataChangeOpenerSql()
{
    return QStringLiteral("select ") + kColumns + QStringLiteral(", G_抄表信息.收费方式") + kJoin +
           QStringLiteral(" and G_抄表信息.用户编号 is null order by G_抄表信息.总表名称, G_抄表信息.所属账本, G_抄表信息.本组序号");
}

std::optional<SearchQuery> dataChangeSearchQuery(const QString& key, const QString& value, bool exact)
{
    // Each key with the column it stands for in the join.
    static const QHash<QString, QString> keys{{QStringLiteral("户主姓名"), QStringLiteral("H_用户信息.户主姓名")},
                                              {QStringLiteral("联系人"), QStringLiteral("H_用户信息.联系人")},
                                              {QStringLiteral("水表编号"), QStringLiteral("G_抄表信息.水表编号")},
                                              {QStringLiteral("用户编号"), QStringLiteral("H_用户信息.用户编号")}};
    const QString k = trimBlanks(key);
    if (!keys.contains(k))
        return std::nullopt;
    const QString test = exact ? QStringLiteral("=?") : QStringLiteral(" like ?");
    const QString columns = kColumns + QStringLiteral(", G_抄表信息.收费方式");
    const QVariantList params{exact ? value : QLatin1Char('%') + value + QLatin1Char('%')};
    const QString sql = QStringLiteral("select * from (select ") + columns + kJoin + QStringLiteral(") as A where ") + k + test;
    // Paged, the condition goes inside the join, so that the rows carry the ids of both tables.
    return SearchQuery{sql,
                       params,
                       {columns, QStringLiteral("H_用户信息, G_抄表信息"),
                        QStringLiteral("H_用户信息.用户编号=G_抄表信息.用户编号 and ") + keys.value(k) + test, params,
                        {PagedSelect::id(QStringLiteral("H_用户信息")), PagedSelect::id(QStringLiteral("G_抄表信息"))}}};
}

QString dataChangeCustomerSql()
{
    return QStringLiteral("select ") + kColumns + kJoin + QStringLiteral(" and H_用户信息.用户编号=?");
}

QString dataChangeListSql(int state)
{
    return QStringLiteral("select 传票编号, 用户编号, 申请时间, 户主姓名, 联系人, 联系电话, 家庭住址, 水表编号, 所属账本, 最小需量, "
                          "本组序号, 用水性质, 用户性质, 总表名称, 收费方式, 传票状态, id, id as %2 from H_用户信息修改 "
                          "where 传票状态=%1")
        .arg(state)
        .arg(QLatin1String(kOrderRowColumn));
}

Outcome applyDataChange(Connection& connection, const DataChange& d)
{
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("H_用户信息修改"),
                        {{trimBlanks(d.number), "传票编号", "传票号"}, {trimBlanks(d.customer), "用户编号"},
                         {trimBlanks(d.owner), "户主姓名"}, {trimBlanks(d.contact), "联系人"},
                         {trimBlanks(d.phone), "联系电话"}, {trimBlanks(d.meter), "水表编号"},
                         {trimBlanks(d.book), "所属账本"}, {trimBlanks(d.minimum), "最小需量"},
                         {trimBlanks(d.position), "本组序号"}, {trimBlanks(d.address), "家庭住址"},
                         {trimBlanks(d.useType), "用水性质"}, {trimBlanks(d.kind), "用户性质"},
                         {trimBlanks(d.master), "总表名称"}, {trimBlanks(d.chargeMode), "收费方式"}});
        // A number another order carries is not given again.
        requireOrderNoFree(step, trimBlanks(d.customer), trimBlanks(d.number));
        QVariantList values{trimBlanks(d.number), trimBlanks(d.customer), requireApplicationDate(d.date)};
        for (const QString* s : {&d.owner, &d.contact, &d.phone, &d.meter, &d.book, &d.minimum, &d.position, &d.address,
                                 &d.useType, &d.kind, &d.master, &d.chargeMode})
            values << trimBlanks(*s);
        // What the application typed, recorded against the data it changes, so that the archive writes it even
        // when the survey keeps it.
        const QStringList applied = appliedChanges(step, trimBlanks(d.customer), trimBlanks(d.meter), requestValues(d));
        values << QVariant(applied.isEmpty() ? QStringLiteral("") : applied.join(QLatin1Char(',')));
        step.exec(QStringLiteral("insert into H_用户信息修改 (传票编号, 用户编号, 申请时间, 户主姓名, 联系人, 联系电话, 水表编号, 所属账本, "
                                 "最小需量, 本组序号, 家庭住址, 用水性质, 用户性质, 总表名称, 收费方式, 申请项目, 传票状态) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                  values);
    });
}

Outcome surveyDataChange(Connection& connection, const DataChange& input)
{
    // Trimmed as the application trims: a blank left in a book or a master meter's name matches no plan.
    DataChange d = input;
    for (QString* s : {&d.number, &d.customer, &d.date, &d.owner, &d.contact, &d.phone, &d.meter, &d.book, &d.minimum,
                       &d.position, &d.address, &d.useType, &d.kind, &d.master, &d.chargeMode})
        *s = trimBlanks(*s);
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("H_用户信息修改"),
                        {{d.number, "传票编号", "传票号"}, {d.customer, "用户编号"},
                         {d.owner, "户主姓名"}, {d.contact, "联系人"},
                         {d.phone, "联系电话"}, {d.meter, "水表编号"},
                         {d.book, "所属账本"}, {d.minimum, "最小需量"},
                         {d.position, "本组序号"}, {d.address, "家庭住址"},
                         {d.useType, "用水性质"}, {d.kind, "用户性质"},
                         {d.master, "总表名称"}, {d.chargeMode, "收费方式"}});
        const bool chosen = d.rowId.isValid() && !d.rowId.isNull();
        // The application's copy, which the survey's values are compared with.
        QSqlQuery q = step.exec(QStringLiteral("select id, coalesce(水表编号,''), ") + changeableValues().join(QStringLiteral(", ")) +
                                    QStringLiteral(" from H_用户信息修改 where %1 and 传票状态=1 order by id")
                                        .arg(chosen ? QStringLiteral("id=?") : QStringLiteral("传票编号=?")) +
                                    rowLock(step),
                                {chosen ? d.rowId : QVariant(d.number)});
        if (!q.next()) {
            // The request the clerk opened has been moved on by another desk.
            if (chosen)
                throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
            return;
        }
        // The request acts on the meter it was applied for; the survey does not move it to another.
        const QString appliedMeter = trimBlanks(q.value(1).toString());
        if (d.meter != appliedMeter)
            refuseChange(QStringLiteral("水表编号是申请时用户的水表[%1],勘察不能修改!").arg(appliedMeter));
        const QStringList surveyed = requestValues(d);
        QStringList changed;
        for (qsizetype i = 0; i < surveyed.size(); ++i)
            if (surveyed[i] != trimBlanks(q.value(int(i) + 2).toString()))
                changed << changeableValues()[i];
        step.exec(QStringLiteral("update H_用户信息修改 set 用户编号=?, 申请时间=?, 户主姓名=?, 联系人=?, 联系电话=?, 家庭住址=?, "
                                 "用水性质=?, 用户性质=?, 最小需量=?, 总表名称=?, 所属账本=?, 本组序号=?, 收费方式=?, 修改项目=?, "
                                 "传票状态=2 where id=? and 传票状态=1"),
                  {d.customer, d.date, d.owner, d.contact, d.phone, d.address, d.useType, d.kind, d.minimum, d.master, d.book,
                   d.position, d.chargeMode, QVariant(changed.isEmpty() ? QStringLiteral("") : changed.join(QLatin1Char(','))),
                   q.value(0)});
        if (step.rowsAffected() != 1)
            throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
    });
}

Outcome archiveDataChange(Connection& connection, const QString& number, const QString& /*shownCustomer*/, const QString& decision,
                          const QVariant& rowId)
{
    if (decision != QStringLiteral("同意"))
        return Outcome::refused(QString(), QString());
    const bool chosen = rowId.isValid() && !rowId.isNull();
    return runRefusable(connection, [&](Step& step) {
        QSqlQuery q = step.exec(QStringLiteral("select id, 用户编号, coalesce(水表编号,''), 修改项目, 申请项目, ") +
                                    changeableValues().join(QStringLiteral(", ")) +
                                    QStringLiteral(" from H_用户信息修改 where %1 and 传票状态=2 order by id")
                                        .arg(chosen ? QStringLiteral("id=?") : QStringLiteral("传票编号=?")),
                                {chosen ? rowId : QVariant(number)});
        if (!q.next()) {
            if (chosen)
                throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
            return;  // no request chosen: nothing is written, F_报装申请 included
        }
        const QString requestCustomer = q.value(1).toString();
        // What the application typed and what the survey changed, each with the request's value as surveyed: a
        // value neither changed may have been changed since by another business (a relocation), which the archive
        // must not undo. Two empty lists write nothing. A request surveyed before the survey's changes were kept
        // writes every value; one applied before the application's were kept, what its survey changed.
        QStringList changed = changeableValues();
        if (!q.value(3).isNull()) {
            changed = q.value(3).toString().split(QLatin1Char(','), Qt::SkipEmptyParts) +
                      q.value(4).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            changed.removeDuplicates();
        }
        QHash<QString, QVariant> values;
        for (qsizetype i = 0; i < changeableValues().size(); ++i)
            values.insert(changeableValues()[i], q.value(int(i) + 5));
        for (const QString& column : changed) {
            const int scale = archivedScale(column);
            if (scale < 0)
                continue;
            const auto number = numericOrNull(values.value(column).toString(), scale);
            if (!number)
                throw Refusal(Outcome::failed(quorvel::notFloatText(values.value(column).toString())));
            values.insert(column, *number);
        }
        step.exec(QStringLiteral("update H_用户信息修改 set 传票状态=3 where id=? and 传票状态=2"), {q.value(0)});
        if (step.rowsAffected() != 1)
            throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
        const auto write = [&](const QString& table, const QStringList& columns, const QString& where, const QVariant& key) {
            QStringList set;
            QVariantList params;
            for (const QString& c : columns)
                if (changed.contains(c)) {
                    set << c + QStringLiteral("=?");
                    params << values.value(c);
                }
            if (set.isEmpty())
                return;
            step.exec(QStringLiteral("update %1 set %2 where %3=?").arg(table, set.join(QStringLiteral(", ")), where),
                      params << key);
        };
        write(QStringLiteral("H_用户信息"), kRegisterValues, QStringLiteral("用户编号"), requestCustomer);
        // The reading record of the request's meter alone: a customer's other meters keep theirs.
        if (std::any_of(kReadingValues.begin(), kReadingValues.end(), [&](const QString& c) { return changed.contains(c); }))
            write(QStringLiteral("G_抄表信息"), kReadingValues, QStringLiteral("id"),
                  requestMeterRow(step, requestCustomer, trimBlanks(q.value(2).toString())));
        // The request's customer, whatever the box shows.
        storeLatestOrder(step, requestCustomer, number);
    });
}

}  // namespace quorvel::business
