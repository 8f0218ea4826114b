// make-help-picture OUTPUT.jpg: draws the help window's picture, a KORVAN
// text-mode screen with the configuration box that names the data file, and
// writes it as a baseline JFIF JPEG of 527 x 268 pixels.
//
// Needs a monospaced font with box-drawing characters (DejaVu Sans Mono).

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// The 66 cells of 8 pixels make 528, one more than the width, so the last pixel column is cut off;
// 19 rows of 14 make 266, which leaves one pixel above and one below.
constexpr int kWidth = 527;
constexpr int kHeight = 268;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 14;
constexpr int kColumns = 66;
constexpr int kRows = 19;

// The 16 colours of the text mode.
enum Colour {
    // A colour's value is its index in kPalette, so the order of the two must change together.
    Black,
    Blue,
    Green,
    Cyan,
    Red,
    Magenta,
    Brown,
    LightGray,
    DarkGray,
    LightBlue,
    LightGreen,
    LightCyan,
    LightRed,
    LightMagenta,
    Yellow,
    White
};
const QRgb kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Cell {
    QChar glyph = u' ';
    Colour foreground = LightGray;
    Colour background = Black;
};

// A grid of character cells drawn back to front: a later Put replaces the glyph and both colours
// of a cell, and nothing becomes pixels until Render.
class Screen {
public:
    Screen() : cells_(kColumns * kRows) {}

    // Clips character by character, so text may start left of the screen or run past its edge and
    // the rest still lands in the right cells. One UTF-16 unit fills one cell.
    void Put(int column, int row, const QString& text, Colour fg, Colour bg) {
        for (int i = 0; i < text.size(); ++i) {
            if (column + i >= 0 && column + i < kColumns && row >= 0 && row < kRows) {
                cells_[row * kColumns + column + i] = {text[i], fg, bg};
            }
        }
    }

    void Fill(int column, int row, int width, int height, QChar glyph, Colour fg, Colour bg) {
        for (int y = row; y < row + height; ++y) {
            Put(column, y, QString(width, glyph), fg, bg);
        }
    }

    // A framed box; double lines or single.
    void Box(int column, int row, int width, int height, bool doubleLine, Colour fg, Colour bg) {
        const QString corners = doubleLine ? QStringLiteral("╔╗╚╝") : QStringLiteral("┌┐└┘");
        const QChar horizontal = doubleLine ? u'═' : u'─';
        const QChar vertical = doubleLine ? u'║' : u'│';
        // Clears the whole area first, since the frame goes on its outermost cells; the width must
        // be at least 2 for the corners.
        Fill(column, row, width, height, u' ', fg, bg);
        Put(column, row, corners[0] + QString(width - 2, horizontal) + corners[1], fg, bg);
        Put(column, row + height - 1, corners[2] + QString(width - 2, horizontal) + corners[3], fg,
            bg);
        for (int y = row + 1; y < row + height - 1; ++y) {
            Put(column, y, QString(vertical), fg, bg);
            Put(column + width - 1, y, QString(vertical), fg, bg);
        }
    }

    // Darkens two columns at the right, starting one row down, and one row underneath, starting
    // two columns in. Shadow(1, 1, 22, 8) takes columns 23 and 24 in rows 2 to 9, and columns 3 to
    // 24 in row 9. Call it after drawing what lies beneath and before drawing what lies above.
    void Shadow(int column, int row, int width, int height) {
        for (int y = row + 1; y <= row + height; ++y) {
            for (int x = column + width; x < column + width + 2; ++x) {
                Darken(x, y);
            }
        }
        for (int x = column + 2; x < column + width + 2; ++x) {
            Darken(x, row + height);
        }
    }

    QImage Render() const {
        QImage image(kWidth, kHeight, QImage::Format_RGB888);
        image.fill(Qt::black);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setPixelSize(13);
        font.setHintingPreference(QFont::PreferFullHinting);
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        const int top = (kHeight - kRows * kCellHeight) / 2;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const Cell& cell = cells_[row * kColumns + column];
                const QRect box(column * kCellWidth, top + row * kCellHeight, kCellWidth,
                                kCellHeight);
                painter.fillRect(box, QColor(kPalette[cell.background]));
                painter.setPen(QColor(kPalette[cell.foreground]));
                // Each glyph is centred in its own cell, so the columns stay aligned whatever
                // advance width the font has.
                painter.drawText(box, Qt::AlignCenter, QString(cell.glyph));
            }
        }
        return image;
    }

private:
    // Keeps the glyph, so what lies beneath shows through. Darkening a cell twice, as happens
    // where Shadow's two strips meet, changes nothing more.
    void Darken(int column, int row) {
        if (column < kColumns && row < kRows) {
            Cell& cell = cells_[row * kColumns + column];
            cell.background = Black;
            cell.foreground = DarkGray;
        }
    }

    std::vector<Cell> cells_;
};

