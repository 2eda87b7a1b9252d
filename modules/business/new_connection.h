#pragma once
// The single new connection: application, survey, payment, construction and archiving of a work order
// in F_报装申请 (states '2' to '6').
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "quorvel/outcome.h"
#include "quorvel/decimal.h"
#include "quorvel/paged_list_model.h"

namespace quorvel::business {

// The lists of the panel.
// Every row, read in pages by 传票号 (the id tells equal numbers apart).
PagedSelect applicationList();         // with 收费方式
PagedSelect overviewList();            // the panel's first list
QString surveyListSql();               // state '2'
QString paymentListSql();              // state '3'
QString constructionListSql();         // state '4'
QString constructionAfterSubmitSql();  // state '4', as shown after a construction
QString archivingListSql();            // state '5'
// Work-order numbers (with their row ids) of a state, in 传票号 order.
QList<std::pair<QString, QVariant>> ordersInState(Connection& connection, const QString& state);

struct Application {
    QString date, orderNo, customerNo, owner, address, contact, phone, useType, customerKind, chargeMode;
    // The boxes still hold the proposed numbers: number again inside the step, so that two desks that
    // opened the application together do not store the same numbers.
    bool renumber = false;
    QString prefix = QStringLiteral("KE");
};
// The work-order number stored goes to `storedOrderNo` (empty when nothing was stored).
// and its row id to `storedRow`.
Outcome submitApplication(Connection& connection, const Application& input, QString* storedOrderNo = nullptr,
                          QVariant* storedRow = nullptr);
// What the clerk is told when the stored number is not the one proposed.
QString storedNumberText(const QString& orderNo);

// One material of the survey: name, unit price, quantity and amount as the grid shows them.
struct MaterialRow {
    QString name, price, quantity, amount;
};
// A number in the general form: shortest exact text, at most 15 significant digits.
QString generalNumber(const Decimal& value);
// The row "加入清单" adds from the combo text (material-spec/price) and the quantity; nullopt when the
// price or the quantity is not a number.
std::optional<MaterialRow> materialFromChoice(const QString& choice, const QString& quantityText);
// The error of a choice that gave no row: a material name holding a mark of the stored list, else the price
// when that failed (no material chosen), else the quantity.
QString materialChoiceError(const QString& choice, const QString& quantityText);
// The stored text: one piece per row, the last row first.
QString buildMaterialList(const QList<MaterialRow>& rows);
// The pieces of a stored text in stored order (the last added material first).
QList<MaterialRow> parseMaterialList(const QString& text);
// Sum of the amounts; nullopt when one is empty or not a number.
std::optional<Decimal> sumMaterialAmounts(const QList<MaterialRow>& rows);

struct Survey {
    QVariant rowId;  // the row chosen in the combo; invalid: the first row of the number in state '2'
    QString orderNo, master, maintainer, book, position, model, minimum, result, surveyor, remark;
    QList<MaterialRow> materials;
};
Outcome submitSurvey(Connection& connection, const Survey& input);

// The first column of T_开户费用's first row.
QString openingFee(Connection& connection);
// The material list of the chosen row.
QString storedMaterialList(Connection& connection, const QVariant& rowId);

struct Payment {
    QVariant rowId;
    QString orderNo, openingFee, materialFee, otherFee, advance;
    QString operatorName, today;
};
// The question "该户没有预交水费" is asked by the caller before this runs when the advance is empty.
// The chosen row moves only while it is still in state '3' (likewise construction '4', archiving '5').
Outcome submitPayment(Connection& connection, const Payment& input);

struct Construction {
    QVariant rowId;
    QString orderNo, meter, fitter, remark, date, today;
};
Outcome submitConstruction(Connection& connection, const Construction& input);

struct Archiving {
    QString orderNo, assessment, remark, today;
    QVariant rowId;  // the row chosen; invalid: every row of the number
};
// Archives the chosen row (or every row of the number) still in state '5'; the count of rows archived
// in `archived`.
Outcome submitArchiving(Connection& connection, const Archiving& input, int* archived = nullptr);

// A value for a numeric column from a text: NULL when empty, nullopt when not a number.
std::optional<QVariant> numericOrNull(const QString& text, int scale);

}  // namespace quorvel::business
