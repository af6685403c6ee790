#include "app/startup.h"

#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include "app/tw.h"
#include "app/tw_win11.h"
#include "lib/platform_version.h"
#include "lib/process.h"
#include "lib/stdout_log.h"

// Q_INIT_RESOURCE must not be used inside a namespace.
static void init_resources() {
    Q_INIT_RESOURCE(tw);
}

namespace {

// The program's own desktop: the real taskbar, and the other copies of the
// program, which its single-instance rule ends.
class ProgramDesktop : public Desktop {
public:
    void end_other_copies() override { TidewickApp::start_run(); }
};

// Marks each native window the ticker gets (docking and floating make new
// ones) so that a later copy's rule knows this process for the program,
// whatever its executable is called.
class TickerMark : public QObject {
public:
    explicit TickerMark(QWidget& ticker) : QObject(&ticker), ticker_(ticker) {
        // Qt does not tell of every new native window it makes (docking and
        // floating make new ones), so the window is looked at now and then.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, &TickerMark::mark);
        timer->start(kCheckMs);
    }

    void mark() {
        // The platform window's own id: Qt may replace the native window
        // under a widget whose id it keeps.
        const QWindow* handle = ticker_.windowHandle();
        const WId window = handle && handle->handle() ? handle->winId() : 0;
        if (window == 0 || window == marked_) return;
        process::mark_ticker_window(window);
        marked_ = window;
    }

private:
    static constexpr int kCheckMs = 500;
    QWidget& ticker_;
    WId marked_ = 0;
};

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
    const auto ticker = TidewickApp::create<Ticker>(
        [](Ticker& t) { t.desktop = std::make_unique<ProgramDesktop>(); });
    auto* mark = new TickerMark(*ticker);
    ticker->show();
    mark->mark();
    close_on_termination(*ticker);
    // Qt's own event loop also runs the asynchronous tasks; quitting the
    // application ends it.
    app.exec();
}

}  // namespace

StartWindow::StartWindow(int& argc, char** argv) {
    // Before Qt prints its first warning to a pipe that may have no reader.
    ignore_broken_pipes();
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
