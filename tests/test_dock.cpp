// The ticker in a Windows 10 taskbar, through a taskbar of the test's own:
// the size Qt and Windows agree on, a dock that fails, and the room the task
// buttons get back.

#include <QtTest>

#include "ticker_fixture.h"

class TestDock : public QObject {
    Q_OBJECT
private slots:
    // Qt's geometry is the docked one, also after show() and after the
    // second pair of lines came.
    void docked_geometry() {
        TickerFixture fixture({}, false);
        fixture.desktop->taskbar = true;
        fixture.desktop->rebar = {100, 1040, 900, 1080};  // 800 x 40
        const auto ticker = fixture.create();
        QVERIFY(ticker->docked());
        ticker->show();
        QCOMPARE(ticker->geometry(), QRect(745, -6, 55, 40));
        ticker->set_base(one_code("SZ000001"));
        ticker->set_futures(one_code("AU0"));
        QTest::qWait(50);  // the new lines are laid out
        QCOMPARE(ticker->geometry(), QRect(690, -6, 110, 40));

        // A taller taskbar: followed on the next tick.
        fixture.desktop->rebar = {100, 1020, 900, 1080};
        QTRY_COMPARE(ticker->geometry(), QRect(690, -6, 110, 60));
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
