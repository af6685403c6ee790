// The libcurl client against an in-process server: what goes out on the
// wire, what comes back, and where it refuses.

#include <curl/curl.h>

#include <QtTest>
#include <atomic>
#include <memory>

#include "compress.h"
#include "helpers.h"
#include "lib/http.h"
#include "test_server.h"

using tw_test::Reply;
using tw_test::Request;
using tw_test::TestServer;

namespace {

http::Headers to_headers(const QStringList& lines) {
    http::Headers headers;
    for (const QString& line : lines) {
        const int colon = line.indexOf(':');
        headers.push_back(
            {line.left(colon).toStdString(), line.mid(colon + 1).trimmed().toStdString()});
    }
    return headers;
}

const QStringList browser_like = {
    "Accept: */*",
    "host: quotes.example",
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64)",
    "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8",
    "Accept-Encoding: gzip, deflate, br, zstd",
    "Connection: keep-alive",
    "Referer: https://gu.sina.cn/",
};

}  // namespace

class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void headers_go_out_as_given_data() {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("received");  // {authority} is the server's

        QTest::newRow("Host of the caller, lower case, second") << browser_like << browser_like;
        QTest::newRow("Host and Cookie last")
            << QStringList{"Accept: application/json, text/plain, */*", "origin: https://w.example",
                           "Host: api.example", "Cookie: xq_a_token=abc;"}
            << QStringList{"Accept: application/json, text/plain, */*", "origin: https://w.example",
                           "Host: api.example", "Cookie: xq_a_token=abc;"};
        QTest::newRow("no Host: only curl's, no Accept or User-Agent added")
            << QStringList{"X-One: 1", "x-two: 2"}
            << QStringList{"Host: {authority}", "X-One: 1", "x-two: 2"};
        QTest::newRow("empty value")
            << QStringList{"Accept: */*", "X-Empty:"}
            << QStringList{"Host: {authority}", "Accept: */*", "X-Empty: "};
        QTest::newRow("Accept-Encoding: only codings libcurl decodes, in order")
            << QStringList{"Accept: */*", "Accept-Encoding: compress, gzip;q=1.0, identity"}
            << QStringList{"Host: {authority}", "Accept: */*", "Accept-Encoding: gzip;q=1.0"};
        QTest::newRow("Accept-Encoding naming nothing decodable is left out")
            << QStringList{"Accept: */*", "Accept-Encoding: compress", "X-One: 1"}
            << QStringList{"Host: {authority}", "Accept: */*", "X-One: 1"};
    }
    void headers_go_out_as_given() {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, received);
        TestServer server([](const Request&) { return Reply{200, {}, "ok"}; });
        WaitingClient client;
        client.get(server.url() + "/x", to_headers(sent));

        received.replaceInStrings("{authority}", QString("127.0.0.1:%1").arg(server.port()));
        QCOMPARE(header_lines(server.requests().at(0)), received);
    }

    void header_injection_is_refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in a value") << "Referer"
                                               << "x\r\nCookie: stolen=1";
        QTest::newRow("colon in a name") << "Cookie: a"
                                         << "b";
        QTest::newRow("empty name") << ""
                                    << "b";
    }
    void header_injection_is_refused() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        TestServer server([](const Request&) { return Reply{200, {}, "ok"}; });
        WaitingClient client;
        const QString error = error_of([&] {
            client.get(server.url() + "/", {{name.toStdString(), value.toStdString()}});
        });
        QVERIFY2(error.contains("invalid request header"), qPrintable(error));
        QCOMPARE(server.requests().size(), std::size_t(0));
    }

    void codings_are_decoded_data() {
        QTest::addColumn<int>("coding");
        for (auto c : {tw_test::Coding::gzip, tw_test::Coding::deflate, tw_test::Coding::br,
                       tw_test::Coding::zstd}) {
            QTest::newRow(tw_test::coding_name(c)) << static_cast<int>(c);
        }
    }
    void codings_are_decoded() {
        QFETCH(int, coding);
        const auto c = static_cast<tw_test::Coding>(coding);
        std::string text;
        for (int i = 0; i < 2000; ++i) text += "var hq_str_sz002594=\"比亚迪,1,2,3\";\n";
        TestServer server([&](const Request&) {
            return Reply{
                200, {{"Content-Encoding", tw_test::coding_name(c)}}, tw_test::compress(text, c)};
        });
        WaitingClient client;
        const http::Response response = client.get(server.url() + "/", to_headers(browser_like));

        QCOMPARE(response.body.size(), text.size());
        QVERIFY(response.body == text);
        const Request request = server.requests().at(0);
        QCOMPARE(request.header_count("Accept-Encoding"), std::size_t(1));
        QCOMPARE(header_lines(request), browser_like);
    }

    void decoded_size_is_capped() {
        const std::string zeros(8 << 20, '\0');
        const std::string packed = tw_test::compress(zeros, tw_test::Coding::gzip);
        TestServer server([&](const Request&) {
            return Reply{200, {{"Content-Encoding", "gzip"}}, packed};
        });
        WaitingClient client;
        const QString error =
            error_of([&] { client.get(server.url() + "/", to_headers(browser_like)); });
        QVERIFY2(error.contains("larger than 1 MiB"), qPrintable(error));
    }

    void cookies_of_the_final_answer() {
        TestServer server([](const Request& r) {
            if (r.path() == "/hq") {
                return Reply{
                    302, {{"Set-Cookie", "early=1; Path=/"}, {"Location", "/hq/final"}}, ""};
            }
            return Reply{200,
                         {{"Set-Cookie", "xq_a_token=abc123; path=/; HttpOnly"},
                          {"set-cookie", " other = x ;Max-Age=60"}},
                         "page"};
        });
        WaitingClient client;
        const http::Response response = client.get(server.url() + "/hq", {});

        QCOMPARE(response.status, 200L);
        QCOMPARE(q(response.body), QString("page"));
        QCOMPARE(response.cookies.size(), std::size_t(2));
        QCOMPARE(q(response.cookie("xq_a_token").value_or("")), QString("abc123"));
        QCOMPARE(q(response.cookie("other").value_or("")), QString("x"));
        QVERIFY(!response.cookie("early"));
        QCOMPARE(q(server.requests().at(1).target), QString("/hq/final"));
    }

    // The caller's Host names the first server; the second must get its own.
    void host_follows_a_redirect_to_another_server() {
        TestServer second([](const Request&) { return Reply{200, {}, "second"}; });
        TestServer first([&](const Request&) {
            return Reply{302, {{"Location", second.url() + "/b"}}, ""};
        });
        const std::string first_authority = "127.0.0.1:" + std::to_string(first.port());
        WaitingClient client;
        const http::Response response = client.get(
            first.url() + "/a", {{"Accept", "*/*"}, {"host", first_authority}, {"X-Kept", "1"}});

        QCOMPARE(q(response.body), QString("second"));
        QCOMPARE(header_lines(first.requests().at(0)),
                 (QStringList{"Accept: */*", q("host: " + first_authority), "X-Kept: 1"}));
        QCOMPARE(header_lines(second.requests().at(0)),
                 (QStringList{"Accept: */*", QString("host: 127.0.0.1:%1").arg(second.port()),
                              "X-Kept: 1"}));
    }

    void redirect_cap_data() {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("followed");
        QTest::newRow("5 redirects") << 5 << true;
        QTest::newRow("6 redirects") << 6 << false;
    }
    void redirect_cap() {
        QFETCH(int, hops);
        QFETCH(bool, followed);
        TestServer server([](const Request& r) {
            const int left = std::stoi(r.path().substr(1));
            if (left == 0) return Reply{200, {}, "end"};
            return Reply{307, {{"Location", "/" + std::to_string(left - 1)}}, ""};
        });
        WaitingClient client;
        const std::string url = server.url() + "/" + std::to_string(hops);
        const QString error =
            error_of([&] { QCOMPARE(q(client.get(url, {}).body), QString("end")); });

        QCOMPARE(error.isNull(), followed);
        if (!followed) QVERIFY2(error.contains("more than 5 redirects"), qPrintable(error));
    }

    void only_http_and_https_data() {
        QTest::addColumn<QString>("url");       // asked for
        QTest::addColumn<QString>("location");  // redirect target, if any
        QTest::newRow("file URL") << "file:///etc/passwd"
                                  << "";
        QTest::newRow("ftp URL") << "ftp://127.0.0.1/x"
                                 << "";
        QTest::newRow("redirect to file") << "{server}/a"
                                          << "file:///etc/passwd";
        QTest::newRow("redirect to dict") << "{server}/a"
                                          << "dict://127.0.0.1:1/x";
    }
    void only_http_and_https() {
        QFETCH(QString, url);
        QFETCH(QString, location);
        TestServer server([&](const Request&) {
            return Reply{302, {{"Location", location.toStdString()}}, ""};
        });
        url.replace("{server}", q(server.url()));
        WaitingClient client;
        const QString error = error_of([&] { client.get(url.toStdString(), {}); });
        QVERIFY2(error.contains("only http and https"), qPrintable(error));
        QCOMPARE(server.requests().size(), std::size_t(location.isEmpty() ? 0 : 1));
    }

    void body_cap_data() {
        QTest::addColumn<qulonglong>("size");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1 MiB") << qulonglong(1 << 20) << false << true;
        QTest::newRow("1 MiB chunked") << qulonglong(1 << 20) << true << true;
        QTest::newRow("1 MiB and a byte") << qulonglong((1 << 20) + 1) << false << false;
        QTest::newRow("50 MiB") << qulonglong(50 << 20) << false << false;
        QTest::newRow("50 MiB chunked") << qulonglong(50 << 20) << true << false;
    }
    void body_cap() {
        QFETCH(qulonglong, size);
        QFETCH(bool, chunked);
        QFETCH(bool, accepted);
        TestServer server([&](const Request&) {
            Reply reply;
            reply.filler_bytes = size;
            reply.chunked = chunked;
            return reply;
        });
        WaitingClient client;
        const QString error = error_of(
            [&] { QCOMPARE(qulonglong(client.get(server.url() + "/big", {}).body.size()), size); });

        QCOMPARE(error.isNull(), accepted);
        if (accepted) return;
        QVERIFY2(error.contains("larger than 1 MiB"), qPrintable(error));
        // The client hung up long before the server could send it all.
        QVERIFY(server.wait_replies());
        QVERIFY(server.requests().at(0).body_bytes_sent < qulonglong(20 << 20));
    }

    void a_silent_server_times_out() {
        TestServer server([](const Request&) {
            Reply reply;
            reply.hold = true;
            return reply;
        });
        WaitingClient client;
        const QString error = error_of([&] { client.get(server.url() + "/", {}); });
        QVERIFY2(error.contains("timed out"), qPrintable(error));
    }

    void keep_alive_connection_is_reused() {
        TestServer server([](const Request&) { return Reply{200, {}, "ok"}; });
        WaitingClient client;
        client.get(server.url() + "/1", to_headers(browser_like));
        client.get(server.url() + "/2", to_headers(browser_like));

        const auto requests = server.requests();
        QCOMPARE(requests.size(), std::size_t(2));
        QCOMPARE(requests[0].connection, requests[1].connection);
        QCOMPARE(server.connections(), 1);
    }

    // The token belongs to the site that set it: a redirect elsewhere does not
    // carry it, and a redirect back does not pick it up again.
    void cookie_stays_with_its_origin_data() {
        QTest::addColumn<QStringList>("chain");  // the first URL, then each Location
        QTest::addColumn<QString>("cookies");    // per request: sent or not
        QTest::newRow("same scheme, host and port")
            << QStringList{"{first}/a", "{first}/b"} << "sent sent";
        QTest::newRow("relative Location") << QStringList{"{first}/a", "/b"} << "sent sent";
        QTest::newRow("another port") << QStringList{"{first}/a", "{second}/b"} << "sent none";
        QTest::newRow("another host name")
            << QStringList{"{first}/a", "http://localhost:{first-port}/b"} << "sent none";
        QTest::newRow("away and back")
            << QStringList{"{first}/a", "{second}/b", "{first}/c"} << "sent none none";
    }
    void cookie_stays_with_its_origin() {
        QFETCH(QStringList, chain);
        QFETCH(QString, cookies);
        std::atomic<int> step{0};
        std::vector<std::string> locations;
        const auto handler = [&](const Request&) {
            const auto next = static_cast<std::size_t>(++step);
            if (next == locations.size()) return Reply{200, {}, "end"};
            return Reply{302, {{"Location", locations[next]}}, ""};
        };
        TestServer first(handler);
        TestServer second(handler);
        for (QString url : chain) {
            url.replace("{first-port}", QString::number(first.port()));
            url.replace("{first}", q(first.url())).replace("{second}", q(second.url()));
            locations.push_back(url.toStdString());
        }
        WaitingClient client;
        const http::Response response =
            client.get(locations[0], {{"Cookie", "xq_a_token=abc;"}, {"X-Kept", "1"}});
        QCOMPARE(q(response.body), QString("end"));

        // Each request went to the server its URL names, in the chain's order.
        std::size_t taken[2] = {0, 0};
        QStringList sent;
        for (const QString& url : chain) {
            const bool on_second = url.startsWith("{second}");
            const Request r = (on_second ? second : first).requests().at(taken[on_second]++);
            QCOMPARE(r.header("X-Kept").value_or(""), std::string("1"));
            sent << (r.header("Cookie") == std::optional<std::string>("xq_a_token=abc;") ? "sent"
                                                                                         : "none");
        }
        QCOMPARE(sent.join(' '), cookies);
    }

    void tls_is_verified_and_https_stays_https_data() {
        QTest::addColumn<bool>("trusted");      // else the client trusts another certificate
        QTest::addColumn<QString>("location");  // empty: the https server answers
        QTest::addColumn<QString>("error");     // empty: "end" arrives
        QTest::newRow("untrusted certificate") << false << ""
                                               << "certificate";
        QTest::newRow("trusted certificate") << true << ""
                                             << "";
        QTest::newRow("https to https") << true << "/b"
                                        << "";
        QTest::newRow("https to http refused")
            << true << "{http}/b"
            << "refused a redirect from https to http ({http}/b)";
    }
    void tls_is_verified_and_https_stays_https() {
        QFETCH(bool, trusted);
        QFETCH(QString, location);
        QFETCH(QString, error);
        TestServer plain([](const Request&) { return Reply{200, {}, "end"}; });
        location.replace("{http}", q(plain.url()));
        error.replace("{http}", q(plain.url()));
        TestServer secure(
            [&](const Request& r) {
                if (location.isEmpty() || r.path() == "/b") return Reply{200, {}, "end"};
                return Reply{302, {{"Location", location.toStdString()}}, ""};
            },
            TestServer::Scheme::https);
        const TestServer stranger({}, TestServer::Scheme::https);
        WaitingClient client(trusted ? secure.ca_file() : stranger.ca_file());
        QString body;
        const QString thrown = error_of([&] {
            body = q(client.get(secure.url() + "/a", {{"Cookie", "t=1;"}}).body);
        });

        if (error.isEmpty()) {
            QVERIFY2(thrown.isNull(), qPrintable(thrown));
            QCOMPARE(body, QString("end"));
        } else {
            QVERIFY2(thrown.contains(error), qPrintable(thrown));
        }
        QCOMPARE(plain.requests().size(), std::size_t(0));
    }

    void decodable_codings_data() {
        QTest::addColumn<long>("features");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("sent");
        const long all = CURL_VERSION_LIBZ | CURL_VERSION_BROTLI | CURL_VERSION_ZSTD;
        const QString four = "gzip, deflate, br, zstd";
        QTest::newRow("all four") << all << four << four;
        QTest::newRow("without brotli and zstd")
            << long(CURL_VERSION_LIBZ) << four << "gzip, deflate";
        QTest::newRow("without brotli")
            << (all & ~CURL_VERSION_BROTLI) << four << "gzip, deflate, zstd";
        QTest::newRow("without libz") << (all & ~CURL_VERSION_LIBZ) << four << "br, zstd";
        QTest::newRow("none") << 0L << four << "";
        QTest::newRow("the caller's order, spelling and weights")
            << all << "zstd,GZIP ;q=0.8,compress"
            << "zstd, GZIP ;q=0.8";
    }
    void decodable_codings() {
        QFETCH(long, features);
        QFETCH(QString, wanted);
        QFETCH(QString, sent);
        QCOMPARE(q(http::decodable_codings(wanted.toStdString(), features)), sent);
    }

    // Requests run side by side on one session; each callback comes once,
    // from the event loop, when its own answer is in.
    void gets_run_side_by_side() {
        TestServer server([](const Request& r) {
            Reply reply{200, {}, r.path()};
            if (r.path() == "/slow") reply.delay = std::chrono::milliseconds(400);
            return reply;
        });
        EventLoopSession session;
        QStringList order;
        int calls = 0;
        const auto record = [&](http::Result result) {
            ++calls;
            order << (result.response ? q(result.response->body) : q(result.error));
        };
        session.get(server.url() + "/slow", {}, record);
        session.get(server.url() + "/fast", {}, record);
        session.get("ftp://127.0.0.1/refused", {}, record);
        QCOMPARE(calls, 0);  // nothing inside get()

        QTRY_COMPARE_WITH_TIMEOUT(calls, 3, kWaitMs);
        QCOMPARE(order.at(0), QString("only http and https URLs are fetched, not "
                                      "ftp://127.0.0.1/refused"));
        QCOMPARE(order.mid(1), (QStringList{"/fast", "/slow"}));
        QCOMPARE(server.connections(), 2);

        // Both connections are kept for what comes next.
        const auto received = wait_for<http::Result>(
            [&](http::Session::Done done) { session.get(server.url() + "/again", {}, done); });
        QVERIFY(received->value && received->value->response);
        QCOMPARE(server.connections(), 2);
        QCOMPARE(calls, 3);
    }

    void cancelled_gets_never_report_data() {
        QTest::addColumn<bool>("destroy");  // the session, instead of cancel()
        QTest::newRow("cancel") << false;
        QTest::newRow("destroy the session") << true;
    }
    void cancelled_gets_never_report() {
        QFETCH(bool, destroy);
        TestServer server([](const Request&) {
            Reply reply{200, {}, "late"};
            reply.delay = std::chrono::milliseconds(200);
            return reply;
        });
        auto session = std::make_unique<EventLoopSession>();
        int calls = 0;
        const auto id = session->get(server.url() + "/", {}, [&](http::Result) { ++calls; });
        QTRY_COMPARE(server.requests().size(), std::size_t(1));
        const auto refused = session->fail("refused", [&](http::Result) { ++calls; });
        if (destroy) {
            session.reset();
        } else {
            session->cancel(id);
            session->cancel(refused);
        }
        QVERIFY(server.wait_replies());
        QTest::qWait(100);  // room for a wrong callback to come
        QCOMPARE(calls, 0);
    }

    void event_loop_get_reports_once_and_goes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("answer");
        QTest::newRow("answered") << "{server}/tags"
                                  << "200 [\"2.0.4.0\"]";
        QTest::newRow("failed") << "ftp://127.0.0.1/tags"
                                << "only http and https URLs are fetched, not ftp://127.0.0.1/tags";
    }
    void event_loop_get_reports_once_and_goes() {
        QFETCH(QString, url);
        QFETCH(QString, answer);
        TestServer server([](const Request&) { return Reply{200, {}, R"(["2.0.4.0"])"}; });
        QObject owner;
        QPointer<EventLoopGet> get(new EventLoopGet(
            url.replace("{server}", q(server.url())).toStdString(), {}, {}, &owner));
        QStringList reports;
        connect(get, &EventLoopGet::answered, [&](long status, const QByteArray& body) {
            reports << QString::number(status) + " " + QString::fromUtf8(body);
        });
        connect(get, &EventLoopGet::failed, [&](const QString& error) { reports << error; });
        QTRY_VERIFY_WITH_TIMEOUT(get.isNull(), kWaitMs);
        QCOMPARE(reports, QStringList{answer});
    }

    void percent_encode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("plain code") << "SZ002594"
                                    << "SZ002594";
        QTest::newRow("query injection") << "SZ002594&x=1"
                                         << "SZ002594%26x%3D1";
        QTest::newRow("path and fragment") << "a b/c?d#e"
                                           << "a%20b%2Fc%3Fd%23e";
        QTest::newRow("header injection") << "x\r\nCookie: y"
                                          << "x%0D%0ACookie%3A%20y";
        QTest::newRow("unreserved kept") << "-._~"
                                         << "-._~";
        QTest::newRow("comma") << ","
                               << "%2C";
        QTest::newRow("UTF-8") << "比亚迪"
                               << "%E6%AF%94%E4%BA%9A%E8%BF%AA";
    }
    void percent_encode() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(q(http::percent_encode(text.toStdString())), encoded);
    }

    void authority_and_origin_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("authority");
        QTest::addColumn<QString>("origin");
        QTest::newRow("https host") << "https://stock.xueqiu.com"
                                    << "stock.xueqiu.com"
                                    << "https://stock.xueqiu.com";
        QTest::newRow("port and path") << "http://127.0.0.1:8080/a/b?c"
                                       << "127.0.0.1:8080"
                                       << "http://127.0.0.1:8080";
        QTest::newRow("IPv6") << "http://[::1]:9/"
                              << "[::1]:9"
                              << "http://[::1]:9";
    }
    void authority_and_origin() {
        QFETCH(QString, url);
        QFETCH(QString, authority);
        QFETCH(QString, origin);
        QCOMPARE(q(http::authority(url.toStdString())), authority);
        QCOMPARE(q(http::origin(url.toStdString())), origin);
    }
};

QTEST_MAIN(TestHttp)
#include "test_http.moc"
