// The program's icon as the PNG that desktops look for, or the ICO that the
// Windows program file carries, made from the XPM the program itself
// carries, so that they cannot drift apart. The format follows the suffix.
//   make-icon-png korvan2csv.xpm korvan2csv.png
//   make-icon-png korvan2csv.xpm src/gui/resources/korvan2csv.ico

#include <QImage>

#include <cstdio>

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
    if (!icon.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
