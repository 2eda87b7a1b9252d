#include "use_types.h"

#include "quorvel/texts.h"

namespace quorvel::datb {

namespace {

const char* const kAddCaption = "添加提示";
const QString kTable = QStringLiteral("B_用水性质");

// The three prices: column, the label of their boxes and the words for a box left empty.
struct Price {
    const char* column;
    const char* label;
    const char* missing;
};
constexpr Price kPrice{"水费单价", "用水单价", "你没有输入用水单价,请输入用水单价"},
    kSewage{"排污水费", "排污水费", "你没有输入排污水费,请输入排污水费"},
    kResourceFee{"水资源费", "水资源费", "你没有输入水资源费,请输入水资源费"};

QVariant priceValue(Step& step, const Price& price, const QString& text) {
    return numberValue(step, kTable, QString::fromUtf8(price.column), text, QString::fromUtf8(price.label));
}

Notice missing(const QString& text) { return info(QString::fromUtf8(kAddCaption), text); }

// Price, sewage rate and resource fee, each checked against its column (inside the step).
QVariantList typePrices(Step& step, const UseTypeInput& in) {
    return {priceValue(step, kPrice, in.price), priceValue(step, kSewage, in.sewage),
            priceValue(step, kResourceFee, in.resourceFee)};
}

// The first box the dialog left empty, as its refusal (empty when none is): the name (said by
// `noName`), the price, the sewage rate and, where `withResourceFee`, the resource fee.
Notice missingInput(const UseTypeInput& in, const QString& noName, bool withResourceFee) {
    if (in.name.isEmpty()) return missing(noName);
    if (in.price.isEmpty()) return missing(QString::fromUtf8(kPrice.missing));
    if (in.sewage.isEmpty()) return missing(QString::fromUtf8(kSewage.missing));
    if (withResourceFee && in.resourceFee.isEmpty()) return missing(QString::fromUtf8(kResourceFee.missing));
    return {};
}

const char* const kNoNewName = "你没有输入新用水性质名称,请输入用水性质";

Notice typeExists() { return info(QStringLiteral("提示"), QStringLiteral("该用水性质已经设置,请重新设置!")); }

// Renames the type row `id` to `to` (inside the step), as the dialog and the grid both do: a name another
// type holds is refused, or two price rows would answer for the same customers; the customers and the
// capacity fees that name the type take the new name.
void renameUseType(Step& step, Result& result, const QVariant& id, const QString& to) {
    requireFits(step, kTable, QStringLiteral("用水性质"), to, QStringLiteral("现用水性质"));
    lockForInsert(step, kTable);
    const QString from = trimBlanks(storedValue(step, kTable, QStringLiteral("用水性质"), id).toString());
    if (to == from) return;
    if (heldByAnother(step, kTable, QStringLiteral("用水性质 = ?"), {to}, id)) refuse(typeExists());
    carryRename(step, result, QStringLiteral("G_抄表信息"), QStringLiteral("用水性质"), from, to);
    carryRename(step, result, QStringLiteral("I_容量水费"), QStringLiteral("用水性质"), from, to);
}

// A price typed into the grid, checked as the modify dialog checks its box: the price and the sewage rate
// must be there, the resource fee is only read as a number.
CellColumn priceCell(const Price& price, bool required) {
    return {QString::fromUtf8(price.column), [price, required](Step& step, Result&, const Cell& cell) {
                if (required && cell.text.isEmpty()) refuse(missing(QString::fromUtf8(price.missing)));
                return priceValue(step, price, cell.text);
            }};
}

}  // namespace

ListQuery useTypeList() {
    const QList<CellColumn> columns{
        // A rename does what the modify dialog's does.
        {QStringLiteral("用水性质"),
         [](Step& step, Result& result, const Cell& cell) {
             if (cell.text.isEmpty()) refuse(missing(QString::fromUtf8(kNoNewName)));
             renameUseType(step, result, cell.id, cell.text);
             return QVariant(cell.text);
         }},
        priceCell(kPrice, true), priceCell(kSewage, true), priceCell(kResourceFee, false)};
    return pagedList(kTable, {QStringLiteral("用水性质")}, cellEdits(kTable, columns));
}

Result addUseType(Connection& connection, const UseTypeInput& in) {
    const Notice empty = missingInput(in, QStringLiteral("你没有输入用水性质名称,请输入用水性质"), true);
    if (!empty.empty()) return refusal(empty);
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, kTable, QStringLiteral("用水性质"), in.name, QStringLiteral("用水性质"));
        const QVariantList prices = typePrices(step, in);
        lockForInsert(step, kTable);
        if (step.exec(QStringLiteral("select id from B_用水性质 where 用水性质 = ?"), {in.name}).next()) {
            result.refuseDuplicate(typeExists());
            return;
        }
        step.exec(QStringLiteral("insert into B_用水性质(用水性质,水费单价,排污水费,水资源费) values(?,?,?,?)"),
                  {in.name, prices[0], prices[1], prices[2]});
        result.rows = step.rowsAffected();
    });
}

