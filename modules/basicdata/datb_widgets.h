/*
 * Builds the named Qt controls of the basic-data panels and lays dialog rows out on a grid. Each
 * builder parents its control to the widget passed and sets the object name given, which later
 * lookups go by. tool places its button only in the layout named after the panel plus "Tools".
 * Form counts its own rows, so rows appear in call order, and buttons belongs last because it also
 * sizes the dialog.
 */
#pragma once
// Small builders for the controls of the basic-data panels.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel::datb::ui {

inline QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A step button on a main panel's tool bar.
inline QPushButton* tool(QGroupBox* panel, const QString& name, const QString& caption)
{
    auto* b = button(panel, name, caption);
    // When the panel has no such layout, the button is still made and parented but sits in no
    // layout.
    if (auto* tools = panel->findChild<QHBoxLayout*>(panel->objectName() + QStringLiteral("Tools")))
        tools->addWidget(b);
    return b;
}

inline QLineEdit* box(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

inline QComboBox* combo(QWidget* parent, const QString& name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    // Typed text is not added to the list as a new item.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(160);
    return c;
}

// Sets a combo box's items with its signals blocked.
inline void fillCombo(QComboBox* c, const QStringList& items)
{
    // blockSignals returns the earlier state, which is put back at the end, so a caller that had
    // already blocked signals keeps them blocked.
    const bool blocked = c->blockSignals(true);
    c->clear();
    c->addItems(items);
    // No item is chosen after a refill, and an editable box shows no text either.
    c->setCurrentIndex(-1);
    if (c->isEditable()) c->setEditText(QString());
    c->blockSignals(blocked);
}

// Label/control rows of a dialog panel.
class Form {
public:
    explicit Form(QGroupBox* dialog) : grid_(new QGridLayout(dialog)) { grid_->setContentsMargins(16, 24, 16, 12); }
    void row(const QString& label, QWidget* control, const QString& unit = QString())
    {
        // Labels share the control's parent, so they live and are hidden with the dialog that
        // holds the control.
        grid_->addWidget(new QLabel(label, control->parentWidget()), rows_, 0);
        grid_->addWidget(control, rows_, 1);
        if (!unit.isEmpty()) grid_->addWidget(new QLabel(unit, control->parentWidget()), rows_, 2);
        ++rows_;
    }
    void wide(QWidget* control) { grid_->addWidget(control, rows_++, 0, 1, 3); }
    void wide(QLayout* layout) { grid_->addLayout(layout, rows_++, 0, 1, 3); }
    void buttons(QPushButton* confirm, QPushButton* close)
    {
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(confirm);
        line->addWidget(close);
        grid_->addLayout(line, rows_++, 0, 1, 3);
        auto* dialog = static_cast<QWidget*>(grid_->parent());
        // The dialog is at least 360 by 120: a size hint of 300 by 200 gives 360 by 200.
        dialog->resize(dialog->sizeHint().expandedTo(QSize(360, 120)));
    }
    QGridLayout* grid() const { return grid_; }

private:
    QGridLayout* grid_;
    int rows_ = 0;
};

}  // namespace quorvel::datb::ui
