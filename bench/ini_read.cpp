// How long reading the user data file takes when it is far larger than the
// program's own: 40,000 keys in one section, 40,000 sections, short keys up
// to the size limit; then a save of one key (read, set, serialise) of each,
// and the refusal of a 50 MB file.
//
//   cmake --build build --target bench_ini_read
//   build/bench/bench_ini_read
//
// A read is parsing and releasing what was read. Each figure is the median of
// nine runs, in wall time and in the thread's CPU time. Budget: 40,000 keys
// read in at most 50 ms of CPU time, which other load on the machine does not
// inflate as it does wall time. Exits with 1 when over budget.

#include <time.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "lib/ini.h"

namespace {

constexpr double kBudgetMs = 50;

struct Times {
    double wall_ms;
    double cpu_ms;
};

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

Times median_of_nine(const std::function<void()>& run) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        run();
        cpu.push_back(thread_cpu_ms() - cpu_start);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    return {median(wall), median(cpu)};
}

QByteArray keys_in_one_section(int count) {
    QByteArray bytes = "[base]\r\n";
    for (int i = 0; i < count; ++i) {
        bytes += "symbol_" + QByteArray::number(i) + " = SZ" + QByteArray::number(i) + "\r\n";
    }
    return bytes;
}

QByteArray one_key_sections(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes += "[s" + QByteArray::number(i) + "]\r\nk = 1\r\n";
    return bytes;
}

QByteArray short_keys_up_to(int size) {
    QByteArray bytes = "[s]\n";
    for (int i = 0;; ++i) {
        const QByteArray line = "k" + QByteArray::number(i, 36) + "=1\n";
        if (bytes.size() + line.size() > size) return bytes;
        bytes += line;
    }
}

// Reads the bytes and saves one key; returns the CPU time of a read.
double report(const char* name, const QByteArray& bytes) {
    QString error;
    if (!Ini::parse(bytes, &error)) {
        std::printf("%s: not read: %s\n", name, qPrintable(error));
        return 1e9;
    }
    const Times read = median_of_nine([&] { Ini::parse(bytes, &error); });
    const Times save = median_of_nine([&] {
        auto ini = Ini::parse(bytes, &error);
        ini->set("base", "symbol", "SH600000");
        ini->serialize(&error);
    });
    std::printf("%-32s %5.2f MB  read %7.2f ms (CPU %7.2f)  save %7.2f ms (CPU %7.2f)\n", name,
                bytes.size() / 1e6, read.wall_ms, read.cpu_ms, save.wall_ms, save.cpu_ms);
    return read.cpu_ms;
}

}  // namespace

int main() {
    const double keys_ms = report("40,000 keys in one section", keys_in_one_section(40000));
    report("40,000 sections of one key", one_key_sections(40000));
    report("short keys up to the size limit", short_keys_up_to(Ini::kMaxFileSize));

    QTemporaryDir dir;
    const QString path = dir.filePath("big.ini");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(50 * 1000 * 1000)) {
        std::printf("cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    QString error;
    const Times refuse = median_of_nine([&] { Ini::read_file(path, &error); });
    std::printf("%-32s %5.2f MB  refused in %.3f ms: %s\n", "a 50 MB file", 50.0, refuse.wall_ms,
                qPrintable(error));

    const bool ok = keys_ms <= kBudgetMs;
    std::printf("%s: 40,000 keys read in %.2f ms of CPU time (budget %.0f ms)\n",
                ok ? "ok" : "OVER BUDGET", keys_ms, kBudgetMs);
    return ok ? 0 : 1;
}
