#pragma once

#include <QByteArray>
#include <QImage>

#include <stdexcept>

namespace korvan::gui {

// A JPEG that cannot be decoded, or that decodes only with damage.
class EJpegError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a JPEG file held in memory at full size to RGB. Throws EJpegError.
QImage DecodeJpeg(const QByteArray& jpeg);

} // namespace korvan::gui
