// The update check against a local tag server: which answers mark the
// what's-new button, what reaches the ticker, and that the GUI keeps
// running while the check waits.

#include <QtTest>

#include "capture_stdout.h"
#include "quotes/event_loop_get.h"
#include "settings/setting.h"
#include "settings/what_new/what_new.h"
#include "modal.h"
#include "test_server.h"
#include "ticker_fixture.h"

namespace {

tw_test::Reply json(int status, const std::string& body) {
    return {status, {{"Content-Type", "application/json"}}, body};
}

std::string tags_json(const QStringList& names) {
    std::string body = "[";
    for (const QString& name : names) {
        body += (body.size() > 1 ? "," : "") +
                ("{\"name\":\"" + name.toStdString() + "\",\"commit\":{\"sha\":\"abc\"}}");
    }
    return body + "]";
}

// A settings dialog whose update endpoints are the given base URL.
struct CheckFixture {
    explicit CheckFixture(const tw_test::TestServer& server)
        : CheckFixture(QString::fromStdString(server.url())) {}
    explicit CheckFixture(const QString& base)
        : fixture({{"endpoints", "update_gitee", base + "/api/v5"},
                   {"endpoints", "update_github", base}}),
          dialog(&hub, nullptr),
          checked(&hub, &BaseSignal::signal_check_tags) {}

    bool marked() const { return !dialog.pushButton_what_new->icon().isNull(); }

