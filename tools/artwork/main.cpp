// Paints the program's images into the directory given as the first
// argument, and the Windows program's icon into the file given as the second.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "artwork.h"

namespace {

struct Artwork {
    const char* file;
    int size;  // pixels of the written square image
    int grid;  // side of the painter's design grid
    void (*paint)(QPainter&);
};

const Artwork kArtwork[] = {
    {"lined_up_32px.png", 32, 128, paint_program_icon},
    {"microscope.ico", 128, 128, paint_program_icon},
    {"setting.png", 48, 48, paint_gear},
    {"switch_source.png", 32, 32, paint_switch_source},
    {"snowball.png", 32, 32, paint_snowball},
    {"sina.png", 32, 32, paint_sina},
    {"open_license.png", 32, 32, paint_open_license},
    {"quit.png", 32, 32, paint_quit},
    {"little_red_dot.png", 76, 76, paint_red_dot},
    {"question.png", 20, 20, paint_question},
};

// The sizes Explorer, the taskbar and the Start menu ask the exe for.
const int kProgramIconSizes[] = {16, 24, 32, 48, 256};

QImage render(const Artwork& art) {
    QImage image(art.size, art.size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(qreal(art.size) / art.grid, qreal(art.size) / art.grid);
    art.paint(p);
    return image;
}

bool save(const QImage& image, const QDir& dir, const char* file) {
    const QString path = dir.filePath(QString::fromLatin1(file));
    if (image.save(path)) return true;
    std::fprintf(stderr, "artwork: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: artwork OUTPUT_DIR PROGRAM_ICO\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "artwork: no directory %s\n", argv[1]);
        return 2;
    }

    bool ok = true;
    for (const Artwork& art : kArtwork) ok = save(render(art), dir, art.file) && ok;

    QVector<QImage> icons;
    for (int size : kProgramIconSizes) icons.append(render({nullptr, size, 128, paint_program_icon}));
    if (!save_ico(icons, QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "artwork: cannot write %s\n", argv[2]);
        ok = false;
    }

    const QImage about = about_qt_picture(QSize(583, 486));
    if (about.isNull()) {
        std::fprintf(stderr, "artwork: Qt's About Qt box could not be read\n");
        return 1;
    }
    ok = save(about, dir, "about_qt.png") && ok;
    return ok ? 0 : 1;
}
