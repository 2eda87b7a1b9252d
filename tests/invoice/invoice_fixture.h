/*
 * SetUp builds the plan tables for kPlan, writes the plan row with only M12 in its lock list, and
 * swaps in a print-target chooser that sends every job to a numbered PDF under the test home;
 * TearDown puts the earlier chooser back. Between them the helpers seed bill rows and ticket
 * stock, add master meters to the lock list, read single values back, and check that stock and
 * rows agree, that print files are private and how many PDFs were written.
 */
#pragma once
// A settled plan for the invoice tests: its customer table, a stock of tickets and the printer choice
// sent to PDF files.
#include <QDate>
#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "db_fixture.h"
#include "plan_tables.h"
#include "quorvel/connection.h"
#include "ticket_printer.h"

namespace quorvel::test {

inline const QString kPlan = QStringLiteral("2010N4_2010N5");
inline const QString kTable = QStringLiteral("CB_2010N4_2010N5_A");

class InvoiceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A fatal failure in the base setup leaves no connection to build on, so the rest is
        // skipped.
        if (HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(conn().runStep(
            [&](Step& step) { reading::createPlanTables(step, conn().dialect(), kPlan, {QStringLiteral("居民")}); },
            &error))
            << error.toStdString();
        // The lock list "M12&" settles M12 only; M1 and M2 in the range stay unsettled until a
        // test calls settle().
        sql(QStringLiteral("insert into J_抄表计划 (计划名称, 抄表范围, 计划状态, 结算加锁) values (?, ?, ?, ?)"),
            {kPlan, QStringLiteral("M1;M12;M2"), QStringLiteral("录入示数"), QStringLiteral("M12&")});
        // The chooser captures this, so TearDown must restore previous_ before the fixture goes.
        // jobs is raised before use: the first job named x goes to prints/x-1.pdf, the second to
        // x-2.pdf.
        previous_ = invoice::setPrintTargetChooser([this](const QString& job) {
            ++jobs;
            return invoice::PrintTarget{QString(), home() + QStringLiteral("/prints/%1-%2.pdf").arg(job).arg(jobs)};
        });
    }
    void TearDown() override
    {
        invoice::setPrintTargetChooser(previous_);
        DbTest::TearDown();
    }

    // A settled customer row ("未分配").
    void addRow(const QString& customer, const QString& master, const QString& book, int position,
                const QString& state = QStringLiteral("未分配"), const QString& manager = QStringLiteral("老王"),
                int amount = 82)
    {
        // 票据编号 starts NULL on every row, and an empty state is stored as NULL rather than as empty
        // text.
        sql(QStringLiteral("insert into %1 (用户编号, 用户姓名, 所属总表, 所属账本, 本组序号, 开票金额, 管理人员, 制据日期, "
                           "票据状态, 票据编号) values (?, ?, ?, ?, ?, ?, ?, '2010-05-20', ?, null)")
                .arg(kTable),
            {customer, QStringLiteral("户") + customer, master, book, position, amount, manager,
             state.isEmpty() ? QVariant() : QVariant(state)});
    }
    void addStock(qlonglong from, qlonglong to, const QString& state = QStringLiteral("未用"))
    {
        // Both ends are included, and from > to adds nothing; calling it twice for one number
        // leaves that ticket in the stock twice.
        for (qlonglong n = from; n <= to; ++n)
            sql(QStringLiteral("insert into M_票据状态 (票据编号, 票据状态) values (?, ?)"), {n, state});
    }
    void settle(const QString& master)
    {
        // The master and "&" are appended, so settle("M1") turns "M12&" into "M12&M1&".
        sql(QStringLiteral("update J_抄表计划 set 结算加锁 = 结算加锁 || ? where 计划名称 = ?"), {master + "&", kPlan});
    }
    QString rowText(const QString& customer, const QString& column)
    {
        return scalar(QStringLiteral("select %1 from %2 where 用户编号 = ?").arg(column, kTable), {customer}).toString();
    }
    qlonglong rowNumber(const QString& customer)
    {
        // A NULL number reads as 0, which the tests take as "not numbered".
        return scalar(QStringLiteral("select 票据编号 from %1 where 用户编号 = ?").arg(kTable), {customer}).toLongLong();
    }
    QString ticketState(qlonglong n)
    {
        return scalar(QStringLiteral("select 票据状态 from M_票据状态 where 票据编号 = ?"), {n}).toString();
    }
    QVariant ticketCustomer(qlonglong n)
    {
        return scalar(QStringLiteral("select 打印用户 from M_票据状态 where 票据编号 = ?"), {n});
    }
    // Two bills never carry one ticket, and every ticket bound to a customer (in `bound` state) is the
    // number on that customer's row, and the other way round.
    void expectStockMatchesRows(const QString& bound = QStringLiteral("已分配"))
    {
        // Numbers of 0 or NULL are left out, so the many unnumbered rows never count as sharing a
        // ticket.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from (select 票据编号 from %1 where 票据编号>0 group by 票据编号 "
                                        "having count(*)>1) x")
                             .arg(kTable))
                      .toInt(),
                  0);
        // Every stock ticket in `bound` state needs a bill row with both the same customer and the
        // same number.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from M_票据状态 m where m.票据状态=? and not exists (select 1 "
                                        "from %1 where %1.用户编号=m.打印用户 and %1.票据编号=m.票据编号)")
                             .arg(kTable),
                         {bound})
                      .toInt(),
                  0);
        // Only rows waiting to print are held to this; a printed row may carry a ticket in some
        // other stock state.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1 where 票据编号>0 and 票据状态='未打印' and not exists "
                                        "(select 1 from M_票据状态 m where m.票据编号=%1.票据编号 and m.打印用户=%1.用户编号 "
                                        "and m.票据状态=?)")
                             .arg(kTable),
                         {bound})
                      .toInt(),
                  0);
    }
    // The prints folder and every file in it are the user's alone.
    void expectPrivatePrints() const
    {
        // Only the permission bits are compared, and a failed stat gives -1, so a missing folder
        // fails the 0700 check.
        auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        const QDir prints(home() + QStringLiteral("/prints"));
        EXPECT_EQ(mode(prints.path()), 0700);
        const QStringList files = prints.entryList(QDir::Files);
        // An empty folder fails here, so the mode checks below cannot pass with nothing to check.
        EXPECT_FALSE(files.isEmpty());
        for (const QString& f : files)
            EXPECT_EQ(mode(prints.filePath(f)), 0600) << f.toStdString();
    }
    int pdfCount() const { return QDir(home() + QStringLiteral("/prints")).entryList({QStringLiteral("*.pdf")}).size(); }

    int jobs = 0;

private:
    invoice::PrintTargetChooser previous_;
};

}  // namespace quorvel::test
