#pragma once
// The customer water card: an A4 sheet per customer with the customer's and meter's data, the master
// meter, the year and a blank table of the twelve months.
#include <QPageLayout>
#include <QString>
#include <QVariantList>
#include <vector>

#include "quorvel/outcome.h"

class QPainter;

namespace quorvel {
class Connection;
}

namespace quorvel::invoice {

struct CardRow {
    QString customer;  // 用户编号
    QString owner;     // 户主姓名
    QString position;  // 本组序号
    QString master;    // 总表名称
    QString meter;     // 水表编号
    QString minimum;   // 最小需量
    QString model;     // 规格型号
    QString reading;   // 水表示数, carried from the last plan
};

// "3~7" → 3, 7; "5" → (empty, 5).
struct PositionRange {
    QString lower;
    QString upper;
};
PositionRange splitPositionRange(const QString& text);

// The cards of a master meter, of one customer, or of a master meter's position range (an empty bound is
// open), in position order. A bound that is not a number fails with the conversion error.
struct CardSelection {
    std::vector<CardRow> rows;
    Outcome outcome;
};
CardSelection cardsOfMaster(Connection& connection, const QString& master);
CardSelection cardsOfCustomer(Connection& connection, const QString& customer);
CardSelection cardsOfRange(Connection& connection, const QString& master, const PositionRange& range);

// A4 portrait, margins top 18 mm, left and right 48 mm, bottom 0.
QPageLayout waterCardPageLayout();

// The card's title text: the work area followed by "水表卡".
QString cardTitle(const QString& workArea);

// Paints one card; the painter's origin is the page's top-left corner.
void paintWaterCard(QPainter& painter, const CardRow& row, const QString& title, const QString& masterName,
                    int year);

}  // namespace quorvel::invoice
