// The ticker as bench_memory_ratio measures it: 4 stock and 4 futures codes
// against the quote simulator, whose user data file bench_memory_ratio
// wrote into `temp dir`, both markets' gates held open. Given an https URL
// and the CA file that verifies it, two sessions like those of the two
// quote clients also fetch from it over TLS every 2 s, keeping their
// connections, as the clients do with the real services.
//
//     bench_memory_ratio_ticker <seconds to settle> <temp dir> [<https url> <CA file>]

#include <QApplication>
#include <QTimer>
#include <array>
#include <cstdio>
#include <memory>

#include "quotes/event_loop_get.h"
#include "app/tw.h"
#include "lib/config.h"
#include "settle.h"

static void init_resources() {
    Q_INIT_RESOURCE(tw);
}

namespace {

// Both clients ask for every coding the linked libcurl decodes.
void fetch_over_tls(EventLoopSession& session, const std::string& url) {
    session.get(url, {{"Accept-Encoding", "gzip, deflate, br, zstd"}}, [](http::Result result) {
        if (!result.response || result.response->status != 200) {
            std::fprintf(stderr, "TLS fetch failed: %s\n", result.error.c_str());
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    init_resources();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <seconds to settle> <temp dir> [<https url> <CA file>]\n",
                     argv[0]);
        return 2;
    }
    set_temp_dir(argv[2]);

    const auto ticker = TidewickApp::create();
    ticker->clock = [] { return QTime(10, 0); };
    ticker->show();
    ticker->set_base({{"SZ002594", "SH600519", "SZ000001", "SH601318"}, 2000, 1});
    ticker->set_futures({{"AU0", "AG0", "RB0", "CU0"}, 2000, 2});

    std::array<std::unique_ptr<EventLoopSession>, 2> tls_sessions;
    QTimer tls_timer;
    const std::string tls_url = argc > 4 ? argv[3] : "";
    if (!tls_url.empty()) {
        for (auto& session : tls_sessions) {
            session = std::make_unique<EventLoopSession>(http::Limits{}, argv[4]);
        }
        QObject::connect(&tls_timer, &QTimer::timeout, [&] {
            for (auto& session : tls_sessions) fetch_over_tls(*session, tls_url);
        });
        tls_timer.start(2000);
        for (auto& session : tls_sessions) fetch_over_tls(*session, tls_url);
    }

    settle_then_hold(QString(argv[1]).toInt());
    return app.exec();
}
