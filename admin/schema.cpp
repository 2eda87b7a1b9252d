#include "schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

#include "plan_tables.h"
#include "quorvel/connection.h"
#include "quorvel/dialect.h"
#include "quorvel/texts.h"

namespace quorvel::schema {

namespace {

// Portable types. SQLite reads them by affinity (varchar → TEXT, smallint → INTEGER, numeric → NUMERIC);
// PostgreSQL enforces them. Flags are smallint so that both `= 1` and `= '1'` match.
QString v(int n) { return QStringLiteral("varchar(%1)").arg(n); }
const QString kText = QStringLiteral("text");
const QString kInt = QStringLiteral("integer");
const QString kFlag = QStringLiteral("smallint");
const QString kWhole = QStringLiteral("numeric(18,0)");  // readings, volumes, ticket numbers
const QString kPos = QStringLiteral("numeric(18,1)");    // a position that holds n.5 while renumbering
const QString kMoney = QStringLiteral("numeric(19,2)");
const QString kMoney0 = QStringLiteral("numeric(19,0)");
const QString kRate = QStringLiteral("numeric(19,4)");
const QString kRate6 = QStringLiteral("numeric(19,6)");
const QString kBlob = QStringLiteral("blob");
const QString kDate = v(20);
const QString kDateTime = v(30);

constexpr bool kId = true;
constexpr bool kNoId = false;

TableDef table(const char* name, QList<ColumnDef> columns, bool id, QList<IndexDef> indexes = {}) {
    return TableDef{QString::fromUtf8(name), std::move(columns), id, std::move(indexes)};
}

QList<TableDef> buildCentral() {
    return {
        table("sysfilename", {{"sjk_Caption", v(50)}, {"sjk_Name", v(64)}}, kNoId,
              {{"ix_sysfilename_caption", {"sjk_Caption"}}}),
    };
}

// Position columns of an invoice layout: code_x, code_y for each printed field, in this order.
QList<ColumnDef> layoutColumns() {
    static const char* const codes[] = {"bzxh", "yhbh", "zbmc", "sjkd", "name", "rlsf", "sbh", "zxxl", "byss", "syss",
                                        "cbsf", "znj",  "sl",   "dj",   "je",   "sqqf", "bqqf", "pwsf", "szyf", "w",
                                        "q",    "b",    "s",    "g",    "j",    "f",    "zpr",  "sfr",  "bxdh", "zprq"};
    QList<ColumnDef> cols{{"票据名称", v(50)}, {"图片", kBlob}, {"长", kInt}, {"宽", kInt}};
    for (const char* code : codes) {
        cols.append({QLatin1String(code) + QStringLiteral("_x"), kInt});
        cols.append({QLatin1String(code) + QStringLiteral("_y"), kInt});
    }
    return cols;
}

// Work-order tables share the three indexes on number, customer and progress.
QList<IndexDef> orderIndexes(const char* tag, const char* ticket, const char* state, const char* customer = "用户编号") {
    const QString t = QString::fromUtf8(tag);
    QList<IndexDef> ix{{QStringLiteral("ix_%1_ticket").arg(t), {QString::fromUtf8(ticket)}}};
    if (customer) ix.append({QStringLiteral("ix_%1_no").arg(t), {QString::fromUtf8(customer)}});
    ix.append({QStringLiteral("ix_%1_state").arg(t), {QString::fromUtf8(state)}});
    return ix;
}

QList<TableDef> buildPlant() {
    return {
        // Basic-data registers.
        table("A_职工信息",
              {{"职工工号", v(16)}, {"职工姓名", v(16)}, {"联系电话", v(16)}, {"操作密码", v(255)},
               {"家庭住址", v(100)}, {"勘察人员", kFlag}, {"施工人员", kFlag}, {"检修人员", kFlag},
               {"抄表人员", kFlag}, {"开票人员", kFlag}, {"总表维护", kFlag}, {"申请人员", kFlag},
               {"财务查询", kFlag}, {"系统管理", kFlag}, {"基本工资", kMoney}},
              kId, {{"ix_a_gh", {"职工工号"}}, {"ix_a_name", {"职工姓名"}}}),
        table("B_用水性质", {{"用水性质", v(16)}, {"水费单价", kMoney}, {"排污水费", kRate}, {"水资源费", kRate}}, kId,
              {{"ix_b_type", {"用水性质"}}}),
        table("I_容量水费", {{"用水性质", v(16)}, {"水表型号", v(32)}, {"容量水费", kMoney}}, kId,
              {{"ix_i_type_model", {"用水性质", "水表型号"}}}),
        table("C_材料设置", {{"材料", v(50)}, {"规格", v(50)}, {"单价", kMoney}}, kId, {{"ix_c_mat", {"材料", "规格"}}}),
        table("H_用户信息",
              {{"用户编号", v(16)}, {"户主姓名", v(16)}, {"联系人", v(32)}, {"联系电话", v(32)}, {"家庭住址", v(100)},
               {"安装日期", kDate}, {"供电户号", v(32)}},
              kId, {{"ix_h_no", {"用户编号"}}, {"ix_h_name", {"户主姓名"}}}),
        table("G_抄表信息",
              {{"用户编号", v(16)}, {"水表编号", v(16)}, {"用水性质", v(16)}, {"用户性质", v(16)}, {"最小需量", kWhole},
               {"总表名称", v(16)}, {"所属账本", v(16)}, {"本组序号", kPos}, {"收费方式", v(30)}, {"用户状态", v(10)}},
              kId,
              {{"ix_g_no", {"用户编号"}}, {"ix_g_meter", {"水表编号"}}, {"ix_g_order", {"总表名称", "所属账本", "本组序号"}},
               {"ix_g_master_pos", {"总表名称", "本组序号"}}}),
        table("G_本组序号修改", {{"用户编号", v(16)}, {"户主姓名", v(16)}, {"总表名称", v(16)}, {"收费方式", v(30)}},
              kId, {{"ix_gx_no", {"用户编号"}}}),
        table("E_水表信息",
              {{"水表编号", v(16)}, {"规格型号", v(32)}, {"初始示数", kWhole}, {"示数位数", kInt}, {"初始日期", kDate},
               {"最近校验", kDate}, {"校验周期", QStringLiteral("numeric(18,2)")}, {"生产厂家", v(50)},
               {"检修人员", v(16)}, {"水表状态", v(16)}, {"最大示数", kWhole}},
              kId, {{"ix_e_meter", {"水表编号"}}, {"ix_e_state", {"水表状态"}}}),
        table("E_水表型号", {{"水表型号", v(32)}}, kNoId, {{"ix_em_model", {"水表型号"}}}),
        table("D_总表信息",
              {{"水表编号", v(16)}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"管理人员", v(16)}, {"总表位置", v(100)},
               {"户头定额", kRate}, {"容量定额", kRate}, {"排污定额", kRate}, {"水损定额", kRate}, {"水损奖", kRate},
               {"水损罚", kRate}, {"收费分配率", kRate}, {"水厂提留率", kRate}, {"总表性质", v(16)},
               {"集体用户损耗率", kRate}, {"水工集体用户", kRate}, {"水价结算", kFlag}, {"水资源费分配", kRate},
               {"贴补水量", kInt}, {"是否核减", kFlag}, {"抄表示数", kInt}, {"抄表计划", v(16)}},
              kId,
              {{"ix_d_name", {"总表名称"}}, {"ix_d_alias", {"总表别名"}}, {"ix_d_meter", {"水表编号"}},
               {"ix_d_manager", {"管理人员"}}}),
        table("T_滞纳设置", {{"收取标准", kRate6}, {"收取日期", kDate}, {"收取与否", kFlag}}, kNoId),
        table("T_开户费用", {{"开户费用", kMoney}}, kNoId),

        // Reading, billing, finance and invoices.
        table("J_抄表计划",
              {{"计划名称", v(16)}, {"抄表日期", kDate}, {"抄表范围", kText}, {"时间跨度", v(16)}, {"抄表月数", v(4)},
               {"计划状态", v(16)}, {"加锁总表", kText}, {"结算加锁", kText}},
              kId, {{"ix_j_name", {"计划名称"}}}),
        table("K_水表示数",
              {{"用户编号", v(16)}, {"水表编号", v(16)}, {"水表示数", kWhole}, {"累积欠费", kMoney}, {"贴补水量", kWhole},
               {"贴补核减", kFlag}, {"抄表时间", v(8)}, {"抄表计划", v(16)}},
              kNoId, {{"ix_k_no_meter", {"用户编号", "水表编号"}}, {"ix_k_meter", {"水表编号"}}}),
        table("S_E未交用户", {{"用户编号", v(16)}, {"未交计划", v(16)}, {"滞纳时间", kDate}, {"水表编号", v(16)}}, kNoId,
              {{"ix_se_no", {"用户编号"}}}),
        table("E_预存水费",
              {{"用户编号", v(32)}, {"预存金额", kMoney + QStringLiteral(" default 0")}, {"预存日期", kDate},
               {"经办人员", v(16)}},
              kNoId),
        table("E_预存日志", {{"用户编号", v(32)}, {"预存金额", kMoney}, {"预存日期", kDate}, {"经办人员", v(16)}}, kNoId),
        table("S_D收费统计",
              {{"总表名称", v(16)}, {"应收户数", kInt}, {"应收金额", kMoney}, {"已收户数", kInt}, {"已收金额", kMoney},
               {"收费人员", v(16)}, {"收费时间", v(16)}},
              kNoId),
        table("S_B收益报表",
              {{"总表名称", v(16)}, {"本期计划", v(16)}, {"供水总量", kWhole}, {"容量水费", kRate}, {"排污水费", kRate},
               {"实收金额", kRate}, {"本期水损", kMoney}, {"收费户数", kInt}, {"平均水价", kRate6}, {"应缴水费", kRate},
               {"应缴费用", kRate}, {"考核水损", kRate}, {"水损奖惩", kRate}, {"户头金额", kRate}, {"水工应得", kRate},
               {"水厂提留", kRate}, {"水工实得", kRate}},
              kNoId, {{"ix_sb_plan_name", {"本期计划", "总表名称"}}}),
        table("S_C水工工资",
              {{"员工姓名", v(16)}, {"抄表计划", v(16)}, {"基本工资", kMoney}, {"管水所得", kMoney}, {"本期工资", kMoney}},
              kNoId, {{"ix_sc_plan", {"抄表计划"}}}),
        // Filled outside the system; only the one column the readers name, and the id their lists page by.
        table("S_A经营报表", {{"总表名称", v(16)}}, kId),
        table("L_水费结算", {{"总表名称", v(16)}}, kId),
        table("M_票据状态", {{"票据编号", kWhole}, {"票据状态", v(16)}, {"打印用户", v(16)}}, kId,
              {{"ix_m_no", {"票据编号"}}, {"ix_m_state", {"票据状态"}}}),
        table("T_票据图片", layoutColumns(), kId, {{"ix_tp_name", {"票据名称"}}}),

        // Customer businesses.
        table("F_报装申请",
              {{"传票号", v(32)}, {"申请日期", kDate}, {"用户编号", v(16)}, {"申请户主", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"家庭住址", v(100)}, {"用水性质", v(16)}, {"用户性质", v(16)}, {"收费方式", v(30)},
               {"传票状态", v(8)}, {"所属总表", v(16)}, {"总表维护", v(16)}, {"所属账本", v(16)}, {"账本序号", v(16)},
               {"水表口径", v(32)}, {"最小需量", v(16)}, {"勘查结果", v(100)}, {"勘查人员", v(16)}, {"勘查备注", kText},
               {"材料清单", kText}, {"开户费用", kMoney}, {"材料费用", kMoney}, {"其他费用", kMoney}, {"水表编号", v(16)},
               {"施工人员", v(16)}, {"施工日期", kDate}, {"施工备注", kText}, {"用户评价", kText}, {"验收备注", kText},
               {"归档日期", kDate}},
              kId, {{"ix_f_ticket", {"传票号"}}, {"ix_f_no", {"用户编号"}}, {"ix_f_state", {"传票状态"}}}),
        table("O_F故障营业",
              {{"传票号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"联系地址", v(100)}, {"申请种类", v(16)}, {"申请理由", kText}, {"执行情况", v(16)},
               {"贴补水量", kWhole}, {"勘查人员", v(16)}, {"应缴费用", v(32)}, {"水表编号", v(16)}, {"水表示数", kWhole},
               {"施工人员", v(16)}, {"执行说明", kText}, {"原表编号", v(16)}},
              kId, orderIndexes("of", "传票号", "执行情况")),
        table("O_A排污营业",
              {{"传票号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"户主姓名", v(16)}, {"申请种类", v(16)},
               {"申请理由", kText}, {"执行情况", v(16)}, {"开始示数", kWhole}, {"结束示数", kWhole}, {"是否核减", kFlag},
               {"勘查人员", v(16)}, {"执行说明", kText}, {"水表编号", v(16)}},
              kId, orderIndexes("oa", "传票号", "执行情况")),
        table("O_B更名营业",
              {{"传票号", v(32)}, {"申请日期", kDate}, {"用户编号", v(16)}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"联系地址", v(100)}, {"申请种类", v(16)}, {"申请理由", kText}, {"执行情况", v(16)},
               {"执行说明", kText}},
              kId, orderIndexes("ob", "传票号", "执行情况")),
        table("O_C销户营业",
              {{"传票号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"联系地址", v(100)}, {"申请种类", v(16)}, {"申请理由", kText}, {"执行情况", v(16)},
               {"水表示数", kWhole}, {"应缴水费", kMoney}, {"勘查人员", v(16)}, {"施工人员", v(16)}, {"执行说明", kText},
               {"水表编号", v(16)}},
              kId, orderIndexes("oc", "传票号", "执行情况")),
        table("H_用户信息修改",
              {{"传票编号", v(32)}, {"用户编号", v(16)}, {"申请时间", kDate}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"家庭住址", v(100)}, {"水表编号", v(16)}, {"所属账本", v(16)}, {"最小需量", v(16)},
               {"本组序号", v(16)}, {"用水性质", v(16)}, {"用户性质", v(16)}, {"总表名称", v(16)}, {"收费方式", v(30)},
               {"传票状态", kInt}, {"修改项目", v(200)}, {"申请项目", v(200)}},
              kId, orderIndexes("hx", "传票编号", "传票状态")),
        table("O_D移表营业",
              {{"传票号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"联系地址", v(100)}, {"申请种类", v(16)}, {"申请理由", kText}, {"执行情况", v(16)},
               {"水表示数", kWhole}, {"材料清单", kText}, {"总表名称", v(16)}, {"所属账本", v(16)}, {"账本序号", kInt},
               {"勘查人员", v(16)}, {"应缴水费", kMoney}, {"应缴费用", kMoney}, {"施工人员", v(16)}, {"执行说明", kText},
               {"水表编号", v(16)}, {"上期示数", kWhole}, {"上期计划", v(16)}},
              kId, orderIndexes("od", "传票号", "执行情况")),
        table("P_批量换表",
              {{"用户编号", v(16)}, {"户主姓名", v(16)}, {"所属总表", v(16)}, {"换表状态", v(16)}, {"新表编号", v(16)},
               {"新表示数", kWhole}, {"老表示数", kWhole}, {"贴补核减", kFlag}, {"水表编号", v(16)}},
              kId, {{"ix_p_state", {"换表状态"}}, {"ix_p_no", {"用户编号"}}}),
        table("O_E暂停营业",
              {{"传票号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"户主姓名", v(16)}, {"联系人", v(32)},
               {"联系电话", v(32)}, {"联系地址", v(100)}, {"申请种类", v(16)}, {"申请理由", kText}, {"执行情况", v(16)},
               {"水表示数", kWhole}, {"应缴水费", kMoney}, {"勘查人员", v(16)}, {"其他费用", kMoney}, {"施工人员", v(16)},
               {"执行说明", kText}, {"水表编号", v(16)}, {"上期示数", kWhole}, {"上期计划", v(16)}},
              kId, orderIndexes("oe", "传票号", "执行情况")),
        table("O_G暂停恢复",
              {{"传票编号", v(32)}, {"用户编号", v(16)}, {"申请日期", kDate}, {"传票状态", v(8)}, {"勘察人员", v(16)},
               {"勘察备注", kText}, {"恢复费用", kMoney}, {"施工人员", v(16)}, {"水表编号", v(16)}, {"施工备注", kText},
               {"入库备注", kText}, {"原表编号", v(16)}},
              kId, orderIndexes("og", "传票编号", "传票状态")),

        // Master-meter businesses.
        table("Q_总表申请",
              {{"传票编号", v(32)}, {"申请时间", kDate}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"总表性质", v(16)},
               {"安装地址", v(100)}, {"传票状态", v(8)}, {"维护人员", v(16)}, {"水损定额", v(16)}, {"水表编号", v(16)},
               {"施工时间", kDate}},
              kId, orderIndexes("q", "传票编号", "传票状态", nullptr)),
        table("N_总抄示数",
              {{"水表编号", v(16)}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"抄表示数", kInt}, {"贴补水量", kInt},
               {"是否核减", kFlag}, {"贴补说明", v(50)}},
              kNoId, {{"ix_nc_name", {"总表名称"}}, {"ix_nc_alias", {"总表别名"}}, {"ix_nc_meter", {"水表编号"}}}),
        table("N_总表示数", {{"水表编号", v(16)}, {"总表名称", v(16)}}, kNoId,
              {{"ix_nt_name", {"总表名称"}}, {"ix_nt_meter", {"水表编号"}}}),
        table("R_D总表排污",
              {{"传票编号", v(32)}, {"申请日期", kDate}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"申请理由", kText},
               {"传票状态", v(8)}, {"开始示数", kInt}, {"结束示数", kInt}, {"勘查人员", v(16)}, {"是否核减", kFlag},
               {"入库说明", kText}},
              kId, orderIndexes("rd", "传票编号", "传票状态", nullptr)),
        table("R_B总表销户",
              {{"传票编号", v(32)}, {"申请日期", kDate}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"销户理由", kText},
               {"传票状态", v(8)}, {"施工人员", v(16)}, {"归档备注", kText}},
              kId, orderIndexes("rb", "传票编号", "传票状态", nullptr)),
        table("R_A用户分割",
              {{"用户编号", v(16)}, {"户主姓名", v(16)}, {"原总表", v(16)}, {"新总表", v(16)}, {"新属账本", v(16)},
               {"新账序号", kInt}, {"入库状态", v(8)}},
              kId, {{"ix_ra_pair", {"原总表", "新总表"}}, {"ix_ra_no", {"用户编号"}}}),
        table("R_C总表故障",
              {{"传票编号", v(32)}, {"申请日期", kDate}, {"总表名称", v(16)}, {"总表别名", v(16)}, {"故障事由", kText},
               {"传票状态", v(8)}, {"贴补水量", kInt}, {"勘查人员", v(16)}, {"勘查备注", kText}, {"新表编号", v(16)},
               {"新表示数", kInt}, {"施工人员", v(16)}, {"施工备注", kText}, {"原表编号", v(16)}, {"是否核减", kFlag}},
              kId, orderIndexes("rc", "传票编号", "传票状态", nullptr)),

