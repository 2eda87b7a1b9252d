#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <functional>
#include <random>
#include <set>

#include "db_fixture.h"
#include "quorvel/paged_list_model.h"

using namespace quorvel;
using quorvel::test::DbTest;

namespace {

constexpr int kRows = 47;

class PagedListModelTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ASSERT_TRUE(conn().runStep([&](Step& step) {
            step.exec(QStringLiteral("create table T_分页 (%1, 名称 varchar(10), 数量 integer, 金额 numeric(19,2))")
                          .arg(conn().dialect().autoIdColumn()));
            // Repeated names, NULL names and NULL numbers, so that every key needs its tie-breaker.
            for (int i = 0; i < kRows; ++i) {
                const QVariant name = i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("名%1").arg(i % 4));
                const QVariant number = i % 3 == 0 ? QVariant() : QVariant(i % 6);
                step.exec(QStringLiteral("insert into T_分页 (名称, 数量, 金额) values (?, ?, ?)"),
                          {name, number, QStringLiteral("%1.05").arg(i)});
            }
        }));
    }

    // Every row of the model, read from the last to the first: pages evicted on the way are read again.
    static std::vector<std::vector<QVariant>> rowsBackwards(PagedListModel& model) {
        model.fetchUpTo(1 << 30);
        std::vector<std::vector<QVariant>> rows(model.rowCount());
        for (int r = model.rowCount() - 1; r >= 0; --r)
            for (int c = 0; c < model.columnCount(); ++c) rows[r].push_back(model.data(model.index(r, c)));
        return rows;
    }

    // The same select as one QSqlQueryModel, as the lists read it before.
    std::vector<std::vector<QVariant>> plainRows(const QString& sql, const QVariantList& params = {}) {
        QSqlQueryModel plain;
        conn().setModelQuery(&plain, sql, params);
        while (plain.canFetchMore()) plain.fetchMore();
        std::vector<std::vector<QVariant>> rows(plain.rowCount());
        for (int r = 0; r < plain.rowCount(); ++r)
            for (int c = 0; c < plain.columnCount(); ++c) rows[r].push_back(plain.data(plain.index(r, c)));
        return rows;
    }

    static void expectSameRows(const std::vector<std::vector<QVariant>>& paged,
                               const std::vector<std::vector<QVariant>>& plain) {
        ASSERT_EQ(paged.size(), plain.size());
        for (size_t r = 0; r < plain.size(); ++r) {
            ASSERT_EQ(paged[r].size(), plain[r].size());
            for (size_t c = 0; c < plain[r].size(); ++c) {
                EXPECT_EQ(paged[r][c].typeId(), plain[r][c].typeId()) << "row " << r << " column " << c;
                EXPECT_EQ(paged[r][c].isNull(), plain[r][c].isNull()) << "row " << r << " column " << c;
                EXPECT_EQ(paged[r][c], plain[r][c]) << "row " << r << " column " << c;
            }
        }
    }

    PageKey id() const { return {QStringLiteral("id"), QStringLiteral("id"), false, false}; }
    PageKey name(bool descending = false) const { return {QStringLiteral("名称"), QStringLiteral("名称"), descending}; }
    PageKey number(bool descending = false) const { return {QStringLiteral("数量"), QStringLiteral("数量"), descending}; }
    PageKey amount(bool descending = false) const { return {QStringLiteral("金额"), QStringLiteral("金额"), descending}; }
};