    TickerFixture fixture;
    BaseSignal hub;
    UiSettingQWidget dialog;
    QSignalSpy checked;
};

}  // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void init() { Q_INIT_RESOURCE(tw); }

    void first_tag_decides_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<bool>("marked");
        QTest::newRow("the same version") << QStringList({"2.0.3.0", "2.0.2.0"}) << false;
        QTest::newRow("newer") << QStringList({"2.0.4.0", "2.0.3.0"}) << true;
        QTest::newRow("older") << QStringList({"2.0.2.9"}) << false;
        QTest::newRow("much older") << QStringList({"1.9.9.9"}) << false;
        QTest::newRow("starts with a letter") << QStringList({"v1.0"}) << true;
        QTest::newRow("no tags yet") << QStringList() << false;
    }
    void first_tag_decides() {
        QFETCH(QStringList, tags);
        QFETCH(bool, marked);
        tw_test::TestServer server(
            [&](const tw_test::Request&) { return json(200, tags_json(tags)); });
        CheckFixture f(server);
        f.dialog.check_update();
        QTRY_COMPARE(f.checked.count(), 1);
        QCOMPARE(f.checked.at(0).at(0).toStringList(), tags);
        QCOMPARE(f.dialog.tags, tags);
        QCOMPARE(f.marked(), marked);
        const auto request = server.requests().at(0);
        QCOMPARE(
            QString::fromStdString(request.target),
            QString(
                "/api/v5/repos/tidewick/tidewick/tags?sort=name&direction=desc&page=1&per_page=5"));
        QVERIFY(request.header("User-Agent"));
    }

    void github_when_chosen() {
        tw_test::TestServer server([](const tw_test::Request&) { return json(200, "[]"); });
        CheckFixture f(server);
        f.dialog.ui_what_new->radioButton->click();
        f.dialog.check_update();
        QTRY_COMPARE(f.checked.count(), 1);
        QCOMPARE(QString::fromStdString(server.requests().at(0).target),
                 QString("/repos/tidewick/tidewick/tags"));
    }

    // A refused answer still tells the ticker: the tags it had ("0" before
    // any success); nothing is marked.
    void error_status_sends_the_previous_tags() {
        tw_test::TestServer server(
            [](const tw_test::Request&) { return json(403, "rate limited"); });
        CheckFixture f(server);
        CaptureStdout out;
        f.dialog.check_update();
        QTRY_COMPARE(f.checked.count(), 1);
        QCOMPARE(f.checked.at(0).at(0).toStringList(), QStringList({"0"}));
        QVERIFY(!f.marked());
        const QString printed = out.text();
        QVERIFY(printed.startsWith("Check:  http://127.0.0.1:"));
        QVERIFY(printed.contains("Check Update Request:  rate limited\n"));
    }

    // No answer, or an answer that is not a list of tags: nothing is sent
    // and nothing is marked.
    void failed_check_sends_nothing_data() {
        QTest::addColumn<QString>("body");
        QTest::newRow("connection refused") << QString();
        QTest::newRow("an object") << "{\"message\":\"Not Found\"}";
        QTest::newRow("objects without name") << "[{\"tag\":\"2.1\"}]";
        QTest::newRow("not json") << "<html>";
    }
    void failed_check_sends_nothing() {
        QFETCH(QString, body);
        tw_test::TestServer server(
            [&](const tw_test::Request&) { return json(200, body.toStdString()); });
        // Port 9 (discard) is closed: the connection is refused.
        CheckFixture f(body.isEmpty() ? QString("http://127.0.0.1:9")
                                      : QString::fromStdString(server.url()));
        CaptureStdout out;
        f.dialog.check_update();
        QVERIFY(f.hub.findChild<EventLoopGet*>());
        QTRY_VERIFY(!f.hub.findChild<EventLoopGet*>());  // it has reported
        QCOMPARE(f.checked.count(), 0);
        QVERIFY(!f.marked());
        QCOMPARE(f.dialog.tags, QStringList({"0"}));
        QCOMPARE(out.text().count("Check:  "), 2);
    }

    void gui_keeps_running_while_the_check_waits() {
        tw_test::TestServer server([](const tw_test::Request&) {
            tw_test::Reply reply = json(200, "[{\"name\":\"2.0.4.0\"}]");
            reply.delay = std::chrono::seconds(2);
            return reply;
        });
        CheckFixture f(server);
        QTimer ticking;
        int ticks = 0;
        connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
        ticking.start(10);
        f.dialog.check_update();
        QCOMPARE(f.checked.count(), 0);  // check_update returned at once
        QTRY_COMPARE_WITH_TIMEOUT(f.checked.count(), 1, 10000);
        // Two seconds of waiting: the timer kept firing all along.
        QVERIFY2(ticks > 50, qPrintable(QString::number(ticks)));
        QVERIFY(f.marked());
    }

    // The ticker keeps the tags of the first opening's check; a new shell
    // built at the next opening shows the dot without a second check.
    void reopened_dialog_shows_the_kept_tags() {
        tw_test::TestServer server(
            [](const tw_test::Request&) { return json(200, "[{\"name\":\"2.0.4.0\"}]"); });
        TickerFixture fixture(
            {{"endpoints", "update_gitee", QString::fromStdString(server.url()) + "/api/v5"}});
        TidewickApp& t = fixture.ticker();
        const auto marked = [&] { return !t.tray_menu->setting->pushButton_what_new->icon().isNull(); };
        const auto open = [&] { t.tray_menu_setting(); };
        const auto shown = [&] { return QApplication::activeModalWidget() == t.tray_menu->setting.get(); };
        if (!run_in_modal(open, shown, [&] {
                QTRY_VERIFY(t.tray_menu->tags.has_value());
                QVERIFY(marked());
                t.tray_menu->setting->close();
            })) {
            return;
        }
        UiSettingQWidget* first = t.tray_menu->setting.get();
        if (!run_in_modal(open, shown, [&] {
                QVERIFY(t.tray_menu->setting.get() != first);
                QVERIFY(marked());
                t.tray_menu->setting->close();
            })) {
            return;
        }
        QCOMPARE(server.requests().size(), std::size_t(1));
    }

    // Closed and opened again before the answer came: the answer still
    // reaches the ticker and marks the dialog open now.
    void answer_after_reopening_marks_the_new_dialog() {
        tw_test::TestServer server([](const tw_test::Request&) {
            tw_test::Reply reply = json(200, "[{\"name\":\"2.0.4.0\"}]");
            reply.delay = std::chrono::milliseconds(800);
            return reply;
        });
        TickerFixture fixture(
            {{"endpoints", "update_gitee", QString::fromStdString(server.url()) + "/api/v5"}});
        TidewickApp& t = fixture.ticker();
        const auto open = [&] { t.tray_menu_setting(); };
        const auto shown = [&] { return QApplication::activeModalWidget() == t.tray_menu->setting.get(); };
        if (!run_in_modal(open, shown, [&] { t.tray_menu->setting->close(); })) return;
        if (!run_in_modal(open, shown, [&] {
                QVERIFY(!t.tray_menu->tags);
                QTRY_VERIFY_WITH_TIMEOUT(t.tray_menu->tags.has_value(), 10000);
                QVERIFY(!t.tray_menu->setting->pushButton_what_new->icon().isNull());
                t.tray_menu->setting->close();
            })) {
            return;
        }
        QCOMPARE(*t.tray_menu->tags, QStringList({"2.0.4.0"}));
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