        // Meters, query and log.
        table("E_水表日志",
              {{"水表编号", v(16)}, {"用户编号", v(16)}, {"操作状态", v(16)}, {"操作时间", kDate}, {"操作备注", kText}},
              kNoId),
        table("U_用水查询",
              {{"用户编号", v(16)}, {"用户姓名", v(16)}, {"所属总表", v(16)}, {"本组序号", kInt}, {"管理人员", v(16)},
               {"上期计划", v(16)}, {"本期计划", v(16)}, {"上期示数", kWhole}, {"本期示数", kWhole}, {"贴补水量", kWhole},
               {"抄表水量", kInt}, {"容量水费", kMoney}, {"最小需量", kMoney}, {"排污水费", kMoney}, {"水费单价", kMoney},
               {"本期金额", kMoney}, {"上期欠费", kMoney}, {"开票金额", kMoney0}, {"累积欠费", kMoney},
               {"票据编号", kWhole}},
              kNoId),
        table("V_系统日志", {{"姓名", v(16)}, {"时间", kDateTime}, {"操作", v(100)}}, kNoId),
    };
}

const Dialect& dialectOf(const Step& step) {
    return Dialect::forBackend(step.database().driverName().contains(QLatin1String("PSQL")) ? Backend::Postgres
                                                                                           : Backend::Sqlite);
}

