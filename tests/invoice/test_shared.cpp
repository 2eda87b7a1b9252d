#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlField>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "amount_capitals.h"
#include "db_fixture.h"
#include "invoice_layout.h"
#include "invoice_ticket.h"
#include "jpeg.h"
#include "ticket_printer.h"

using namespace quorvel;
using namespace quorvel::invoice;
using namespace quorvel::test;

namespace {

InvoiceLayout sampleLayout(const QString& name)
{
    InvoiceLayout layout;
    layout.name = name;
    layout.picture = jpeg();
    for (int i = 0; i < kFieldCount; ++i)
        layout.positions[i] = QPoint(10 * i - 10, 20 + i);
    return layout;
}

TEST(AmountInCapitals, CellsFromTheRight)
{
    struct Case {
        const char* amount;
        const char* w;
        const char* q;
        const char* b;
        const char* s;
        const char* g;
    };
    const Case cases[] = {
        {"1234", "￥", "壹", "贰", "叁", "肆"},
        {"7", "", "", "", "￥", "柒"},
        {"50000", "￥伍", "零", "零", "零", "零"},
        {"1234567", "￥壹贰叁", "肆", "伍", "陆", "柒"},
        {"0", "", "", "", "￥", "零"},
        {"89", "", "", "￥", "捌", "玖"},
        {"600", "", "￥", "陆", "零", "零"},
        {"", "", "", "", "", ""},
        {"-3", "", "", "￥", "-", "叁"},
    };
    for (const Case& c : cases) {
        const AmountCells cells = FillAmountInCapitals(QString::fromUtf8(c.amount));
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(cells.w, QString::fromUtf8(c.w));
        EXPECT_EQ(cells.q, QString::fromUtf8(c.q));
        EXPECT_EQ(cells.b, QString::fromUtf8(c.b));
        EXPECT_EQ(cells.s, QString::fromUtf8(c.s));
        EXPECT_EQ(cells.g, QString::fromUtf8(c.g));
        EXPECT_EQ(cells.j, QStringLiteral("零"));
        EXPECT_EQ(cells.f, QStringLiteral("零"));
    }
    EXPECT_EQ(amountLabel(QStringLiteral("1234")), QStringLiteral("1234.00"));
}

TEST(InvoiceLayoutRules, PixelsAndFields)
{
    EXPECT_EQ(mmToPixels(100), 378);
    EXPECT_EQ(mmToPixels(200), 756);
    EXPECT_EQ(mmToPixels(5), 18);
    EXPECT_EQ(fields().size(), 30u);
    EXPECT_EQ(fields()[0].code, QStringLiteral("bzxh"));
    EXPECT_EQ(fields()[29].code, QStringLiteral("zprq"));
    EXPECT_EQ(fields()[fieldIndex(QStringLiteral("znj"))].previewCaption, QStringLiteral("滞纳金 "));
    EXPECT_EQ(fieldIndex(QStringLiteral("nope")), -1);
}

class LayoutStore : public DbTest {};

TEST_P(LayoutStore, StoresLoadsAndRefuses)
{
    InvoiceLayout layout = sampleLayout(QStringLiteral("票样 "));
    InvoiceLayout noPicture = layout;
    noPicture.picture.clear();
    struct Case {
        InvoiceLayout layout;
        QString length, width, text;
    };
    InvoiceLayout unnamed = layout;
    unnamed.name.clear();
    const Case refusals[] = {
        {noPicture, "100", "200", "请先加载图片，然后再保存入库!"},
        {unnamed, "100", "200", "你还没有设在票据名称，然后再保存入库!"},
        {layout, "", "200", "请先设在票据大小，然后再保存入库!"},
        {layout, "100", "", "请先设在票据大小，然后再保存入库!"},
        {layout, "1x", "200", "票据长(mm)必须是1到10000之间的整数！"},
        {layout, "100", "-5", "票据宽(mm)必须是1到10000之间的整数！"},
        {layout, "100", "0", "票据宽(mm)必须是1到10000之间的整数！"},
    };
    for (const Case& c : refusals) {
        const Outcome out = storeLayout(conn(), c.layout, c.length, c.width);
        EXPECT_EQ(out.kind, Outcome::Kind::Refused);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.caption, QStringLiteral("提示"));
        EXPECT_EQ(out.icon, MsgIcon::None);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_票据图片")).toInt(), 0);

    ASSERT_TRUE(storeLayout(conn(), layout, QStringLiteral("100"), QStringLiteral("200")).done());
    const Outcome twice = storeLayout(conn(), layout, QStringLiteral("100"), QStringLiteral("200"));
    EXPECT_EQ(twice.text, QStringLiteral("该票据名称已经存在，请检查好后再设置!"));
    EXPECT_EQ(layoutNames(conn()), QStringList{QStringLiteral("票样 ")});

    // The name is matched untrimmed.
    EXPECT_FALSE(loadLayout(conn(), QStringLiteral("票样")).has_value());
    const auto loaded = loadLayout(conn(), QStringLiteral("票样 "));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->picture, layout.picture);
    EXPECT_EQ(loaded->lengthMm, 100);
    EXPECT_EQ(loaded->widthMm, 200);
    EXPECT_EQ(loaded->position(QStringLiteral("bzxh")), QPoint(-10, 20));
    EXPECT_EQ(loaded->position(QStringLiteral("zprq")), QPoint(280, 49));

