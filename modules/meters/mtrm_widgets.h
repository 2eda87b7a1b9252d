/*
 * Helpers that create a widget with an object name under the given parent, so the window can later
 * find it by that name. The labelled builders put a caption in column 0 and the control in column
 * 1 of the given grid row.
 */
#pragma once
// Small builders for the window's panels.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel::mtrm {

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

inline QGroupBox* panel(QWidget* parent, const QString& name)
{
    auto* p = new QGroupBox(parent);
    p->setObjectName(name);
    p->setAutoFillBackground(true);
    // A panel starts hidden and stays so until the window shows it, as openSubPanel does through
    // showCentred.
    p->hide();
    return p;
}

inline QLineEdit* labelledEdit(QGridLayout* grid, int row, const QString& label, const QString& name)
{
    // Both the control and its label take the grid's parent widget as their parent.
    auto* parent = grid->parentWidget();
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

inline QComboBox* labelledCombo(QGridLayout* grid, int row, const QString& label, const QString& name, bool editable)
{
    auto* parent = grid->parentWidget();
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(editable);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

}  // namespace quorvel::mtrm
