#pragma once
// For the programs bench_memory_ratio measures: after `seconds` of the event
// loop, "settled" and the KiB of malloc blocks in use go to standard
// output, and the process holds still, its event loop stopped, while it is
// measured, until its standard input closes.

#include <malloc.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

inline void settle_then_hold(int seconds) {
    QTimer::singleShot(seconds * 1000, qApp, [] {
        const struct mallinfo2 heap = mallinfo2();
        std::printf("settled %zu\n", (heap.uordblks + heap.hblkhd) / 1024);
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        QCoreApplication::quit();
    });
}
