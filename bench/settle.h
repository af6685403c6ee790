#pragma once
// For the programs bench_memory_ratio measures: after `seconds` of the event
// loop, "settled" goes to standard output and the process holds still, its
// event loop stopped, while it is measured, until its standard input closes.

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

inline void settle_then_hold(int seconds) {
    QTimer::singleShot(seconds * 1000, qApp, [] {
        std::printf("settled\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        QCoreApplication::quit();
    });
}
