#pragma once
// Small builders shared by the panels of the finance window.
#include <QAbstractItemModel>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace quorvel::finance {

inline QPushButton* toolButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

inline QLineEdit* box(QWidget* parent, const QString& name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

// An editable plan or name box; choosing from its list is the usual way, typing is allowed.
inline QComboBox* editableCombo(QWidget* parent, const QString& name, int characters = 16)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(characters);
    return combo;
}

inline QTableView* listGrid(QWidget* parent, const QString& name, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// A dialog panel: a titled box shown over its main panel.
inline QGroupBox* dialogPanel(QWidget* parent, const QString& name, int width, int height)
{
    auto* panel = new QGroupBox(parent);
    panel->setObjectName(name);
    panel->resize(width, height);
    panel->setAutoFillBackground(true);
    panel->hide();
    return panel;
}

// After every refill each column shows about ten characters.
inline void setDisplayWidths(QTableView* grid)
{
    const int width = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 8;
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, width);
}

// The list's current row; the first when none was chosen, as a data set stands on its first record.
inline int currentRow(QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    if (current.isValid())
        return current.row();
    return grid->model() && grid->model()->rowCount() > 0 ? 0 : -1;
}

// The column of the grid's list whose title is `title`; -1 when the list has none.
inline int columnTitled(QTableView* grid, const QString& title)
{
    QAbstractItemModel* model = grid->model();
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title)
            return c;
    return -1;
}

}  // namespace quorvel::finance
