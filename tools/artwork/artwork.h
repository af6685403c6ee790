#pragma once

#include <QImage>
#include <QSize>
#include <QVector>

class QPainter;

// Each painter draws on a transparent square canvas in its own design grid;
// the caller scales the grid to the file's pixel size.
void paint_program_icon(QPainter& p);   // 128 grid
void paint_gear(QPainter& p);           // 48 grid
void paint_switch_source(QPainter& p);  // 32 grid
void paint_snowball(QPainter& p);       // 32 grid
void paint_sina(QPainter& p);           // 32 grid
void paint_open_license(QPainter& p);   // 32 grid
void paint_quit(QPainter& p);           // 32 grid
void paint_red_dot(QPainter& p);        // 76 grid
void paint_question(QPainter& p);       // 20 grid

// Qt's own About Qt text and logo, as the running Qt shows them, on a plain
// opaque background. Needs a QApplication; returns a null image on failure.
QImage about_qt_picture(QSize size);

// Writes the images, each at most 256 px square, as one .ico file.
bool save_ico(const QVector<QImage>& images, const QString& path);
