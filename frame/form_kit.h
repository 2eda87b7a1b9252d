#pragma once
// The builders every window uses for its named controls, panels and lists. Each control's objectName is the
// name its handlers and tests look it up by.
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableView>
#include <QTableWidget>
#include <QVariantList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>

class QCalendarWidget;

namespace quorvel {
class Connection;
}

namespace quorvel::form {

// The system's own texts that most windows show.
inline const QString kHint = QStringLiteral("提示");
inline const QString kNotLoggedIn = QStringLiteral("你还没有登陆，请先登陆！");
inline const QString kNoFunctionRight = QStringLiteral("你没有该功能的操作权限!");

// Names a control built elsewhere.
template <class W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

// A push button that never becomes the panel's default (Enter belongs to the box that has the focus);
// `autoDefault`: it does while it has the focus, so Enter clicks it.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption, bool autoDefault = false);
// A step button on a main panel's tool bar (the panel's "<name>Tools" row), or loose when it has none.
QPushButton* tool(QGroupBox* panel, const QString& name, const QString& caption);
QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false);
QPlainTextEdit* memo(QWidget* parent, const QString& name);

// A combo box with no typing (editable = false) or one that also takes typed text (`insert`: whether Enter
// adds the typed text to the list).
QComboBox* combo(QWidget* parent, const QString& name, bool editable, int characters = 10,
                 QComboBox::InsertPolicy insert = QComboBox::NoInsert);
// A combo whose text the steps read and clear: always editable, Enter keeping the typed text in its list;
// `pickOnly` takes no typing.
QComboBox* textCombo(QWidget* parent, const QString& name, bool pickOnly, const QStringList& items = {});

// A search's "精确查找" and "模糊查找" choices, the exact one checked.
std::pair<QRadioButton*, QRadioButton*> searchModes(QWidget* parent, const QString& exactName, const QString& fuzzyName);

// A read-only list, one row selected at a time.
QTableView* grid(QWidget* parent, const QString& name, QAbstractItemModel* model = nullptr);

// A read-only string grid, one row selected at a time, without row numbers.
QTableWidget* stringGrid(QWidget* parent, const QString& name);

// A panel's tool bar: the buttons in a row, pushed left, added on top of the panel's layout.
void toolBar(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);

// A main panel of a window: hidden until its function button shows it.
QGroupBox* mainPanel(QWidget* parent, const QString& name);
// A dialog panel shown over its main panel.
QGroupBox* dialogPanel(QWidget* parent, const QString& name, int width, int height);
// A dialog panel sized by its layout.
QGroupBox* dialogPanel(QWidget* parent, const QString& name);

// Panels (named sPanFrm…) under `root` never get smaller than their layouts need: the size a panel is
// given holds where its controls fit at the desktop's font, and grows only as much as they need where not.
void holdPanelContents(QWidget* root);
// The part of a dialog panel below its fold (a list under the fields, with its buttons), for the panel's
// layout to hold. `fold` shows it (`open`) or hides it and gives the panel `height`, or what its controls
// then need where that is more.
QWidget* partBelowFold(QWidget* panel);
void fold(QWidget* panel, bool open, int height);

// Sets a combo's items with its signals blocked; nothing chosen, and an editable combo's text empty.
// `emptyEntry`: an empty list leaves one empty entry.
void fillCombo(QComboBox* box, const QStringList& items, bool emptyEntry = false);
// As fillCombo, but keeps the typed text.
void setItems(QComboBox* box, const QStringList& items);
void clearText(QComboBox* box);

// After every refill each column shows about `characters` characters.
void setDisplayWidths(QTableView* grid, int characters = 10);
// The list's current row; the first when none was chosen, as a data set stands on its first record.
int currentRow(QTableView* grid);
// The column whose title is `title`; -1 when the list has none.
int columnTitled(QTableView* grid, const QString& title);

// The first column of every row of a select, as text. Throws DbError.
QStringList column(Connection& connection, const QString& sql, const QVariantList& params = {});

// The month calendar of a window's date boxes (named `name`, a child of `area`), hidden until a box is
// entered. It stands beside the box's dialog, level with the box, so that it covers none of the dialog's
// controls (below or above the dialog where neither side has room, under the box where nothing has).
// Leaving for anything but a date box or the calendar hides it, a click elsewhere or Tab alike. A day chosen
// (click, double click, Enter) goes into the box last entered as the short date text, and that box takes the
// keyboard again; a double click or Enter also hides the calendar.
class DatePicker : public QObject {
public:
    DatePicker(QWidget* area, const QString& name);
    void add(QLineEdit* box);
    QCalendarWidget* calendar() const { return calendar_; }
    // The box the date goes to; null while the calendar is hidden.
    QLineEdit* target() const { return target_; }
    void showFor(QLineEdit* box);
    // Writes the calendar's day into the target box and gives that box the focus.
    void write();
    // write(), then hides the calendar.
    void pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QLineEdit* box);
    bool holds(const QPoint& global) const;

    QCalendarWidget* calendar_;
    QList<QLineEdit*> boxes_;
    QLineEdit* target_ = nullptr;
};