TEST_P(PagedListModelTest, PagesShowTheRowsOfOneSelectInItsOrder) {
    struct Case {
        const char* what;
        QList<PageKey> order;
    };
    const std::vector<Case> cases = {
        {"ascending with NULLs", {name(), id()}},
        {"descending with NULLs", {name(true), id()}},
        {"mixed directions", {name(), number(true), id()}},
        {"two nullable keys descending", {number(true), name(true), id()}},
        {"three keys before the tie-breaker", {number(), name(true), amount(true), id()}},
        {"id alone", {id()}},
        {"hidden id as tie-breaker", {number(), PagedSelect::id()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int pageSize : {1, 4, 7, 47, 100}) {
            SCOPED_TRACE(pageSize);
            const PagedSelect select{QStringLiteral("*"), QStringLiteral("T_分页"), {}, {}, c.order};
            PagedListModel model;
            model.setPageSize(pageSize);
            model.setWindowPages(3);
            model.setPagedQuery(&conn(), select);
            EXPECT_EQ(model.rowCount(), std::min(pageSize, kRows));
            expectSameRows(rowsBackwards(model), plainRows(select.plainSql()));
            EXPECT_LE(model.pagesHeld(), 3);
            EXPECT_FALSE(model.canFetchMore());
        }
    }
}

TEST_P(PagedListModelTest, KeysOfTwoTablesPageEveryRowOnceInOrder) {
    // Customers and their meters, keyed as the customer searches key them: a customer with two or three
    // meters repeats the first key, and its rows straddle page ends at every page size below. The meters'
    // ids do not follow their customers'.
    ASSERT_TRUE(conn().runStep([&](Step& step) {
        step.exec(QStringLiteral("create table T_户 (%1, 户号 integer)").arg(conn().dialect().autoIdColumn()));
        step.exec(QStringLiteral("create table T_表 (%1, 户号 integer, 表号 integer)").arg(conn().dialect().autoIdColumn()));
        for (int c = 0; c < 12; ++c) step.exec(QStringLiteral("insert into T_户 (户号) values (?)"), {c});
        for (int m = 0; m < 30; ++m)
            step.exec(QStringLiteral("insert into T_表 (户号, 表号) values (?, ?)"), {m * 7 % 11, m});
    }));
    const auto key = [](const char* table, bool descending) {
        PageKey k = PagedSelect::id(QString::fromUtf8(table));
        k.descending = descending;
        return k;
    };
    for (bool descending : {false, true}) {
        for (const QString& where : {QString(), QStringLiteral("T_表.表号 <> ?")}) {
            SCOPED_TRACE(std::string(descending ? "descending" : "ascending") + (where.isEmpty() ? "" : ", a condition"));
            const QString join = QStringLiteral("T_户.户号 = T_表.户号");
            const PagedSelect select{QStringLiteral("T_户.户号, T_表.表号"), QStringLiteral("T_户, T_表"),
                                     where.isEmpty() ? join : join + QStringLiteral(" and ") + where,
                                     where.isEmpty() ? QVariantList() : QVariantList{5},
                                     {key("T_户", descending), key("T_表", descending)}};
            const auto plain = plainRows(select.plainSql(), select.params);
            ASSERT_EQ(plain.size(), where.isEmpty() ? 30u : 29u);
            for (int pageSize : {1, 2, 3, 4, 5, 7, 30}) {
                SCOPED_TRACE(pageSize);
                PagedListModel model;
                model.setPageSize(pageSize);
                model.setWindowPages(2);
                model.setPagedQuery(&conn(), select);
                // Forward as the view fetches, then backwards with the evicted pages read again.
                model.fetchUpTo(1 << 30);
                for (int r = 0; r < model.rowCount(); ++r) ASSERT_EQ(model.data(model.index(r, 1)), plain[r][1]) << r;
                expectSameRows(rowsBackwards(model), plain);
            }
        }
    }
}

TEST_P(PagedListModelTest, ConditionAndHiddenTieBreaker) {
    // The tie-breaker is no column of the list: it is read but never shown.
    const PagedSelect select{QStringLiteral("名称, 金额"), QStringLiteral("T_分页"), QStringLiteral("金额 > ? and 金额 < ?"),
                             {QStringLiteral("3"), QStringLiteral("40")},
                             {name(true), PagedSelect::id(QStringLiteral("T_分页"))}};
    PagedListModel model;
    model.setPageSize(5);
    model.setWindowPages(2);
    model.setPagedQuery(&conn(), select);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.record().count(), 2);
    EXPECT_EQ(static_cast<QSqlQueryModel&>(model).record().count(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额"));
    const auto rows = rowsBackwards(model);
    EXPECT_EQ(rows.size(), 37u);
    // Same rows as the plain select; within a name the order is the engine's, so compare as sets per name.
    const auto plain = plainRows(QStringLiteral("select 名称, 金额 from T_分页 where 金额 > ? and 金额 < ? order by 名称 desc, 金额"),
                           {QStringLiteral("3"), QStringLiteral("40")});
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows[r][0], plain[r][0]) << r;  // names in the list's order
    std::multiset<QString> seen, expected;
    for (const auto& r : rows) seen.insert(r[1].toString());
    for (const auto& r : plain) expected.insert(r[1].toString());
    EXPECT_EQ(seen, expected);

    // One row as a record, without the hidden key.
    const QSqlRecord third = model.record(2);
    EXPECT_EQ(third.count(), 2);
    EXPECT_EQ(third.value(QStringLiteral("金额")), rows[2][1]);
}

TEST_P(PagedListModelTest, WholeTableShowsEveryColumnButItsId) {
    // The id is the table's first column here: the columns after it must not shift.
    PagedListModel model;
    model.setPageSize(4);
    model.setWindowPages(2);
    model.setPagedQuery(&conn(), PagedSelect::wholeTable(QStringLiteral("T_分页"), QStringLiteral("金额 > ?"), {QStringLiteral("3")}));
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(static_cast<QSqlQueryModel&>(model).record().count(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("金额"));
    const auto plain = plainRows(QStringLiteral("select 名称, 数量, 金额 from T_分页 where 金额 > ? order by id"), {QStringLiteral("3")});
    expectSameRows(rowsBackwards(model), plain);
    const QSqlRecord fifth = model.record(4);
    EXPECT_EQ(fifth.count(), 3);
    EXPECT_EQ(fifth.value(QStringLiteral("金额")), plain[4][2]);
}

TEST_P(PagedListModelTest, RowsAppearAsTheViewScrollsAndEvictedPagesComeBack) {
    const PagedSelect select{QStringLiteral("*"), QStringLiteral("T_分页"), {}, {}, {name(), id()}};
    PagedListModel model;
    model.setPageSize(10);
    model.setWindowPages(2);
    model.setPagedQuery(&conn(), select);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_TRUE(model.canFetchMore());
    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    while (model.canFetchMore()) model.fetchMore();
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(inserted, kRows - 10);
    EXPECT_EQ(model.pagesHeld(), 2);

    // A row of the first page, evicted, is read again by its bookmark; random reads stay within the window.
    const auto plain = plainRows(select.plainSql());
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const int r = int(random() % kRows);
        ASSERT_EQ(model.data(model.index(r, 0)), plain[r][0]) << r;
        ASSERT_EQ(model.data(model.index(r, 1)), plain[r][1]) << r;
        ASSERT_LE(model.pagesHeld(), 2);
    }
    EXPECT_FALSE(model.data(model.index(kRows, 0)).isValid());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::DecorationRole).isValid());
}

