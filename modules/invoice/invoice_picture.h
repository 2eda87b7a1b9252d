#pragma once
// The picture of the invoice layout applied last: the background that printing may put behind the
// printed values. Kept as the stored JPEG bytes and the decoded image, in memory only.
#include <QByteArray>
#include <QImage>

namespace quorvel::invoice {

class InvoicePicture {
public:
    // Decodes `bytes`; on failure the holder keeps what it had and returns false.
    bool load(const QByteArray& bytes);
    void clear();
    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    QImage image_;
};

}  // namespace quorvel::invoice
