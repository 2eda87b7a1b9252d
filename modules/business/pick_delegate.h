#pragma once
// Pick lists for some columns of an editable grid.
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace quorvel::business {

// Pick lists for some columns of the batch grid. Every cell is typed as text, whatever the column's type on
// the backend (a number box would turn letters into 0 and round places away): the model reads the text
// strictly and refuses it by the column's name.
class PickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QHash<int, QStringList> lists;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const auto it = lists.constFind(index.column());
        if (it == lists.constEnd()) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            return edit;
        }
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(*it);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setEditText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            model->setData(index, edit->text());
    }
};

}  // namespace quorvel::business
