// The price monitor end to end, on a display: the ticker fetches from the
// quote simulator, a price threshold just under the simulated price is
// confirmed on the monitor page, and within a few seconds the alert shows
// and the threshold is gone from the user data file. With TW_E2E_SHOTS set
// the screen is saved as monitor_alert.png there.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "app/tw.h"
#include "settings/base/base.h"
#include "settings/monitor_setting/monitor_setting.h"
#include "dialogs/notice_window.h"
#include "settings/setting.h"
#include "modal.h"
#include "simulator_process.h"

namespace {

bool wait_until(const std::function<bool()>& done, int msecs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > msecs) return false;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The alert as the user sees it: the tray's balloon, or the notice window
// where there is no tray to show one.
bool alert_shown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const bool alert = qobject_cast<NoticeWindow*>(window) ||
                           QString(window->metaObject()->className()) == "QBalloonTip";
        if (alert && window->isVisible()) return true;
    }
    return false;
}

int fail(const char* why) {
    std::fprintf(stderr, "FAIL: %s\n", why);
    QApplication::exit(1);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(tw);
    QuoteSimulator simulator(TW_QUOTE_SIM);
    if (!simulator.started()) return fail("the quote simulator did not start");

    const auto ticker = TidewickApp::create([](TidewickApp& t) {
        t.clock = [] { return QTime(10, 0); };  // stocks trade
        t.hotkey_backend = [] { return nullptr; };
    });
    ticker->show();
    ModalAnswers answers({"确认", "确认"});  // the stock page's and the monitor page's boxes
    int result = 1;
    QTimer::singleShot(0, ticker.get(), [&] {
        UiSettingQWidget& dialog = *ticker->tray_menu->setting;
        dialog.ui_base->lineEdit->setText("SZ002594");
        dialog.ui_base->pushButton_accepted->click();
        if (!wait_until([&] { return !ticker->stocks->prices.empty() && ticker->stocks->prices[0]; }, 10000)) {
            result = fail("no quote arrived");
            return;
        }
        const double price = ticker->stocks->prices[0]->value;
        dialog.pushButton_monitor->click();
        UiMonitorQWidget& page = *dialog.ui_monitor;
        page.lineEdit_3->setText(QString::number(price * 0.995, 'f', 2));
        page.checkBox->setChecked(true);    // 是否提醒
        page.checkBox_6->setChecked(true);  // 是否启用盯盘
        page.pushButton_accepted_monitor->click();
        if (!wait_until(alert_shown, 10000)) {
            result = fail("no alert appeared");
            return;
        }
        // The picture shows the quote too, once a display step put it up.
        wait_until([&] { return ticker->label_value->text() != "0000.00"; }, 2500);
        if (const QByteArray dir = qgetenv("TW_E2E_SHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir(dir).filePath("monitor_alert.png"));
        }
        const auto stored = read_user_data(user_data_path());
        if (!stored || stored->value_or("monitor", "symbol_1_up", "x") != "") {
            result = fail("the threshold that fired is still in the file");
            return;
        }
        std::printf("monitor alert ok at a price of %.2f\n", price);
        result = 0;
        dialog.close();
    });
    ticker->tray_menu_setting();
    return result;
}
