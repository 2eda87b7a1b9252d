#include "data_change.h"

#include <QHash>
#include <QSqlQuery>

#include "meter_fault.h"
#include "new_connection.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {
const QString kColumns = QStringLiteral(
    "H_用户信息.用户编号, H_用户信息.户主姓名, H_用户信息.联系人, H_用户信息.联系电话, H_用户信息.家庭住址, G_抄表信息.水表编号, "
    "G_抄表信息.用水性质, G_抄表信息.用户性质, G_抄表信息.最小需量, G_抄表信息.总表名称, G_抄表信息.所属账本, G_抄表信息.本组序号");
const QString kJoin = QStringLiteral(" from H_用户信息, G_抄表信息 where H_用户信息.用户编号=G_抄表信息.用户编号");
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
    return QStringLiteral("select *, id as %2 from H_用户信息修改 where 传票状态=%1").arg(state).arg(QLatin1String(kOrderRowColumn));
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
        QVariantList values{trimBlanks(d.number), trimBlanks(d.customer), requireApplicationDate(d.date)};
        for (const QString* s : {&d.owner, &d.contact, &d.phone, &d.meter, &d.book, &d.minimum, &d.position, &d.address,
                                 &d.useType, &d.kind, &d.master, &d.chargeMode})
            values << trimBlanks(*s);
        step.exec(QStringLiteral("insert into H_用户信息修改 (传票编号, 用户编号, 申请时间, 户主姓名, 联系人, 联系电话, 水表编号, 所属账本, "
                                 "最小需量, 本组序号, 家庭住址, 用水性质, 用户性质, 总表名称, 收费方式, 传票状态) "
                                 "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                  values);
    });
}

Outcome surveyDataChange(Connection& connection, const DataChange& d)
{
    return runRefusable(connection, [&](Step& step) {
        requireTextsFit(step, QStringLiteral("H_用户信息修改"),
                        {{d.number, "传票编号", "传票号"}, {d.customer, "用户编号"},
                         {d.owner, "户主姓名"}, {d.contact, "联系人"},
                         {d.phone, "联系电话"}, {d.meter, "水表编号"},
                         {d.book, "所属账本"}, {d.minimum, "最小需量"},
                         {d.position, "本组序号"}, {d.address, "家庭住址"},
                         {d.useType, "用水性质"}, {d.kind, "用户性质"},
                         {d.master, "总表名称"}, {d.chargeMode, "收费方式"}});
        QVariantList values;
        for (const QString* s : {&d.customer, &d.date, &d.owner, &d.contact, &d.phone, &d.meter, &d.book, &d.minimum,
                                 &d.position, &d.address, &d.useType, &d.kind, &d.master, &d.chargeMode})
            values << *s;
        const bool chosen = d.rowId.isValid() && !d.rowId.isNull();
        values << (chosen ? d.rowId : QVariant(d.number));
        step.exec(QStringLiteral("update H_用户信息修改 set 用户编号=?, 申请时间=?, 户主姓名=?, 联系人=?, 联系电话=?, 水表编号=?, "
                                 "所属账本=?, 最小需量=?, 本组序号=?, 家庭住址=?, 用水性质=?, 用户性质=?, 总表名称=?, 收费方式=?, "
                                 "传票状态=2 where %1 and 传票状态=1")
                      .arg(chosen ? QStringLiteral("id=?") : QStringLiteral("传票编号=?")),
                  values);
        // The request the clerk opened has been moved on by another desk.
        if (chosen && step.rowsAffected() != 1)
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
        QSqlQuery q = step.exec(QStringLiteral("select id, 用户编号, 户主姓名, 联系人, 联系电话, 家庭住址, 用水性质, 用户性质, 最小需量, "
                                               "总表名称, 所属账本, 本组序号, 收费方式 from H_用户信息修改 "
                                               "where %1 and 传票状态=2 order by id")
                                    .arg(chosen ? QStringLiteral("id=?") : QStringLiteral("传票编号=?")),
                                {chosen ? rowId : QVariant(number)});
        if (!q.next()) {
            if (chosen)
                throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
            return;  // no request chosen: nothing is written, F_报装申请 included
        }
        const QString requestCustomer = q.value(1).toString();
        const auto minimum = numericOrNull(q.value(8).toString(), 0);
        const auto position = numericOrNull(q.value(11).toString(), 1);
        if (!minimum || !position)
            throw Refusal(Outcome::failed(quorvel::notFloatText(!minimum ? q.value(8).toString() : q.value(11).toString())));
        step.exec(QStringLiteral("update H_用户信息修改 set 传票状态=3 where id=? and 传票状态=2"), {q.value(0)});
        if (step.rowsAffected() != 1)
            throw Refusal(Outcome::refused(QStringLiteral("提示"), staleOrderText(), MsgIcon::Information));
        step.exec(QStringLiteral("update H_用户信息 set 户主姓名=?, 联系人=?, 联系电话=?, 家庭住址=? where 用户编号=?"),
                  {q.value(2), q.value(3), q.value(4), q.value(5), requestCustomer});
        step.exec(QStringLiteral("update G_抄表信息 set 用水性质=?, 用户性质=?, 最小需量=?, 总表名称=?, 所属账本=?, 本组序号=?, "
                                 "收费方式=? where 用户编号=?"),
                  {q.value(6), q.value(7), *minimum, q.value(9), q.value(10), *position, q.value(12), requestCustomer});
        // The request's customer, whatever the box shows.
        storeLatestOrder(step, requestCustomer, number);
    });
}

}  // namespace quorvel::business
