#include "invoice_layout.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "quorvel/fields.h"
#include "quorvel/connection.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

namespace {

const QString kTip = QStringLiteral("提示");

QString positionColumns()
{
    QStringList cols;
    for (const Field& f : fields())
        cols << f.code + QStringLiteral("_x") << f.code + QStringLiteral("_y");
    return cols.join(QLatin1Char(','));
}


}  // namespace

const std::array<Field, kFieldCount>& fields()
{
    static const std::array<Field, kFieldCount> all = [] {
        struct Raw {
            const char* code;
            const char* caption;
            const char* preview;
            const char* column;
        };
        static const Raw raw[kFieldCount] = {
            {"bzxh", "本组序号", "本组序号", "本组序号"}, {"yhbh", "用户编号", "用户编号", "用户编号"},
            {"zbmc", "总表名称", "总表名称", "所属总表"}, {"sjkd", "时间跨度", "时间跨度", "时间跨度"},
            {"name", "用户姓名", "用户姓名", "用户姓名"}, {"rlsf", "容量水费", "容量水费", "容量水费"},
            {"sbh", "水表号", "水表号", "水表编号"},      {"zxxl", "最小需量", "最小需量", "最小需量"},
            {"byss", "本月示数", "本月示数", "本期示数"}, {"syss", "上月示数", "上月示数", "上期示数"},
            {"cbsf", "抄表水费", "抄表水费", "抄表水费"}, {"znj", "滞纳金", "滞纳金 ", "滞纳金"},
            {"sl", "使用水量", "使用水量", "抄表水量"},   {"dj", "用水单价", "用水单价", "水费单价"},
            {"je", "水费金额", "水费金额", "开票金额"},   {"sqqf", "上期欠费", "上期欠费", "上期欠费"},
            {"bqqf", "本期欠费", "本期欠费", "累积欠费"}, {"pwsf", "排污水费", "排污水费", "排污水费"},
            {"szyf", "水资源费", "水资源费", "水资源费"}, {"w", "万", "万", ""},
            {"q", "千", "千", ""},                        {"b", "百", "百", ""},
            {"s", "十", "十", ""},                        {"g", "元", "元", ""},
            {"j", "角", "角", ""},                        {"f", "分", "分", ""},
            {"zpr", "制票人", "制票人", ""},              {"sfr", "收费人", "收费人", "管理人员"},
            {"bxdh", "报修电话", "报修电话", "报修电话"}, {"zprq", "制票日期", "制票日期", ""},
        };
        std::array<Field, kFieldCount> out;
        for (int i = 0; i < kFieldCount; ++i)
            out[i] = Field{QString::fromLatin1(raw[i].code), QString::fromUtf8(raw[i].caption),
                           QString::fromUtf8(raw[i].preview), QString::fromUtf8(raw[i].column)};
        return out;
    }();
    return all;
}

int fieldIndex(const QString& code)
{
    const auto& all = fields();
    for (int i = 0; i < kFieldCount; ++i)
        if (all[i].code == code)
            return i;
    return -1;
}

int mmToPixels(int mm)
{
    return mm * 378 / 100;
}

QPoint InvoiceLayout::position(const QString& code) const
{
    const int i = fieldIndex(code);
    return i < 0 ? QPoint() : positions[i];
}

QStringList layoutNames(Connection& connection)
{
    QStringList names;
    QSqlQuery q = connection.exec(QStringLiteral("select 票据名称 from T_票据图片 order by id"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

std::optional<InvoiceLayout> loadLayout(Connection& connection, const QString& name)
{
    QSqlQuery q = connection.exec(
        QStringLiteral("select id,票据名称,图片,长,宽,%1 from T_票据图片 where 票据名称=? order by id").arg(positionColumns()),
        {name});
    if (!q.next())
        return std::nullopt;
    InvoiceLayout layout;
    layout.id = q.value(0);
    layout.name = q.value(1).toString();
    layout.picture = q.value(2).toByteArray();
    layout.lengthMm = q.value(3).toInt();
    layout.widthMm = q.value(4).toInt();
    for (int i = 0; i < kFieldCount; ++i)
        layout.positions[i] = QPoint(q.value(5 + 2 * i).toInt(), q.value(6 + 2 * i).toInt());
    return layout;
}

Outcome storeLayout(Connection& connection, const InvoiceLayout& layout, const QString& lengthText,
                    const QString& widthText)
{
    if (layout.picture.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请先加载图片，然后再保存入库!"));
    if (layout.name.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("你还没有设在票据名称，然后再保存入库!"));
    try {
        if (connection.exec(QStringLiteral("select id from T_票据图片 where 票据名称=?"), {layout.name}).next())
            return Outcome::refused(kTip, QStringLiteral("该票据名称已经存在，请检查好后再设置!"));
    } catch (const std::exception& e) {
        return Outcome::failed(QString::fromUtf8(e.what()));
    }
    if (lengthText.isEmpty() || widthText.isEmpty())
        return Outcome::refused(kTip, QStringLiteral("请先设在票据大小，然后再保存入库!"));
    // The sizes are millimetres of paper: whole and positive.
    const auto length = quorvel::fields::strictWhole(lengthText);
    const auto width = quorvel::fields::strictWhole(widthText);
    if (!length || *length <= 0 || *length > 10000)
        return Outcome::refused(kTip, quorvel::fields::rangeText(kLengthLabel, 1, 10000));
    if (!width || *width <= 0 || *width > 10000)
        return Outcome::refused(kTip, quorvel::fields::rangeText(kWidthLabel, 1, 10000));

    QVariantList values{layout.name, layout.picture, *length, *width};
    for (const QPoint& p : layout.positions)
        values << p.x() << p.y();
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return runRefusable(connection, [&](Step& step) {
            // The name is tested again inside the transaction, with the table held on the server, so two
            // desks cannot store the same name.
            if (connection.backend() == Backend::Postgres)
                step.exec(QStringLiteral("lock table T_票据图片 in exclusive mode"));
            if (step.exec(QStringLiteral("select id from T_票据图片 where 票据名称=?"), {layout.name}).next())
                throw Refusal(Outcome::refused(kTip, QStringLiteral("该票据名称已经存在，请检查好后再设置!")));
            step.exec(QStringLiteral("insert into T_票据图片(票据名称,图片,长,宽,%1) values(%2)")
                          .arg(positionColumns(), marks.join(QLatin1Char(','))),
                      values);
        });
}

Outcome deleteLayout(Connection& connection, const QVariant& id, const QString& name)
{
    if (!id.isValid() || id.isNull())
        return Outcome::ok();
    QString error;
    if (!connection.runStep(
            [&](Step& step) { step.exec(QStringLiteral("delete from T_票据图片 where id=? and 票据名称=?"), {id, name}); },
            &error))
        return Outcome::failed(error);
    return Outcome::ok();
}

}  // namespace quorvel::invoice
