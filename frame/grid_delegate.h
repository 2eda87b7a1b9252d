#pragma once
// The item delegate of every editable grid.
#include <QPointer>
#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemView;

namespace quorvel {

// The text a grid cell holding `value` is edited as: empty for an empty (NULL) cell, whatever its type. The
// server's driver hands a NULL number over as a typed null whose text is "0", which would make 0 typed into
// an empty cell look unchanged.
QString cellEditText(const QVariant& value);

// Whatever commits a cell (Enter, Tab, Backtab, an arrow key, a click elsewhere in the grid), the keyboard
// stays on the grid, and a value the model refuses (setData false, after its box) leaves that cell current,
// showing its stored value, with no editor opened on another cell.
//
// Qt's own editing does neither: Tab and the arrows move on whatever the model answered, and an editor
// closed while a box holds the activation is let go without handing its focus to the grid, so the window
// comes back with the focus on its first button (or on nothing, when the model is read again under an
// open editor). The delegate commits these keys itself, before the grid moves, and gives the grid the
// keyboard whenever one of its editors goes away with it.
class GridDelegate : public QStyledItemDelegate {
public:
    // Becomes `grid`'s item delegate.
    explicit GridDelegate(QAbstractItemView* grid);

    // Every cell is typed as text, whatever the column's type on the backend: a number or date box would
    // turn letters into 0 and round places away before the model could refuse them in the dialog's words.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Fills an editor as it opens. A list read again under an open editor leaves it alone: what the clerk
    // typed, or the selection that typing replaces, stays as it is.
    void setEditorData(QWidget* editor, const QModelIndex& index) const final;
    // Hands the editor's value to the model, unless it is still the value the editor opened on.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    // Shows the cell's value in a new editor: a line edit's text, another editor's user property.
    virtual void setEditorValue(QWidget* editor, const QModelIndex& index) const;
    // The value the editor holds, as the model is given it: a line edit's text, another editor's user
    // property.
    virtual QVariant editorValue(QWidget* editor, const QModelIndex& index) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditorWatch;

    bool editorKey(QWidget* editor, const QKeyEvent& key);
    void editorFocusOut(QWidget* editor, const QFocusEvent& event);
    // Commits the editor's value and closes it; the cell stays current, and with `keyboard` the grid takes
    // the keyboard and the list is read again now, before the key moves on. Returns whether the model
    // stored the value.
    bool finish(QWidget* editor, bool keyboard);
    // The cell of an editor the grid holds open; invalid for one it has let go.
    QModelIndex cellOf(const QWidget* editor) const;
    void keepCurrent(int row, int column);
    void editorGone(QWidget* editor);
    void watchModel();

    QAbstractItemView* grid_;
    QWidget* viewport_;
    EditorWatch* watch_;
    mutable std::optional<bool> stored_;  // the model's answer to the commit under way
    bool swallowClick_ = false;           // the click whose focus change committed a refused value
    bool swallowRelease_ = false;         // ... and its release
    QPointer<QAbstractItemModel> model_;  // the model whose resets are followed
    int heldRow_ = -1;                    // the current cell while the model is reset
    int heldColumn_ = -1;
};

}  // namespace quorvel