enum class Kind { Central, Plant };

const QList<TableDef>& tablesOf(Kind kind) { return kind == Kind::Central ? centralTables() : plantTables(); }

void createTables(Step& step, Kind kind) {
    const Dialect& dialect = dialectOf(step);
    for (const TableDef& t : tablesOf(kind)) {
        step.exec(createTableSql(t, dialect));
        for (const QString& ix : createIndexSql(t)) step.exec(ix);
    }
}

// The one-row settings exist before the system runs; nothing else inserts them.
void seedPlant(Step& step, const QDate& today) {
    if (step.scalar(QStringLiteral("select count(*) from T_滞纳设置")).toInt() == 0)
        step.exec(QStringLiteral("insert into T_滞纳设置 (收取标准, 收取日期, 收取与否) values (?, ?, ?)"),
                  {0, dateText(today), 0});
    if (step.scalar(QStringLiteral("select count(*) from T_开户费用")).toInt() == 0)
        step.exec(QStringLiteral("insert into T_开户费用 (开户费用) values (?)"), {0});
}

// The user tables, lower case (the server folds unquoted names).
QStringList tableNames(Step& step, const Dialect& dialect) {
    QStringList names;
    QSqlQuery q = step.exec(dialect.listTablesSql());
    while (q.next()) names << q.value(0).toString().toLower();
    return names;
}

