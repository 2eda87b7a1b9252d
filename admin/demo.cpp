/*
 * Builds a repeatable demonstration register for an empty plant database and loads it in bulk.
 * Every random choice except the readers' password comes from one seeded Rng, drawn in a fixed
 * order, so the same options give the same rows. fill writes the lookup tables first, then staff,
 * master meters, customers with their meters, meter stock and invoices. Each table goes through a
 * BulkInsert that gathers rows into batches and must be flushed after its last row. fillDemoPlant
 * checks the options and refuses a database that already holds customers or use types; on
 * PostgreSQL it drops the large tables' indexes before fill and rebuilds them afterwards, all
 * within one step.
 */
#include "demo.h"

#include <QDate>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "provision.h"
#include "schema.h"
#include "quorvel/connection.h"
#include "quorvel/decimal.h"
#include "quorvel/passwords.h"
#include "quorvel/texts.h"

namespace quorvel::demo {

namespace {

// Own generator (splitmix64): the standard distributions differ between libraries, a register must not.
class Rng {
public:
    // The seed and a shifted copy of it are folded into the start state, so seed 0 still starts
    // from a non-zero state.
    explicit Rng(quint32 seed) : state_(0x9E3779B97F4A7C15ull ^ (quint64(seed) << 17 | seed)) {}
    quint64 next() {
        // Each call moves the state by a fixed step and scrambles only a copy, so the sequence
        // depends on nothing but the seed and the number of calls.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n-1 by remainder; for n of 0 or 1 it returns 0 without drawing, so such calls do
    // not shift later values.
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // Both bounds are inclusive: between(3, 20) draws below(18) and gives 3 to 20.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The array size is deduced from the array itself, so a table can grow without changing any
    // caller.
    template <typename T, int N>
    const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    quint64 state_;
};

// Finds a plant table by name and returns null when none matches; baseType then throws, while
// fillDemoPlant skips that table.
const schema::TableDef* plantTable(const QString& name) {
    for (const schema::TableDef& t : schema::plantTables())
        if (t.name == name) return &t;
    return nullptr;
}

// A column's type without its length or precision: the column itself applies those as the row goes in.
QString baseType(const QString& table, const QString& column) {
    // A type is cut at its parenthesis and then at its first space, so varchar(20) not null
    // becomes varchar and integer not null becomes integer; an unknown table or column throws
    // DbError.
    if (const schema::TableDef* t = plantTable(table))
        for (const schema::ColumnDef& c : t->columns)
            if (c.name == column) return c.type.section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), 0, 0);
    throw DbError(QStringLiteral("演示数据: 没有列 %1.%2").arg(table, column));
}

// An element of a PostgreSQL array literal.
void appendElement(QString& out, const QVariant& value) {
    // As the driver binds them: a null string is NULL too.
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        // An unquoted NULL is the array literal's null; a quoted "NULL" would be the text.
        out += QStringLiteral("NULL");
        return;
    }
    // Any other value is quoted, with each double quote and backslash escaped, so a"b goes in as
    // "a\"b" and commas or braces inside a value are not read as separators.
    out += QLatin1Char('"');
    for (const QChar ch : value.toString()) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += ch;
    }
    out += QLatin1Char('"');
}

