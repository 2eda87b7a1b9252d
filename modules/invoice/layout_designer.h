#pragma once
// The invoice-layout designer panel (票样入库): the form's picture, its size in millimetres and the thirty
// field labels the clerk drags onto it, stored as a layout of T_票据图片. One designer, embedded by the
// invoice window and by the counter program's window.
#include <QByteArray>
#include <QGroupBox>
#include <QHash>
#include <array>
#include <functional>

#include "invoice_layout.h"

class QLabel;
class QLineEdit;
class QMouseEvent;

namespace quorvel {
class Connection;
}

namespace quorvel::invoice {

class LayoutDesigner : public QGroupBox {
    Q_OBJECT
public:
    // `connection` gives the window's connection when a layout is stored (null: not logged in).
    LayoutDesigner(std::function<Connection*()> connection, QWidget* parent);

    // The picture dialog of "加载票样" (tests replace it): a file name, empty when none was chosen.
    static std::function<QString(QWidget*)>& pictureFileChooser();

    void sBut_C1Click();    // 加载票样
    void sEdit_CAChange();  // 票据长(mm)
    void sEdit_CBChange();  // 票据宽(mm)
    void sBut_C2Click();    // 票据入库
    void sBut_C3Click();    // 关闭
    void LabMouseDown(QLabel* label, QMouseEvent* event);
    void LabMouseMove(QLabel* label, QMouseEvent* event);
    void LabMouseUp(QLabel* label, QMouseEvent* event);
    // Loads a picture file into the designer (the step after the dialog).
    bool loadDesignerPicture(const QString& fileName);
    // The panel is shown: a picture not yet sized by the boxes fills the canvas.
    void fitPicture();
    // Pressing and dragging `label` (a label outside the designer) moves the designer's label of `code`.
    void dragWith(QLabel* label, const QString& code);

    QLineEdit* sEdit_CC = nullptr;  // 票据名称
    QLineEdit* sEdit_CA = nullptr;
    QLineEdit* sEdit_CB = nullptr;
    QWidget* designerCanvas = nullptr;
    QLabel* Img_CA = nullptr;
    std::array<QLabel*, kFieldCount> designerLabels{};
    QByteArray DesignerPictureBytes;
    bool LabelDragging = false;
    int DragStartX = 0;
    int DragStartY = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<Connection*()> connection_;
    QHash<QLabel*, QLabel*> dragged_;  // a bound outside label → the designer label it moves
    bool pictureFillsCanvas_ = true;
    bool pictureSizedByBoxes_ = false;
};

}  // namespace quorvel::invoice