bool hasColumn(Step& step, const QString& table, const QString& column) {
    return step.exec(QStringLiteral("select * from %1 where 1 = 0").arg(table)).record().indexOf(column) >= 0;
}

// Adds a column that older databases lack.
void addMissingColumn(Step& step, const QString& table, const QString& column, const QString& type) {
    if (!hasColumn(step, table, column))
        step.exec(QStringLiteral("alter table %1 add column %2 %3").arg(table, column, type));
}

// Gives `table` the surrogate key `id`, its rows numbered in their present order, unless it has one. On
// SQLite the key must be the table's integer primary key (a vacuum may renumber the rowid of a table
// without one), which an existing table gets only by being made again: a copy with the key, the rows
// copied over, the old table dropped, the copy renamed and the old indexes made again.
void addSurrogateId(Step& step, const Dialect& dialect, const QString& table) {
    if (hasColumn(step, table, QStringLiteral("id")))
        return;
    if (dialect.backend() == Backend::Postgres) {
        // A key of its own (a table filled outside the system may bring one) stays the key; the id is unique.
        const bool keyed = step.scalar(QStringLiteral("select count(*) from information_schema.table_constraints "
                                                      "where table_schema = current_schema() and table_name = ? "
                                                      "and constraint_type = 'PRIMARY KEY'"),
                                       {table.toLower()})
                               .toInt() > 0;
        step.exec(keyed ? QStringLiteral("alter table %1 add column id integer generated by default as identity unique").arg(table)
                        : QStringLiteral("alter table %1 add column %2").arg(table, dialect.autoIdColumn()));
        return;
    }
    QStringList names, defs, keyColumns;
    {
        QSqlQuery info = step.exec(QStringLiteral("pragma table_info(%1)").arg(dialect.quote(table)));
        while (info.next()) {
            const QString name = dialect.quote(info.value(1).toString());
            QString def = name + QLatin1Char(' ') + info.value(2).toString();
            if (info.value(3).toInt() != 0) def += QStringLiteral(" not null");
            if (!info.value(4).isNull()) def += QStringLiteral(" default ") + info.value(4).toString();
            names << name;
            defs << def;
            // A key of its own (a table filled outside the system may bring one) stays unique.
            if (info.value(5).toInt() > 0) keyColumns << name;
        }
    }
    defs << dialect.autoIdColumn();
    if (!keyColumns.isEmpty()) defs << QStringLiteral("unique (%1)").arg(keyColumns.join(QStringLiteral(", ")));
    QStringList indexes;
    {
        QSqlQuery q = step.exec(QStringLiteral("select sql from sqlite_master where type = 'index' and tbl_name = ? "
                                               "and sql is not null"),
                                {table});
        while (q.next()) indexes << q.value(0).toString();
    }
    const QString copy = QStringLiteral("quorvel_rebuild");
    const QString columns = names.join(QStringLiteral(", "));
    step.exec(QStringLiteral("drop table if exists ") + copy);
    step.exec(QStringLiteral("create table %1 (%2)").arg(copy, defs.join(QStringLiteral(", "))));
    step.exec(QStringLiteral("insert into %1 (%2) select %2 from %3 order by rowid").arg(copy, columns, table));
    step.exec(QStringLiteral("drop table ") + table);
    step.exec(QStringLiteral("alter table %1 rename to %2").arg(copy, table));
    for (const QString& ix : indexes) step.exec(ix);
}

