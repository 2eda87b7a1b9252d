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

// A rename of the type `from` reaches its customers (only when the name changes) and its capacity fees.
void carryName(Step& step, Result& result, const QString& from, const QString& to) {
    if (to != from) {
        step.exec(QStringLiteral("update G_抄表信息 set 用水性质 = ? where 用水性质 = ?"), {to, from});
        result.rows += step.rowsAffected();
    }
    step.exec(QStringLiteral("update I_容量水费 set 用水性质 = ? where 用水性质 = ?"), {to, from});
    result.rows += step.rowsAffected();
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
        // A rename does what the modify dialog's does; a name another type holds is refused as adding it is,
        // or two price rows would answer for the same customers.
        {QStringLiteral("用水性质"),
         [](Step& step, Result& result, const Cell& cell) {
             if (cell.text.isEmpty()) refuse(missing(QString::fromUtf8(kNoNewName)));
             requireFits(step, kTable, cell.column, cell.text, QStringLiteral("现用水性质"));
             lockForInsert(step, kTable);
             const QString old = trimBlanks(storedValue(step, kTable, cell.column, cell).toString());
             if (heldByAnother(step, kTable, QStringLiteral("用水性质 = ?"), {cell.text}, cell)) refuse(typeExists());
             carryName(step, result, old, cell.text);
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

Result modifyUseType(Connection& connection, const QString& oldName, const UseTypeInput& in) {
    const Notice empty = missingInput(in, QString::fromUtf8(kNoNewName), false);
    if (!empty.empty()) return refusal(empty);
    return runUnit(connection, [&](Step& step, Result& result) {
        requireFits(step, kTable, QStringLiteral("用水性质"), in.name, QStringLiteral("现用水性质"));
        const QVariantList prices = typePrices(step, in);
        carryName(step, result, oldName, in.name);
        step.exec(QStringLiteral("update B_用水性质 set 用水性质 = ?, 排污水费 = ?, 水费单价 = ?, 水资源费 = ? "
                                 "where 用水性质 = ?"),
                  {in.name, prices[1], prices[0], prices[2], oldName});
        result.rows += step.rowsAffected();
    });
}

Result deleteUseType(Connection& connection, const QString& name) {
    return runStatement(connection, QStringLiteral("delete from B_用水性质 where 用水性质 = ?"), {name});
}

}  // namespace quorvel::datb
