#pragma once
// Small builders and the messages shared by the counter window's panels.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace quorvel::counter::ui {

inline const QString kTip = QStringLiteral("提示");
inline const QString kNotLoggedIn = QStringLiteral("你还没有登陆，请先登陆！");
inline const QString kNoRight = QStringLiteral("你没有该功能的操作权限!");

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Fills a combo row by row; an empty list leaves one empty item, as the original's loop does.
inline void fillCombo(QComboBox* combo, const QStringList& items)
{
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items.isEmpty() ? QStringList{QString()} : items);
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

inline void resetGrid(QTableWidget* grid, const QStringList& headers)
{
    // Filling a grid is no move of its row: the bill on display stays.
    const QSignalBlocker block(grid);
    grid->clear();
    grid->setColumnCount(headers.size() + 1);
    grid->setRowCount(1);
    grid->setHorizontalHeaderLabels(QStringList{QString()} + headers);
    grid->setColumnWidth(0, 8);
    for (int c = 1; c <= headers.size(); ++c)
        grid->setColumnWidth(c, 70);
    grid->setCurrentCell(-1, -1);
}

inline QString cellText(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

inline QTableWidget* makeGrid(QWidget* parent, const QString& name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

}  // namespace quorvel::counter::ui
