#pragma once
// Stored invoice layouts (T_票据图片): the scanned picture of a pre-printed form, its size in millimetres
// and where each of the thirty printed values goes, in screen pixels at 378 pixels per 100 mm measured
// from the picture's top-left corner. Shared with the counter program.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

#include "quorvel/outcome.h"

namespace quorvel {
class Connection;
class Step;
}

namespace quorvel::invoice {

inline constexpr int kFieldCount = 30;
// The designer's size boxes, as their captions name them.
inline const QString kLengthLabel = QStringLiteral("票据长(mm)");
inline const QString kWidthLabel = QStringLiteral("票据宽(mm)");

struct Field {
    QString code;            // bzxh … zprq; the position columns are code + "_x" / "_y"
    QString caption;         // the designer label's caption
    QString previewCaption;  // the print panel's preview label caption
    QString column;          // the plan-table column it prints (empty for the computed fields)
};

// The thirty fields in the order the designer writes them and a layout is applied.
const std::array<Field, kFieldCount>& fields();
// Index of a code in fields(), −1 when unknown.
int fieldIndex(const QString& code);

// m millimetres in pixels: m × 378 / 100, the product first, truncated.
int mmToPixels(int mm);

struct InvoiceLayout {
    QVariant id;         // the stored row (invalid for a layout not yet stored)
    QString name;        // as typed, not trimmed
    QByteArray picture;  // the JPEG file as it was loaded
    int lengthMm = 0;    // 长: top to bottom
    int widthMm = 0;     // 宽: left to right
    std::array<QPoint, kFieldCount> positions{};

    QPoint position(const QString& code) const;
};

// Names of the stored layouts, in the order stored.
QStringList layoutNames(Connection& connection);
// The layout of that exact name; nothing when none is stored. Throws DbError.
std::optional<InvoiceLayout> loadLayout(Connection& connection, const QString& name);

// 票据入库: stores a new layout after the designer's checks, in this order: a picture is loaded, a name is
// given, no layout of that name exists, length and width are given. Sizes that are not whole numbers
// fail with the conversion error; nothing is written.
Outcome storeLayout(Connection& connection, const InvoiceLayout& layout, const QString& lengthText,
                    const QString& widthText);

// 删除票样: deletes the stored row `id` while it still holds the layout `name`; a row another desk has
// deleted already leaves nothing to do.
Outcome deleteLayout(Connection& connection, const QVariant& id, const QString& name);

}  // namespace quorvel::invoice
