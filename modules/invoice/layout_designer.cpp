#include "layout_designer.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "quorvel/fields.h"
#include "quorvel/messages.h"
#include "quorvel/texts.h"

namespace quorvel::invoice {

namespace {

// Names a control as the windows' code and tests find it.
template <typename W>
W* named(W* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);  // Enter in a box stores nothing
    return b;
}

// The designer labels are named by the capitalised code (bzxh → Lab_Bzxh).
QString labelName(const QString& code)
{
    return QStringLiteral("Lab_") + code.left(1).toUpper() + code.mid(1);
}

// A size box's millimetres; nothing for an empty box or a size that is not one. While the clerk types the
// picture follows quietly; the refusal naming the box shows only when the value is taken (Enter, leaving it).
std::optional<int> millimetres(const QLineEdit* box, const QString& label, bool complain)
{
    const QString text = box->text();
    if (text.isEmpty())
        return std::nullopt;
    const auto mm = quorvel::fields::strictWhole(text);
    if (!mm || *mm <= 0 || *mm > 10000) {
        if (complain)
            Messages::show(QStringLiteral("提示"), quorvel::fields::rangeText(label, 1, 10000), MsgIcon::None);
        return std::nullopt;
    }
    return int(*mm);
}

}  // namespace

std::function<QString(QWidget*)>& LayoutDesigner::pictureFileChooser()
{
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        QFileDialog dialog(parent, QStringLiteral("Open picture"), QString(), QStringLiteral("JPG图片 (*.jpg)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    return chooser;
}

LayoutDesigner::LayoutDesigner(std::function<Connection*()> connection, QWidget* parent)
    : QGroupBox(parent), connection_(std::move(connection))
{
    setObjectName(QStringLiteral("sPanFrmC"));
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    auto* load = button(this, QStringLiteral("sBut_C1"), QStringLiteral("加载票样"));
    sEdit_CC = named(new QLineEdit(this), QStringLiteral("sEdit_CC"));
    sEdit_CA = named(new QLineEdit(this), QStringLiteral("sEdit_CA"));
    sEdit_CB = named(new QLineEdit(this), QStringLiteral("sEdit_CB"));
    auto* store = button(this, QStringLiteral("sBut_C2"), QStringLiteral("票据入库"));
    auto* close = button(this, QStringLiteral("sBut_C3"), QStringLiteral("关闭"));
    tools->addWidget(load);
    tools->addWidget(new QLabel(QStringLiteral("票据名称"), this));
    tools->addWidget(sEdit_CC);
    tools->addWidget(new QLabel(QStringLiteral("票据长(mm)"), this));
    tools->addWidget(sEdit_CA);
    tools->addWidget(new QLabel(QStringLiteral("票据宽(mm)"), this));
    tools->addWidget(sEdit_CB);
    tools->addWidget(store);
    tools->addWidget(close);
    tools->addStretch(1);
    layout->addLayout(tools);
    designerCanvas = new QWidget(this);
    designerCanvas->setObjectName(QStringLiteral("designerCanvas"));
    designerCanvas->installEventFilter(this);
    layout->addWidget(designerCanvas, 1);
    Img_CA = new QLabel(designerCanvas);
    Img_CA->setObjectName(QStringLiteral("Img_CA"));
    Img_CA->setScaledContents(true);
    for (int i = 0; i < kFieldCount; ++i) {
        const Field& f = fields()[i];
        auto* label = new QLabel(f.caption, designerCanvas);
        label->setObjectName(labelName(f.code));
        label->move(10 + (i % 10) * 70, 10 + (i / 10) * 24);
        label->installEventFilter(this);
        designerLabels[i] = label;
        dragged_.insert(label, label);
    }
    connect(load, &QPushButton::clicked, this, &LayoutDesigner::sBut_C1Click);
    connect(store, &QPushButton::clicked, this, &LayoutDesigner::sBut_C2Click);
    connect(close, &QPushButton::clicked, this, &LayoutDesigner::sBut_C3Click);
    connect(sEdit_CA, &QLineEdit::textChanged, this, &LayoutDesigner::sEdit_CAChange);
    connect(sEdit_CB, &QLineEdit::textChanged, this, &LayoutDesigner::sEdit_CBChange);
    connect(sEdit_CA, &QLineEdit::editingFinished, this,
            [this] { millimetres(sEdit_CA, kLengthLabel, true); });
    connect(sEdit_CB, &QLineEdit::editingFinished, this,
            [this] { millimetres(sEdit_CB, kWidthLabel, true); });
    hide();
}

void LayoutDesigner::dragWith(QLabel* label, const QString& code)
{
    const int index = fieldIndex(code);
    if (!label || index < 0)
        return;
    dragged_.insert(label, designerLabels[index]);
    label->installEventFilter(this);
}

bool LayoutDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* label = qobject_cast<QLabel*>(watched); label && dragged_.contains(label)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            LabMouseDown(label, static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            LabMouseMove(label, static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            LabMouseUp(label, static_cast<QMouseEvent*>(event));
            return true;
        default:
            break;
        }
    }
    if (watched == designerCanvas && event->type() == QEvent::Resize && pictureFillsCanvas_)
        Img_CA->setGeometry(designerCanvas->rect());
    return QGroupBox::eventFilter(watched, event);
}

void LayoutDesigner::fitPicture()
{
    if (pictureFillsCanvas_)
        Img_CA->setGeometry(designerCanvas->rect());
}

void LayoutDesigner::sBut_C1Click()
{
    const QString file = pictureFileChooser()(this);
    if (!file.isEmpty())
        loadDesignerPicture(file);
}

bool LayoutDesigner::loadDesignerPicture(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Messages::error(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes)) {
        Messages::error(QStringLiteral("JPEG error: ") + fileName);
        return false;
    }
    DesignerPictureBytes = bytes;
    Img_CA->setPixmap(QPixmap::fromImage(image));
    // A picture area already sized by the boxes takes the picture's own size until a box changes again.
    if (pictureSizedByBoxes_)
        Img_CA->resize(image.size());
    return true;
}

