#include "grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QFocusEvent>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTimer>

namespace quorvel {

QString cellEditText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// Sees the grid's editors go: the view takes the delegate off an editor before it lets the editor go.
class GridDelegate::EditorWatch : public QObject {
public:
    explicit EditorWatch(GridDelegate* owner) : QObject(owner), owner_(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            owner_->editorGone(static_cast<QWidget*>(watched));
        return false;
    }

private:
    GridDelegate* owner_;
};

GridDelegate::GridDelegate(QAbstractItemView* grid)
    : QStyledItemDelegate(grid), grid_(grid), viewport_(grid->viewport()), watch_(new EditorWatch(this))
{
    grid->setItemDelegate(this);
    viewport_->installEventFilter(this);
    watchModel();
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

namespace {

// The value an editor showed when it opened: empty for an empty cell, so that 0 typed there is a change.
constexpr char kOpenedOn[] = "quorvelOpenedOn";

}  // namespace

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The grid fills an editor before it holds it; later calls come from the list changing under it.
    if (grid_->indexWidget(index) != editor) {
        setEditorValue(editor, index);
        editor->setProperty(kOpenedOn, editorValue(editor, index));
    }
}

void GridDelegate::setEditorValue(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(cellEditText(index.data(Qt::EditRole)));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QVariant value = editorValue(editor, index);
    // A cell left as it opened writes nothing: the list may have been read again under the editor, and
    // the value it shows now is another desk's, which the clerk never saw.
    const QVariant opened = editor->property(kOpenedOn);
    if (opened.isValid() && value == opened) {
        stored_ = true;
        return;
    }
    stored_ = model->setData(index, value, Qt::EditRole);
}

QVariant GridDelegate::editorValue(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        return edit->text();
    QByteArray property = editor->metaObject()->userProperty().name();
    if (property.isEmpty()) {
        const QItemEditorFactory* factory = itemEditorFactory() ? itemEditorFactory() : QItemEditorFactory::defaultFactory();
        property = factory->valuePropertyName(index.data(Qt::EditRole).userType());
    }
    return property.isEmpty() ? QVariant() : editor->property(property.constData());
}

bool GridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport_) {
        switch (event->type()) {
            case QEvent::ChildAdded:
                // The editors are made on the viewport.
                if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType()) {
                    child->installEventFilter(watch_);
                    watchModel();
                }
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                swallowRelease_ = swallowClick_;
                return swallowClick_;
            case QEvent::MouseButtonRelease:
                if (swallowRelease_) {
                    swallowRelease_ = false;
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }
    auto* editor = qobject_cast<QWidget*>(watched);
    if (editor && event->type() == QEvent::KeyPress && editorKey(editor, *static_cast<QKeyEvent*>(event)))
        return true;
    if (editor && event->type() == QEvent::FocusOut) {
        editorFocusOut(editor, *static_cast<QFocusEvent*>(event));
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

bool GridDelegate::editorKey(QWidget* editor, const QKeyEvent& key)
{
    const int k = key.key();
    const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // A line edit leaves the rows to the grid; a list or a number box turns them into values.
    const bool rows = (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown) &&
                      qobject_cast<QLineEdit*>(editor);
    if ((!tab && !enter && !rows) || !cellOf(editor).isValid())
        return false;
    if (!finish(editor, true))
        return true;  // the refused cell takes the correction
    if (tab) {
        // As Qt's own Tab in an editor: the next cell, in an editor of its own.
        emit closeEditor(nullptr, k == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier)
                                      ? QAbstractItemDelegate::EditNextItem
                                      : QAbstractItemDelegate::EditPreviousItem);
    } else {
        // The grid moves from the cell, and Enter reaches the grid's own handler.
        QKeyEvent moved(QEvent::KeyPress, k, key.modifiers(), key.text());
        QCoreApplication::sendEvent(grid_, &moved);
    }
    return true;
}

void GridDelegate::editorFocusOut(QWidget* editor, const QFocusEvent& event)
{
    // The focus moving inside the editor, to a list it dropped down, or out of the window (a box, another
    // program) leaves the editor open, as the clerk left it.
    QWidget* to = QApplication::focusWidget();
    if (!to || to == editor || editor->isAncestorOf(to) || to->window() != editor->window() || !cellOf(editor).isValid())
        return;
    if (finish(editor, false) || to != grid_ || event.reason() != Qt::MouseFocusReason)
        return;
    // A click elsewhere in the grid committed a refused value: the click does not move the grid on, the
    // refused cell stays current. It arrives right after this focus change.
    swallowClick_ = true;
    QTimer::singleShot(0, this, [this] { swallowClick_ = false; });
}

bool GridDelegate::finish(QWidget* editor, bool keyboard)
{
    const QModelIndex cell = cellOf(editor);
    const int row = cell.row();
    const int column = cell.column();
    watchModel();
    stored_.reset();
    emit commitData(editor);
    const bool stored = stored_.value_or(false);
    stored_.reset();
    // A model read again while committing has let the editor go already.
    if (cellOf(editor).isValid())
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (keyboard)
        grid_->setFocus();
    keepCurrent(row, column);
    // What the model put off until the view was done with the editor (a list read again after a stored
    // cell, a row moved by a new key) happens before the key opens the next cell's editor, on the row
    // where it is now.
    if (keyboard && model_)
        QCoreApplication::sendPostedEvents(model_, QEvent::MetaCall);
    return stored;
}

QModelIndex GridDelegate::cellOf(const QWidget* editor) const
{
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid() && grid_->indexWidget(current) == editor)
        return current;
    const QModelIndex at = grid_->indexAt(editor->geometry().center());
    return at.isValid() && grid_->indexWidget(at) == editor ? at : QModelIndex();
}

void GridDelegate::keepCurrent(int row, int column)
{
    QAbstractItemModel* model = grid_->model();
    if (!model || row < 0 || row >= model->rowCount() || column < 0 || column >= model->columnCount())
        return;
    const QModelIndex cell = model->index(row, column);
    if (grid_->currentIndex() != cell)
        grid_->setCurrentIndex(cell);
}

void GridDelegate::editorGone(QWidget* editor)
{
    // Only an editor the grid let go (hidden by itself, not with its panel, nor scrolled out of sight) that
    // held the window's keyboard.
    if (!editor->isHidden() || !grid_->isVisible())
        return;
    QWidget* focus = grid_->window()->focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)) && !cellOf(editor).isValid())
        grid_->setFocus();
}

void GridDelegate::watchModel()
{
    QAbstractItemModel* model = grid_->model();
    if (!model || model == model_)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    // A list read again while the clerk works in the grid (after a stored cell) keeps the current cell.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = grid_->currentIndex();
        QWidget* focus = grid_->window()->focusWidget();
        const bool working = focus && (focus == grid_ || grid_->isAncestorOf(focus));
        heldRow_ = working && current.isValid() ? current.row() : -1;
        heldColumn_ = current.column();
    });
    // Queued: the grid forgets its current cell when it hears of the reset.
    connect(
        model, &QAbstractItemModel::modelReset, this,
        [this] {
            if (heldRow_ >= 0 && !grid_->currentIndex().isValid())
                keepCurrent(heldRow_, heldColumn_);
            heldRow_ = -1;
        },
        Qt::QueuedConnection);
}

}  // namespace quorvel
