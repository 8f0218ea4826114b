// The program's icon as the PNG that desktops look for, or the ICO that the
// Windows program file carries, made from the XPM the program itself
// carries, so that they cannot drift apart. The format follows the suffix.
//   make-icon-png korvan2csv.xpm korvan2csv.png
//   make-icon-png korvan2csv.xpm src/gui/resources/korvan2csv.ico
//
// The ICO holds every size Windows asks for, from the small icons of a list
// at 100 % to the Start menu's tiles at 200 % and Explorer's largest view.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <array>
#include <cstdio>

namespace {

constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 256};

// The pixel art at a size of its own: grown by whole pixels to at least that
// size, then averaged down to it, so that no edge is smeared by more than one
// pixel and the 32-pixel original stays as it is.
QImage AtSize(const QImage& icon, int size) {
    const int factor = (size + icon.width() - 1) / icon.width();
    const QImage grown =
        icon.scaled(icon.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (grown.width() == size) {
        return grown;
    }
    return grown.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One image as an ICO entry holds it: a PNG for the largest (as Windows
// itself stores it), Qt's own ICO bitmap for the rest.
QByteArray EntryData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.width() >= 256) {
        image.save(&buffer, "PNG");
        return bytes;
    }
    image.save(&buffer, "ICO");
    constexpr int kSingleImageHeader = 6 + 16;
    return bytes.mid(kSingleImageHeader);
}

template <typename T> void Append(QByteArray& out, T value) {
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray IconFile(const QImage& icon) {
    QByteArray header;
    QByteArray data;
    Append<quint16>(header, 0);
    Append<quint16>(header, 1); // an icon
    Append<quint16>(header, kIconSizes.size());
    const int dataStart = 6 + 16 * static_cast<int>(kIconSizes.size());
    for (const int size : kIconSizes) {
        const QByteArray entry =
            EntryData(AtSize(icon, size).convertToFormat(QImage::Format_ARGB32));
        header.append(static_cast<char>(size & 0xFF)); // 0 means 256
        header.append(static_cast<char>(size & 0xFF));
        header.append('\0'); // no palette
        header.append('\0');
        Append<quint16>(header, 1);  // planes
        Append<quint16>(header, 32); // bits per pixel
        Append<quint32>(header, entry.size());
        Append<quint32>(header, dataStart + data.size());
        data.append(entry);
    }
    return header + data;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-icon-png ICON.xpm ICON.png|ICON.ico\n");
        return 2;
    }
    const QImage icon(QString::fromLocal8Bit(argv[1]));
    if (icon.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    bool written = false;
    if (output.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive)) {
        QFile file(output);
        written = file.open(QIODevice::WriteOnly) && file.write(IconFile(icon)) >= 0;
    } else {
        written = icon.save(output);
    }
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
