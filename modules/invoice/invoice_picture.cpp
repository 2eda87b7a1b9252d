#include "invoice_picture.h"

namespace quorvel::invoice {

bool InvoicePicture::load(const QByteArray& bytes)
{
    QImage decoded;
    if (bytes.isEmpty() || !decoded.loadFromData(bytes))
        return false;
    bytes_ = bytes;
    image_ = decoded;
    return true;
}

void InvoicePicture::clear()
{
    bytes_.clear();
    image_ = QImage();
}

}  // namespace quorvel::invoice
