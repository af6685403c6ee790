// The Windows 11 floating ticker with the notification area and the screen
// of the test's own: which steps run, where it goes, and when it moves.

#include <QMenu>
#include <QScreen>
#include <QtTest>

#include "app/tw_win11.h"
#include "ticker_fixture.h"

namespace {

const QRect kScreen(0, 0, 1920, 1080);
QRect screen = kScreen;  // what the test's primary screen is now

// A ticker 60 x 40 on a 1920 x 1080 screen whose notification area is
// `sections` physical pixels wide.
std::unique_ptr<Win11FloatingTidewickApp> floating(TickerFixture& fixture,
                                                   std::optional<int> sections = 300) {
    screen = kScreen;
    if (sections) fixture.desktop->sections = window_rect::SectionsWidth{*sections, 48};
    auto ticker = fixture.create<Win11FloatingTidewickApp>(
        [](Win11FloatingTidewickApp& t) { t.screen_geometry = [] { return screen; }; });
    ticker->setFixedSize(60, 40);
    ticker->show();
    return ticker;
}

// Where a 60 x 40 ticker belongs: its right edge on the notification area's
// left edge, whatever the scale.
QPoint beside(int sections, const QRect& on = kScreen) {
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    return {on.right() + 1 - qRound(sections / scale) - 60, on.bottom() + 1 - 40 + 3};
}

}  // namespace

class TestWin11 : public QObject {
    Q_OBJECT
private slots:
    // The variant's own set-up steps run, not the docked ticker's.
    void variant_steps_run() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture);
        QCOMPARE(fixture.desktop->taskbar_searches, 0);  // no docking in init_ui
        QCOMPARE(ticker->win11().sections_width, std::optional<int>(300));
        QCOMPARE(ticker->win11().screen_rect, kScreen);
        QCOMPARE(fixture.desktop->click_through, 1);
        QVERIFY(ticker->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(ticker->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(ticker->win11().timer_topmost->interval(), 500);
        QTRY_VERIFY(fixture.desktop->topmost_checks > 0);
        // The follow timer runs the variant's follow: a wider area moves it.
        QTRY_COMPARE(ticker->pos(), beside(300));
        fixture.desktop->sections->width = 400;
        QTRY_COMPARE(ticker->pos(), beside(400));
        QCOMPARE(ticker->placement->follow_timer->interval(), 200);
        // init_action added the screen signals.
        ticker->move(0, 0);
        emit qApp->screenAdded(QGuiApplication::primaryScreen());
        QTRY_COMPARE(ticker->pos(), beside(400));
    }

    void placement_beside_the_notification_area() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture);
        ticker->move_window();
        QCOMPARE(ticker->pos(), beside(300));
    }

    // A new resolution or another primary screen: placed again on the next
    // tick, on the screen as it is now.
    void follows_the_screen() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture);
        QTRY_COMPARE(ticker->pos(), beside(300));
        screen = QRect(0, 0, 1280, 720);
        QTRY_COMPARE(ticker->pos(), beside(300, screen));
        screen = QRect(1280, 0, 2560, 1440);
        QTRY_COMPARE(ticker->pos(), beside(300, screen));
    }

    // Without a notification area it sits where a floating ticker does, and
    // follows the area once one is found.
    void without_a_notification_area() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture, std::nullopt);
        ticker->move_window();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(ticker->frameGeometry().bottomRight(), area.bottomRight());
        fixture.desktop->sections = window_rect::SectionsWidth{300, 48};
        QTRY_COMPARE(ticker->pos(), beside(300));
    }

    // Text of another width, or a window moved away, is placed again on
    // the next tick: the right edge stays on the notification area.
    void keeps_its_edge_on_the_area() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture);
        QTRY_COMPARE(ticker->pos(), beside(300));
        ticker->setFixedSize(90, 40);
        QTRY_COMPARE(ticker->pos(), beside(300) - QPoint(30, 0));
        ticker->move(0, 0);
        QTRY_COMPARE(ticker->pos(), beside(300) - QPoint(30, 0));
        // Grown by its text, it moves back before any tick.
        ticker->placement->follow_timer->stop();
        ticker->setFixedSize(100, 40);
        QCOMPARE(ticker->pos(), beside(300) - QPoint(40, 0));
    }

    void stored_data_source_in_effect() {
        TickerFixture fixture({{"data_source", "source", "SINA2"}}, false);
        const auto ticker = floating(fixture);
        QCOMPARE(ticker->data_source, QString("SINA2"));
        QMenu* sources = ticker->tray_menu->tray->contextMenu()->actions().at(1)->menu();
        QVERIFY(sources->actions().at(2)->isChecked());
    }

    void close_stops_the_topmost_timer_first() {
        TickerFixture fixture({}, false);
        const auto ticker = floating(fixture);
        ticker->close();
        QVERIFY(!ticker->win11().timer_topmost->isActive());
        QVERIFY(!ticker->placement->follow_timer->isActive());
    }
};

QTEST_MAIN(TestWin11)
#include "test_win11.moc"