// An archived new connection's advance, still kept under its work-order number, goes to its customer's
// balance. The order is known by its customer (the number between the first and the second "-" of the
// work-order number, as the archive reads it) and its state: its own 传票号 is overwritten by every later
// business of the customer. A row that an order not yet archived still carries as its number stays.
void moveArchivedAdvances(Step& step) {
    const QString find = dialectOf(step).backend() == Backend::Postgres ? QStringLiteral("strpos") : QStringLiteral("instr");
    const QString rest = QStringLiteral("substr(p.用户编号, %1(p.用户编号, '-') + 1)").arg(find);
    const QString customer = QStringLiteral("substr(%1, 1, %2(%1, '-') - 1)").arg(rest, find);
    const QString advances =
        QStringLiteral("from E_预存水费 p where p.用户编号 like '%-%-%' and exists (select 1 from F_报装申请 f "
                       "where f.用户编号 = %1 and f.传票状态 = '6') and not exists (select 1 from F_报装申请 g "
                       "where g.传票号 = p.用户编号 and coalesce(g.传票状态, '') not in ('6', '集6'))")
            .arg(customer);
    step.exec(QStringLiteral("drop table if exists yc_advance"));
    step.exec(QStringLiteral("create table yc_advance as select %1 as 用户编号, sum(coalesce(p.预存金额, 0)) as "
                             "预存金额, max(p.预存日期) as 预存日期, max(p.经办人员) as 经办人员 %2 group by %1")
                  .arg(customer, advances));
    step.exec(QStringLiteral(
        "insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) select 用户编号, 预存金额, 预存日期, 经办人员 "
        "from yc_advance where 用户编号 <> '' on conflict (用户编号) do update set 预存金额 = "
        "round(coalesce(E_预存水费.预存金额, 0) + excluded.预存金额, 2), 预存日期 = coalesce(E_预存水费.预存日期, "
        "excluded.预存日期), 经办人员 = coalesce(E_预存水费.经办人员, excluded.经办人员)"));
    step.exec(QStringLiteral("delete from E_预存水费 where 用户编号 in (select p.用户编号 %1 and %2 <> '')").arg(advances, customer));
    step.exec(QStringLiteral("drop table yc_advance"));
}

// The run of 9s as long as a meter's 示数位数 (1 to 18).
const QString kDigitsTop = QStringLiteral("cast(substr('999999999999999999', 1, 示数位数) as numeric(18,0))");

