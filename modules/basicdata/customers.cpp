#include "customers.h"

#include <optional>

#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::datb {

namespace {

const char* const kCustomerColumns =
    "H_用户信息.用户编号, H_用户信息.户主姓名, H_用户信息.联系人, H_用户信息.联系电话, H_用户信息.家庭住址, "
    "G_抄表信息.水表编号, G_抄表信息.用水性质, G_抄表信息.用户性质, G_抄表信息.最小需量, G_抄表信息.总表名称, "
    "G_抄表信息.所属账本, G_抄表信息.本组序号";
const char* const kCustomerTables = "H_用户信息, G_抄表信息";
const char* const kCustomerJoin = "H_用户信息.用户编号 = G_抄表信息.用户编号 ";
constexpr int kPositionScale = 1;  // 本组序号 holds n.5 while renumbering

const char* const kCustomerOrder = " order by G_抄表信息.总表名称, G_抄表信息.所属账本, G_抄表信息.本组序号";

ListQuery customerList(const QString& condition, const QVariantList& params, bool ordered = true) {
    const QString columns = QString::fromUtf8(kCustomerColumns), tables = QString::fromUtf8(kCustomerTables);
    const QString where = QString::fromUtf8(kCustomerJoin) + condition;
    ListQuery list{QStringLiteral("select %1 from %2 where %3").arg(columns, tables, where) +
                       (ordered ? QString::fromUtf8(kCustomerOrder) : QString()),
                   params,
                   {}};
    // A whole master meter can be long: its rows come in pages, the rows of one position told apart by
    // their ids.
    if (ordered)
        list.paged = {columns, tables, where, params,
                      {{QStringLiteral("G_抄表信息.总表名称"), QStringLiteral("总表名称")},
                       {QStringLiteral("G_抄表信息.所属账本"), QStringLiteral("所属账本")},
                       {QStringLiteral("G_抄表信息.本组序号"), QStringLiteral("本组序号")},
                       PagedSelect::id(QStringLiteral("G_抄表信息")),
                       PagedSelect::id(QStringLiteral("H_用户信息"))}};
    return list;
}

}  // namespace

ListQuery emptyCustomerList() { return customerList(QStringLiteral("and G_抄表信息.用户编号 is null"), {}); }

ListQuery customerListFor(const QString& number, bool ordered) {
    return customerList(QStringLiteral("and G_抄表信息.用户编号 = ?"), {number}, ordered);
}

bool customerSearchList(const CustomerSearch& s, ListQuery* list, Notice* refusal) {
    if (s.master.isEmpty()) {
        *refusal = info(QStringLiteral("提示"), QStringLiteral("你没有选中要查看数据所属的总表"));
        return false;
    }
    QString condition = QStringLiteral("and G_抄表信息.总表名称 = ? ");
    QVariantList params{s.master};
    if (!s.book.isEmpty()) {
        condition += QStringLiteral("and G_抄表信息.所属账本 = ? ");
        params << s.book;
    }
    if (s.page == CustomerPage::Position && !s.value.isEmpty()) {
        // The position is a number: text that is none finds no customer (the server would refuse it).
        const std::optional<Decimal> position = fields::strictDecimal(s.value, kPositionScale);
        if (position) {
            condition += QStringLiteral("and G_抄表信息.本组序号 = ? ");
            params << position->toString();
        } else {
            condition += QStringLiteral("and 1 = 0 ");
        }
    } else if (!s.value.isEmpty()) {
        static const char* const columns[] = {"G_抄表信息.用户编号", "H_用户信息.户主姓名", "H_用户信息.联系人",
                                              "G_抄表信息.水表编号", "G_抄表信息.本组序号"};
        condition += QStringLiteral("and %1 = ? ").arg(QString::fromUtf8(columns[static_cast<int>(s.page)]));
        params << s.value;
    }
    *list = customerList(condition, params);
    return true;
}