    // Only the row that still holds the layout shown goes.
    ASSERT_TRUE(deleteLayout(conn(), loaded->id, QStringLiteral("票样")).done());
    EXPECT_EQ(layoutNames(conn()), QStringList{QStringLiteral("票样 ")});
    ASSERT_TRUE(deleteLayout(conn(), loaded->id, loaded->name).done());
    EXPECT_TRUE(layoutNames(conn()).isEmpty());
}

TEST_P(LayoutStore, ApplyingPutsPictureSizeAndPlaces)
{
    InvoicePicture picture;
    TicketLayout ticket;
    EXPECT_EQ(ticket.pixelSize(), QSize(388, 320));  // the form's 102.7 × 84.9 mm
    InvoiceLayout layout = sampleLayout(QStringLiteral("A"));
    layout.lengthMm = 100;
    layout.widthMm = 200;
    ASSERT_TRUE(applyLayout(layout, picture, ticket));
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.image().size(), QSize(40, 20));
    EXPECT_EQ(ticket.pixelSize(), QSize(756, 378));
    EXPECT_EQ(ticket.position(QStringLiteral("bzxh")), QPoint(-10, 20));

    // An unreadable picture changes nothing.
    InvoiceLayout broken = sampleLayout(QStringLiteral("B"));
    broken.picture = QByteArray("not a jpeg");
    broken.lengthMm = 10;
    EXPECT_FALSE(applyLayout(broken, picture, ticket));
    EXPECT_EQ(ticket.pixelSize(), QSize(756, 378));
    EXPECT_EQ(picture.image().size(), QSize(40, 20));
}