TEST_P(PagedListModelTest, EmptyListAndPlainSelectAfterPaging) {
    PagedListModel model;
    model.setPagedQuery(&conn(), {QStringLiteral("*"), QStringLiteral("T_分页"), QStringLiteral("1 = 0"), {}, {id()}});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_EQ(model.columnCount(), 4);

    // The same model takes an ordinary select again, as the frame's list query does for short lists.
    conn().setModelQuery(&model, QStringLiteral("select 名称 from T_分页 where id = ?"), {3});
    EXPECT_FALSE(model.isPaged());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("名2"));

    // And pages again, twice: the columns are the list's each time, for the base model too.
    for (int i = 0; i < 2; ++i) {
        model.setPagedQuery(&conn(), {QStringLiteral("id, 名称"), QStringLiteral("T_分页"), {}, {}, {id()}});
        EXPECT_EQ(model.columnCount(), 2);
        EXPECT_EQ(static_cast<QSqlQueryModel&>(model).record().count(), 2);
        EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
        EXPECT_EQ(model.rowCount(), kRows);
    }
}

TEST_P(PagedListModelTest, SameSelectOverATableMadeAgain) {
    // A work list is dropped and made again with other columns; the window opens the same select anew.
    const auto make = [&](const QString& columns, int rows) {
        sql(QStringLiteral("drop table if exists T_工作"));
        sql(QStringLiteral("create table T_工作 (%1, %2)").arg(conn().dialect().autoIdColumn(), columns));
        for (int i = 0; i < rows; ++i)
            sql(QStringLiteral("insert into T_工作 (名称) values (?)"), {QStringLiteral("行%1").arg(i)});
    };
    const PagedSelect select{QStringLiteral("*"), QStringLiteral("T_工作"), {}, {}, {id()}};
    PagedListModel model;
    model.setPageSize(3);
    make(QStringLiteral("名称 varchar(10)"), 7);
    model.setPagedQuery(&conn(), select);
    model.fetchUpTo(7);
    EXPECT_EQ(model.columnCount(), 2);

    make(QStringLiteral("名称 varchar(10), 备注 varchar(10)"), 8);
    sql(QStringLiteral("update T_工作 set 备注 = 名称 || '!'"));
    for (bool again : {false, true}) {
        SCOPED_TRACE(again);
        if (again) EXPECT_EQ(model.refresh(), 0); else model.setPagedQuery(&conn(), select);
        ASSERT_EQ(model.columnCount(), 3);
        EXPECT_EQ(static_cast<QSqlQueryModel&>(model).record().count(), 3);
        EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("备注"));
        model.fetchUpTo(8);
        ASSERT_EQ(model.rowCount(), 8);
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(model.data(model.index(r, 2)).toString(), QStringLiteral("行%1!").arg(r)) << r;
    }
}

