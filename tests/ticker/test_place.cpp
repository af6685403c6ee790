// Where the floating ticker goes: beside a panel's system tray by default,
// and where the user dragged it once dragged, for the next start too, kept
// on the screen whatever its size has become.

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "file_helpers.h"
#include "ticker_fixture.h"

namespace {

void send_mouse(QWidget& window, QEvent::Type type, const QPoint& global) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, window.mapFromGlobal(global), global, Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&window, &event);
}

// Presses on the ticker's middle, moves by `by` in two steps, releases.
void drag(QWidget& window, const QPoint& by) {
    const QPoint from = window.geometry().center();
    send_mouse(window, QEvent::MouseButtonPress, from);
    send_mouse(window, QEvent::MouseMove, from + by / 2);
    send_mouse(window, QEvent::MouseMove, from + by);
    send_mouse(window, QEvent::MouseButtonRelease, from + by);
}

QRect screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

}  // namespace

class TestPlace : public QObject {
    Q_OBJECT
private slots:
    void sits_left_of_a_panel_tray() {
        TickerFixture fixture({}, false);
        // A tray of 100 x 200 at the right end of a vertical panel, the
        // ticker centred beside it; one of 30 at the bottom, lower than the
        // ticker: wholly above it, never half over the panel; one at the
        // top: wholly below it.
        const QRect area = screen();
        fixture.desktop->tray =
            taskbar::Rect{area.right() - 99, 200, area.right() + 1, 400};
        const auto ticker = fixture.create();
        QCOMPARE(ticker->geometry().right() + 1, area.right() - 99);
        QVERIFY(qAbs(ticker->geometry().center().y() - 299) <= 1);
        fixture.desktop->tray = taskbar::Rect{area.right() - 99, area.bottom() - 29,
                                              area.right() + 1, area.bottom() + 1};
        ticker->get_taskbar_size();
        QCOMPARE(ticker->geometry().right() + 1, area.right() - 99);
        QCOMPARE(ticker->geometry().bottom(), area.bottom() - 30);
        fixture.desktop->tray = taskbar::Rect{area.right() - 99, 0, area.right() + 1, 30};
        ticker->get_taskbar_size();
        QCOMPARE(ticker->geometry().top(), 30);

        fixture.desktop->tray.reset();  // the panel went away
        ticker->get_taskbar_size();
        QCOMPARE(ticker->geometry().bottomRight(),
                 QGuiApplication::primaryScreen()->availableGeometry().bottomRight());
    }

    void a_dragged_ticker_stays_where_it_was_left() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        const QByteArray first_start = read_bytes(fixture.path());
        const QPoint start = t.pos();
        drag(t, QPoint(-200, -150));
        QCOMPARE(t.pos(), start + QPoint(-200, -150));
        // The follow tick leaves it there.
        t.get_taskbar_size();
        QCOMPARE(t.pos(), start + QPoint(-200, -150));
        const QByteArray saved = read_bytes(fixture.path());
        QVERIFY(saved.startsWith(first_start));  // only the new section added
        QVERIFY(saved.contains("[place]"));

        const auto again = fixture.create();
        QCOMPARE(again->pos(), start + QPoint(-200, -150));
    }

    // A click that does not move is no drag; a place beyond the screen (a
    // larger screen then, or a drag past the edge) comes back onto it.
    void clicks_and_far_places_do_not_lose_the_ticker() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        const QByteArray before = read_bytes(fixture.path());
        drag(t, QPoint(0, 0));
        QCOMPARE(read_bytes(fixture.path()), before);

        drag(t, QPoint(-99999, -99999));
        const auto again = fixture.create();
        QCOMPARE(again->geometry().topLeft(), screen().topLeft());
    }

    // A screen that changes size puts the ticker in its place at once, not
    // on the next follow tick.
    void a_screen_change_places_it_at_once() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.placement->follow_timer->stop();
        const QPoint placed = t.pos();
        t.move(placed - QPoint(100, 100));
        QScreen* screen = QGuiApplication::primaryScreen();
        emit screen->geometryChanged(screen->geometry());
        QTRY_COMPARE(t.pos(), placed);
    }
};

QTEST_MAIN(TestPlace)
#include "test_place.moc"
