#include "glyphs.h"

#include "application.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <functional>

namespace korvan::gui {

namespace {

constexpr int kGlyphUnits = 16; // the designed pictures are 16 x 16 pixels

// The scales a desktop offers above 100 %; a scale between two is drawn from
// the next larger one, scaled down smoothly.
constexpr qreal kScales[] = {1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};

using GlyphPainter = std::function<void(QPainter&, qreal scale)>;

QIcon SharpIcon(const QString& designedPicture, const GlyphPainter& paint) {
    InitResources();
    QIcon icon(designedPicture);
    for (const qreal scale : kScales) {
        const int pixels = static_cast<int>(std::lround(kGlyphUnits * scale));
        QPixmap pixmap(pixels, pixels);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(pixels / qreal(kGlyphUnits), pixels / qreal(kGlyphUnits));
            paint(painter, scale);
        }
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// One pixel of the designed picture wide at every scale, whole pixels wide.
QPen Outline(qreal scale) {
    QPen pen(Qt::black, std::max(1.0, std::round(scale)) / scale);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The designed picture's shapes, in its pixel grid (pixel centres at .5).
void PaintOpenFolder(QPainter& painter, qreal scale) {
    painter.setPen(Outline(scale));
    const QPolygonF back({{0.5, 3.5},
                          {1.5, 2.5},
                          {4.5, 2.5},
                          {5.5, 4.5},
                          {11.5, 4.5},
                          {11.5, 6.5},
                          {4.5, 6.5},
                          {0.5, 12.5}});
    QLinearGradient backShade(0, 2, 0, 12);
    backShade.setColorAt(0, QColor(0xFF, 0xFF, 0x00));
    backShade.setColorAt(1, QColor(0xC0, 0xC0, 0x00));
    painter.setBrush(backShade);
    painter.drawPolygon(back);
    const QPolygonF front({{4.5, 6.5}, {14.5, 6.5}, {10.5, 12.5}, {0.5, 12.5}});
    painter.setBrush(QColor(0xE0, 0xC0, 0x60));
    painter.drawPolygon(front);
}

void PaintCheck(QPainter& painter, qreal /*scale*/) {
    QPen stroke(QColor(0x00, 0x80, 0x00), 2.6);
    stroke.setCapStyle(Qt::RoundCap);
    stroke.setJoinStyle(Qt::RoundJoin);
    painter.setPen(stroke);
    QPainterPath tick;
    tick.moveTo(2.8, 6.3);
    tick.lineTo(5.6, 10.0);
    tick.lineTo(12.6, 2.8);
    painter.drawPath(tick);
}

} // namespace

QIcon OpenFolderGlyph() {
    return SharpIcon(QStringLiteral(":/open_folder.xpm"), PaintOpenFolder);
}

QIcon CheckGlyph() {
    return SharpIcon(QStringLiteral(":/check.xpm"), PaintCheck);
}

} // namespace korvan::gui