// Inserts many rows through one prepared multi-row statement; the remainder goes row by row. On the server
// each column travels as one array, unnested into rows there: the statement stays short whatever the
// number of rows, where a value list makes the server parse every value as a literal of its own.
class BulkInsert {
public:
    // The array form is chosen by driver name alone. Rows per batch are 20000 on the server;
    // otherwise the parameter limit is divided by the column count, e.g. 999 / 4 columns gives 249
    // rows.
    BulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : columns_(int(columns.size())), arrays_(db.driverName() == QLatin1String("QPSQL")),
          perStatement_(arrays_ ? kRowsPerArray : std::max(1, maxParams(db) / columns_)), many_(db), db_(db) {
        if (arrays_) {
            QStringList unnested;
            // Each parameter is cast to an array of the column's base type, so the server parses
            // exactly one literal per column.
            for (const QString& c : columns) unnested << QStringLiteral("cast(? as %1[])").arg(baseType(table, c));
            head_ = QStringLiteral("insert into %1 (%2) select * from unnest(%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), unnested.join(QStringLiteral(", ")));
            // The array statement is the same for any row count, so this one prepared query serves
            // both the full batches and the final flush.
            prepare(many_, head_);
        } else {
            // One placeholder group per row, e.g. (?,?,?) for three columns.
            row_ = QLatin1Char('(') + QStringList(columns_, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            head_ = QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QStringLiteral(", ")));
            // Prepared only when a batch holds more than one row; otherwise add sends nothing and
            // every row waits for flush.
            if (perStatement_ > 1) prepare(many_, statementFor(perStatement_));
        }
        pending_.reserve(perStatement_ * columns_);
    }
    // The default destructor discards rows that were not flushed, so every caller flushes
    // explicitly.
    ~BulkInsert() = default;

    // Values are appended row after row; when pending_ holds a full batch it is sent and emptied,
    // so memory stays bounded by one batch.
    void add(std::initializer_list<QVariant> values) {
        Q_ASSERT(int(values.size()) == columns_);
        for (const QVariant& v : values) pending_.append(v);
        if (perStatement_ > 1 && pending_.size() == qsizetype(perStatement_) * columns_) run(many_, perStatement_);
    }
    // The rows left over go in one statement of their own size.
    void flush() {
        // Counts whole rows left; with none, nothing is sent.
        const int rows = int(pending_.size() / columns_);
        if (rows == 0) return;
        if (arrays_) {
            run(many_, rows);
            return;
        }
        // The remainder needs a statement with exactly that many row groups, so it is prepared on
        // a query of its own and many_ keeps the full-batch statement.
        QSqlQuery rest(db_);
        prepare(rest, statementFor(rows));
        run(rest, rows);
    }

private:
    // SQLite before 3.32 accepts 999 parameters per statement. The server takes far more, and there every
    // statement costs round trips, so fewer and longer ones fill a large plant several times faster.
    static int maxParams(const QSqlDatabase& db) { return db.driverName() == QLatin1String("QPSQL") ? 20000 : 999; }

    static void prepare(QSqlQuery& q, const QString& sql) {
        if (!q.prepare(sql)) throw DbError(q.lastError().text());
    }
    static void exec(QSqlQuery& q) {
        if (!q.exec()) throw DbError(q.lastError().text());
    }
    void run(QSqlQuery& q, int rows) {
        if (arrays_) {
            // pending_ is row-major, so column c of row r sits at r * columns_ + c; each column
            // becomes one literal such as {"a","b",NULL}, bound to its positional parameter.
            for (int c = 0; c < columns_; ++c) {
                QString array = QStringLiteral("{");
                for (int r = 0; r < rows; ++r) {
                    if (r > 0) array += QLatin1Char(',');
                    appendElement(array, pending_[qsizetype(r) * columns_ + c]);
                }
                array += QLatin1Char('}');
                q.bindValue(c, array);
            }
            exec(q);
            pending_.clear();
            return;
        }
        // The placeholders of a value-list statement follow the same row-major order as pending_,
        // so the values bind one to one.
        const int n = rows * columns_;
        for (int i = 0; i < n; ++i) q.bindValue(i, pending_[i]);
        exec(q);
        pending_.clear();
    }

    // For 2 rows of 3 columns this is head_ followed by (?,?,?),(?,?,?).
    QString statementFor(int rows) const { return head_ + QStringList(rows, row_).join(QLatin1Char(',')); }

    static constexpr int kRowsPerArray = 20000;