// Runs `update` beside the work table quorvel_held, the highest reading each meter holds: carried (a
// customer's own row, or for a customer's only meter the rows he carries under another number, as a plan
// starts it), a master meter's last, and those of the plans not yet submitted.
void updateBesideHeldReadings(Step& step, const QString& update) {
    const Dialect& dialect = dialectOf(step);
    QStringList held{
        QStringLiteral("select 水表编号 as m, 水表示数 as r from K_水表示数"),
        QStringLiteral("select g.水表编号, k.水表示数 from G_抄表信息 g join K_水表示数 k on k.用户编号 = g.用户编号 where %1 "
                       "and not exists (select 1 from K_水表示数 o where o.用户编号 = g.用户编号 and o.水表编号 = g.水表编号)")
            .arg(reading::soleMeter(QStringLiteral("g"))),
        QStringLiteral("select 水表编号, 抄表示数 from D_总表信息"),
        QStringLiteral("select 水表编号, 抄表示数 from N_总抄示数"),
    };
    QStringList plans;
    {
        QSqlQuery q = step.exec(QStringLiteral("select 计划名称 from J_抄表计划 where 计划状态 = '录入示数'"));
        while (q.next()) plans << trimBlanks(q.value(0).toString());
    }
    const QStringList tables = tableNames(step, dialect);
    for (const QString& plan : plans) {
        if (!reading::isValidPlanName(plan)) continue;
        for (const QString& table : {reading::customerTable(plan), reading::masterTable(plan)})
            if (tables.contains(table.toLower()))
                for (const char* column : {"上期示数", "本期示数"})
                    held << QStringLiteral("select 水表编号, %1 from %2").arg(QString::fromUtf8(column), table);
    }
    step.exec(QStringLiteral("drop table if exists quorvel_held"));
    step.exec(QStringLiteral("create table quorvel_held (水表编号 varchar(16), 示数 numeric(18,0))"));
    step.exec(QStringLiteral("insert into quorvel_held (水表编号, 示数) select m, max(r) from (%1) u "
                             "where m is not null and r is not null group by m")
                  .arg(held.join(QStringLiteral(" union all "))));
    step.exec(QStringLiteral("create index ix_quorvel_held on quorvel_held (水表编号)"));
    step.exec(update);
    step.exec(QStringLiteral("drop table quorvel_held"));
}

// Numbered changes; version 1 is the base (the tables above). A fresh database gets the base and then
// every later migration. Each is idempotent so that it can also repair a database brought over without a
// version row.
struct Migration {
    int version;
    std::function<void(Step&, Kind)> apply;
};

