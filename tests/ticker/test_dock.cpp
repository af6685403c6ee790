// The ticker in a Windows 10 taskbar, through a taskbar of the test's own:
// the size Qt and Windows agree on, a dock that fails, and the room the task
// buttons get back.

#include <QScreen>
#include <QtTest>

#include "ticker_fixture.h"

class TestDock : public QObject {
    Q_OBJECT
private slots:
    // Qt's geometry is the docked one, also after show() and after the
    // second pair of lines came. The rebar counts physical pixels: at any
    // scale the ticker keeps 55 (110) of Qt's pixels, so its text keeps the
    // room it has at 100 %.
    void docked_geometry() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        fixture.desktop->rebar = {100, 1040, 1300, 1100};  // 1200 x 60
        const auto ticker = fixture.create();
        QVERIFY(ticker->docked());
        ticker->show();
        const qreal scale = ticker->devicePixelRatioF();
        const auto expect = [&](int width, int rebar_height) {
            const int share = qRound(width * scale);
            QCOMPARE(fixture.desktop->docked_with->strip.width, 1200 - share);
            QCOMPARE(ticker->geometry(), QRect(qRound((1200 - share) / scale), qRound(-6 / scale),
                                               width, qRound(rebar_height / scale)));
        };
        expect(55, 60);
        ticker->set_base(one_code("SZ000001"));
        ticker->set_futures(one_code("AU0"));
        QTest::qWait(50);  // the new lines are laid out
        expect(110, 60);

        // A taller taskbar: followed on the next tick.
        fixture.desktop->rebar = {100, 1010, 1300, 1100};
        QTRY_COMPARE(ticker->height(), qRound(90 / scale));
        expect(110, 90);
    }

    // A taskbar at the screen's side: the ticker ends the task list, as
    // wide as the taskbar and as high as its two lines, at any scale; it
    // keeps that place while the quotes move.
    void docked_at_the_side() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        fixture.desktop->rebar = {0, 0, 62, 1000};
        const auto ticker = fixture.create();
        ticker->show();
        const qreal scale = ticker->devicePixelRatioF();
        const int lines = qRound(ticker->sizeHint().height() * scale);
        const taskbar::DockLayout& layout = *fixture.desktop->docked_with;
        QCOMPARE(layout.ticker, (taskbar::Geometry{0, 1000 - lines, 62, lines}));
        QCOMPARE(layout.strip, (taskbar::Geometry{0, 0, 62, 1000 - lines}));
        QCOMPARE(ticker->geometry(),
                 QRect(0, qRound((1000 - lines) / scale), qRound(62 / scale), qRound(lines / scale)));
        const int tries = fixture.desktop->docking_tries;
        ticker->apply_display();  // the width the texts need is checked again
        QTest::qWait(300);
        QCOMPARE(fixture.desktop->docking_tries, tries);
    }

    // The shell restarts: its death took the docked window with it. The
    // ticker gets a window anew, floats, and docks into the new rebar at
    // once, squeezing the new strip once.
    void shell_restart_docks_a_new_window() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        const auto ticker = fixture.create();
        ticker->show();
        const WId old_window = ticker->winId();
        fixture.desktop->taskbar = false;
        fixture.desktop->dead_windows.insert(old_window);
        ticker->get_taskbar_size();
        QVERIFY(!ticker->docked());
        QVERIFY(ticker->winId() != old_window);
        QVERIFY(ticker->isVisible());

        fixture.desktop->taskbar = true;
        for (int tick = 0; tick < 20; ++tick) ticker->get_taskbar_size();
        QVERIFY(ticker->docked());
        QCOMPARE(fixture.desktop->docking_tries, 2);
        QVERIFY(ticker->isVisible());
    }

    // A dock that stops working gives the task buttons their room back at
    // once, and a ticker that floats when it closes leaves none squeezed.
    void floating_leaves_no_strip_squeezed() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        const auto ticker = fixture.create();
        ticker->show();
        QVERIFY(fixture.desktop->strip_squeezed);
        fixture.desktop->docking_works = false;
        fixture.desktop->rebar.top -= 20;  // the next tick docks anew, and fails
        ticker->get_taskbar_size();
        QVERIFY(!ticker->docked());
        QVERIFY(!fixture.desktop->strip_squeezed);
        ticker->close();
        QVERIFY(!fixture.desktop->strip_squeezed);
    }

    // Windows there, docking refused: the ticker floats and tries again
    // after a pause, not on every tick (each try re-creates its window).
    void failed_dock_backs_off() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        fixture.desktop->docking_works = false;
        const auto ticker = fixture.create();
        ticker->show();
        QVERIFY(!ticker->docked());
        QCOMPARE(ticker->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        const WId window = ticker->winId();
        for (int tick = 0; tick < 20; ++tick) ticker->get_taskbar_size();
        QCOMPARE(fixture.desktop->docking_tries, 1);
        QCOMPARE(ticker->winId(), window);
    }

    // Floating, the ticker widens for longer text and narrows again when the
    // text does, its right edge on the free area's.
    void floating_width_follows_the_text() {
        TickerFixture fixture({}, false);
        const auto ticker = fixture.create();
        ticker->show();
        QVERIFY(!ticker->docked());
        const int narrow = ticker->width();
        const int right = QGuiApplication::primaryScreen()->availableGeometry().right();
        ticker->label_value->setText("-9223372036854775807.00");
        QTRY_VERIFY(ticker->width() > narrow);
        QTRY_COMPARE(ticker->geometry().right(), right);
        ticker->label_value->setText("12.34");
        QTRY_COMPARE(ticker->width(), narrow);
        QTRY_COMPARE(ticker->geometry().right(), right);
        // Grown by its text between two ticks, it goes back at once.
        ticker->placement->follow_timer->stop();
        ticker->label_value->setText("-9223372036854775807.00");
        QTRY_VERIFY(ticker->width() > narrow);
        QCOMPARE(ticker->geometry().right(), right);
    }

    void closing_gives_the_strip_its_room_back() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        const auto ticker = fixture.create();
        ticker->show();
        QVERIFY(!fixture.desktop->strip_restored);
        ticker->close();
        QVERIFY(fixture.desktop->strip_restored == fixture.desktop->rebar);
    }
};

QTEST_MAIN(TestDock)
#include "test_dock.moc"
