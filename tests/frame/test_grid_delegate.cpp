// The editable grids' delegate: what a committed cell hands to its list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "grid_delegate.h"

using namespace quorvel;

namespace {

// A list whose writes the test sees; another desk's value comes in as the list read again.
class WatchedList : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        written << value.toString();
        return QStandardItemModel::setData(index, value, role);
    }
    void readAgain(const QModelIndex& index, const QString& value) { itemFromIndex(index)->setText(value); }
    QStringList written;
};

struct Committed {
    const char* what;
    const char* otherDesk;  // stored by another desk and read again under the open editor; null: nothing
    const char* typed;      // null: the editor is left as it opened
    const char* shows;      // the cell once committed
    QStringList written;    // what the grid handed to the list
};

// A cell committed with the value its editor opened on writes nothing, whatever the list shows since.
TEST(GridDelegateCommit, ACellLeftAsItOpenedWritesNothing)
{
    const Committed cases[] = {
        {"left as it opened", nullptr, nullptr, "12.5", {}},
        {"left as it opened, another desk's value read under it", "15", nullptr, "15", {}},
        {"typed back to the value it opened on", "15", "12.5", "15", {}},
        {"changed", nullptr, "14", "14", {"14"}},
        {"changed, another desk's value read under it", "15", "14", "14", {"14"}},
    };
    for (const Committed& c : cases) {
        SCOPED_TRACE(c.what);
        WatchedList list(2, 2);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                list.setItem(r, col, new QStandardItem(QStringLiteral("12.5")));
        QTableView grid;
        grid.setModel(&list);
        new GridDelegate(&grid);
        grid.show();
        const QModelIndex cell = list.index(0, 1);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
        ASSERT_TRUE(editor);
        if (c.otherDesk)
            list.readAgain(cell, QString::fromUtf8(c.otherDesk));
        EXPECT_EQ(editor->text(), QStringLiteral("12.5"));
        if (c.typed)
            editor->setText(QString::fromUtf8(c.typed));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(editor, &enter);
        EXPECT_FALSE(grid.indexWidget(cell));
        EXPECT_EQ(list.written, c.written);
        EXPECT_EQ(list.data(cell).toString(), QString::fromUtf8(c.shows));
    }
}

// A cell's editor opens on what the cell stores, an empty value empty whatever its type (the server's driver
// gives a NULL number as a typed null, which reads as 0), and a commit writes what differs from that: 0
// typed into an empty cell is written.
TEST(GridDelegateCommit, AnEmptyCellOpensEmptyAndTakesZero)
{
    const QVariant emptyNumber{QMetaType::fromType<double>()};
    const QVariant emptyText{QMetaType::fromType<QString>()};
    struct Case {
        const char* what;
        QVariant stored;
        const char* typed;  // null: the editor is left as it opened
        const char* opens;
        QStringList written;
    } cases[] = {
        {"empty number, 0 typed", emptyNumber, "0", "", {"0"}},
        {"empty number, left empty", emptyNumber, nullptr, "", {}},
        {"empty number, emptied", emptyNumber, "", "", {}},
        {"empty text, 0 typed", emptyText, "0", "", {"0"}},
        {"0, left as 0", 0.0, nullptr, "0", {}},
        {"0, typed 0", 0.0, "0", "0", {}},
        {"0, emptied", 0.0, "", "0", {""}},
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab}) {
            SCOPED_TRACE(std::string(c.what) + (key == Qt::Key_Tab ? ", Tab" : ", Return"));
            WatchedList list(1, 2);
            for (int col = 0; col < 2; ++col) {
                auto* item = new QStandardItem;
                item->setData(c.stored, Qt::EditRole);
                list.setItem(0, col, item);
            }
            QTableView grid;
            grid.setModel(&list);
            new GridDelegate(&grid);
            grid.show();
            const QModelIndex cell = list.index(0, 0);
            grid.setCurrentIndex(cell);
            grid.edit(cell);
            auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->text().toStdString(), c.opens);
            if (c.typed)
                editor->setText(QString::fromUtf8(c.typed));
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(editor, &press);
            EXPECT_FALSE(grid.indexWidget(cell));
            EXPECT_EQ(list.written, c.written);
        }
    }
}

}  // namespace