Result modifyUseType(Connection& connection, const QVariant& id, const UseTypeInput& loaded, const UseTypeInput& in) {
    const Notice empty = missingInput(in, QString::fromUtf8(kNoNewName), false);
    if (!empty.empty()) return refusal(empty);
    return runUnit(connection, [&](Step& step, Result& result) {
        const QVariantList prices = typePrices(step, in);
        if (in.name != loaded.name) renameUseType(step, result, id, in.name);
        result.rows += writeLoadedRow(
            step, kTable, id,
            QList<BoxValue>{{QStringLiteral("用水性质"), in.name, loaded.name, in.name},
                            {QString::fromUtf8(kPrice.column), prices[0], loaded.price, in.price},
                            {QString::fromUtf8(kSewage.column), prices[1], loaded.sewage, in.sewage},
                            {QString::fromUtf8(kResourceFee.column), prices[2], loaded.resourceFee, in.resourceFee}});
    });
}

Result deleteUseType(Connection& connection, const QVariant& id) {
    return runUnit(connection, [&](Step& step, Result& result) {
        // The type's row before the register, as a rename takes them.
        const QString name = trimBlanks(storedValue(step, kTable, QStringLiteral("用水性质"), id).toString());
        // A customer of a deleted type would be billed at no price: his type changes first, and so does that of
        // an order not yet archived, whose archive writes its type into the register. On the server no desk can
        // give a customer or an order the type until the step ends; the orders are taken before the register,
        // as their archives take them.
        if (step.database().driverName() == QLatin1String("QPSQL"))
            for (const char* table : {"F_报装申请", "H_用户信息修改", "G_抄表信息"})
                step.exec(QStringLiteral("lock table %1 in share mode").arg(QString::fromUtf8(table)));
        const int customers =
            step.scalar(QStringLiteral("select count(distinct 用户编号) from G_抄表信息 where 用水性质 = ?"), {name}).toInt();
        if (customers > 0)
            refuse(info(QStringLiteral("提示"),
                        QStringLiteral("用水性质[%1]还有%2个用户在用,不可以删除!请先在用户信息管理中用信息修改把这些用户改为其他用水性质,再删除该用水性质!")
                            .arg(name)
                            .arg(customers)));
        const int orders =
            step.scalar(QStringLiteral("select (select count(*) from F_报装申请 where 用水性质 = ? and "
                                       "coalesce(传票状态, '') not in ('6', '集6')) + (select count(*) from H_用户信息修改 "
                                       "where 用水性质 = ? and 传票状态 in (1, 2))"),
                        {name, name})
                .toInt();
        if (orders > 0)
            refuse(info(QStringLiteral("提示"),
                        QStringLiteral("用水性质[%1]还有%2张未归档的报装或信息修改传票在用,不可以删除!请在这些传票归档以后再删除该用水性质!")
                            .arg(name)
                            .arg(orders)));
        step.exec(QStringLiteral("delete from B_用水性质 where id = ?"), {id});
        result.rows = step.rowsAffected();
    });
}

}  // namespace quorvel::datb