TEST_P(PagedListModelTest, ClearedBeforeTheConnectionCloses) {
    PagedListModel model;
    model.setPageSize(5);
    model.setPagedQuery(&conn(), {QStringLiteral("*"), QStringLiteral("T_分页"), {}, {}, {id()}});
    conn().close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
}

TEST_P(PagedListModelTest, FailingSelectThrows) {
    PagedListModel model;
    EXPECT_THROW(model.setPagedQuery(&conn(), {QStringLiteral("*"), QStringLiteral("T_没有"), {}, {}, {id()}}), DbError);
}

QUORVEL_DB_TEST(PagedListModelTest);

// A list read again after a write where the clerk was, far down: the page of the row, read from its
// bookmark, and the pages above when they are shown again.
class PagedReopenTest : public DbTest {
protected:
    static constexpr int kCount = 60;
    static constexpr int kPage = 5;
    static constexpr int kAt = 32;  // the clerk's row, inside its page

    void SetUp() override {
        DbTest::SetUp();
        fill();
    }

    void fill() {
        ASSERT_TRUE(conn().runStep([&](Step& step) {
            step.exec(QStringLiteral("drop table if exists T_翻页"));
            step.exec(QStringLiteral("create table T_翻页 (%1, 编号 integer, 金额 integer)").arg(conn().dialect().autoIdColumn()));
            // Numbers in pairs, and NULLs (first on one engine, last on the other): the id tells rows apart.
            for (int i = 0; i < kCount; ++i)
                step.exec(QStringLiteral("insert into T_翻页 (编号, 金额) values (?, ?)"),
                          {i % 7 == 3 ? QVariant() : QVariant(10 * (i / 2)), i});
        }));
    }

    PagedSelect select(bool descending) const {
        return {QStringLiteral("id, 编号, 金额"), QStringLiteral("T_翻页"), QStringLiteral("金额 < ?"), {1000},
                {{QStringLiteral("编号"), QStringLiteral("编号"), descending}, {QStringLiteral("id"), QStringLiteral("id"), false, false}}};
    }

    QVariantList plainIds(const PagedSelect& s) {
        QVariantList out;
        QSqlQuery q = conn().exec(QStringLiteral("select id from (%1) t").arg(s.plainSql()), s.params);
        while (q.next()) out << q.value(0);
        return out;
    }