    int columns_;
    // True on the QPSQL driver, where whole columns travel as arrays.
    bool arrays_;
    // Rows sent by each batch that add runs.
    int perStatement_;
    // row_ is one placeholder group and is used only in the value-list form; head_ is either the
    // statement up to its values or the whole array statement.
    QString row_, head_;
    QSqlQuery many_;
    QSqlDatabase db_;
    // Values waiting to be sent, one row after another.
    QVariantList pending_;
};

// personName joins a surname with one or two characters from kGiven.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴", "徐", "孙", "马", "朱", "胡",
                                 "郭", "何", "林", "高", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹"};
const char* const kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明",
                              "超", "秀", "霞", "平", "刚", "桂", "英", "华", "建", "国", "文", "红", "玉", "兰", "海",
                              "志", "春", "燕", "林", "峰", "波", "辉", "鹏", "琳", "宏"};
// Each pair of these gives a place name; ten of each give 100 names before a number has to be
// appended.
const char* const kPlaceA[] = {"东", "西", "南", "北", "前", "后", "上", "下", "大", "小"};
const char* const kPlaceB[] = {"湖", "山", "河", "桥", "庄", "岗", "塘", "坪", "湾", "营"};
const char* const kMakers[] = {"宁波水表厂", "三川水表", "湖南威铭", "上海光华"};

// Prices and rates are held as decimal text and parsed by Decimal::parse when inserted.
struct UseType {
    const char* name;
    const char* price;
    const char* sewageRate;
    const char* resourceFee;
    int weight;  // share of customers, in percent
};
// The weights sum to 100, so pickUseType's roll of 0 to 99 always lands on a type; index 0 is the
// type that fill treats as households.
const UseType kUseTypes[] = {
    {"居民生活", "2.50", "0.8000", "0.2000", 80}, {"行政事业", "3.20", "0.9000", "0.2000", 6},
    {"经营服务", "4.10", "1.0000", "0.3000", 8},  {"工业生产", "3.80", "1.0000", "0.3000", 5},
    {"特种行业", "9.50", "1.2000", "0.5000", 1},
};

struct Model {
    const char* name;
    const char* capacityFee;  // per month, for households; other use types pay double
};
// pickCustomerModel returns indexes 0 to 4; master meters take DN80 or DN100 by name.
const Model kModels[] = {{"DN15", "0.00"},  {"DN20", "3.00"},  {"DN25", "6.00"},   {"DN40", "15.00"},
                         {"DN50", "25.00"}, {"DN80", "50.00"}, {"DN100", "80.00"}};

// Reading entry offers the books "1" to "5" of a master meter.
constexpr int kBooks = 5;

// Households always get the first mode; other customers get it three times in four, and otherwise
// one of the other two.
const char* const kChargeModes[] = {"用水量*用水单价", "基数*用水单价", "(基数+用水量)*用水单价"};

// The tables hold UTF-8 text, and every literal passes through here to become a QString.
QString u(const char* text) { return QString::fromUtf8(text); }
// Only given literals written in this file; the scale sets the decimal places of the bound value,
// 2 for prices and 4 for rates.
QVariant money(const char* text, int scale) { return Decimal::parse(u(text))->toVariant(scale); }

// Two draws, and a third character two times in three, when below(3) is not 0.
QString personName(Rng& rng) {
    QString name = u(rng.pick(kSurnames)) + u(rng.pick(kGiven));
    if (rng.below(3) != 0) name += u(rng.pick(kGiven));
    return name;
}

// Eleven digits: 13, one digit, then eight zero-padded digits, so draws of 5 and 123 give
// 13500000123.
QString phone(Rng& rng) { return QStringLiteral("13%1%2").arg(rng.between(0, 9)).arg(rng.between(0, 99999999), 8, 10, QLatin1Char('0')); }

