// The smallest Qt Widgets window that shows two labels, the yardstick of
// bench_memory_ratio. Linked with Qt Widgets alone.
//
//     bench_memory_ratio_bare <seconds to settle>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "settle.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    QVBoxLayout layout(&window);
    QLabel price("1712.00");
    QLabel change("+0.85%");
    layout.addWidget(&price);
    layout.addWidget(&change);
    window.show();
    settle_then_hold(argc > 1 ? QString(argv[1]).toInt() : 10);
    return app.exec();
}
