// The Tencent client: its answer lines, and the request it sends.

#include <QTextCodec>
#include <QtTest>

#include "quotes/tencent.h"
#include "helpers.h"
#include "test_server.h"

namespace {

// A line of the service with the fields the client reads; the rest empty.
std::string line(const std::string& code, const QString& name, const std::string& price,
                 const std::string& previous = "1450.00", int fields = 50) {
    std::vector<std::string> values(static_cast<std::size_t>(fields));
    const auto set = [&](std::size_t at, const std::string& value) {
        if (at < values.size()) values[at] = value;
    };
    set(0, "1");
    set(1, QTextCodec::codecForName("GBK")->fromUnicode(name).toStdString());
    set(2, code.substr(2));
    set(3, price);
    set(4, previous);
    set(5, "1452.00");
    set(30, "20261214150003");
    set(31, "16.00");
    set(32, "1.10");
    set(33, "1470.00");
    set(34, "1449.50");
    std::string text = "v_" + code + "=\"";
    for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "~" : "") + values[i];
    return text + "\";\n";
}

// "symbol price percent | name change open high low time" per entry.
QStringList details(const QuoteList& list) {
    const auto number = [](const std::optional<double>& n) {
        return n ? QString::number(*n) : QString("absent");
    };
    QStringList out = entry_texts(list);
    for (int i = 0; i < out.size(); ++i) {
        const QuoteEntry& e = list.data[static_cast<std::size_t>(i)];
        out[i] += " | " + QString::fromStdString(e.name) + " " + number(e.change) + " " +
                  number(e.open) + " " + number(e.high) + " " + number(e.low) + " " +
                  QString::fromStdString(e.time);
    }
    return out;
}

QStringList unknown_of(const QuoteList& list) {
    QStringList out;
    for (const std::string& code : list.unknown) out << QString::fromStdString(code);
    return out;
}

}  // namespace

class TestTencent : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("unknown");
        const QString moutai = "sh600519 1466.0 1.1 | 贵州茅台 16 1452 1470 1449.5 15:00:03";
        QTest::newRow("two codes, GBK names, CR LF")
            << "sh600519,sz000001"
            << QByteArray::fromStdString(line("sh600519", "贵州茅台", "1466.00") +
                                         line("sz000001", "平安银行", "11.80", "11.60"))
                   .replace("\n", "\r\n")
            << QStringList{moutai, "sz000001 11.8 1.1 | 平安银行 16 1452 1470 1449.5 15:00:03"}
            << QStringList{};
        QTest::newRow("unknown code: listed, no entry")
            << "sh600519,sh999999"
            << QByteArray::fromStdString(line("sh600519", "贵州茅台", "1466.00") +
                                         "v_pv_none_match=\"1\";\n")
            << QStringList{moutai} << QStringList{"sh999999"};
        QTest::newRow("no trade yet: no numbers")
            << "sh600519" << QByteArray::fromStdString(line("sh600519", "贵州茅台", "0.00"))
            << QStringList{"sh600519 absent absent | 贵州茅台 absent absent absent absent 15:00:03"}
            << QStringList{};
        QTest::newRow("empty answer") << "sh600519" << QByteArray() << QStringList{}
                                      << QStringList{};
        // A hostile name costs no more to show than a real one: cut at 64
        // bytes, 32 GBK characters.
        QTest::newRow("a name of 120,000 characters is cut")
            << "sh600519"
            << QByteArray::fromStdString(line("sh600519", QString(120000, QChar(0x8305)), "1466.00"))
            << QStringList{"sh600519 1466.0 1.1 | " + QString(32, QChar(0x8305)) +
                           " 16 1452 1470 1449.5 15:00:03"}
            << QStringList{};
    }
    void lines() {
        QFETCH(QString, codes);
        QFETCH(QByteArray, body);
        const QuoteList list = Tencent::parse_lines(body.toStdString(), codes.toStdString());
        QTEST(details(list), "entries");
        QTEST(unknown_of(list), "unknown");
    }

    void broken_lines_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("short line") << QByteArray::fromStdString(
                                           line("sh600519", "贵州茅台", "1466.00", "1450", 34))
                                    << "the answer for sh600519 has 34 fields, 35 needed";
        QTest::newRow("price not a number")
            << QByteArray::fromStdString(line("sh600519", "x", "1466x"))
            << "field 3 of the answer for sh600519 is not a number: \"1466x\"";
        QTest::newRow("no previous close")
            << QByteArray::fromStdString(line("sh600519", "x", "1466.00", ""))
            << "field 4 of the answer for sh600519 is not a number";
        QTest::newRow("not a quote line") << QByteArray("<html>busy</html>\n")
                                          << "not a quote line: \"<html>busy</html>\"";
        QTest::newRow("line cut before its end") << QByteArray("v_sh600519=\";\n")
                                                 << "not a quote line";
        QTest::newRow("more lines than codes: 1 MiB of line feeds")
            << QByteArray(1 << 20, '\n') << "the answer has 1048576 lines for 1 codes";
        QTest::newRow("a line of 1 MiB of separators")
            << QByteArray("v_sh600519=\"") + QByteArray(1 << 20, '~') + "\";\n"
            << "field 3 of the answer for sh600519 is not a number: \"\"";
    }
    void broken_lines() {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const QString thrown =
            error_of([&] { Tencent::parse_lines(body.toStdString(), "sh600519"); });
        QVERIFY2(thrown.startsWith(error), qPrintable(thrown));
    }

    // The codes go into the path, percent-encoded but for the commas; a
    // status other than 200 is a failed fetch with the body as its text.
    void request_and_status_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << 200 << QStringList{"sh600519 1466.0 1.1"} << "";
        QTest::newRow("503") << 503 << QStringList{} << "busy";
    }
    void request_and_status() {
        QFETCH(int, status);
        const std::string body = status == 200 ? line("sh600519", "贵州茅台", "1466.00") : "busy";
        tw_test::TestServer server(
            [&](const tw_test::Request&) { return tw_test::Reply{status, {}, body}; });
        Tencent client(server.url());
        QuoteResult result;
        bool answered = false;
        client.quote("sh600519,a&b=c", [&](QuoteResult r) {
            result = std::move(r);
            answered = true;
        });
        QTRY_VERIFY(answered);
        QCOMPARE(QString::fromStdString(server.requests().at(0).target),
                 QString("/q=sh600519,a%26b%3Dc"));
        QTEST(result.list ? entry_texts(*result.list) : QStringList{}, "entries");
        QTEST(QString::fromStdString(result.error), "error");
    }
};

QTEST_GUILESS_MAIN(TestTencent)
#include "test_tencent.moc"