    // The ids the list shows once the view has been told of every page read again: each row is shown from
    // the last up (every page read again), and the view's events come back.
    static QVariantList shownIds(PagedListModel& model) {
        for (int pass = 0; pass < 2; ++pass) {
            model.fetchUpTo(1 << 30);
            for (int r = model.rowCount() - 1; r >= 0; --r) (void)model.data(model.index(r, 0));
            QCoreApplication::processEvents();
        }
        QVariantList out;
        for (int r = 0; r < model.rowCount(); ++r) out << model.data(model.index(r, 0));
        return out;
    }

    static QVariant idAt(PagedListModel& model, int row) { return model.data(model.index(row, 0)); }
};

TEST_P(PagedReopenTest, BackAtTheClerksRowFromItsPageWhateverTheWriteDid) {
    enum class Current { Same, Next, Previous };
    struct Case {
        const char* what;
        std::function<void(PagedListModel&)> write;
        Current current;
    };
    const auto byId = [&](const QString& statement, const QVariant& id) { sql(statement, {id}); };
    const std::vector<Case> cases = {
        {"a cell of the row", [&](PagedListModel& m) { byId(QStringLiteral("update T_翻页 set 金额 = 900 where id = ?"), idAt(m, kAt)); },
         Current::Same},
        {"the row leaves the list's condition",
         [&](PagedListModel& m) { byId(QStringLiteral("update T_翻页 set 金额 = 5000 where id = ?"), idAt(m, kAt)); }, Current::Next},
        {"the row deleted", [&](PagedListModel& m) { byId(QStringLiteral("delete from T_翻页 where id = ?"), idAt(m, kAt)); },
         Current::Next},
        {"a row above it in its page deleted",
         [&](PagedListModel& m) { byId(QStringLiteral("delete from T_翻页 where id = ?"), idAt(m, kAt - 1)); }, Current::Same},
        {"a row added beside it",
         [&](PagedListModel& m) { sql(QStringLiteral("insert into T_翻页 (编号, 金额) values (?, 1)"), {m.data(m.index(kAt - 1, 1))}); },
         Current::Same},
        {"its key moved far up the list",
         [&](PagedListModel& m) { byId(QStringLiteral("update T_翻页 set 编号 = -5 where id = ?"), idAt(m, kAt)); }, Current::Next},
        {"its key moved within its page",
         [&](PagedListModel& m) {
             sql(QStringLiteral("update T_翻页 set 编号 = ? where id = ?"), {m.data(m.index(kAt + 2, 1)), idAt(m, kAt)});
         },
         Current::Next},
        {"rows of a page far above deleted",
         [&](PagedListModel& m) {
             for (int r : {5, 6, 8}) byId(QStringLiteral("delete from T_翻页 where id = ?"), idAt(m, r));
         },
         Current::Same},
        {"rows added to a page far above",
         [&](PagedListModel& m) {
             for (int i = 0; i < 9; ++i) sql(QStringLiteral("insert into T_翻页 (编号, 金额) values (?, 2)"), {m.data(m.index(11, 1))});
         },
         Current::Same},
        {"its whole page deleted",
         [&](PagedListModel& m) {
             for (int r = kAt - kAt % kPage; r < kAt - kAt % kPage + kPage; ++r)
                 byId(QStringLiteral("delete from T_翻页 where id = ?"), idAt(m, r));
         },
         Current::Next},
        {"rows added after the list's end",
         [&](PagedListModel&) { sql(QStringLiteral("insert into T_翻页 (编号, 金额) values (100000, 3), (100001, 4)")); },
         Current::Same},
    };
    for (bool descending : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (descending ? " (descending)" : ""));
            fill();
            const PagedSelect s = select(descending);
            PagedListModel model;
            model.setPageSize(kPage);
            model.setWindowPages(3);
            model.setPagedQuery(&conn(), s);
            QTableView view;
            view.setModel(&model);
            // Scrolled far: every page read, the first ones long evicted.
            model.fetchUpTo(kCount);
            ASSERT_EQ(model.rowCount(), kCount);
            view.setCurrentIndex(model.index(kAt, 1));
            const QVariantList before = shownIds(model);
            c.write(model);
            const QVariantList after = plainIds(s);
            QVariant expected = before[kAt];
            if (c.current == Current::Next) expected = before[kAt + 1];
            // A row next to it that went too: the first after it still listed.
            for (int i = kAt + 1; c.current != Current::Same && !after.contains(expected) && i < before.size(); ++i) expected = before[i];

            const int read = model.pagesRead();
            const int back = model.refresh(kAt);
            EXPECT_LE(model.pagesRead() - read, 1);
            ASSERT_GE(back, 0);
            EXPECT_EQ(idAt(model, back), expected);
            EXPECT_EQ(view.currentIndex().row(), back);
            // Every row once, in the list's order, the rows above read again from their bookmarks; the
            // view's current row stays on its row as the pages above tell it of their rows.
            EXPECT_EQ(shownIds(model), after);
            EXPECT_EQ(view.currentIndex().data(), model.data(model.index(view.currentIndex().row(), 1)));
            EXPECT_EQ(idAt(model, view.currentIndex().row()), expected);
            EXPECT_EQ(model.rowCount(), after.size());
            for (int r = 0; r < model.rowCount(); ++r) ASSERT_TRUE(idAt(model, r).isValid()) << r;
        }
    }
}

