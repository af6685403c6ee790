// Resident memory of the ticker against the smallest Qt Widgets window that
// shows two labels (budget: 1.3 x), each measured in a process of its own,
// under the same Qt platform (QT_QPA_PLATFORM, offscreen when unset) and
// after the same settling time:
//
// - ticker: 4 stock and 4 futures codes against the quote simulator, over
//   plain HTTP, the budget's case;
// - ticker+TLS: the same while two sessions, like the two quote clients',
//   also fetch over TLS every 2 s and keep their connections, as the clients
//   do with the real services, which answer over HTTPS only. The CA file
//   holds the system's bundle as well, so the trust store is full size.
//
// Prints resident (RSS) and proportional (PSS) memory, where each process's
// resident memory lies, and the ratios of RSS. PSS splits each shared page
// among the processes that map it, so it moves with whatever else runs.
// A benchmark run by hand, never by ctest:
//
//     build/bench/bench_memory_ratio [seconds to settle] [--detail]   (default 10)
//
// --detail adds every mapped file whose resident memory differs between
// the processes. Exits with 1 when a ratio is over budget.
//
// Where it goes, offscreen on Debian 12 (Qt 5.15.8, libcurl 7.88.1 on
// OpenSSL 3.0), RSS in KiB: bare 23000, ticker 33700 (1.46), ticker+TLS
// 37300 (1.62). Of the ticker's 10700 more:
// - 7750 libraries that libcurl loads: libcrypto 3150 (OpenSSL is set up by
//   curl_global_init and again by libssh2's), GnuTLS with p11-kit, nettle
//   and gmp 2100 (for librtmp and libldap), Kerberos 600, libcurl 650,
//   libssl 300, LDAP 280, IDN and PSL 280, libssh2 200, nghttp2 and librtmp
//   200. Requests use none of them but OpenSSL, zlib, brotli and zstd.
// - 720 the program file, nearly all of it; 420 image format plugins with
//   QtSvg and libjpeg, loaded to ask each whether it reads the menu's PNGs;
//   1370 more pages of Qt, libstdc++, libc and libpng; 440 heap.
// TLS adds 1300 of libcrypto and libssl and about 1000 of heap per session:
// each libcurl multi handle keeps its own parsed CA bundle. libcurl's GnuTLS
// flavour: ticker 500 less but ticker+TLS 4700 more (GnuTLS parses the
// bundle for every connection), and libcrypto stays, through libssh2.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "compress.h"
#include "lib/config.h"
#include "simulator_process.h"
#include "smaps.h"
#include "test_server.h"

namespace {

constexpr double kBudget = 1.3;
const char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";

struct Process {
    const char* label;
    QString program;
    QStringList args;
    std::map<QString, Resident> mappings;
    long malloc_in_use_kib = 0;

    Resident total() const {
        Resident sum;
        for (const auto& [name, resident] : mappings) sum += resident;
        return sum;
    }
};

// Starts the process, waits until it says it has settled, reads its
// mappings and lets it end.
bool measure(Process& process, int settle_seconds) {
    QProcess child;
    // Their diagnostics on standard output are dropped, their errors shown.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(process.program, process.args);
    QElapsedTimer waited;
    waited.start();
    while (process.mappings.empty() && child.state() != QProcess::NotRunning &&
           waited.elapsed() < (settle_seconds + 60) * 1000) {
        child.waitForReadyRead(1000);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("settled ")) {
                process.mappings = resident_by_mapping(child.processId());
                process.malloc_in_use_kib = line.mid(8).toLong();
            }
        }
    }
    child.closeWriteChannel();
    if (!child.waitForFinished(10000)) child.kill();
    child.waitForFinished();
    return !process.mappings.empty();
}

QString group_of(const QString& name, const Process& process, const Process& bare) {
    if (name == process.program) return "program";
    if (name.isEmpty() || name.startsWith("[heap]") || name.startsWith("[stack]") ||
        name.startsWith("[anon")) {
        return "heap, stacks, other anonymous";
    }
    if (name.contains("/plugins/")) return "Qt plugins";
    if (name.contains("libQt5")) return "Qt libraries";
    if (name.contains("/fonts/") || name.contains("fontconfig")) return "fonts, font caches";
    if (name.contains(".so")) {
        return bare.mappings.count(name) ? "other libraries, in both"
                                         : "libraries the bare window lacks";
    }
    return "other (locale, vdso, shared memory)";
}

const QStringList kGroups = {"program",
                             "Qt libraries",
                             "Qt plugins",
                             "other libraries, in both",
                             "libraries the bare window lacks",
                             "fonts, font caches",
                             "other (locale, vdso, shared memory)",
                             "heap, stacks, other anonymous"};

void print_groups(const std::vector<Process>& processes) {
    std::printf("\nresident KiB by kind of mapping %*s", 4, "");
    for (const Process& p : processes) std::printf("%12s", p.label);
    std::printf("\n");
    for (const QString& group : kGroups) {
        std::printf("  %-36s", qPrintable(group));
        for (const Process& p : processes) {
            long rss = 0;
            for (const auto& [name, resident] : p.mappings) {
                if (group_of(name, p, processes.front()) == group) rss += resident.rss_kib;
            }
            std::printf("%12ld", rss);
        }
        std::printf("\n");
    }
    std::printf("  %-36s", "malloc in use (not all resident)");
    for (const Process& p : processes) std::printf("%12ld", p.malloc_in_use_kib);
    std::printf("\n");
}

