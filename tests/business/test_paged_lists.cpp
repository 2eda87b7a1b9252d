/*
 * Checks that the business lists and searches, when read in pages, give the same rows and columns
 * as the unpaged selects they replace. The fixture seeds work orders, customers and reading
 * records so that states, kinds, a null state and a closed meter all come into play. The lists are
 * compared directly through helper queries, and also through the window's panels with a page size
 * of 2. Numbering is checked against every row rather than only the loaded page. Finally, searches
 * are scrolled while a second connection updates and optionally vacuums between pages, and must
 * still show each row exactly once.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "account_closing.h"
#include "data_change.h"
#include "new_connection.h"
#include "numbering.h"
#include "paged_rows.h"
#include "relocation.h"
#include "sewage_credit.h"
#include "suspension.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

class PagedLists : public BusinessWindowTest {
protected:
    // Work orders of every kind in several states, numbers repeated; customers with one or two reading
    // records, one of them closed.
    void addPlant()
    {
        const QStringList states{QStringLiteral("已入库"), QStringLiteral("待勘查"), QStringLiteral("未入库"),
                                 QStringLiteral("已执行"), QStringLiteral("待入库")};
        // With i from 0 to 8, customers cycle from 300000 to 300003 and states cycle through the
        // five, so i=0 and i=5 are 已入库. i=4 gets kind 其他 and i=7 a null state. Numbers are
        // KE-customer-(i%3); for example, i=4 gives KE-300000-1.
        for (int i = 0; i < 9; ++i) {
            const QString customer = QString::number(300000 + i % 4);
            const QString number = QStringLiteral("KE-%1-%2").arg(customer).arg(i % 3);
            const QString state = states[i % states.size()];
            addOrder(number, customer, i % 2 ? QStringLiteral("2") : QStringLiteral("6"));
            const std::pair<const char*, const char*> orders[] = {
                {"O_A排污营业", "排污"}, {"O_C销户营业", "销户"}, {"O_D移表营业", "移表"}, {"O_E暂停营业", "暂停"}};
            // Each order goes into all four order tables with the same values, so every list
            // filters one shared set of nine rows.
            for (const auto& [table, kind] : orders)
                sql(QStringLiteral("insert into %1 (传票号, 用户编号, 申请日期, 户主姓名, 申请种类, 执行情况) "
                                   "values (?, ?, '2010-05-01', ?, ?, ?)")
                        .arg(QString::fromUtf8(table)),
                    {number, customer, QStringLiteral("户%1").arg(i % 3),
                     i == 4 ? QStringLiteral("其他") : QString::fromUtf8(kind), i == 7 ? QVariant() : QVariant(state)});
            sql(QStringLiteral("insert into O_G暂停恢复 (传票编号, 用户编号, 申请日期, 传票状态) values (?, ?, '2010-05-01', ?)"),
                {number, customer, QString::number(1 + i % 5)});
        }
        // Customers 300000 to 300003 alternate the names 户0 and 户1. 300003's only reading record
        // carries meter 销户, and 300001 gets a second record, W9, below, so it shows twice in
        // searches that join reading records.
        for (int i = 0; i < 4; ++i) {
            const QString customer = QString::number(300000 + i);
            sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 家庭住址) values (?, ?, '同一人', '一路')"),
                {customer, QStringLiteral("户%1").arg(i % 2)});
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称, 收费方式) values (?, ?, 'M1', '用水量*用水单价')"),
                {customer, i == 3 ? QStringLiteral("销户") : QStringLiteral("W%1").arg(i)});
        }
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values ('300001', 'W9', 'M2')"));
    }
    QStringList columnNames(const PagedSelect& select)
    {
        // The columns come from the model's record after setPagedQuery, the same place the grid
        // takes them from.
        PagedListModel model;
        model.setPagedQuery(&conn(), select);
        QStringList names;
        for (int c = 0; c < model.record().count(); ++c)
            names << model.record().fieldName(c);
        return names;
    }
    QStringList columnNames(const QString& sql, const QVariantList& params)
    {
        QSqlQuery q = conn().exec(sql, params);
        QStringList names;
        for (int c = 0; c < q.record().count(); ++c)
            names << q.record().fieldName(c);
        return names;
    }
    // Rows as "a|b|c" lines, so that a failure shows them.
    static std::vector<std::string> lines(const QList<QStringList>& rows)
    {
        std::vector<std::string> out;
        for (const QStringList& row : rows)
            out.push_back(row.join(QLatin1Char('|')).toStdString());
        return out;
    }
    static std::vector<std::string> sorted(const QList<QStringList>& rows)
    {
        std::vector<std::string> out = lines(rows);
        // Sorting makes the comparison ignore row order, for selects that have no order or no
        // tie-breaker.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Each list, read two rows a page with two pages held, shows the rows and columns of the select it
// replaces (which had no order, or no tie-breaker), in its own order.
TEST_P(PagedLists, ListsReadInPagesShowTheRowsOfTheirWholeSelect)
{
    addPlant();
    struct Case {
        const char* name;
        PagedSelect paged;
        QString whole;
        QVariantList params;
        int rows;
    };
    const auto search = [](const char* key, const char* value, bool exact) {
        return *dataChangeSearchQuery(QString::fromUtf8(key), QString::fromUtf8(value), exact);
    };
    // An exact match on 户1 finds customers 300001 and 300003; 300001 has two reading records,
    // giving 3 rows. The contact search matches all five reading records of the four customers.
    // The meter search matches W0, W1, W2 and W9 but not 销户, giving 4.
    const SearchQuery byName = search("户主姓名", "户1", true);
    const SearchQuery byContact = search("联系人", "同一", false);
    const SearchQuery byMeter = search("水表编号 ", "W", false);
    // Closing counts 5: i=0 and i=5 are 已入库, and i=4 is 其他. i=7's null state makes not(执行情况='已入库')
    // null, so that row drops out too. Relocation likewise drops i=3 and i=8 (已执行) along with i=4
    // and i=7, also leaving 5.
    const Case cases[] = {
        {"application", applicationList(),
         QStringLiteral("select 传票号,申请日期,用户编号,申请户主,联系人,联系电话,用水性质,用户性质,收费方式,家庭住址 from F_报装申请 order by 传票号"),
         {}, 9},
        {"overview", overviewList(),
         QStringLiteral("select 传票号,申请日期,用户编号,申请户主,联系人,联系电话,用水性质,用户性质,家庭住址 from F_报装申请 order by 传票号"),
         {}, 9},
        {"sewage archived", sewageArchivedList(),
         QStringLiteral("select id as order_row,传票号,申请日期,用户编号,户主姓名,申请种类,申请理由,水表编号,开始示数,结束示数,是否核减,"
                        "勘查人员 from O_A排污营业 where 执行情况='已入库'"),
         {}, 2},
        {"closing", closingOpenerList(),
         QStringLiteral("select id as order_row,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,水表编号 from O_C销户营业 "
                        "where 申请种类='销户' and not(执行情况='已入库')"),
         {}, 5},
        {"relocation", relocationOpenerList(),
         QStringLiteral("select id as order_row,传票号,申请日期,用户编号,户主姓名,联系人,联系地址,联系电话,水表编号 from O_D移表营业 "
                        "where 申请种类='移表' and not(执行情况='已执行')"),
         {}, 5},
        {"suspension", suspensionOpenerList(),
         QStringLiteral("select 传票号,申请日期,用户编号,户主姓名,联系人,联系电话,联系地址,水表编号 from O_E暂停营业 "
                        "where 申请种类='暂停' and not(执行情况='已入库')"),
         {}, 5},
        {"resumption", resumptionOpenerList(),
         QStringLiteral("select O_G暂停恢复.id as order_row, O_G暂停恢复.传票编号, O_G暂停恢复.用户编号, H_用户信息.户主姓名, "
                        "H_用户信息.家庭住址, G_抄表信息.用水性质, G_抄表信息.用户性质, G_抄表信息.总表名称, G_抄表信息.最小需量, "
                        "G_抄表信息.所属账本, G_抄表信息.本组序号, O_G暂停恢复.申请日期, G_抄表信息.水表编号, O_G暂停恢复.恢复费用 "
                        "from O_G暂停恢复, H_用户信息, G_抄表信息 where O_G暂停恢复.用户编号=H_用户信息.用户编号 "
                        "and G_抄表信息.id=(select min(G.id) from G_抄表信息 G where G.用户编号=O_G暂停恢复.用户编号)"),
         {}, 9},  // each order once, with its customer's first register row (none names or suspends a meter)
        {"data change by name", byName.paged, byName.sql, byName.params, 3},
        {"data change by contact", byContact.paged, byContact.sql, byContact.params, 5},
        {"data change by meter", byMeter.paged, byMeter.sql, byMeter.params, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QStringList> paged = pagedRows(conn(), c.paged);
        EXPECT_EQ(paged.size(), c.rows);
        // Row order is checked against the paged select's own plainSql with its params. Content is
        // checked against the whole select only after sorting, because the whole select's order is
        // not fixed.
        EXPECT_EQ(lines(paged), lines(selectRows(conn(), c.paged.plainSql(), c.paged.params)));
        EXPECT_EQ(sorted(paged), sorted(selectRows(conn(), c.whole, c.params)));
        // Column names must match as well, so the paged select keeps the whole select's aliases,
        // such as order_row, and its column order.
        EXPECT_EQ(columnNames(c.paged).join(QLatin1Char('|')).toStdString(),
                  columnNames(c.whole, c.params).join(QLatin1Char('|')).toStdString());
    }
}

// The panels open these lists in pages: the first page shows, the rest come as the grid scrolls.
TEST_P(PagedLists, PanelsOpenTheirLongListsInPages)
{
    addPlant();
    auto w = openWindow();
    // A page size of 2 is below every list's row count, so each list must show a partial first
    // page.
    w->listQuery()->setPageSize(2);
    // The data change search is driven through its controls with the contact key and the text 同一.
    // Its five rows are those of the by-contact case in the first test.
    const auto searchDataChange = [&w] {
        w->bsSkinButton16Click();
        w->control<QPushButton>("sBut_M1")->click();
        w->control<QComboBox>("sCmbBox_M11")->setCurrentIndex(1);  // 联系人
        w->control<QLineEdit>("sEdit_M11")->setText(QStringLiteral("同一"));
        w->control<QRadioButton>("sRad_M12")->setChecked(true);
        w->control<QPushButton>("sBut_M11")->click();
    };
    const struct {
        const char* name;
        std::function<void()> open;
        int rows;
    } cases[] = {
        {"new connection", [&w] { w->bsSkinButton4Click(); }, 9},
        {"sewage", [&w] { w->bsSkinButton7Click(); }, 2},
        {"closing", [&w] { w->bsSkinButton10Click(); }, 5},
        {"relocation", [&w] { w->bsSkinButton11Click(); }, 5},
        {"suspension", [&w] { w->bsSkinButton12Click(); }, 5},
        {"resumption", [&w] { w->bsSkinButton15Click(); }, 9},
        {"data change search", searchDataChange, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        EXPECT_TRUE(w->listQuery()->isPaged());
        // Right after opening, only the first page of 2 rows is loaded; fetchUpTo(100) then pulls
        // the rest, reaching each list's full count.
        EXPECT_EQ(w->listQuery()->rowCount(), 2);
        w->listQuery()->fetchUpTo(100);
        EXPECT_EQ(w->listQuery()->rowCount(), c.rows);
    }
}

// The application list shows its first page only; the proposed customer number still counts every row.
TEST_P(PagedLists, ApplicationNumbersFromEveryRowOfTheList)
{
    // Five applications for customers 100001 to 100005, with the third argument alternating
    // between 2 and 6.
    for (int i = 1; i <= 5; ++i)
        addOrder(QStringLiteral("KE-10000%1-1").arg(i), QStringLiteral("10000%1").arg(i), i % 2 ? "2" : "6");
    auto w = openWindow();
    w->listQuery()->setPageSize(2);
    w->bsSkinButton4Click();
    w->bsSkinSpeedButton1Click();
    EXPECT_TRUE(w->listQuery()->isPaged());
    EXPECT_EQ(w->listQuery()->rowCount(), 2);
    // Only 2 rows are loaded, yet the proposal is 100006, the one after all five customers, so the
    // number is not taken from the loaded page.
    EXPECT_EQ(w->sEditC13->text(), customerNumberFor(5));
    EXPECT_EQ(w->sEditC13->text(), QStringLiteral("100006"));
}

// The searches, scrolled two rows a page while another desk updates every customer and reading record
// (their join keys too) between pages, and vacuums the database, show each row of their select once:
// an update moves a row on the server, a vacuum renumbers SQLite's rowids after the deleted customers.
TEST_P(PagedLists, SearchesScrolledWhileAnotherDeskUpdatesShowEveryRowOnce)
{
    // Six customers are inserted and then deleted below, so the later rows get higher rowids that
    // a vacuum can renumber between pages.
    for (int i = 0; i < 6; ++i) {
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 家庭住址) values (?, '旧户', '同一人', '一路')"),
            {QStringLiteral("39999%1").arg(i)});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号) values (?, 'W')"), {QStringLiteral("39999%1").arg(i)});
    }
    // Fifteen customers, 310000 to 310014, each get one reading record (i=4's meter is 销户). For
    // i=0, 3, 6, 9 and 12 they also get a second X record, 20 reading records in all, which is the
    // data change search's count.
    for (int i = 0; i < 15; ++i) {
        const QString customer = QString::number(310000 + i);
        sql(QStringLiteral("insert into H_用户信息 (用户编号, 户主姓名, 联系人, 家庭住址) values (?, ?, '同一人', '一路')"),
            {customer, QStringLiteral("户%1").arg(i % 3)});
        sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, 'M1')"),
            {customer, i == 4 ? QStringLiteral("销户") : QStringLiteral("W%1").arg(i)});
        if (i % 3 == 0)
            sql(QStringLiteral("insert into G_抄表信息 (用户编号, 水表编号, 总表名称) values (?, ?, 'M2')"),
                {customer, QStringLiteral("X%1").arg(i)});
    }
    sql(QStringLiteral("delete from H_用户信息 where 用户编号 like '39999%'"));
    sql(QStringLiteral("delete from G_抄表信息 where 用户编号 like '39999%'"));
    // A second connection to the same database plays the other desk, whose updates run between
    // page reads.
    Connection desk;
    QString error;
    ASSERT_TRUE(desk.open(paramsFor(plantDb()), &error)) << error.toStdString();
    // Each update also rewrites the key and join columns to their own values, so every row is
    // touched while still matching the search.
    const QStringList updates{
        QStringLiteral("update H_用户信息 set 联系电话 = ?, 用户编号 = 用户编号, 联系人 = 联系人"),
        QStringLiteral("update G_抄表信息 set 收费方式 = ?, 用户编号 = 用户编号, 水表编号 = 水表编号")};
    const QStringList tables{QStringLiteral("H_用户信息"), QStringLiteral("G_抄表信息")};

    const SearchQuery fuzzy = *customerSearchQuery(QStringLiteral("家庭住址"), QStringLiteral("一"), false);
    const SearchQuery exact = *customerSearchQuery(QStringLiteral("联系人"), QStringLiteral("同一人"), true);
    const SearchQuery change = *dataChangeSearchQuery(QStringLiteral("联系人"), QStringLiteral("同一"), false);
    const struct {
        const char* name;
        const SearchQuery& search;
        QStringList columns;  // what tells the rows apart (a customer with two records shows twice)
        int rows;
    } cases[] = {
        {"customer search", fuzzy, {QStringLiteral("用户编号")}, 19},
        {"exact customer search", exact, {QStringLiteral("用户编号")}, 15},
        {"data change search", change, {QStringLiteral("用户编号"), QStringLiteral("水表编号")}, 20},
    };
    for (const auto& c : cases) {
        // Each case runs once without and once with a vacuum. The expected rows are read again
        // before each run, since the previous run has updated the data.
        for (const bool vacuum : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (vacuum ? ", vacuum" : ""));
            const QStringList expected = sortedRows(conn(), c.search.sql, c.columns, c.search.params);
            EXPECT_EQ(expected.size(), c.rows);
            // scrolledRows is given a callback taking the page number, through which the desk
            // updates (and, in the second run, vacuums) while the search is being scrolled.
            EXPECT_EQ(scrolledRows(conn(), c.search.paged, c.columns,
                                   [&](int page) { updateRows(desk, updates, tables, page, vacuum); }),
                      expected);
        }
    }
}

QUORVEL_DB_TEST(PagedLists);

}  // namespace