Result saveCustomer(Connection& connection, const QString& loadedNumber, const QString& loadedMeter,
                    const CustomerInput& loaded, const CustomerInput& in) {
    // The number is the key the dialog was filled by: another typed number would write onto that customer.
    if (in.number != trimBlanks(loadedNumber))
        return refusal(info(QStringLiteral("提示"),
                            QStringLiteral("用户编号不能修改,请保存用户[%1]的信息或重新提取用户!").arg(trimBlanks(loadedNumber))));
    return runUnit(connection, [&](Step& step, Result& result) {
        const QString h = QStringLiteral("H_用户信息"), g = QStringLiteral("G_抄表信息");
        requireFits(step, h, QStringLiteral("户主姓名"), in.name, QStringLiteral("用户姓名"));
        requireFits(step, h, QStringLiteral("联系人"), in.contact, QStringLiteral("联系人"));
        requireFits(step, h, QStringLiteral("联系电话"), in.phone, QStringLiteral("联系电话"));
        requireFits(step, h, QStringLiteral("家庭住址"), in.address, QStringLiteral("家庭住址"));
        requireFits(step, g, QStringLiteral("用水性质"), in.useType, QStringLiteral("用水性质"));
        requireFits(step, g, QStringLiteral("用户性质"), in.kind, QStringLiteral("用户性质"));
        requireFits(step, g, QStringLiteral("所属账本"), in.book, QStringLiteral("所属账本"));
        const QVariant minimum =
            in.minimum.isEmpty() ? QVariant() : countValue(step, g, QStringLiteral("最小需量"), in.minimum, QStringLiteral("最小需量"));
        const Notice gone = info(QStringLiteral("提示"), QStringLiteral("该用户已被其他操作员修改或删除,数据没有保存!"));
        const auto text = [](const QString& column, const QString& was, const QString& now) {
            return BoxValue{column, now, was, now};
        };
        result.rows = writeLoadedRow(step, h, RowKey{QStringLiteral("用户编号 = ?"), {loadedNumber}},
                                     {text(QStringLiteral("户主姓名"), loaded.name, in.name),
                                      text(QStringLiteral("联系人"), loaded.contact, in.contact),
                                      text(QStringLiteral("联系电话"), loaded.phone, in.phone),
                                      text(QStringLiteral("家庭住址"), loaded.address, in.address)},
                                     gone);
        // The register row of the meter loaded, not the customer's other meters.
        result.rows += writeLoadedRow(step, g,
                                      RowKey{QStringLiteral("用户编号 = ? and coalesce(水表编号, '') = coalesce(?, '')"),
                                             {loadedNumber, loadedMeter}},
                                      {text(QStringLiteral("用水性质"), loaded.useType, in.useType),
                                       text(QStringLiteral("用户性质"), loaded.kind, in.kind),
                                       {QStringLiteral("最小需量"), minimum, loaded.minimum, in.minimum},
                                       text(QStringLiteral("所属账本"), loaded.book, in.book)},
                                      gone);
        result.notice = info(QStringLiteral("提示"), QStringLiteral("数据成功修改"));
    });
}

Result renumberCustomer(Connection& connection, const QString& number, const QString& master,
                        const QString& newPosition) {
    if (newPosition.isEmpty()) return refusal(info(QStringLiteral("提示"), QStringLiteral("请输入新的序号")));
    const QString label = QStringLiteral("新序号");
    const std::optional<qlonglong> whole = fields::strictWhole(newPosition);
    if (!whole) return refusal(info(fields::kCaption, fields::notWholeText(label)));
    if (*whole < 0) return refusal(info(fields::kCaption, fields::negativeText(label)));
    // The provisional n - 1 + 0.5 must fit the position column.
    constexpr qlonglong kLargestPosition = 999999999999999LL;
    if (*whole > kLargestPosition) return refusal(info(fields::kCaption, fields::rangeText(label, 0, kLargestPosition)));
    const qlonglong n = *whole;
    // Just before the customer that held position n: the text of n - 1 followed by ".5".
    const QString provisional = QString::number(n - 1) + QStringLiteral(".5");
    return runUnit(connection, [&](Step& step, Result& result) {
        // The numbering reads every position of the master meter: on the server, a second desk renumbering
        // it waits until this one is done.
        if (step.database().driverName() == QLatin1String("QPSQL"))
            step.exec(QStringLiteral("select 用户编号 from G_抄表信息 where 总表名称 = ? for update"), {master});
        step.exec(QStringLiteral("update G_抄表信息 set 本组序号 = ? where 用户编号 = ? and 总表名称 = ?"),
                  {provisional, number, master});
        // One statement numbers the whole master meter in the new order, inside the step: no scratch table
        // is shared between desks. Empty positions come first; customers at one position go by number, so
        // both backends number alike, and the meters of a customer at one position keep sharing it.
        step.exec(QStringLiteral("update G_抄表信息 set 本组序号 = R.新序号 from "
                                 "(select 用户编号, 水表编号, dense_rank() over (order by case when 本组序号 is null "
                                 "then 0 else 1 end, 本组序号, 用户编号) as 新序号 from G_抄表信息 where 总表名称 = ?) R "
                                 "where G_抄表信息.用户编号 = R.用户编号 and G_抄表信息.水表编号 is not distinct from R.水表编号 "
                                 "and G_抄表信息.总表名称 = ?"),
                  {master, master});
        result.rows = step.rowsAffected();
    });
}

}  // namespace quorvel::datb