TEST_P(LayoutStore, TicketValuesAndPaintingAndPdf)
{
    sql(QStringLiteral("create table tv (用户编号 varchar(16), 开票金额 numeric(19,0), 管理人员 varchar(16), "
                       "滞纳金 numeric(19,2))"));
    sql(QStringLiteral("insert into tv values ('100001', 1234, '老王', 2.5)"));
    QSqlQuery q = conn().exec(QStringLiteral("select * from tv"));
    ASSERT_TRUE(q.next());
    const TicketValues values = ticketValues(q.record(), QStringLiteral("张三"), QDate(2010, 5, 20));
    EXPECT_EQ(values.value(QStringLiteral("yhbh")), QStringLiteral("100001"));
    EXPECT_EQ(values.value(QStringLiteral("je")), QStringLiteral("1234.00"));
    EXPECT_EQ(values.value(QStringLiteral("w")), QStringLiteral("￥"));
    EXPECT_EQ(values.value(QStringLiteral("g")), QStringLiteral("肆"));
    EXPECT_EQ(values.value(QStringLiteral("j")), QStringLiteral("零"));
    EXPECT_EQ(values.value(QStringLiteral("sfr")), QStringLiteral("老王"));
    EXPECT_EQ(values.value(QStringLiteral("zpr")), QStringLiteral("张三"));
    EXPECT_EQ(values.value(QStringLiteral("zprq")), QStringLiteral("2010-05-20"));
    EXPECT_EQ(values.value(QStringLiteral("znj")), QStringLiteral("2.50"));

    // The background covers the page; values are painted over it.
    TicketLayout ticket;
    ticket.lengthMm = 50;
    ticket.widthMm = 100;
    for (auto& p : ticket.positions)
        p = QPoint(5, 5);
    QImage page(ticket.pixelSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        paintTicket(painter, ticket, values, red);
    }
    EXPECT_EQ(page.pixelColor(page.width() - 2, page.height() - 2), QColor(Qt::red));
    QImage plain(ticket.pixelSize(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        paintTicket(painter, ticket, values);
    }
    EXPECT_EQ(plain.pixelColor(plain.width() - 2, plain.height() - 2), QColor(Qt::white));
    bool inked = false;
    for (int x = 5; x < 60 && !inked; ++x)
        for (int y = 5; y < 20 && !inked; ++y)
            inked = plain.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);

    // No printer: the ticket goes to a PDF file.
    const QString pdf = home() + QStringLiteral("/prints/t.pdf");
    const auto previous = setPrintTargetChooser([&](const QString&) { return PrintTarget{QString(), pdf}; });
    PrintTarget target;
    QString error;
    EXPECT_TRUE(printTicket(ticket, values, QImage(), &target, &error)) << error.toStdString();
    setPrintTargetChooser(previous);
    EXPECT_TRUE(target.isPdf());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(pdfNotice(pdf).endsWith(pdf));
    EXPECT_TRUE(newPdfPath(QStringLiteral("invoice")).startsWith(home() + QStringLiteral("/prints/invoice-")));
}

// A ticket's PDF painted off the printer support, on a worker thread, is the page a printer's PDF job
// gives: the same page box and the same drawing (the text at the same places, the picture over the page).
TEST(TicketPdf, SamePageAsThePrintersPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TicketLayout ticket;
    for (int i = 0; i < kFieldCount; ++i)
        ticket.positions[i] = QPoint(12 * i, 9 * i);
    TicketValues values;
    for (const Field& f : fields())
        values.insert(f.code, f.caption + QStringLiteral(" 1234.50"));
    QImage background(8, 8, QImage::Format_RGB32);
    background.fill(Qt::blue);

    const QString viaPrinter = dir.filePath(QStringLiteral("printer.pdf"));
    PrintJob job(QStringLiteral("invoice"), ticketPageSize(ticket));
    ASSERT_TRUE(job.begin(PrintTarget{QString(), viaPrinter})) << job.error().toStdString();
    paintTicket(job.painter(), ticket, values, background);
    ASSERT_TRUE(job.finish());
    // Painted on a thread of its own, as a run's tickets are.
    const QString viaWriter = dir.filePath(QStringLiteral("writer.pdf"));
    QString error;
    bool written = false;
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { written = printTicketTo(PrintTarget{QString(), viaWriter}, ticket, values, background, &error); }));
    worker->start();
    worker->wait();
    ASSERT_TRUE(written) << error.toStdString();

    // Byte for byte, but for the time of writing.
    auto document = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        static const QRegularExpression stamp(QStringLiteral("/CreationDate \\(D:[0-9]+"));
        return QString::fromLatin1(file.readAll()).replace(stamp, QString());
    };
    const QString printed = document(viaPrinter);
    EXPECT_TRUE(printed.contains(QStringLiteral("/MediaBox [0 0 291.000000 241.000000]")));  // 102.7 × 84.9 mm
    EXPECT_TRUE(document(viaWriter) == printed);  // (not printed: a binary file)
}

QUORVEL_DB_TEST(LayoutStore);

}  // namespace