// Label/control rows of a dialog panel.
class Form {
public:
    explicit Form(QGroupBox* dialog);
    void row(const QString& label, QWidget* control, const QString& unit = QString());
    void wide(QWidget* control);
    void wide(QLayout* layout);
    void buttons(QPushButton* confirm, QPushButton* close);
    QGridLayout* grid() const { return grid_; }

private:
    QGridLayout* grid_;
    int rows_ = 0;
};

// A label in column 0 and its control in column 1 of row `row`.
void labelledRow(QGridLayout* grid, int row, const QString& label, QWidget* control);
// A label and an edit or combo in row `row` of a grid layout.
QLineEdit* labelledEdit(QGridLayout* grid, int row, const QString& label, const QString& name);
QComboBox* labelledCombo(QGridLayout* grid, int row, const QString& label, const QString& name, bool editable);

// Text of a cell of a string grid ("" when it has none) and a new text for it.
QString cellText(QTableWidget* grid, int row, int column);
void setCell(QTableWidget* grid, int row, int column, const QString& text);

// Reads a window makes before it opens a panel.
// Runs `read`; a database error it throws is shown in the error box and gives false.
bool readOrShow(const std::function<void()>& read);

// Tool-row builders of the query window's panels.
// An editable combo after its label in a row layout, taking `stretch` of the row.
QComboBox* rowCombo(QBoxLayout* row, QWidget* parent, const QString& label, const QString& name, int stretch = 0);

// Layout pieces of the frame, the console and the dialogs.
// A layout without margins and spacing.
template <class Layout>
Layout* flush(Layout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace quorvel::form

// Panel pieces built from lists: tool rows, list panels, labelled rows, closing buttons, connected buttons.
namespace quorvel::form {

// The widgets in a row, pushed left, added below what `layout` holds.
void toolRow(QBoxLayout* layout, const QList<QWidget*>& widgets);
// A main panel's layout: its tool row on top and below it a list of `model`, which it returns.
QTableView* listPanel(QGroupBox* panel, const QList<QWidget*>& tools, const QString& gridName,
                      QAbstractItemModel* model);
// A label per control, rows `first` on, the label in column 0 and the control in column 1.
void labelledRows(QGridLayout* grid, const QStringList& labels, const QList<QWidget*>& controls, int first = 0);
// A dialog's confirm and close buttons pushed right on a line of their own: in row `row` across two columns
// of a grid, or at the end of a box layout.
void closingRow(QGridLayout* grid, int row, QPushButton* confirm, QPushButton* close);
void closingRow(QBoxLayout* layout, QPushButton* confirm, QPushButton* close);
// Two buttons side by side in columns 0 and 1 of row `row`.
void buttonRow(QGridLayout* grid, int row, QPushButton* left, QPushButton* right);
// Sets a combo's items with its signals blocked, nothing chosen, keeping the text it shows.
void refillKeepingText(QComboBox* box, const QStringList& items);
// True when every value is given; else the first empty value's message in a "提示" box.
bool allGiven(std::initializer_list<std::pair<QString, QString>> valuesAndMessages);
// The names a read of the database gives; nothing, after the error box, when it fails.
std::optional<QStringList> namesOrError(const std::function<QStringList()>& read);

// A button whose click calls `slot` of `receiver`.
template <class R>
QPushButton* clickButton(QWidget* parent, const QString& name, const QString& caption, R* receiver, void (R::*slot)())
{
    QPushButton* b = button(parent, name, caption);
    QObject::connect(b, &QPushButton::clicked, receiver, slot);
    return b;
}

// A button's object name, caption and the slot of the window its click calls.
template <class R>
struct Action {
    const char* name;
    const char* caption;
    void (R::*slot)();
};

// One clickButton per action, in order.
template <class R>
QList<QWidget*> clickButtons(QWidget* parent, R* receiver, std::initializer_list<Action<R>> actions)
{
    QList<QWidget*> buttons;
    for (const Action<R>& a : actions)
        buttons << clickButton(parent, QString::fromLatin1(a.name), QString::fromUtf8(a.caption), receiver, a.slot);
    return buttons;
}

}  // namespace quorvel::form
