// Resident memory of the ticker while it fetches and steps through 4 stock
// and 4 futures codes against the quote simulator: read once after a
// warm-up and again at the end, so per-tick allocations that pile up show
// as growth. A benchmark run by hand, never by ctest:
//
//     build/bench/bench_ticker_memory [seconds]      (default 120; 3600 for an hour)
//
// The trading-hours gates are held open so both markets fetch all the time.

#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "core/tw.h"
#include "simulator_process.h"

namespace {

long resident_kib() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

void run_for(int seconds) {
    QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
    qApp->exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(tw);
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 120;

    QuoteSimulator simulator(TW_QUOTE_SIM);
    if (!simulator.started()) {
        std::fprintf(stderr, "the quote simulator did not start\n");
        return 1;
    }

    TidewickApp ticker;
    ticker.clock = [] { return QTime(10, 0); };
    ticker.show();
    ticker.set_base({{"SZ002594", "SH600519", "SZ000001", "SH601318"}, 2000, 1});
    ticker.set_futures({{"AU0", "AG0", "RB0", "CU0"}, 2000, 2});

    run_for(10);
    const long start = resident_kib();
    std::printf("resident after warm-up: %ld KiB\n", start);
    run_for(seconds);
    const long end = resident_kib();
    std::printf("resident after %d s more: %ld KiB (growth %ld KiB)\n", seconds, end, end - start);
    // A leak per tick over ~60 ticks a minute shows well above this.
    const long budget_kib = 512;
    std::printf("growth budget %ld KiB: %s\n", budget_kib,
                end - start <= budget_kib ? "ok" : "OVER");
    return end - start <= budget_kib ? 0 : 1;
}