Screen DrawKorvanScreen() {
    Screen screen;
    // Desktop and menu bar.
    screen.Fill(0, 0, kColumns, kRows, u'░', Blue, LightGray);
    screen.Put(0, 0, QString(kColumns, u' '), Black, LightGray);
    screen.Put(1, 0, QStringLiteral(" Sprzedaż "), White, Black);
    screen.Put(12, 0, QStringLiteral("Zakupy   Magazyn   Kasa   Kartoteki   Narzędzia"), Black,
               LightGray);

    // The SPRZEDAŻ menu and the FAKTURY VAT menu opened from it.
    screen.Box(1, 1, 22, 8, false, Black, Cyan);
    const char* const sales[] = {"Faktury VAT", "Rachunki",    "Faktury korygujące",
                                 "Paragony",    "Zestawienia", "Kontrahenci"};
    for (int i = 0; i < 6; ++i) {
        screen.Put(3, 2 + i, QString::fromUtf8(sales[i]), Black, Cyan);
    }
    // Twenty characters fill the inside of the 22-wide box, columns 2 to 21; the leading blank
    // puts the label exactly over the one at column 3.
    screen.Put(2, 2, QStringLiteral(" Faktury VAT        "), White, Black);
    screen.Shadow(1, 1, 22, 8);

    // Overlaps the first menu and its shadow, so it has to come after both.
    screen.Box(5, 4, 20, 8, false, Black, Cyan);
    const char* const invoices[] = {"Wystawianie", "Przeglądanie", "Wydruk",
                                    "Archiwum",    "Usuwanie",     "Konfiguracja"};
    for (int i = 0; i < 6; ++i) {
        screen.Put(7, 5 + i, QString::fromUtf8(invoices[i]), Black, Cyan);
    }
    screen.Put(6, 10, QStringLiteral(" Konfiguracja     "), White, Black);
    screen.Shadow(5, 4, 20, 8);

    // The configuration box.
    constexpr int left = 17;
    // The box takes columns 17 to 62 and rows 3 to 16; its shadow ends at column 64 and row 17,
    // just above the bottom line.
    constexpr int top = 3;
    constexpr int width = 46;
    constexpr int height = 14;
    screen.Box(left, top, width, height, true, White, Blue);
    screen.Put(left + 1, top + 1, QString(width - 2, u' '), Black, White);
    const QString title = QStringLiteral("Faktury VAT : Konfiguracja");
    screen.Put(left + (width - title.size()) / 2, top + 1, title, Black, White);
    screen.Put(left, top + 2, QStringLiteral("╟") + QString(width - 2, u'─') + u'╢', White, Blue);

    struct Setting {
        const char* label;
        const char* value;
        // Counts the leading blank too, so it must exceed the value's length by at least one.
        int fieldWidth;
    };
    const Setting settings[] = {
        {"Bieżący numer faktury", "185", 8},     {"Przyrostek numeru", "/SPR", 8},
        {"Drukować kopię faktury?", "NIE", 5},   {"Pytać o sposób zapłaty?", "NIE", 5},
        {"Sterownik drukarki", "EPSON.DRV", 14}, {"Nazwa zbioru danych", "FAKT2007.REK", 14},
    };
    for (int i = 0; i < 6; ++i) {
        const int row = top + 4 + i;
        screen.Put(left + 2, row, QString::fromUtf8(settings[i].label), Yellow, Blue);
        screen.Put(left + 27, row, QStringLiteral(":"), White, Blue);
        const QString value = QString::fromUtf8(settings[i].value);
        // Pads the value to its field: "185" in 8 cells becomes one blank, three digits and 8 - 3
        // - 1 = 4 blanks. The last setting, the data file's name, gets a lighter field.
        screen.Put(left + 29, row,
                   u' ' + value + QString(settings[i].fieldWidth - value.size() - 1, u' '), Black,
                   i == 5 ? LightCyan : Cyan);
    }
    const QString button = QStringLiteral("  Zatwierdź  ");
    const int buttonLeft = left + (width - button.size()) / 2;
    screen.Put(buttonLeft, top + 11, button, White, Green);
    // Half blocks, moved one cell to the right, make a shadow half a cell high.
    screen.Put(buttonLeft + 1, top + 12, QString(button.size(), u'▀'), Black, Blue);
    screen.Put(buttonLeft + button.size(), top + 11, QStringLiteral("▄"), Black, Blue);
    screen.Shadow(left, top, width, height);

    screen.Put(0, kRows - 1, QString(kColumns, u' '), Black, LightGray);
    screen.Put(1, kRows - 1, QStringLiteral("F1 Pomoc  Esc Wyjście  Enter Zatwierdź"), Black,
               LightGray);
    return screen;
}

// Expects three bytes per pixel, as Render's RGB888 gives. The standard error manager prints a
// fatal libjpeg error and exits the process, so false means a failed open or close.
bool WriteJpeg(const QImage& image, const char* name) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) {
        return false;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // Set before jpeg_create_compress, which may itself have an error to report.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Depends on in_color_space, so that is set before it; it also resets the quality, so that is
    // set after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // QImage pads its rows to 4 bytes (1581 to 1584 here), so they are handed over one by one.
        auto* row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Closing flushes what is still buffered, so a late write error counts as failure too.
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-help-picture OUTPUT.jpg\n");
        return 64;
    }
    // Fonts and text painting need the application object, so it is created before Render runs.
    QGuiApplication app(argc, argv);
    const QImage picture = DrawKorvanScreen().Render();
    if (!WriteJpeg(picture, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
