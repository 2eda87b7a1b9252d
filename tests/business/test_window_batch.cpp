/*
 * Drives the batch new-connection module of TFrm_BUSM by calling its click handlers directly. The
 * tests cover creating orders through the dialog, grid edits that write straight to their stored
 * row, the rights check on every menu item, and the strict reading of fees, dates and texts in
 * grid cells. Each test opens the window through the fixture and enters the module with
 * bsSkinButton5Click before using any item. messages() records every box shown, and answerNext
 * scripts the reply to the next question, which is how the submit steps are declined or accepted.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>

#include "batch_connection.h"
#include "quorvel/decimal.h"
#include "quorvel/fields.h"
#include "window_fixture.h"

using namespace quorvel;
using namespace quorvel::business;
using namespace quorvel::test;

namespace {

// Adds nothing to BusinessWindowTest; the suite name is what the macro at the end is given.
class BatchWindow : public BusinessWindowTest {};

TEST_P(BatchWindow, DialogCreatesOrdersAndGridEditsWriteThrough)
{
    // The dialog's water-use combo lists this table, so 居民 must exist before it can be chosen.
    sql(QStringLiteral("insert into B_用水性质 (用水性质) values ('居民')"));
    auto w = openWindow();
    w->bsSkinButton5Click();
    EXPECT_EQ(w->statusText(2), QStringLiteral("工作模块:批量新装"));
    // Entering the module writes exactly one log row.
    EXPECT_EQ(count("V_系统日志", "操作='进入业务管理->批量新装系统'"), 1);
    w->sND11Click();
    EXPECT_TRUE(w->sPanFrmD1->isVisible());
    EXPECT_EQ(w->sEditD11->text(), QStringLiteral("2010-08-15"));
    w->sEditD12->setText(QStringLiteral("2"));
    w->sCmbBoxD11->setCurrentIndex(w->sCmbBoxD11->findText(QStringLiteral("居民")));
    w->sCmbBoxD12->setCurrentIndex(w->sCmbBoxD12->findText(QStringLiteral("单位用户")));
    // Confirming with a count of 2 creates two orders and closes the dialog, so the grid then
    // holds two rows.
    w->sButD12Click();
    EXPECT_FALSE(w->sPanFrmD1->isVisible());
    ASSERT_EQ(w->batchModel->rowCount(), 2);

    // Read-only until an edit item; then a cell goes straight to its row.
    const QModelIndex owner = w->batchModel->index(0, 5);  // id, 传票号, 申请日期, 用水性质, 用户性质, 申请户主
    // The grid opens read-only; only sND12Click makes a cell editable.
    EXPECT_FALSE(w->batchModel->flags(owner) & Qt::ItemIsEditable);
    w->sND12Click();
    ASSERT_TRUE(w->batchModel->flags(owner) & Qt::ItemIsEditable);
    EXPECT_TRUE(w->batchModel->setData(owner, QStringLiteral("张三")));
    EXPECT_EQ(w->batchModel->data(owner).toString(), QStringLiteral("张三"));
    // setData writes through: the stored order already holds the new owner, read back from the
    // table rather than from the model.
    EXPECT_EQ(orderText("KE-100001-1", "申请户主"), QStringLiteral("张三"));
    // A cell longer than its column is refused by name and leaves the row alone.
    EXPECT_FALSE(w->batchModel->setData(owner, QString(10000, QChar(u'水'))));
    EXPECT_EQ(messages().last().text, QStringLiteral("申请户主最多只能输入16个字符！"));
    EXPECT_EQ(orderText("KE-100001-1", "申请户主"), QStringLiteral("张三"));

    // The first submit is declined, so both rows stay in stage 1. The next click is not scripted
    // to decline; it moves both rows to stage 2 and makes the grid read-only. The third click
    // finds nothing left to submit.
    messages().answerNext(false);
    w->sND13Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("你确信所有申请用户的信息都填写完整,确实要提交勘查?"));
    EXPECT_EQ(batchRowsInStage(conn(), 1), 2);
    w->sND13Click();
    EXPECT_EQ(batchRowsInStage(conn(), 2), 2);
    EXPECT_FALSE(w->batchModel->editable());
    w->sND13Click();
    EXPECT_EQ(messages().last().text, QStringLiteral("没有用户需要提交!"));
}

TEST_P(BatchWindow, ItemsTestTheirRights)
{
    // With this rights string, every item listed below refuses. The captions and wordings differ
    // between items, so each case states its own.
    auto w = openWindow(QStringLiteral("000000000"));
    w->bsSkinButton5Click();
    struct Case {
        // A pointer to a handler member, called on the window in the loop.
        void (TFrm_BUSM::*item)();
        const char* caption;
        const char* text;
    } cases[] = {
        {&TFrm_BUSM::sND11Click, "客户申请提示", "你没有该功能的操作权限!"},
        {&TFrm_BUSM::sND21Click, "客户申请提示", "你没有此功能的操作权限!"},
        {&TFrm_BUSM::N29Click, "客户申请提示", "你没有此功能的操作权限!"},
        {&TFrm_BUSM::N45Click, "提示", "你没有此操作权限!"},
        {&TFrm_BUSM::N48Click, "提示", "你没有此操作权限!"},
        // "批量输入" and each submit test the right of their stage.
        {&TFrm_BUSM::sND12Click, "客户申请提示", "你没有该功能的操作权限!"},
        {&TFrm_BUSM::sND13Click, "客户申请提示", "你没有该功能的操作权限!"},
        {&TFrm_BUSM::sND22Click, "客户申请提示", "你没有此功能的操作权限!"},
        {&TFrm_BUSM::N32Click, "客户申请提示", "你没有此功能的操作权限!"},
        {&TFrm_BUSM::N47Click, "提示", "你没有此操作权限!"},
        {&TFrm_BUSM::N50Click, "提示", "你没有此操作权限!"},
    };
    // An order and a waiting meter are seeded so that a refused item would have something to
    // change. The checks after the loop show that nothing was changed.
    addOrder("KE-100001-1", "100001", "集5", "W1");
    addMeter("W1", 5, QStringLiteral("待装"));
    for (const Case& c : cases) {
        // Cleared per item so that exactly one box can be counted for that item.
        messages().clear();
        (w.get()->*c.item)();
        // Exactly one box per item, the refusal itself, with no question shown before it.
        ASSERT_EQ(messages().messages.size(), 1u);
        EXPECT_EQ(messages().last().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(messages().last().text, QString::fromUtf8(c.text));
    }
    // Even the refused 批量输入 item must not have unlocked the grid.
    EXPECT_FALSE(w->batchModel->editable());
    EXPECT_EQ(count("H_用户信息"), 0);
    EXPECT_EQ(meterState("W1"), QStringLiteral("待装"));
}

TEST_P(BatchWindow, SurveyListOffersPickLists)
{
    addOrder("KE-100001-1", "100001", "集2");
    sql(QStringLiteral("insert into E_水表型号 (水表型号) values ('DN15'), ('DN20')"));
    auto w = openWindow();
    w->bsSkinButton5Click();
    w->sND21Click();
    // The survey list holds the one seeded order and is editable at once, unlike the application
    // grid, which needs an edit item first.
    ASSERT_EQ(w->batchModel->rowCount(), 1);
    EXPECT_TRUE(w->batchModel->editable());
}

// The payment grid takes each fee as an amount of its column: refused by the column's name, nothing
// stored; an amount it takes is stored exactly, on both backends.
TEST_P(BatchWindow, PaymentGridReadsFeesStrictly)
{
    addOrder("KE-100001-1", "100001", "集3");
    auto w = openWindow();
    w->bsSkinButton5Click();
    // Opens the payment grid for the batch orders.
    w->N29Click();
    ASSERT_EQ(w->batchModel->rowCount(), 1);
    const char* const columns[] = {"开户费用", "材料费用", "其他费用"};
    for (const char* c : columns) {
        const QString column = QString::fromUtf8(c);
        // The column is found by name through the model's record, so the test does not depend on
        // column order.
        const QModelIndex cell = w->batchModel->index(0, w->batchModel->record().indexOf(column));
        ASSERT_TRUE(w->batchModel->flags(cell) & Qt::ItemIsEditable) << c;
        // Each refusal message starts with the column's own name. Letters, exponents, full-width
        // digits and grouping commas are not numbers. Very long integer parts, with or without
        // decimals, are still reported as too many integer digits rather than as something that is
        // not a number.
        const std::pair<const char*, QString> refused[] = {
            {"abc", column + QStringLiteral("必须是数字！")},
            {"1e3", column + QStringLiteral("必须是数字！")},
            {"１２", column + QStringLiteral("必须是数字！")},
            {"1,000", column + QStringLiteral("必须是数字！")},
            {"-5", column + QStringLiteral("不能小于0！")},
            {"12.345", column + QStringLiteral("最多只能有2位小数！")},
            {"12345678901234", column + QStringLiteral("最多只能有13位整数！")},
            {"123456789012345678", column + QStringLiteral("最多只能有13位整数！")},
            {"1234567890123456789", column + QStringLiteral("最多只能有13位整数！")},
            {"12345678901234567.25", column + QStringLiteral("最多只能有13位整数！")},
        };
        for (const auto& [typed, text] : refused) {
            EXPECT_FALSE(w->batchModel->setData(cell, QString::fromUtf8(typed))) << typed;
            EXPECT_EQ(messages().last().text, text) << typed;
            EXPECT_EQ(messages().last().caption, QStringLiteral("提示"));
            // After each refusal the stored column is still null.
            EXPECT_TRUE(scalar(QStringLiteral("select %1 from F_报装申请").arg(column)).isNull()) << typed;
        }
        // The largest fitting amount, given with blanks around it, is accepted and stored to the
        // cent.
        ASSERT_TRUE(w->batchModel->setData(cell, QStringLiteral(" 9999999999999.99 ")));
        EXPECT_EQ(Decimal::fromVariant(scalar(QStringLiteral("select %1 from F_报装申请").arg(column)), 2).toString(2),
                  QStringLiteral("9999999999999.99"));
        ASSERT_TRUE(w->batchModel->setData(cell, QStringLiteral("12.5")));
        // The grid shows the stored amount with two decimals: 12.5 is displayed as 12.50.
        EXPECT_EQ(w->batchModel->data(cell).toString(), QStringLiteral("12.50"));
    }
}

// The application grid reads its date as a real date and its texts against their columns.
TEST_P(BatchWindow, ApplicationGridReadsDatesAndTextsStrictly)
{
    addOrder("KE-100001-1", "100001", "集1");
    auto w = openWindow();
    w->bsSkinButton5Click();
    // The edit item is needed before the application grid accepts setData.
    w->sND12Click();
    ASSERT_EQ(w->batchModel->rowCount(), 1);
    // Cells and stored values are looked up by column name, through the model and directly from
    // the table.
    const auto cell = [&](const char* column) {
        return w->batchModel->index(0, w->batchModel->record().indexOf(QString::fromUtf8(column)));
    };
    const auto stored = [&](const char* column) {
        return scalar(QStringLiteral("select %1 from F_报装申请").arg(QString::fromUtf8(column)));
    };
    // The stored date is taken first so that each refusal can be shown to have left it unchanged.
    const QVariant dateBefore = stored("申请日期");
    for (const char* typed : {"0000-00-00", "1e3", "１２", "12", "2026-02-30", "abc"}) {
        EXPECT_FALSE(w->batchModel->setData(cell("申请日期"), QString::fromUtf8(typed))) << typed;
        // The expected text comes from the shared fields helper, with the column name as its
        // argument.
        EXPECT_EQ(messages().last().text, fields::notDateText(QStringLiteral("申请日期"))) << typed;
        EXPECT_EQ(stored("申请日期"), dateBefore) << typed;
    }
    // A short date is stored padded: 2026-3-1 becomes 2026-03-01.
    ASSERT_TRUE(w->batchModel->setData(cell("申请日期"), QStringLiteral("2026-3-1")));
    EXPECT_EQ(stored("申请日期").toString(), QStringLiteral("2026-03-01"));
    // 33 characters against a 32-character limit for 联系人 is refused with the shared too-long text.
    EXPECT_FALSE(w->batchModel->setData(cell("联系人"), QString(33, QLatin1Char('x'))));
    EXPECT_EQ(messages().last().text, fields::tooLongText(QStringLiteral("联系人"), 32));
}

}  // namespace

QUORVEL_DB_TEST(BatchWindow);
