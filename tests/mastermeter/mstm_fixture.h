/*
 * Provides the master-meter test fixture: helpers write master meters, stock meters and customers
 * straight into the plant tables, read single values back through scalar(), and drive an
 * installation voucher through application, survey and build. builtInstallation finds its new
 * voucher by alias in state '2', so each call in one test needs an alias of its own. voucher()
 * picks the newest voucher of a table in a given state, which is how later steps of a road find
 * what the previous step left.
 */
#pragma once
#include "db_fixture.h"
#include "installation.h"
#include "vouchers.h"

namespace quorvel::test {

// A plant with master meters, stock meters and customers for the master-meter businesses.
class MasterMeterTest : public DbTest {
protected:
    // Only the register row is written; tests that need the meter's own state add it with
    // addMeter.
    void addMaster(const QString& name, const QString& alias, const QString& meter, const QString& kind = QStringLiteral("一级总表"))
    {
        sql(QStringLiteral("insert into D_总表信息(水表编号,总表名称,总表别名,总表性质) values(?,?,?,?)"), {meter, name, alias, kind});
    }
    void addMeter(const QString& meter, const QString& state, int initial = 0)
    {
        sql(QStringLiteral("insert into E_水表信息(水表编号,水表状态,初始示数) values(?,?,?)"), {meter, state, initial});
    }
    // Each customer lands in book 'B1' at position 1; calling this twice for one customer inserts
    // a second customer row.
    void addCustomer(const QString& number, const QString& name, const QString& master, const QString& meter)
    {
        sql(QStringLiteral("insert into H_用户信息(用户编号,户主姓名) values(?,?)"), {number, name});
        sql(QStringLiteral("insert into G_抄表信息(用户编号,水表编号,总表名称,所属账本,本组序号) values(?,?,?,'B1',1)"),
            {number, meter, master});
    }
    static bool refused(const Outcome& o) { return o.kind == Outcome::Kind::Refused; }
    // Both read the first column of the first row; count also serves for single numeric readings,
    // not only count(*).
    QString text(const QString& statement, const QVariantList& params = {}) { return scalar(statement, params).toString(); }
    int count(const QString& statement, const QVariantList& params = {}) { return scalar(statement, params).toInt(); }
    // An installation voucher for master meter `alias` (named alike) built with `meter`, ready to archive.
    mstm::Choice builtInstallation(const QString& alias, const QString& meter)
    {
        EXPECT_TRUE(mstm::applyInstallation(conn(), {QStringLiteral("2026-12-13"), QStringLiteral("KE"), alias, alias,
                                                     QStringLiteral("一级总表"), QStringLiteral("新城路")})
                        .done());
        // The returned voucher ends in state '4', with the survey value '5' and the build date
        // fixed, and the stock meter left as it was.
        mstm::Choice v{scalar(QStringLiteral("select id from Q_总表申请 where 总表别名=? and 传票状态='2'"), {alias}).toLongLong(),
                       alias};
        EXPECT_TRUE(mstm::surveyInstallation(conn(), v, QStringLiteral("张三"), QStringLiteral("5")).done());
        EXPECT_TRUE(mstm::buildInstallation(conn(), v, meter, QStringLiteral("2026-12-14")).done());
        return v;
    }
    // The voucher of `table` in `state` with the highest id.
    mstm::Choice voucher(const QString& table, const QString& state)
    {
        const auto list = mstm::vouchersInState(conn(), table, state);
        mstm::Choice last;
        // Keeps the voucher with the largest id; an empty list returns a default Choice.
        for (const auto& c : list)
            if (c.id > last.id)
                last = c;
        return last;
    }
};

}  // namespace quorvel::test
