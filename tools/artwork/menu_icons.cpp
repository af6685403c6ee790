#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "artwork.h"

namespace {

const QColor kInk(0x40, 0x40, 0x40);
const QColor kEmblem(0x2d, 0x2d, 0x2d);

// Two-pixel strokes on whole pixels stay sharp at 32 px.
QPen ink_pen(qreal width = 2) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QPointF polar(QPointF centre, qreal radius, qreal degrees) {
    const qreal a = qDegreesToRadians(degrees);
    return centre + QPointF(radius * qCos(a), radius * qSin(a));
}

void paint_emblem_disc(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kEmblem);
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
}

}  // namespace

void paint_gear(QPainter& p) {
    const QPointF centre(24, 24);
    constexpr int teeth = 8;
    constexpr qreal tip = 20.5;
    constexpr qreal root = 15.5;
    // Half-widths in degrees: teeth narrow towards the tip.
    constexpr qreal tip_half = 8;
    constexpr qreal root_half = 12;
    QPolygonF outline;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * 360.0 / teeth;
        outline << polar(centre, root, a - root_half) << polar(centre, tip, a - tip_half)
                << polar(centre, tip, a + tip_half) << polar(centre, root, a + root_half);
    }
    p.setPen(ink_pen(2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(outline);
    p.drawEllipse(centre, 6, 6);
}

void paint_switch_source(QPainter& p) {
    p.setPen(ink_pen());
    const QPointF right_arrow[] = {{21, 6}, {26, 11}, {21, 16}};
    const QPointF left_arrow[] = {{11, 16}, {6, 21}, {11, 26}};
    p.drawLine(QPointF(6, 11), QPointF(26, 11));
    p.drawPolyline(right_arrow, 3);
    p.drawLine(QPointF(26, 21), QPointF(6, 21));
    p.drawPolyline(left_arrow, 3);
}

void paint_snowball(QPainter& p) {
    paint_emblem_disc(p);
    const QPointF centre(16, 16);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int arm = 0; arm < 6; ++arm) {
        const qreal a = arm * 60.0 - 90;
        const QPointF fork = polar(centre, 5.5, a);
        p.drawLine(centre, polar(centre, 9, a));
        p.drawLine(fork, fork + polar({}, 3, a - 45));
        p.drawLine(fork, fork + polar({}, 3, a + 45));
    }
}

void paint_sina(QPainter& p) {
    paint_emblem_disc(p);
    QPainterPath eye;
    eye.moveTo(5.5, 16);
    eye.quadTo(16, 5, 26.5, 16);
    eye.quadTo(16, 27, 5.5, 16);
    p.fillPath(eye, Qt::white);
    p.setBrush(kEmblem);
    p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(17.6, 14.4), 1.4, 1.4);
}

void paint_open_license(QPainter& p) {
    p.setPen(ink_pen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
    const QPointF check[] = {{10, 16.5}, {14.5, 21}, {22.5, 12}};
    p.setPen(ink_pen(2.5));
    p.drawPolyline(check, 3);
}

void paint_quit(QPainter& p) {
    p.setPen(ink_pen(2.5));
    // Qt angles run counter-clockwise from three o'clock in 1/16 degree;
    // the ring leaves an 80 degree gap at the top for the stroke.
    p.drawArc(QRectF(6, 7, 20, 20), 130 * 16, 280 * 16);
    p.drawLine(QPointF(16, 4.5), QPointF(16, 15));
}

void paint_red_dot(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0x22, 0x2d));
    p.drawEllipse(QPointF(62, 14), 12, 12);
}

void paint_question(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90, 0x93, 0x99));
    p.drawEllipse(QPointF(10, 10), 9, 9);

    QPainterPath hook;
    const QRectF bowl(7, 4.6, 6, 6);
    hook.arcMoveTo(bowl, 160);
    hook.arcTo(bowl, 160, -220);
    hook.quadTo(10, 10.4, 10, 12.2);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(10, 15), 1.2, 1.2);
}
