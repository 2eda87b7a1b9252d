/*
 * Runs the new-connection business on F_报装申请 as a chain of state changes. The application inserts
 * a row in state 2, and survey, payment, construction and archiving move it to 3, 4, 5 and 6; each
 * step lists its rows through the matching list SQL. Every step after the application finds its
 * row with rowOf and moves it with updateOrderInState, which refuses when another desk moved the
 * row first. Payment parks any advance in E_预存水费 under the work-order number; archiving registers
 * the customer, the carried reading, the reading record and the meter's state, and hands that
 * advance to the customer. The material list travels as one text that this code builds and parses.
 */
#include "new_connection.h"

#include <QSqlQuery>

#include "meter_orders.h"
#include "numbering.h"
#include "prepaid_balance.h"
#include "shared_steps.h"
#include "quorvel/connection.h"
#include "quorvel/fields.h"
#include "quorvel/texts.h"

namespace quorvel::business {

namespace {

// The captions that the refusals show; the survey's refusal also uses kApplyTip.
const QString kTip = QStringLiteral("提示");
const QString kApplyTip = QStringLiteral("客户申请提示提示");
const QString kPayTip = QStringLiteral("报装缴费提示");

// Without a state, every application row is listed; either way the rows are ordered by number.
QString listOf(const QString& columns, const QString& state = QString())
{
    QString sql = QStringLiteral("select %1 from F_报装申请").arg(columns);
    if (!state.isEmpty())
        sql += QStringLiteral(" where 传票状态='%1'").arg(state);  // a constant of this file, never user text
    return sql + QStringLiteral(" order by 传票号");
}

// The application and overview lists take every row of F_报装申请 with no condition; they differ only
// in the columns passed.
PagedSelect pagedListOf(const QString& columns)
{
    return {columns, QStringLiteral("F_报装申请"), QString(), {},
            {{QStringLiteral("传票号"), QStringLiteral("传票号")}, {QStringLiteral("id"), QString(), false, false}}};
}

// A failed outcome, not a refusal, whose text names the value, e.g. 'abc' is not a valid floating
// point value.
Outcome conversionError(const QString& text, const char* kind = "floating point")
{
    return Outcome::failed(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

const QString kStaleOrder = QStringLiteral("该传票已被其他操作处理,请重新选择传票号!");

// The id of the row a step works on: the one chosen, else the first of the number in `state`.
QVariant rowOf(Step& step, const QVariant& chosen, const QString& orderNo, const QString& state)
{
    // A row id passed from the list wins. A NULL or invalid one falls back to the lowest id of
    // that number in the state. When there is no such row the result is NULL, the later update
    // matching id=NULL changes no row, and the step refuses as stale.
    if (chosen.isValid() && !chosen.isNull())
        return chosen;
    return step.scalar(QStringLiteral("select min(id) from F_报装申请 where 传票号=? and 传票状态=?"), {orderNo, state});
}

// Moves the chosen row on only while it still is in `state`; another desk may have moved it meanwhile.
void updateOrderInState(Step& step, const QString& setClause, QVariantList params, const QVariant& id,
                        const QString& state)
{
    // id and state go after the SET values, matching the placeholder order: the SET items first,
    // then id, then state.
    params << id << state;
    step.exec(QStringLiteral("update F_报装申请 set %1 where id=? and 传票状态=?").arg(setClause), params);
    // Exactly one row must change; zero means the row left the state or never existed, and the
    // clerk is told to choose again.
    if (step.rowsAffected() != 1)
        throw Refusal(Outcome::refused(kTip, kStaleOrder, MsgIcon::Information));
}

// A whole number not below 0.
void requireCount(const QString& text, const QString& label)
{
    // strictWhole rejects text with a fraction and text that is no number; 0 passes, and -1 is
    // refused with its own text.
    const auto value = fields::strictWhole(text);
    if (!value)
        throw Refusal(Outcome::refused(fields::kCaption, fields::notWholeText(label), MsgIcon::Information));
    if (*value < 0)
        throw Refusal(Outcome::refused(fields::kCaption, fields::negativeText(label), MsgIcon::Information));
}

// The advance paid with the fees waits under the work-order number; the archive hands it to the customer's
// own balance, dated and signed as it was paid, and the order-number row goes.
void moveAdvanceToCustomer(Step& step, const QString& orderNo, const QString& customer)
{
    // The prepaid row is keyed by the work-order number in its 用户编号 column, as payment stored it,
    // and is read under the step's lock.
    QSqlQuery q = step.exec(QStringLiteral("select 预存金额, 预存日期, 经办人员 from E_预存水费 where 用户编号=?") + rowLock(step),
                            {orderNo});
    if (!q.next())
        return;
    const QVariant amount = q.value(0), date = q.value(1), clerk = q.value(2);
    // A NULL amount adds nothing, but the row is still deleted below.
    if (!amount.isNull())
        finance::addToPrepaidBalance(step, customer, Decimal::fromVariant(amount, 2), date.toString(), clerk.toString());
    // Once the row is deleted, a second call for the same number finds nothing and returns, so
    // archiving several rows of one number moves the advance once.
    step.exec(QStringLiteral("delete from E_预存水费 where 用户编号=?"), {orderNo});
}

}  // namespace

PagedSelect applicationList()
{
    return pagedListOf(QStringLiteral("传票号,申请日期,用户编号,申请户主,联系人,联系电话,用水性质,用户性质,收费方式,家庭住址"));
}

PagedSelect overviewList()
{
    // Differs from the application list only by leaving out 收费方式.
    return pagedListOf(QStringLiteral("传票号,申请日期,用户编号,申请户主,联系人,联系电话,用水性质,用户性质,家庭住址"));
}

// Each step's list shows only the rows in the state that step moves on: 2 for survey, 3 for
// payment, 4 for construction, 5 for archiving.
QString surveyListSql()
{
    return listOf(QStringLiteral("传票号,联系人,用水性质,所属总表,总表维护,所属账本,账本序号,水表口径,最小需量,勘查结果,"
                                 "勘查人员,勘查备注,材料清单,传票状态"),
                  QStringLiteral("2"));
}

QString paymentListSql()
{
    return listOf(QStringLiteral("传票号,联系人,用水性质,材料清单,开户费用,材料费用,其他费用,传票状态"), QStringLiteral("3"));
}

QString constructionListSql()
{
    return listOf(QStringLiteral("传票号,联系人,用水性质,水表口径,水表编号,施工人员,施工日期,施工备注"), QStringLiteral("4"));
}

QString constructionAfterSubmitSql()
{
    // The same state 4 as constructionListSql, without 水表口径.
    return listOf(QStringLiteral("传票号,联系人,用水性质,水表编号,施工人员,施工日期,施工备注"), QStringLiteral("4"));
}

QString archivingListSql()
{
    return listOf(QStringLiteral("传票号,联系人,用水性质,总表维护,用户评价,验收备注,传票状态"), QStringLiteral("5"));
}

QList<std::pair<QString, QVariant>> ordersInState(Connection& connection, const QString& state)
{
    QList<std::pair<QString, QVariant>> orders;
    // Ordered by id, so several rows of one number come in insertion order; each pair gives the
    // number shown and the id that a step can take as its chosen row.
    QSqlQuery q = connection.exec(QStringLiteral("select 传票号, id from F_报装申请 where 传票状态=? order by id"), {state});
    while (q.next())
        orders.append({q.value(0).toString(), q.value(1)});
    return orders;
}

std::optional<QVariant> numericOrNull(const QString& text, int scale)
{
    // Three results: blank text gives a NULL value to store, text that does not parse gives
    // nullopt so the caller refuses, and anything else gives the decimal at scale places.
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return QVariant();
    const auto value = Decimal::parse(t);
    if (!value)
        return std::nullopt;
    return value->toVariant(scale);
}

Outcome submitApplication(Connection& connection, const Application& input, QString* storedOrderNo, QVariant* storedRow)
{
    Application a = input;
    for (QString* s : {&a.date, &a.orderNo, &a.customerNo, &a.owner, &a.address, &a.contact, &a.phone, &a.useType,
                       &a.customerKind, &a.chargeMode})
        *s = trimBlanks(*s);
    // The customer number and the charge mode may be blank; the other eight boxes must be filled.
    for (const QString* s : {&a.date, &a.orderNo, &a.owner, &a.contact, &a.phone, &a.useType, &a.customerKind, &a.address})
        if (s->isEmpty())
            return Outcome::refused(kApplyTip, QStringLiteral("你还有数据没有收集全,请检查好没有收集的数据!"),
                                    MsgIcon::Information);
    try {
        fields::requireDate(a.date, QStringLiteral("申请日期"));
    } catch (const Refusal& r) {
        return r.outcome;
    }
    // The archive registers the customer of the number: the customer box must name the same one.
    if (!a.renumber)
        if (const auto problem = orderNoCustomerProblem(a.orderNo, a.customerNo))
            return Outcome::refused(kApplyTip, *problem, MsgIcon::Information);
    const Outcome outcome = runRefusable(connection, [&](Step& step) {
        const std::pair<const QString*, const char*> texts[] = {
            {&a.orderNo, "传票号"}, {&a.customerNo, "用户编号"}, {&a.owner, "申请户主"}, {&a.address, "家庭住址"},
            {&a.contact, "联系人"}, {&a.phone, "联系电话"}, {&a.useType, "用水性质"}, {&a.customerKind, "用户性质"},
            {&a.chargeMode, "收费方式"}};
        // Each box must fit its column; the refusal names the owner box 户主姓名.
        for (const auto& [value, column] : texts)
            fields::requireFits(step, QStringLiteral("F_报装申请"), QString::fromUtf8(column), *value,
                                QString::fromUtf8(column) == QStringLiteral("申请户主") ? QStringLiteral("户主姓名")
                                                                                      : QString::fromUtf8(column));
        // With renumber the typed numbers are replaced: the order count, read under lock, gives
        // the customer number, and that gives the order number.
        if (a.renumber) {
            lockOrdersForCount(step);
            a.customerNo = customerNumberFor(connectionOrderCount(step));
            a.orderNo = newConnectionOrderNumber(a.prefix, a.customerNo);
        }
        step.exec(QStringLiteral("insert into F_报装申请 (申请日期, 传票号, 用户编号, 申请户主, 联系人, 联系电话, 用水性质, "
                                 "用户性质, 家庭住址, 收费方式, 传票状态) values (?,?,?,?,?,?,?,?,?,?,'2')"),
                  {a.date, a.orderNo, a.customerNo, a.owner, a.contact, a.phone, a.useType, a.customerKind, a.address,
                   a.chargeMode});
        // The newest row of the number is reported so that a later step can act on this exact row.
        if (storedRow)
            *storedRow = step.scalar(QStringLiteral("select max(id) from F_报装申请 where 传票号=?"), {a.orderNo});
    });
    // Empty unless the step succeeded; with renumber it can differ from the typed number, and
    // storedNumberText shows it.
    if (storedOrderNo)
        *storedOrderNo = outcome.done() ? a.orderNo : QString();
    return outcome;
}

QString storedNumberText(const QString& orderNo)
{
    return QStringLiteral("该编号已被其他申请使用,本申请的传票号为:") + orderNo;
}

QString generalNumber(const Decimal& value)
{
    QString text = value.toString();
    // Digits are counted without the sign. Only text with a fraction and more than 15 digits in
    // all is rounded: 123456789012.34567 has 12 + 5 digits and becomes 123456789012.346. A whole
    // number longer than 15 digits stays as it is.
    const QString digits = QString(text).remove(QLatin1Char('-'));
    const int dot = digits.indexOf(QLatin1Char('.'));
    const int whole = dot < 0 ? digits.size() : dot;
    const int places = dot < 0 ? 0 : digits.size() - dot - 1;
    if (whole + places > 15 && places > 0)
        text = value.rounded(std::max(0, 15 - whole)).toString();
    return text;
}

std::optional<MaterialRow> materialFromChoice(const QString& choice, const QString& quantityText)
{
    const QString s = trimBlanks(choice);
    // The choice reads 'name/price'; without a slash the name is empty and the whole text is taken
    // as the price.
    const int p = s.indexOf(QLatin1Char('/'));
    MaterialRow row;
    row.name = p < 0 ? QString() : s.left(p);
    row.price = s.mid(p + 1);
    if (!fields::materialNameProblem(row.name, QStringLiteral("材料名称")).isEmpty())
        return std::nullopt;
    const auto price = Decimal::parse(row.price);
    const auto quantity = Decimal::parse(quantityText);
    // Blank price text is refused by its own test, as is price text that does not parse.
    if (!price || !quantity || row.price.trimmed().isEmpty())
        return std::nullopt;
    row.quantity = trimBlanks(quantityText);
    // For example, 钢管/12.5 with a quantity of 4 gives price 12.5, quantity 4 and an amount of
    // 12.5×4 as generalNumber writes it.
    row.amount = generalNumber(*price * *quantity);
    return row;
}

QString materialChoiceError(const QString& choice, const QString& quantityText)
{
    const QString s = trimBlanks(choice);
    // The stored list separates its pieces by these marks: a name holding one would be read back wrong.
    const int p = s.indexOf(QLatin1Char('/'));
    const QString problem = fields::materialNameProblem(p < 0 ? QString() : s.left(p), QStringLiteral("材料名称"));
    if (!problem.isEmpty())
        return problem;
    const QString price = s.mid(p + 1);
    // Follows materialFromChoice's order of tests: the name first, then the price when it is blank
    // or does not parse; otherwise the quantity is named as the value that failed.
    const QString failed = (price.trimmed().isEmpty() || !Decimal::parse(price)) ? price : quantityText;
    return quorvel::notFloatText(failed);
}

QString buildMaterialList(const QList<MaterialRow>& rows)
{
    QString text;
    // Each row is put in front of the text, so rows A then B give 'B(p*q=a)#A(p*q=a)#': the last
    // row comes first, and parseMaterialList returns the rows in that order.
    for (const MaterialRow& r : rows)
        text = r.name + QLatin1Char('(') + r.price + QLatin1Char('*') + r.quantity + QLatin1Char('=') + r.amount +
               QStringLiteral(")#") + text;
    return text;
}

QList<MaterialRow> parseMaterialList(const QString& text)
{
    QList<MaterialRow> rows;
    QString s = trimBlanks(text);
    // The body runs before the size test, so blank text still yields one row with empty fields.
    do {
        // The marks are searched for in all the remaining text, and the piece in front is read;
        // the text is cut after each '#'.
        const int open = s.indexOf(QLatin1Char('('));
        const int star = s.indexOf(QLatin1Char('*'));
        const int eq = s.indexOf(QLatin1Char('='));
        const int close = s.indexOf(QLatin1Char(')'));
        auto between = [&](int from, int to) {
            if (to < 0)
                return QString();
            // A missing end mark gives an empty field; a missing start (-1) reads from the start
            // of the text.
            return s.mid(from + 1, std::max(0, to - from - 1));
        };
        MaterialRow row;
        row.name = open < 0 ? QString() : s.left(open);
        row.price = between(open, star);
        row.quantity = between(star, eq);
        row.amount = between(eq, close);
        rows.append(row);
        const int hash = s.indexOf(QLatin1Char('#'));
        if (hash < 0)
            break;  // a piece without its end: stop rather than read it again
        s = s.mid(hash + 1);
    } while (s.size() > 3);
    return rows;
}

std::optional<Decimal> sumMaterialAmounts(const QList<MaterialRow>& rows)
{
    Decimal sum;
    for (const MaterialRow& r : rows) {
        // Every amount must be filled and must parse; one bad row voids the sum.
        const auto amount = Decimal::parse(trimBlanks(r.amount));
        if (!amount || trimBlanks(r.amount).isEmpty())
            return std::nullopt;
        sum += *amount;
    }
    return sum;
}

Outcome submitSurvey(Connection& connection, const Survey& input)
{
    Survey v = input;
    for (QString* s : {&v.orderNo, &v.master, &v.maintainer, &v.book, &v.position, &v.model, &v.minimum, &v.result,
                       &v.surveyor, &v.remark})
        *s = trimBlanks(*s);
    // The materials, minimum, result, surveyor and remark may be blank; the other six boxes must
    // be filled.
    for (const QString* s : {&v.orderNo, &v.master, &v.maintainer, &v.book, &v.position, &v.model})
        if (s->isEmpty())
            return Outcome::refused(kApplyTip, QStringLiteral("勘查数据不完整，请把数据输入完整再提交！"), MsgIcon::Information);
    const QString materials = buildMaterialList(v.materials);
    // The position orders the customer in the book and the minimum bills it: both whole numbers, read
    // here rather than failing at the archive.
    try {
        requireCount(v.position, QStringLiteral("账本序号"));
        if (!v.minimum.isEmpty())
            requireCount(v.minimum, QStringLiteral("最小需量"));
    } catch (const Refusal& r) {
        return r.outcome;
    }
    return runRefusable(connection, [&](Step& step) {
        fields::requireFits(step, QStringLiteral("F_报装申请"), QStringLiteral("所属账本"), v.book, QStringLiteral("所属账本"));
        fields::requireFits(step, QStringLiteral("F_报装申请"), QStringLiteral("勘查结果"), v.result, QStringLiteral("勘查结果"));
        // The survey acts on a row in state 2 and moves it to 3; the SET values follow the
        // placeholder order.
        const QVariant id = rowOf(step, v.rowId, v.orderNo, QStringLiteral("2"));
        updateOrderInState(step,
                           QStringLiteral("所属总表=?, 总表维护=?, 所属账本=?, 账本序号=?, 水表口径=?, 最小需量=?, 勘查结果=?, "
                                          "勘查人员=?, 勘查备注=?, 材料清单=?, 传票状态='3'"),
                           {v.master, v.maintainer, v.book, v.position, v.model, v.minimum, v.result, v.surveyor,
                            v.remark, materials},
                           id, QStringLiteral("2"));
    });
}

QString openingFee(Connection& connection)
{
    // Only the first column of the first row is read; an empty table or a NULL fee gives empty
    // text, otherwise the fee at two places.
    QSqlQuery q = connection.exec(QStringLiteral("select * from T_开户费用"));
    if (!q.next())
        return QString();
    const QVariant fee = q.value(0);
    return fee.isNull() ? QString() : Decimal::fromVariant(fee, 2).toString();
}

QString storedMaterialList(Connection& connection, const QVariant& rowId)
{
    QSqlQuery q = connection.exec(QStringLiteral("select 材料清单 from F_报装申请 where id=?"), {rowId});
    // Blank when no row has that id.
    return q.next() ? trimBlanks(q.value(0).toString()) : QString();
}

Outcome submitPayment(Connection& connection, const Payment& input)
{
    Payment p = input;
    for (QString* s : {&p.orderNo, &p.openingFee, &p.materialFee, &p.otherFee, &p.advance})
        *s = trimBlanks(*s);
    const QString labels[] = {QStringLiteral("开户费"), QStringLiteral("材料费"), QStringLiteral("其他费用"),
                              QStringLiteral("预收水费")};
    std::optional<Decimal> remaining;
    // The fees are checked here only when there is an advance: they are summed exactly and
    // compared with it. Fees of 100 + 50.5 + 0 = 150.5 against an advance of 200 leave 49.5; an
    // advance of 150 is refused.
    if (!p.advance.isEmpty()) {
        // Fees and the advance as exact amounts; a fee of 150.5 is a fee like any other.
        Decimal fees;
        const QString* texts[] = {&p.openingFee, &p.materialFee, &p.otherFee};
        try {
            for (int i = 0; i < 3; ++i)
                fees += fields::requireAmount(*texts[i], labels[i], 2);
            const Decimal advance = fields::requireAmount(p.advance, labels[3], 2);
            if (advance < fees)
                return Outcome::refused(kPayTip, QStringLiteral("预交的费用不足，请重新检查输入数值！"), MsgIcon::Information);
            remaining = advance - fees;
        } catch (const Refusal& r) {
            return r.outcome;
        }
    }
    // The fees and the number must be filled in any case; the advance may be blank.
    for (const QString* s : {&p.openingFee, &p.materialFee, &p.otherFee, &p.orderNo})
        if (s->isEmpty())
            return Outcome::refused(kPayTip, QStringLiteral("数据不完整，请检查并设置完整后提交！"), MsgIcon::Information);
    QVariantList fees;
    try {
        // The fees are parsed again as two-place values for storing, which also covers payments
        // without an advance.
        const QString* texts[] = {&p.openingFee, &p.materialFee, &p.otherFee};
        for (int i = 0; i < 3; ++i)
            fees.append(fields::requireAmount(*texts[i], labels[i], 2).toVariant(2));
    } catch (const Refusal& r) {
        return r.outcome;
    }
    return runRefusable(connection, [&](Step& step) {
        const QVariant id = rowOf(step, p.rowId, p.orderNo, QStringLiteral("3"));
        updateOrderInState(step, QStringLiteral("开户费用=?, 材料费用=?, 其他费用=?, 传票状态='4'"), fees, id,
                           QStringLiteral("3"));
        // The advance is kept under the work-order number until archiving.
        if (remaining)
            finance::addToPrepaidBalance(step, p.orderNo, *remaining, p.today, p.operatorName);
        else {
            // Reached only without an advance; an advance equal to the fees leaves 0, which still
            // takes the branch above. Here the number's prepaid row is only made sure of and
            // stamped with the payment's date and clerk.
            finance::ensurePrepaidRow(step, p.orderNo, QVariant());
            step.exec(QStringLiteral("update E_预存水费 set 预存日期=?, 经办人员=? where 用户编号=?"),
                      {p.today, p.operatorName, p.orderNo});
        }
    });
}

Outcome submitConstruction(Connection& connection, const Construction& input)
{
    Construction c = input;
    for (QString* s : {&c.meter, &c.fitter, &c.remark, &c.date, &c.orderNo})
        *s = trimBlanks(*s);
    // The construction date may be blank; the meter, fitter, remark and number may not.
    for (const QString* s : {&c.meter, &c.fitter, &c.remark, &c.orderNo})
        if (s->isEmpty())
            return Outcome::refused(QStringLiteral("报装施工提示"), QStringLiteral("你的数据不完整,请检查输入完整数据后再提交!"),
                                    MsgIcon::Information);
    return runRefusable(connection, [&](Step& step) {
        const QVariant id = rowOf(step, c.rowId, c.orderNo, QStringLiteral("4"));
        // The stock meter is taken and logged 待装 before the order moves to 5; the log names the
        // customer derived from the order number.
        takeStockMeter(step, c.meter);
        step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                 "values (?,?,'待装',?,'新装领表待装！')"),
                  {c.meter, customerOfOrder(c.orderNo), c.today});
        updateOrderInState(step, QStringLiteral("水表编号=?, 施工人员=?, 施工备注=?, 施工日期=?, 传票状态='5'"),
                           {c.meter, c.fitter, c.remark, c.date}, id, QStringLiteral("4"));
    });
}

Outcome submitArchiving(Connection& connection, const Archiving& input, int* archived)
{
    const QString orderNo = trimBlanks(input.orderNo);
    if (orderNo.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请选择传票号！"), MsgIcon::Information);
    // The customer comes from the work-order number, so every row of that number registers under
    // one customer.
    const QString customer = customerOfOrder(orderNo);
    const QString month = readingMonth(input.today);
    int count = 0;
    const Outcome outcome = runRefusable(connection, [&](Step& step) {
        struct Row {
            QVariant id;
            QString owner, contact, phone, address, meter, useType, minimum, master, book, position, chargeMode;
        };
        QList<Row> rows;
        // A chosen row is archived alone; otherwise every row of the number still in state 5 is
        // archived, in id order.
        const bool chosen = input.rowId.isValid() && !input.rowId.isNull();
        QSqlQuery q = step.exec(QStringLiteral("select id, 申请户主, 联系人, 联系电话, 家庭住址, 水表编号, 用水性质, 最小需量, "
                                               "所属总表, 所属账本, 账本序号, 收费方式 from F_报装申请 "
                                               "where %1 and 传票状态='5' order by id")
                                    .arg(chosen ? QStringLiteral("id=?") : QStringLiteral("传票号=?")),
                                {chosen ? input.rowId : QVariant(orderNo)});
        while (q.next()) {
            Row r;
            r.id = q.value(0);
            QString* fields[] = {&r.owner, &r.contact, &r.phone, &r.address, &r.meter, &r.useType,
                                 &r.minimum, &r.master, &r.book, &r.position, &r.chargeMode};
            // Column 0 is the id, so field i reads column i+1.
            for (int i = 0; i < 11; ++i)
                *fields[i] = trimBlanks(q.value(i + 1).toString());
            rows.append(r);
        }
        for (const Row& r : rows) {
            // The minimum is stored with no places and the position with one; a value that does
            // not parse refuses the archive, naming the minimum before the position.
            const auto minimum = numericOrNull(r.minimum, 0);
            const auto position = numericOrNull(r.position, 1);
            if (!minimum || !position)
                throw Refusal(conversionError(!minimum ? r.minimum : r.position));
            // The meter's stock row with the lowest id gives the initial reading, which is carried
            // as plan NEW's reading.
            const QVariant initial =
                step.scalar(QStringLiteral("select 初始示数 from E_水表信息 where 水表编号=? order by id"), {r.meter});
            // The customer row is made only once; a second row of the number finds it and adds
            // only its own meter.
            const bool known =
                step.scalar(QStringLiteral("select count(*) from H_用户信息 where 用户编号=?"), {customer}).toInt() > 0;
            if (!known)
                step.exec(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 联系电话, 家庭住址) values (?,?,?,?,?)"),
                          {customer, r.owner, r.contact, r.phone, r.address});
            // The carried row starts the meter at its initial reading, with no subsidy, deduction
            // or arrears, dated by the reading month.
            step.exec(QStringLiteral("insert into K_水表示数 (用户编号, 水表编号, 抄表计划, 水表示数, 贴补水量, 抄表时间, 贴补核减, "
                                     "累积欠费) values (?,?,'NEW',?,0,?,0,0)"),
                      {customer, r.meter, initial, month});
            step.exec(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 用水性质, 最小需量, 总表名称, 所属账本, 本组序号, "
                                     "收费方式, 用户状态) values (?,?,?,?,?,?,?,?,'正常')"),
                      {customer, r.meter, r.useType, *minimum, r.master, r.book, *position, r.chargeMode});
            step.exec(QStringLiteral("update E_水表信息 set 水表状态='在用' where 水表编号=?"), {r.meter});
            step.exec(QStringLiteral("insert into E_水表日志 (水表编号, 用户编号, 操作状态, 操作时间, 操作备注) "
                                     "values (?,?,'在用',?,'新装正式使用')"),
                      {r.meter, customer, input.today});
            // The customer's prepaid row exists before the advance is added; only the first row of
            // the number finds the advance, and later rows find it already moved.
            finance::ensurePrepaidRow(step, customer, QVariant());
            moveAdvanceToCustomer(step, orderNo, customer);
            // The row leaves state 5 only if no other desk moved it first; otherwise the archive
            // refuses as stale.
            updateOrderInState(step, QStringLiteral("用户评价=?, 验收备注=?, 归档日期=?, 传票状态='6'"),
                               {trimBlanks(input.assessment), trimBlanks(input.remark), input.today}, r.id,
                               QStringLiteral("5"));
            ++count;
        }
    });
    // A step that did not succeed reports 0 archived, even if count grew before the refusal.
    if (archived)
        *archived = outcome.done() ? count : 0;
    return outcome;
}

}  // namespace quorvel::business
