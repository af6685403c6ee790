// How long reading the user data file takes when it is far larger than the
// program's own: 40,000 keys in one section, 40,000 sections, short keys up
// to the size limit; then a save of one key (read, set, serialise) of each,
// and the refusal of a 50 MB file.
//
//   cmake --build build --target bench_ini_read
//   build/bench/bench_ini_read
//
// A read is parsing and releasing what was read. Each figure is the median of
// nine runs. Budget: 40,000 keys read in at most 50 ms. Exits with 1 when over
// budget.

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

double median_ms(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(ms.begin(), ms.begin() + 4, ms.end());
    return ms[4];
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

// Reads the bytes and saves one key; returns the read time.
double report(const char* name, const QByteArray& bytes) {
    QString error;
    if (!Ini::parse(bytes, &error)) {
        std::printf("%s: not read: %s\n", name, qPrintable(error));
        return 1e9;
    }
    const double read = median_ms([&] { Ini::parse(bytes, &error); });
    const double save = median_ms([&] {
        auto ini = Ini::parse(bytes, &error);
        ini->set("base", "symbol", "SH600000");
        ini->serialize(&error);
    });
    std::printf("%-34s %8.2f MB  read %8.2f ms  save %8.2f ms\n", name, bytes.size() / 1e6, read,
                save);
    return read;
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
    const double refuse = median_ms([&] { Ini::read_file(path, &error); });
    std::printf("%-34s %8.2f MB  refused in %.3f ms: %s\n", "a 50 MB file", 50.0, refuse,
                qPrintable(error));

    const bool ok = keys_ms <= kBudgetMs;
    std::printf("%s: 40,000 keys read in %.2f ms (budget %.0f ms)\n", ok ? "ok" : "OVER BUDGET",
                keys_ms, kBudgetMs);
    return ok ? 0 : 1;
}
