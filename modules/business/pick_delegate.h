#pragma once
// Pick lists for some columns of an editable grid.
#include <QComboBox>
#include <QHash>

#include "grid_delegate.h"

namespace quorvel::business {

// Pick lists for some columns of the batch grid; the other cells are typed as text (GridDelegate), and the
// model reads the text strictly and refuses it by the column's name.
class PickDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    QHash<int, QStringList> lists;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto it = lists.constFind(index.column());
        if (it == lists.constEnd())
            return GridDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(*it);
        return box;
    }

protected:
    void setEditorValue(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setEditText(cellEditText(index.data(Qt::EditRole)));
        else
            GridDelegate::setEditorValue(editor, index);
    }
    QVariant editorValue(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            return box->currentText();
        return GridDelegate::editorValue(editor, index);
    }
};

}  // namespace quorvel::business