const QList<Migration>& migrations() {
    static const QList<Migration> list{
        {1,
         [](Step& step, Kind kind) {
             createTables(step, kind);
             if (kind == Kind::Plant) seedPlant(step, QDate::currentDate());
         }},
        // One prepaid-balance row per customer, so that two desks paying in a customer's first advance at
        // once cannot make two. Rows an earlier version doubled are merged first.
        {2,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             step.exec(QStringLiteral("drop table if exists yc_merge"));
             step.exec(QStringLiteral(
                 "create table yc_merge as select 用户编号, sum(coalesce(预存金额, 0)) as 预存金额, max(预存日期) as "
                 "预存日期, max(经办人员) as 经办人员 from E_预存水费 group by 用户编号 having count(*) > 1"));
             step.exec(QStringLiteral("delete from E_预存水费 where 用户编号 in (select 用户编号 from yc_merge)"));
             step.exec(QStringLiteral("insert into E_预存水费 (用户编号, 预存金额, 预存日期, 经办人员) "
                                      "select 用户编号, 预存金额, 预存日期, 经办人员 from yc_merge"));
             step.exec(QStringLiteral("drop table yc_merge"));
             step.exec(QStringLiteral("drop index if exists ix_yc_no"));
             step.exec(QStringLiteral("create unique index if not exists ux_yc_no on E_预存水费 (用户编号)"));
         }},
        // Indexes for lists that page in their own order: the prepayment list by master meter and
        // position, the charge-mode selection by customer number.
        {3,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             step.exec(QStringLiteral("create index if not exists ix_g_master_pos on G_抄表信息 (总表名称, 本组序号)"));
             step.exec(QStringLiteral("create index if not exists ix_gx_no on G_本组序号修改 (用户编号)"));
         }},
        // A customer may have several meters: the carried row is found by customer and meter, and an unpaid
        // bill names its meter (rows listed before have none and stand for the customer's bill of the plan).
        {4,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             addMissingColumn(step, QStringLiteral("S_E未交用户"), QStringLiteral("水表编号"), QStringLiteral("varchar(16)"));
             step.exec(QStringLiteral("create index if not exists ix_k_no_meter on K_水表示数 (用户编号, 水表编号)"));
             step.exec(QStringLiteral("drop index if exists ix_k_no"));
         }},
        // A surrogate id for the tables whose lists page without a key of their own, and for each plan's
        // customer table: the lists paged by the engine's row ids, which an update (on the server) or a
        // vacuum (on SQLite) moves.
        {5,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             const Dialect& dialect = dialectOf(step);
             for (const char* table : {"H_用户信息", "G_抄表信息", "G_本组序号修改", "S_A经营报表", "L_水费结算"})
                 addSurrogateId(step, dialect, QString::fromUtf8(table));
             QStringList plans;
             {
                 QSqlQuery q = step.exec(QStringLiteral("select 计划名称 from J_抄表计划"));
                 while (q.next()) plans << q.value(0).toString();
             }
             const QStringList tables = tableNames(step, dialect);
             for (const QString& plan : plans) {
                 if (!reading::isValidPlanName(plan)) continue;
                 const QString table = reading::customerTable(plan);
                 if (tables.contains(table.toLower())) addSurrogateId(step, dialect, table);
             }
         }},
        // A batch meter change keeps the old meter of each row, so that a customer with two meters has both
        // changed. The rows of a batch not yet applied take their customer's meters, the k-th row (by id) of a
        // customer the k-th meter (by number).
        {6,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             addMissingColumn(step, QStringLiteral("P_批量换表"), QStringLiteral("水表编号"), QStringLiteral("varchar(16)"));
             // The meters a batch is filled from: the customer's open ones on the batch's master meter.
             const QString filled = QStringLiteral(
                 "%1.用户编号 = P_批量换表.用户编号 and %1.总表名称 = P_批量换表.所属总表 "
                 "and coalesce(%1.用户状态, '') <> '销户' and coalesce(%1.水表编号, '') <> '销户'");
             step.exec(QStringLiteral(
                           "update P_批量换表 set 水表编号 = (select g.水表编号 from G_抄表信息 g where %1 "
                           "and (select count(distinct h.水表编号) from G_抄表信息 h where %2 and h.水表编号 <= g.水表编号) = "
                           "(select count(*) from P_批量换表 q where q.用户编号 = P_批量换表.用户编号 "
                           "and q.换表状态 = '待换表' and q.id <= P_批量换表.id) limit 1) "
                           "where 换表状态 = '待换表' and 水表编号 is null")
                           .arg(filled.arg(QStringLiteral("g")), filled.arg(QStringLiteral("h"))));
         }},
        // A work order that replaces, reads or moves a customer's meter names it, so that a customer with two
        // meters has one of them acted on. The orders still open take their customer's meter where it has one
        // only; those of a customer with several name none, and the step that first needs the meter asks for it.
        {7,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             const QString real = QStringLiteral("%1.水表编号 is not null and %1.水表编号 <> '' and %1.水表编号 <> '销户'");
             const char* notArchived = "执行情况 is null or 执行情况 not in ('已入库', '未入库')";
             const struct {
                 const char* table;
                 const char* column;  // where 水表编号 holds another meter of the order
                 const char* open;
             } orders[] = {
                 {"O_F故障营业", "原表编号", notArchived}, {"O_A排污营业", "水表编号", notArchived},
                 {"O_C销户营业", "水表编号", notArchived}, {"O_D移表营业", "水表编号", notArchived},
                 {"O_E暂停营业", "水表编号", notArchived}, {"O_G暂停恢复", "原表编号", "传票状态 is null or 传票状态 <> '5'"},
             };
             for (const auto& o : orders) {
                 const QString table = QString::fromUtf8(o.table);
                 const QString column = QString::fromUtf8(o.column);
                 addMissingColumn(step, table, column, QStringLiteral("varchar(16)"));
                 step.exec(QStringLiteral("update %1 set %2 = (select min(g.水表编号) from G_抄表信息 g "
                                          "where g.用户编号 = %1.用户编号 and %4) "
                                          "where %2 is null and (%3) and (select count(distinct h.水表编号) from G_抄表信息 h "
                                          "where h.用户编号 = %1.用户编号 and %5) = 1")
                               .arg(table, column, QString::fromUtf8(o.open), real.arg(QStringLiteral("g")),
                                    real.arg(QStringLiteral("h"))));
             }
         }},
        // A data-change request keeps which values its survey changed against the application's copy, so
        // that its archive writes those alone.
        {8,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             addMissingColumn(step, QStringLiteral("H_用户信息修改"), QStringLiteral("修改项目"), QStringLiteral("varchar(200)"));
         }},
        // New-connection advances: the payment kept the advance under the work-order number and the archive
        // left it there, where no balance list or cash desk finds it.
        {9, [](Step& step, Kind kind) {
             if (kind == Kind::Plant) moveArchivedAdvances(step);
         }},
        // Meters entered in basic data got 最大示数 99999 whatever their 示数位数: a 6-digit meter could not be
        // read past 99999 and a 4-digit one rolled over at the wrong figure. They take a run of 9s as long as
        // their digits, as the meter intake writes it, except where the meter already holds a reading above
        // that run: its digits are wrong, and it keeps the 99999 it was read under.
        {10,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             updateBesideHeldReadings(
                 step, QStringLiteral("update E_水表信息 set 最大示数 = %1 where 最大示数 = 99999 and 示数位数 between 1 and 18 "
                                      "and 示数位数 <> 5 and not exists (select 1 from quorvel_held h where h.水表编号 = "
                                      "E_水表信息.水表编号 and h.示数 > %1)")
                           .arg(kDigitsTop));
         }},
        // The first move of the connection advances found the order by F_报装申请.传票号, which every later
        // business of the customer overwrites: a plant upgraded then has them moved now.
        {11, [](Step& step, Kind kind) {
             if (kind == Kind::Plant) moveArchivedAdvances(step);
         }},
        // The first lowering of 最大示数 to the run of 9s of the digits took no account of the readings held:
        // a meter lowered below one of them takes back the 99999 it had, as the lowering now leaves it.
        {12,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             updateBesideHeldReadings(
                 step, QStringLiteral("update E_水表信息 set 最大示数 = 99999 where 示数位数 between 1 and 4 and 最大示数 = %1 "
                                      "and exists (select 1 from quorvel_held h where h.水表编号 = E_水表信息.水表编号 "
                                      "and h.示数 > E_水表信息.最大示数)")
                           .arg(kDigitsTop));
             // A renamed employee's master meters are found by the name they keep.
             step.exec(QStringLiteral("create index if not exists ix_d_manager on D_总表信息 (管理人员)"));
         }},
        // A relocation or suspension survey keeps the reading it priced from, so that its archive knows its own
        // rollover whatever the rates are by then. Orders surveyed before have none.
        {13,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             for (const char* table : {"O_D移表营业", "O_E暂停营业"})
                 addMissingColumn(step, QString::fromUtf8(table), QStringLiteral("上期示数"), kWhole);
         }},
        // A relocation or suspension survey keeps the open plan whose reading it priced from (empty: the carried
        // one), so that the plan keeps that reading and its submission the carried one the archive wrote. A
        // plan's customer row keeps the credit that waited when the plan was made, billed or kept out by its
        // flag, so that submission ends that volume alone (NULL in plans made before: the row's own credit). A
        // data-change request keeps which values its application changed against the customer's data.
        {14,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             for (const char* table : {"O_D移表营业", "O_E暂停营业"})
                 addMissingColumn(step, QString::fromUtf8(table), QStringLiteral("上期计划"), QStringLiteral("varchar(16)"));
             addMissingColumn(step, QStringLiteral("H_用户信息修改"), QStringLiteral("申请项目"), QStringLiteral("varchar(200)"));
             const Dialect& dialect = dialectOf(step);
             const QStringList tables = tableNames(step, dialect);
             QStringList plans;
             {
                 QSqlQuery q = step.exec(QStringLiteral("select 计划名称 from J_抄表计划"));
                 while (q.next()) plans << trimBlanks(q.value(0).toString());
             }
             for (const QString& plan : plans) {
                 if (!reading::isValidPlanName(plan)) continue;
                 const QString table = reading::customerTable(plan);
                 if (tables.contains(table.toLower()))
                     addMissingColumn(step, table, QString::fromUtf8(reading::kStartCreditColumn), kWhole);
             }
         }},
        // A meter is not deleted while an open plan's row names it: the open plans' customer tables take the
        // index on 水表编号 that generation now builds. Submitted plans are not looked in.
        {15,
         [](Step& step, Kind kind) {
             if (kind != Kind::Plant) return;
             const QStringList tables = tableNames(step, dialectOf(step));
             for (const QString& plan : reading::openPlanNames(step)) {
                 const QString table = reading::customerTable(plan);
                 if (tables.contains(table.toLower()) && hasColumn(step, table, QStringLiteral("水表编号")))
                     reading::createMeterIndex(step, plan);
             }
         }},
    };
    return list;
}