void LayoutDesigner::sEdit_CAChange()
{
    const auto mm = millimetres(sEdit_CA, kLengthLabel, false);
    if (!mm)
        return;
    pictureFillsCanvas_ = false;
    pictureSizedByBoxes_ = true;
    const int height = mmToPixels(*mm);
    Img_CA->setGeometry(Img_CA->x(), designerCanvas->height() / 2 - height / 2, Img_CA->width(), height);
}

void LayoutDesigner::sEdit_CBChange()
{
    const auto mm = millimetres(sEdit_CB, kWidthLabel, false);
    if (!mm)
        return;
    pictureFillsCanvas_ = false;
    pictureSizedByBoxes_ = true;
    const int width = mmToPixels(*mm);
    Img_CA->setGeometry(designerCanvas->width() / 2 - width / 2, Img_CA->y(), width, Img_CA->height());
}

void LayoutDesigner::LabMouseDown(QLabel*, QMouseEvent* event)
{
    LabelDragging = true;
    DragStartX = event->position().toPoint().x();
    DragStartY = event->position().toPoint().y();
}

void LayoutDesigner::LabMouseMove(QLabel* label, QMouseEvent* event)
{
    if (!LabelDragging)
        return;
    // A bound label outside the designer moves the designer's label of its field, not itself.
    QLabel* moved = dragged_.value(label, label);
    const QPoint at = event->position().toPoint();
    moved->move(moved->x() + at.x() - DragStartX, moved->y() + at.y() - DragStartY);
}

void LayoutDesigner::LabMouseUp(QLabel*, QMouseEvent*)
{
    LabelDragging = false;
}

void LayoutDesigner::sBut_C2Click()
{
    InvoiceLayout layout;
    layout.name = sEdit_CC->text();
    layout.picture = DesignerPictureBytes;
    for (int i = 0; i < kFieldCount; ++i)
        layout.positions[i] = designerLabels[i]->pos() - Img_CA->pos();
    Connection* connection = connection_ ? connection_() : nullptr;
    if (!connection) {
        Messages::info(QStringLiteral("提示"), QStringLiteral("你还没有登陆，请先登陆！"));
        return;
    }
    storeLayout(*connection, layout, sEdit_CA->text(), sEdit_CB->text()).show();
}

void LayoutDesigner::sBut_C3Click()
{
    hide();
}

}  // namespace quorvel::invoice
