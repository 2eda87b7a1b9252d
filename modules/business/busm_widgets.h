/*
 * Builders that create the business panels' controls under a given parent, each with an object
 * name so the window can find it again by that name. Main panels and sub-panels start hidden.
 * Every combo is editable, so it always has a text a step can read or clear. The material-grid
 * helpers keep a title row at row 0, with data rows below it.
 */
#pragma once
// Small builders for the controls of the business panels.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTableWidget>

namespace quorvel::business::ui {

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // The button is kept from becoming the default button when it takes focus.
    b->setAutoDefault(false);
    return b;
}

inline QLineEdit* edit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

inline QPlainTextEdit* memo(QWidget* parent, const QString& name)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    return m;
}

// A combo; `pickOnly` combos take no typing.
inline QComboBox* combo(QWidget* parent, const QString& name, bool pickOnly, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);  // every combo has a text that steps read and clear
    if (pickOnly)
        c->lineEdit()->setReadOnly(true);
    c->addItems(items);
    // Adding items selects the first one, so the selection is reset to none and the combo opens
    // empty.
    c->setCurrentIndex(-1);
    c->setMinimumContentsLength(10);
    return c;
}

inline QTableView* grid(QWidget* parent, const QString& name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    // Grids are for looking and choosing, one whole row at a time.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

inline QGroupBox* mainPanel(QWidget* parent, const QString& name)
{
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->hide();
    return p;
}

inline QGroupBox* subPanel(QWidget* parent, const QString& name, int width, int height)
{
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->resize(width, height);
    // The sub-panel paints its background, so the main panel's controls do not show through it.
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

inline void clearText(QComboBox* box)
{
    // Blocking signals stops the clearing from running handlers that are tied to the combo's index
    // or text.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// The material grids: titles in row 0, then `rows` more rows.
inline void resetMaterialGrid(QTableWidget* grid, int rows)
{
    // clear() drops every item, including the titles, before the grid is rebuilt. For example,
    // rows = 3 gives 4 rows: the titles, then rows 1 to 3 empty.
    grid->clear();
    grid->setColumnCount(4);
    grid->setRowCount(1 + rows);
    const QStringList titles{QStringLiteral("材料名称"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("金额")};
    for (int c = 0; c < 4; ++c)
        grid->setItem(0, c, new QTableWidgetItem(titles[c]));
}

inline QString cellText(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    // A cell that was never set has no item, so it reads as empty text.
    return item ? item->text() : QString();
}

inline void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // The grid owns the new item and deletes any item the cell held before.
    grid->setItem(row, column, new QTableWidgetItem(text));
}

}  // namespace quorvel::business::ui