// Every mapped file whose resident memory differs, the largest difference
// from the first process first.
void print_detail(const std::vector<Process>& processes) {
    std::map<QString, std::vector<long>> rows;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        for (const auto& [name, resident] : processes[i].mappings) {
            auto& row = rows[QFileInfo(name).fileName()];
            row.resize(processes.size());
            row[i] += resident.rss_kib;
        }
    }
    std::vector<std::pair<QString, std::vector<long>>> differing;
    for (const auto& [name, row] : rows) {
        if (std::any_of(row.begin(), row.end(), [&](long kib) { return kib != row.front(); })) {
            differing.emplace_back(name, row);
        }
    }
    const auto spread = [](const std::vector<long>& row) {
        return *std::max_element(row.begin(), row.end()) - row.front();
    };
    std::sort(differing.begin(), differing.end(),
              [&](const auto& a, const auto& b) { return spread(a.second) > spread(b.second); });
    std::printf("\nresident KiB by mapping, where they differ\n");
    for (const auto& [name, row] : differing) {
        std::printf("  %-36s", qPrintable(name.isEmpty() ? "(anonymous)" : name.left(36)));
        for (const long kib : row) std::printf("%12ld", kib);
        std::printf("\n");
    }
}

// The system's bundle and the test server's certificate in one file.
bool write_ca_file(const QString& path, const std::string& server_cert) {
    QFile system(kSystemBundle);
    QFile server(QString::fromStdString(server_cert));
    QFile out(path);
    if (!system.open(QIODevice::ReadOnly) || !server.open(QIODevice::ReadOnly) ||
        !out.open(QIODevice::WriteOnly)) {
        return false;
    }
    return out.write(system.readAll() + "\n" + server.readAll()) > 0;
}

// A Sina answer of four stock codes, gzip-coded as the service sends it.
tw_test::Reply quote_answer() {
    std::string body;
    for (const char* code : {"sz002594", "sh600519", "sz000001", "sh601318"}) {
        body += std::string("var hq_str_") + code +
                "=\"name,290.130,289.840,289.960,290.130,289.960,289.950,289.960,1234567,"
                "357975047.320,100,289.950,200,289.940,300,289.930,400,289.920,500,289.910,"
                "100,289.970,200,289.980,300,289.990,400,290.000,500,290.010,2025-01-02,"
                "15:00:03,00\";\n";
    }
    return {
        200,
        {{"Content-Type", "application/javascript; charset=GB18030"}, {"Content-Encoding", "gzip"}},
        tw_test::compress(body, tw_test::Coding::gzip)};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool detail = args.contains("--detail");
    int settle_seconds = 10;
    for (const QString& arg : args) {
        if (arg == "--detail") continue;
        bool number = false;
        settle_seconds = arg.toInt(&number);
        if (!number || settle_seconds < 1) {
            std::fprintf(stderr,
                         "usage: bench_memory_ratio [seconds to settle, 1 or more] [--detail]\n");
            return 2;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");

    // Outside the measured processes, so that they carry none of it.
    QuoteSimulator simulator(TW_QUOTE_SIM);
    if (!simulator.started()) {
        std::fprintf(stderr, "the quote simulator did not start\n");
        return 1;
    }
    tw_test::TestServer tls_server([](const tw_test::Request&) { return quote_answer(); },
                                   tw_test::TestServer::Scheme::https);
    QTemporaryDir dir;
    const QString ca_file = dir.filePath("ca.pem");
    if (!write_ca_file(ca_file, tls_server.ca_file())) {
        std::fprintf(stderr, "cannot write a CA file from %s\n", kSystemBundle);
        return 1;
    }

    const QDir here(app.applicationDirPath());
    const QString settle = QString::number(settle_seconds);
    const QString ticker = here.filePath("bench_memory_ratio_ticker");
    std::vector<Process> processes = {
        {"bare", here.filePath("bench_memory_ratio_bare"), {settle}, {}},
        {"ticker", ticker, {settle, temp_dir()}, {}},
        {"ticker+TLS",
         ticker,
         {settle, temp_dir(), QString::fromStdString(tls_server.url()), ca_file},
         {}},
    };
    for (Process& process : processes) {
        if (!measure(process, settle_seconds)) {
            std::fprintf(stderr, "%s: no measurement, the process ended or never settled\n",
                         process.label);
            return 1;
        }
    }

    // A TLS case whose fetches all failed would measure too little.
    if (!tls_server.wait_replies() || tls_server.requests().empty()) {
        std::fprintf(stderr, "ticker+TLS: nothing was fetched over TLS\n");
        return 1;
    }

    std::printf("platform %s, %d s to settle, DISPLAY %s\n", qPrintable(platform), settle_seconds,
                qgetenv("DISPLAY").isEmpty() ? "unset" : "set");
    print_groups(processes);
    if (detail) print_detail(processes);

    const Resident bare = processes.front().total();
    std::printf("\n%-12s %10s %10s %8s\n", "", "RSS KiB", "PSS KiB", "ratio");
    bool within = true;
    for (const Process& p : processes) {
        const Resident total = p.total();
        const double ratio = static_cast<double>(total.rss_kib) / bare.rss_kib;
        const bool ok = ratio <= kBudget;
        within = within && ok;
        std::printf("%-12s %10ld %10ld %8.2f%s\n", p.label, total.rss_kib, total.pss_kib, ratio,
                    &p == &processes.front() ? ""
                    : ok                     ? "  ok"
                                             : "  OVER");
    }
    std::printf("budget: %.1f x the bare window's RSS\n", kBudget);
    return within ? 0 : 1;
}
