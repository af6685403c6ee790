#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include "artwork.h"

namespace {

struct Slab {
    qreal centre_y;
    QColor top;
    QColor side;
    QColor rim;  // keeps a white top visible on a light background
};

// The square seen from an angle: turned 45 degrees, then flattened.
QTransform isometric(qreal centre_y) {
    QTransform t;
    t.translate(64, centre_y);
    t.scale(1, 0.56);
    t.rotate(45);
    return t;
}

QPainterPath rounded_square() {
    QPainterPath path;
    path.addRoundedRect(QRectF(-38, -38, 76, 76), 14, 14);
    return path;
}

void paint_slab(QPainter& p, const Slab& slab) {
    constexpr qreal thickness = 9;
    const QPainterPath top = isometric(slab.centre_y).map(rounded_square());
    const QRectF bounds = top.boundingRect();
    // The rounded corners are vertical at the far left and right, so a band
    // between the top and its shifted copy closes the side without a seam.
    QPainterPath side = top.translated(0, thickness);
    side.addRect(QRectF(bounds.left(), slab.centre_y, bounds.width(), thickness));
    p.fillPath(side.simplified(), slab.side);
    p.setPen(slab.rim.isValid() ? QPen(slab.rim, 3) : QPen(Qt::NoPen));
    p.setBrush(slab.top);
    p.drawPath(top);
}

}  // namespace

void paint_program_icon(QPainter& p) {
    const QColor pink(0xf0, 0x62, 0x92);
    const QColor pink_side(0xc2, 0x18, 0x5b);
    const QColor blue(0x42, 0xa5, 0xf5);
    const QColor blue_side(0x15, 0x65, 0xc0);
    const Slab slabs[] = {
        {82, pink, pink_side, {}},
        {62, blue, blue_side, {}},
        {42, Qt::white, QColor(0x90, 0xa4, 0xae), QColor(0xb0, 0xbe, 0xc5)},
    };
    for (const Slab& slab : slabs) paint_slab(p, slab);

    const QTransform surface = isometric(42);
    const struct {
        QPointF at;
        QColor colour;
    } dots[] = {{{-14, 14}, blue}, {{14, -14}, pink}};
    for (const auto& dot : dots) {
        QPainterPath disc;
        disc.addEllipse(dot.at, 10.5, 10.5);
        p.fillPath(surface.map(disc), dot.colour);
    }
}
