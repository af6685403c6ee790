#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>

#include "artwork.h"

namespace {

struct AboutQt {
    QString html;
    QPixmap logo;
};

// Opens Qt's own About Qt box, reads its caption, text and logo and closes it.
AboutQt read_about_qt() {
    AboutQt about;
    QTimer::singleShot(0, [&about] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) {
            about.html = box->text() + box->informativeText();
            about.logo = box->iconPixmap();
        }
        // Whatever opened, close it so exec() below returns.
        QApplication::closeAllWindows();
    });
    QMessageBox::aboutQt(nullptr);
    return about;
}

}  // namespace

QImage about_qt_picture(QSize size) {
    const AboutQt about = read_about_qt();
    if (about.html.isEmpty() || about.logo.isNull()) return {};

    constexpr int margin = 20;
    const QSize logo = about.logo.size() / about.logo.devicePixelRatio();
    const int text_left = margin * 2 + logo.width();

    QTextDocument text;
    text.setHtml(about.html);
    text.setTextWidth(size.width() - text_left - margin);
    // The box grows to fit its text; the picture has a fixed size, so the
    // font shrinks instead until the whole text fits.
    QFont font = QApplication::font();
    for (qreal points = font.pointSizeF(); points >= 6; points -= 0.5) {
        font.setPointSizeF(points);
        text.setDefaultFont(font);
        if (text.size().height() <= size.height() - 2 * margin) break;
    }

    QImage image(size, QImage::Format_RGB32);
    image.fill(QApplication::palette().color(QPalette::Window));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRect(QPoint(margin, margin), logo), about.logo);
    p.translate(text_left, margin);
    text.drawContents(&p);
    return image;
}
