// Memory of the ticker while it fetches and steps through 4 stock and 4
// futures codes against the quote simulator, read once after a warm-up and
// again at the end. Per-tick allocations that pile up show as growth of the
// heap in use, which is what the budget holds; resident memory is shown
// beside it and also grows a little as library pages are first touched.
// A benchmark run by hand, never by ctest:
//
//     build/bench/bench_ticker_memory [seconds]      (default 120; 3600 for an hour)
//
// The trading-hours gates are held open so both markets fetch all the time.

#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "app/tw.h"
#include "simulator_process.h"

namespace {

long resident_kib() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

long heap_in_use_kib() {
    return static_cast<long>(mallinfo2().uordblks / 1024);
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

    const auto created = TidewickApp::create();
    TidewickApp& ticker = *created;
    ticker.clock = [] { return QTime(10, 0); };
    ticker.show();
    ticker.set_base({{"SZ002594", "SH600519", "SZ000001", "SH601318"}, 2000, 1});
    ticker.set_futures({{"AU0", "AG0", "RB0", "CU0"}, 2000, 2});

    run_for(10);
    const long resident_start = resident_kib();
    const long heap_start = heap_in_use_kib();
    std::printf("after warm-up: resident %ld KiB, heap in use %ld KiB\n", resident_start,
                heap_start);
    run_for(seconds);
    const long heap_growth = heap_in_use_kib() - heap_start;
    std::printf("after %d s more: resident %ld KiB (%+ld), heap in use %+ld KiB\n", seconds,
                resident_kib(), resident_kib() - resident_start, heap_growth);
    // About 60 fetches and 120 display steps a minute: a few bytes kept per
    // tick would show well above this within minutes.
    const long budget_kib = 64;
    std::printf("heap growth budget %ld KiB: %s\n", budget_kib,
                heap_growth <= budget_kib ? "ok" : "OVER");
    return heap_growth <= budget_kib ? 0 : 1;
}