// Walks the cumulative weights: a roll of 85 is not below 80, leaves 5, which is below 6, so the
// second type.
int pickUseType(Rng& rng) {
    int roll = rng.below(100);
    for (int i = 0; i < int(std::size(kUseTypes)); ++i) {
        if (roll < kUseTypes[i].weight) return i;
        roll -= kUseTypes[i].weight;
    }
    return 0;
}

// Customers' meters: mostly the smallest size.
int pickCustomerModel(Rng& rng, bool household) {
    // Households get index 0 95 times in 100, else index 1; others get 1, 2, 3 or 4 with shares of
    // 50, 30, 15 and 5 percent.
    if (household) return rng.below(100) < 95 ? 0 : 1;
    const int roll = rng.below(100);
    return roll < 50 ? 1 : roll < 80 ? 2 : roll < 95 ? 3 : 4;
}

// Returns the first column of every row as text; used to avoid staff names and numbers the table
// already has.
QStringList existing(Step& step, const QString& sql) {
    QStringList out;
    QSqlQuery q = step.exec(sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

void fill(Step& step, const DemoOptions& opt) {
    const QSqlDatabase db = step.database();
    Rng rng(opt.seed);
    const int customers = opt.customers;
    // (customers + 200) / 400 rounds to the nearest whole number: 1000 customers give 3, while 200
    // give 1, which is raised to 2.
    const int masters = opt.masterMeters > 0 ? opt.masterMeters : std::max(2, (customers + 200) / 400);
    const QDate firstInstall(2005, 1, 1);
    // below(installSpan) keeps every drawn install date between the first day and the day before
    // the last.
    const int installSpan = int(firstInstall.daysTo(QDate(2009, 12, 31)));

    // Water-use types, meter models, capacity fees for every pair, a few materials.
    {
        BulkInsert types(db, QStringLiteral("B_用水性质"), {"用水性质", "水费单价", "排污水费", "水资源费"});
        for (const UseType& t : kUseTypes)
            types.add({u(t.name), money(t.price, 2), money(t.sewageRate, 4), money(t.resourceFee, 4)});
        types.flush();
        BulkInsert models(db, QStringLiteral("E_水表型号"), {"水表型号"});
        for (const Model& m : kModels) models.add({u(m.name)});
        models.flush();
        BulkInsert fees(db, QStringLiteral("I_容量水费"), {"用水性质", "水表型号", "容量水费"});
        for (int t = 0; t < int(std::size(kUseTypes)); ++t)
            for (const Model& m : kModels) {
                // The first use type pays the model's listed fee and every other type double, e.g.
                // DN20 gives 3.00 and 6.00.
                const Decimal fee = *Decimal::parse(u(m.capacityFee)) * Decimal(t == 0 ? 1 : 2);
                fees.add({u(kUseTypes[t].name), u(m.name), fee.toVariant(2)});
            }
        fees.flush();
        BulkInsert materials(db, QStringLiteral("C_材料设置"), {"材料", "规格", "单价"});
        materials.add({u("水表"), u("DN15"), money("85.00", 2)});
        materials.add({u("PPR管"), u("Φ20"), money("6.50", 2)});
        materials.add({u("闸阀"), u("DN15"), money("18.00", 2)});
        materials.add({u("表箱"), u("标准"), money("45.00", 2)});
        materials.flush();
    }

    // Meter readers who also look after master meters: about one per five master meters.
    QStringList readers;
    {
        QSet<QString> names;
        for (const QString& n : existing(step, QStringLiteral("select 职工姓名 from A_职工信息"))) names.insert(n);
        QSet<QString> numbers;
        for (const QString& n : existing(step, QStringLiteral("select 职工工号 from A_职工信息"))) numbers.insert(n);
        // Nobody knows this password; an administrator gives a reader one with set-password.
        const std::optional<QString> hash = hashPassword(admin::generatePassword());
        // Never an empty password: the register is not filled at all.
        if (!hash) throw DbError(QStringLiteral("密码无法加密，没有生成演示数据"));
        BulkInsert staff(db, QStringLiteral("A_职工信息"),
                         {"职工工号", "职工姓名", "联系电话", "操作密码", "家庭住址", "勘察人员", "施工人员", "检修人员",
                          "抄表人员", "开票人员", "总表维护", "申请人员", "财务查询", "系统管理", "基本工资"});
        // (masters + 4) / 5 rounds up: 11 master meters give 3 readers, and there are never fewer
        // than 2.
        const int count = std::max(2, (masters + 4) / 5);
        int serial = 0;
        // A name already in the table or already drawn is dropped and redrawn; the counter skips
        // taken numbers and gives cb001, cb002 and so on.
        while (readers.size() < count) {
            QString name = personName(rng);
            if (names.contains(name)) continue;
            QString number;
            do number = QStringLiteral("cb%1").arg(++serial, 3, 10, QLatin1Char('0'));
            while (numbers.contains(number));
            names.insert(name);
            readers << name;
            // All readers share the one hash; of the role flags only the reading and master-meter
            // upkeep ones are set.
            staff.add({number, name, phone(rng), *hash, u(rng.pick(kPlaceA)) + u(rng.pick(kPlaceB)) + u("村"), 0, 0, 0,
                       1, 0, 1, 0, 0, 0, money("1200.00", 2)});
        }
        staff.flush();
    }

    // Master meters, mostly first level; each has its own meter in the register.
    QStringList masterNames;
    // Declared outside the blocks because master meters, customers' meters and the stock all go
    // into it; it is flushed once, after the stock.
    BulkInsert meters(db, QStringLiteral("E_水表信息"),
                      {"水表编号", "规格型号", "初始示数", "示数位数", "初始日期", "最近校验", "校验周期", "生产厂家",
                       "检修人员", "水表状态", "最大示数"});
    {
        BulkInsert rows(db, QStringLiteral("D_总表信息"),
                        {"水表编号", "总表名称", "总表别名", "管理人员", "总表位置", "户头定额", "容量定额", "排污定额",
                         "水损定额", "水损奖", "水损罚", "收费分配率", "水厂提留率", "总表性质", "集体用户损耗率",
                         "水工集体用户", "水价结算", "水资源费分配", "贴补水量", "是否核减", "抄表示数"});
        const int places = int(std::size(kPlaceA) * std::size(kPlaceB));
        for (int i = 0; i < masters; ++i) {
            const int p = i % places;
            const QString place = u(kPlaceA[p / std::size(kPlaceB)]) + u(kPlaceB[p % std::size(kPlaceB)]);
            // After 100 meters the place names repeat with a number: i = 105 uses place 5 and has
            // 2 appended before the village suffix.
            const QString name = place + (i >= places ? QString::number(i / places + 1) : QString()) + u("村");
            const QString meter = QStringLiteral("ZB%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            const QString date = dateText(firstInstall.addDays(rng.below(installSpan)));
            masterNames << name;
            // Readers are assigned round-robin, and the same reader also services the master
            // meter's own meter.
            rows.add({meter, name, QStringLiteral("Z%1").arg(i + 1, 4, 10, QLatin1Char('0')), readers[i % readers.size()],
                      name + u("村口"), money("1.00", 4), money("50.00", 4), money("50.00", 4), money("10.00", 4),
                      money("5.00", 4), money("5.00", 4), money("5.00", 4), money("10.00", 4),
                      u(i % 10 == 9 ? "水井总表" : "一级总表"), money("0", 4), money("0", 4), 0, money("0", 4), 0, 0,
                      rng.between(1000, 50000)});
            // Every third master meter is DN100 and the rest DN80; each tenth (i % 10 == 9) gets
            // the other master-meter kind.
            meters.add({meter, u(i % 3 == 0 ? "DN100" : "DN80"), 0, 6, date, date, money("6.00", 2),
                        u(rng.pick(kMakers)), readers[i % readers.size()], u("在用"), 999999});
        }
        // Flushed before any customer row is made, since customer rows name these master meters.
        rows.flush();
    }

    // Customers in contiguous blocks per master meter, spread evenly over the books "1" to "5" that reading
    // entry offers, so that every book of a master meter with five customers or more holds some.
    {
        BulkInsert orders(db, QStringLiteral("F_报装申请"),
                          {"传票号", "申请日期", "用户编号", "申请户主", "联系人", "联系电话", "家庭住址", "用水性质",
                           "用户性质", "收费方式", "传票状态", "所属总表", "所属账本", "账本序号", "水表口径", "最小需量",
                           "开户费用", "材料费用", "其他费用", "水表编号", "施工日期", "归档日期"});
        BulkInsert people(db, QStringLiteral("H_用户信息"),
                          {"用户编号", "户主姓名", "联系人", "联系电话", "家庭住址", "安装日期"});
        BulkInsert reading(db, QStringLiteral("G_抄表信息"),
                           {"用户编号", "水表编号", "用水性质", "用户性质", "最小需量", "总表名称", "所属账本", "本组序号",
                            "收费方式", "用户状态"});
        BulkInsert carried(db, QStringLiteral("K_水表示数"),
                           {"用户编号", "水表编号", "水表示数", "累积欠费", "贴补水量", "贴补核减", "抄表时间", "抄表计划"});
        const QVariant zeroMoney = Decimal().toVariant(2);
        int c = 0;
        for (int m = 0; m < masters; ++m) {
            const int begin = c;
            // Integer shares keep block sizes within one of each other: 200 customers over 2
            // masters give 0 to 99 and 100 to 199; qint64 keeps customers * (m + 1) from
            // overflowing.
            const int end = int(qint64(customers) * (m + 1) / masters);
            int book = 0, position = 0;
            for (; c < end; ++c) {
                // Spreads a block over five books: with 100 customers, 0 to 19 go to book 1 and 20
                // to 39 to book 2; with 3 customers the books are 1, 2 and 4. An empty block never
                // enters the loop, so end - begin is never zero here.
                const int due = 1 + int(qint64(c - begin) * kBooks / (end - begin));
                // The position restarts at 1 in each new book.
                if (due != book) {
                    book = due;
                    position = 0;
                }
                ++position;
                // Numbers start at 100001; the 899999 cap in fillDemoPlant keeps the last at
                // 999999, six digits.
                const QString number = QString::number(100001 + c);
                const QString meter = QStringLiteral("SB") + number;
                const QString name = personName(rng);
                const QString tel = phone(rng);
                const QString address = masterNames[m] + u("%1组%2号").arg(book).arg(position);
                const QString bookName = QString::number(book);
                const int type = pickUseType(rng);
                const bool household = type == 0;
                const int model = pickCustomerModel(rng, household);
                // Only non-households get a minimum demand: 5 to 30 in steps of 5.
                const int minimum = household ? 0 : rng.between(1, 6) * 5;
                const QString mode = u(household || rng.below(4) != 0 ? kChargeModes[0] : kChargeModes[1 + rng.below(2)]);
                const QDate installed = firstInstall.addDays(rng.below(installSpan));
                const QString date = dateText(installed);
                const QString typeName = u(kUseTypes[type].name);
                const QString kind = u(household ? "个人用户" : "单位用户");

                // The order is dated 3 to 20 days before installation, and both of its last two
                // dates are the install date.
                orders.add({QStringLiteral("KE-%1-1").arg(number), dateText(installed.addDays(-rng.between(3, 20))),
                            number, name, name, tel, address, typeName, kind, mode, QStringLiteral("6"),
                            masterNames[m], bookName, QString::number(position), u(kModels[model].name),
                            QString::number(minimum), zeroMoney, zeroMoney, zeroMoney, meter, date, date});
                people.add({number, name, name, tel, address, date});
                reading.add({number, meter, typeName, kind, minimum, masterNames[m], bookName, position, mode, u("正常")});
                // Customers' meters have no servicing reader and a largest reading of 99999,
                // against 999999 on master meters.
                meters.add({meter, u(kModels[model].name), 0, 5, date, date, money("6.00", 2), u(rng.pick(kMakers)),
                            QVariant(), u("在用"), 99999});
                // The carried reading starts at 0 to 3000, with the install month written as two
                // digits.
                carried.add({number, meter, rng.between(0, 3000), zeroMoney, 0, 0,
                             QStringLiteral("%1").arg(installed.month(), 2, 10, QLatin1Char('0')),
                             QStringLiteral("NEW")});
            }
        }
        orders.flush();
        people.flush();
        reading.flush();
        carried.flush();
    }

    // A small stock of new meters for the businesses to install.
    const int stock = std::max(20, customers / 100);
    // At least 20 stock meters, or one per hundred customers, each dated within the 60 days from
    // 2010-01-01.
    for (int i = 0; i < stock; ++i) {
        const QString date = dateText(QDate(2010, 1, 1).addDays(rng.below(60)));
        meters.add({QStringLiteral("KC%1").arg(i + 1, 6, 10, QLatin1Char('0')), u("DN15"), 0, 5, date, date,
                    money("6.00", 2), u(rng.pick(kMakers)), QVariant(), u("正品"), 99999});
    }
    meters.flush();

    // Invoice stock: a little more than one ticket per customer.
    {
        BulkInsert tickets(db, QStringLiteral("M_票据状态"), {"票据编号", "票据状态"});
        // A tenth is added, then rounded up to a whole hundred: 200 customers give 220, then 300;
        // with no customers the minimum of 100 applies.
        const qint64 count = std::max<qint64>(100, (qint64(customers) * 11 / 10 + 99) / 100 * 100);
        for (qint64 i = 0; i < count; ++i) tickets.add({QVariant(qlonglong(1000001 + i)), u("未用")});
        tickets.flush();
    }
}

}  // namespace

bool fillDemoPlant(Connection& connection, const DemoOptions& options, QString* error) {
    // Checked before any database work; the cap keeps every customer number at six digits.
    if (options.customers < 0 || options.customers > 899999 || options.masterMeters < 0) {
        if (error) *error = QStringLiteral("演示用户数须在 0 到 899999 之间");
        return false;
    }
    return connection.runStep(
        [&](Step& step) {
            // Rows in either table refuse the fill, so a partly filled plant is never topped up.
            if (step.scalar(QStringLiteral("select count(*) from H_用户信息")).toLongLong() > 0 ||
                step.scalar(QStringLiteral("select count(*) from B_用水性质")).toLongLong() > 0)
                throw DbError(QStringLiteral("该水厂数据库已有数据，不能再生成演示数据"));
            // On the server the large registers are loaded before their indexes, which are then built
            // once over the whole register rather than row by row; the step keeps it all or nothing.
            QStringList indexesAfter;
            schema::quietNotices(step);
            // On other backends the indexes stay in place and rows are indexed as they go in.
            if (connection.backend() == Backend::Postgres) {
                for (const char* name : {"F_报装申请", "H_用户信息", "G_抄表信息", "K_水表示数", "E_水表信息", "M_票据状态"}) {
                    const schema::TableDef* t = plantTable(QString::fromUtf8(name));
                    // A name missing from the schema's plant tables is skipped.
                    if (!t) continue;
                    for (const schema::IndexDef& ix : t->indexes)
                        step.exec(QStringLiteral("drop index if exists %1").arg(ix.name));
                    // The create statements are gathered before fill and run after it, within the
                    // same step.
                    indexesAfter << schema::createIndexSql(*t);
                }
            }
            fill(step, options);
            for (const QString& sql : indexesAfter) step.exec(sql);
        },
        error);
}

}  // namespace quorvel::demo