TEST_P(PagedReopenTest, TheLastRowGoneLeavesTheOneBeforeItAndAnEmptiedListOpensAgain) {
    const PagedSelect s = select(false);
    PagedListModel model;
    model.setPageSize(kPage);
    model.setPagedQuery(&conn(), s);
    model.fetchUpTo(kCount);
    const QVariant last = idAt(model, kCount - 1), before = idAt(model, kCount - 2);
    sql(QStringLiteral("delete from T_翻页 where id = ?"), {last});
    const int back = model.refresh(kCount - 1);
    EXPECT_EQ(back, kCount - 2);
    EXPECT_EQ(idAt(model, back), before);
    EXPECT_EQ(model.rowCount(), kCount - 1);

    // Every row gone: the pages above go as they are shown again; the list then opens anew.
    sql(QStringLiteral("delete from T_翻页"));
    EXPECT_EQ(model.refresh(back), kCount - 1 - kPage);
    EXPECT_EQ(shownIds(model), QVariantList());
    EXPECT_EQ(model.rowCount(), 0);
    sql(QStringLiteral("insert into T_翻页 (编号, 金额) values (1, 1)"));
    EXPECT_EQ(model.refresh(0), 0);
    EXPECT_EQ(shownIds(model), plainIds(s));
}

TEST_P(PagedReopenTest, APageReadAgainAfterOtherWritesShowsEachRowOnceAndTheViewHearsOfTheCount) {
    const PagedSelect s = select(false);
    PagedListModel model;
    model.setPageSize(kPage);
    model.setWindowPages(2);
    model.setPagedQuery(&conn(), s);
    model.fetchUpTo(kCount);
    int removed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last) { removed += last - first + 1; });
    // Another desk deletes two rows of the second page, long evicted, and adds two to the third.
    const QVariantList ids = plainIds(s);
    sql(QStringLiteral("delete from T_翻页 where id in (?, ?)"), {ids[5], ids[7]});
    sql(QStringLiteral("insert into T_翻页 (编号, 金额) select 编号, 5 from T_翻页 where id in (?, ?)"), {ids[11], ids[12]});
    const QVariantList after = plainIds(s);
    // Read again, the pages keep their places until the view hears of them: the rows that went leave
    // blanks at their page's end, and those that came wait; no row shows twice or out of its order.
    QVariantList seen;
    for (int r = 0; r < model.rowCount(); ++r)
        if (idAt(model, r).isValid()) seen << idAt(model, r);
    EXPECT_EQ(model.rowCount(), kCount);
    EXPECT_EQ(seen.size(), kCount - 2);
    for (int i = 0, j = 0; i < seen.size(); ++i, ++j) {
        while (j < after.size() && after[j] != seen[i]) ++j;
        ASSERT_LT(j, after.size()) << "row " << i << " shown twice or out of order";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(model.rowCount(), after.size());
    EXPECT_EQ(shownIds(model), after);
}

QUORVEL_DB_TEST(PagedReopenTest);

}  // namespace
