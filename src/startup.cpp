#include "startup.h"

#include <QSocketNotifier>

#include "core/tw.h"
#include "core/tw_win11.h"
#include "lib/platform_version.h"
#include "lib/process.h"

// Q_INIT_RESOURCE must not be used inside a namespace.
static void init_resources() {
    Q_INIT_RESOURCE(tw);
}

namespace {

// A request to end (a session logout, Ctrl+C in a terminal) closes the
// ticker the way its menu does, so it ends cleanly.
void close_on_termination(QWidget& ticker) {
    const int requests = process::termination_requests();
    if (requests < 0) return;
    auto* notifier = new QSocketNotifier(requests, QSocketNotifier::Read, &ticker);
    QObject::connect(notifier, &QSocketNotifier::activated, &ticker, [notifier, &ticker] {
        notifier->setEnabled(false);  // once is enough
        ticker.close();
    });
}

template <class Ticker>
void run_ticker(QApplication& app) {
    const auto ticker = TidewickApp::create<Ticker>();
    ticker->show();
    close_on_termination(*ticker);
    // Qt's own event loop also runs the asynchronous tasks; quitting the
    // application ends it.
    app.exec();
}

}  // namespace

StartWindow::StartWindow(int& argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    app = std::make_unique<QApplication>(argc, argv);
    init_resources();

    const WindowsSystemInfo info = get_windows_system_info();
    if (info.is_windows_11) {
        win11();
    } else {
        win10();
    }
}

StartWindow::~StartWindow() = default;

void StartWindow::win10() {
    run_ticker<TidewickApp>(*app);
}

void StartWindow::win11() {
    run_ticker<Win11FloatingTidewickApp>(*app);
}
