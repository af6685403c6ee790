// The Windows 11 ticker beside the notification area of a taskbar on any
// edge of the screen, through a taskbar of the test's own: following the
// taskbar when it goes to another edge, and hiding with an auto-hidden one.

#include <QtTest>

#include "app/tw_win11.h"
#include "ticker_fixture.h"

namespace {

using Sections = window_rect::Sections;

class EdgeDesktop : public FakeDesktop {
public:
    EdgeDesktop(std::shared_ptr<State> state, std::shared_ptr<std::optional<Sections>> sections)
        : FakeDesktop(std::move(state)), sections_(std::move(sections)) {}
    std::optional<Sections> taskbar_sections() override { return *sections_; }

private:
    std::shared_ptr<std::optional<Sections>> sections_;
};

const Sections kBottom{{0, 1032, 1920, 1080}, {1620, 1032, 1920, 1080}};

// A Windows 11 ticker `width` wide on a 1920 x 1080 screen whose taskbar is
// where `sections` says, shown and done with its own placing after start.
std::unique_ptr<Win11FloatingTidewickApp> shown_ticker(
    TickerFixture& fixture, const std::shared_ptr<std::optional<Sections>>& sections, int width) {
    fixture.desktop->sections = window_rect::SectionsWidth{300, 48};
    auto t = fixture.create<Win11FloatingTidewickApp>([&](Win11FloatingTidewickApp& t) {
        t.desktop = std::make_unique<EdgeDesktop>(fixture.desktop, sections);
        t.screen_geometry = [] { return QRect(0, 0, 1920, 1080); };
    });
    t->setFixedSize(width, 40);
    t->show();
    QTest::qWait(600);
    return t;
}

}  // namespace

Q_DECLARE_METATYPE(window_rect::Sections)

class TestTaskbarEdges : public QObject {
    Q_OBJECT
private slots:
    // A 1920 x 1080 screen; the notification area 300 wide on a horizontal
    // taskbar, 180 high on a vertical one.
    void beside_the_area_data() {
        QTest::addColumn<Sections>("edge");
        QTest::addColumn<int>("width");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("bottom") << kBottom << 60 << QPoint(1560, 1043);
        QTest::newRow("top") << Sections{{0, 0, 1920, 48}, {1620, 0, 1920, 48}} << 60
                             << QPoint(1560, -3);
        QTest::newRow("left") << Sections{{0, 0, 62, 1080}, {0, 900, 62, 1080}} << 60
                              << QPoint(1, 860);
        QTest::newRow("right") << Sections{{1858, 0, 1920, 1080}, {1858, 900, 1920, 1080}}
                               << 60 << QPoint(1859, 860);
        QTest::newRow("left, wider than the taskbar")
            << Sections{{0, 0, 62, 1080}, {0, 900, 62, 1080}} << 110 << QPoint(0, 860);
    }
    void beside_the_area() {
        QFETCH(Sections, edge);
        QFETCH(int, width);
        QFETCH(QPoint, at);
        if (qApp->devicePixelRatio() != 1) QSKIP("the table counts pixels at 100 %");
        TickerFixture fixture({}, false);
        const auto sections = std::make_shared<std::optional<Sections>>(kBottom);
        const auto t = shown_ticker(fixture, sections, width);
        // The taskbar goes to its edge: the follow tick moves the ticker.
        *sections = edge;
        QTRY_COMPARE(t->pos(), at);
    }

    // An auto-hidden taskbar slides off its edge, a sliver left on screen.
    // Half out it still shows, and the ticker stays where it was; all out,
    // the ticker hides; back, it shows where it was, at its size.
    void hides_with_an_auto_hidden_taskbar_data() {
        QTest::addColumn<Sections>("shown");
        QTest::addColumn<Sections>("half");
        QTest::addColumn<Sections>("away");
        QTest::newRow("bottom") << kBottom
                                << Sections{{0, 1056, 1920, 1104}, {1620, 1056, 1920, 1104}}
                                << Sections{{0, 1078, 1920, 1126}, {1620, 1078, 1920, 1126}};
        QTest::newRow("top") << Sections{{0, 0, 1920, 48}, {1620, 0, 1920, 48}}
                             << Sections{{0, -24, 1920, 24}, {1620, -24, 1920, 24}}
                             << Sections{{0, -46, 1920, 2}, {1620, -46, 1920, 2}};
        QTest::newRow("left") << Sections{{0, 0, 62, 1080}, {0, 900, 62, 1080}}
                              << Sections{{-31, 0, 31, 1080}, {-31, 900, 31, 1080}}
                              << Sections{{-60, 0, 2, 1080}, {-60, 900, 2, 1080}};
        QTest::newRow("right") << Sections{{1858, 0, 1920, 1080}, {1858, 900, 1920, 1080}}
                               << Sections{{1889, 0, 1951, 1080}, {1889, 900, 1951, 1080}}
                               << Sections{{1918, 0, 1980, 1080}, {1918, 900, 1980, 1080}};
    }
    void hides_with_an_auto_hidden_taskbar() {
        QFETCH(Sections, shown);
        QFETCH(Sections, half);
        QFETCH(Sections, away);
        if (qApp->devicePixelRatio() != 1) QSKIP("the table counts pixels at 100 %");
        TickerFixture fixture({}, false);
        const auto sections = std::make_shared<std::optional<Sections>>(kBottom);
        const auto t = shown_ticker(fixture, sections, 60);
        *sections = shown;
        QTest::qWait(400);  // two follow ticks
        const QRect placed = t->geometry();

        *sections = half;
        QTest::qWait(400);
        QVERIFY(t->isVisible());
        QCOMPARE(t->geometry(), placed);
        *sections = away;
        QTRY_VERIFY(!t->isVisible());
        *sections = shown;
        QTRY_VERIFY(t->isVisible());
        QCOMPARE(t->geometry(), placed);
    }

    // Hidden with the taskbar, the ticker counts as shown: Ctrl+Down hides
    // it for good, and it stays hidden when the taskbar comes back, until
    // Ctrl+Down shows it again.
    void show_data_while_hidden_with_the_taskbar() {
        TickerFixture fixture({}, false);
        const auto sections = std::make_shared<std::optional<Sections>>(kBottom);
        const auto t = shown_ticker(fixture, sections, 60);
        *sections = Sections{{0, 1078, 1920, 1126}, {1620, 1078, 1920, 1126}};
        QTRY_VERIFY(!t->isVisible());
        t->set_shortcut_key(2);
        QTest::qWait(400);  // two follow ticks
        QVERIFY(!t->isVisible() || t->isMinimized());
        *sections = kBottom;
        QTest::qWait(400);
        QVERIFY(!t->isVisible() || t->isMinimized());
        t->set_shortcut_key(2);
        QTRY_VERIFY(t->isVisible() && !t->isMinimized());
    }
};

QTEST_MAIN(TestTaskbarEdges)
#include "test_taskbar_edges.moc"