void recordVersion(Step& step, int version) {
    step.exec(QStringLiteral("create table if not exists schema_version (version integer)"));
    step.exec(QStringLiteral("delete from schema_version"));
    step.exec(QStringLiteral("insert into schema_version (version) values (?)"), {version});
}

void create(Step& step, Kind kind, const QDate& today, int version) {
    quietNotices(step);
    createTables(step, kind);
    if (kind == Kind::Plant) seedPlant(step, today);
    for (const Migration& m : migrations())
        if (m.version > 1 && m.version <= version) m.apply(step, kind);
    if (version > 0) recordVersion(step, version);
}

// The user tables, lower case.
QStringList listTables(Connection& connection) {
    QStringList tables;
    QSqlQuery q = connection.exec(connection.dialect().listTablesSql());
    while (q.next()) tables << q.value(0).toString().toLower();
    return tables;
}

int versionIn(Connection& connection, const QStringList& tables) {
    if (!tables.contains(QStringLiteral("schema_version"))) return 0;
    return connection.scalar(QStringLiteral("select max(version) from schema_version")).toInt();
}

}  // namespace

QStringList TableDef::columnNames() const {
    QStringList names;
    for (const ColumnDef& c : columns) names << c.name;
    if (surrogateId) names << QStringLiteral("id");
    return names;
}

const QList<TableDef>& centralTables() {
    static const QList<TableDef> tables = buildCentral();
    return tables;
}

const QList<TableDef>& plantTables() {
    static const QList<TableDef> tables = buildPlant();
    return tables;
}

QString createTableSql(const TableDef& t, const Dialect& dialect) {
    QStringList cols;
    for (const ColumnDef& c : t.columns)
        cols << c.name + QLatin1Char(' ') + (c.type == kBlob ? dialect.blobType() : c.type);
    if (t.surrogateId) cols << dialect.autoIdColumn();
    return QStringLiteral("create table if not exists %1 (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

QStringList createIndexSql(const TableDef& t) {
    QStringList out;
    for (const IndexDef& ix : t.indexes)
        out << QStringLiteral("create index if not exists %1 on %2 (%3)")
                   .arg(ix.name, t.name, ix.columns.join(QStringLiteral(", ")));
    return out;
}

int currentVersion() { return migrations().last().version; }

int recordedVersion(Connection& connection) { return versionIn(connection, listTables(connection)); }

QString versionRefusal(Connection& connection) {
    const int recorded = recordedVersion(connection);
    const int current = currentVersion();
    const QString what = QStringLiteral("数据库[%1]").arg(connection.catalogue());
    if (recorded == current) return {};
    if (recorded > current)
        return QStringLiteral("%1是第%2版，本程序（第%3版）比数据库旧：请换用新版本的程序后再登录。")
            .arg(what, QString::number(recorded), QString::number(current));
    const QString found = recorded > 0 ? QStringLiteral("是第%1版").arg(recorded) : QStringLiteral("没有版本记录");
    return QStringLiteral("%1%2，比本程序（第%3版）旧：请管理员先运行 quorvel-admin upgrade 升级数据库后再登录。")
        .arg(what, found, QString::number(current));
}

QString versionRefusal(Connection& connection, const QString& unreadable) {
    try {
        return versionRefusal(connection);
    } catch (const DbError&) {
        return unreadable;
    }
}

void quietNotices(Step& step) {
    if (dialectOf(step).backend() == Backend::Postgres)
        step.exec(QStringLiteral("set local client_min_messages = warning"));
}

void createCentral(Step& step) { create(step, Kind::Central, QDate(), currentVersion()); }

void createPlant(Step& step, const QDate& today, int version) { create(step, Kind::Plant, today, version); }

bool upgrade(Connection& connection, QString* error) {
    QStringList tables;
    int version = 0;
    try {
        tables = listTables(connection);
        version = versionIn(connection, tables);
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    // A newer program made it: this one does not know what its migrations changed.
    if (version > currentVersion()) {
        if (error)
            *error = QStringLiteral("数据库是第%1版，本程序（第%2版）比数据库旧，不能升级").arg(version).arg(currentVersion());
        return false;
    }
    const Kind kind = tables.contains(QStringLiteral("sysfilename")) ? Kind::Central : Kind::Plant;
    for (const Migration& m : migrations()) {
        if (m.version <= version) continue;
        const bool ok = connection.runStep(
            [&](Step& step) {
                quietNotices(step);
                m.apply(step, kind);
                recordVersion(step, m.version);
            },
            error);
        if (!ok) return false;
    }
    return true;
}

}  // namespace quorvel::schema
