// A stock code's spellings: what each typed form stands for, and how each
// service is asked for it.

#include <QtTest>

#include "quotes/code_forms.h"

using code_forms::Market;

namespace {

const char* const kMarketNames[] = {"cn", "hk", "us"};

// "hk 00700", or "none" for a spelling that does not parse.
QString parsed(const QString& typed) {
    const auto code = code_forms::parse(typed.toStdString());
    if (!code) return "none";
    return QString(kMarketNames[static_cast<int>(code->market)]) + " " +
           QString::fromStdString(code->symbol);
}

QString text(const std::string& form) {
    return QString::fromStdString(form);
}

}  // namespace

class TestCodeForms : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        const auto row = [](const char* typed, const char* code) {
            QTest::newRow(typed) << typed << code;
        };
        // A-shares, funds and indices: the market and six digits
        row("SH600519", "cn SH600519");
        row("sz000001", "cn SZ000001");
        row("Sh510300", "cn SH510300");
        row("SZ399001", "cn SZ399001");
        row("bj430047", "cn BJ430047");
        row("600519", "none");
        row("SH60051", "none");
        row("SH6005190", "none");
        // Hong Kong: five digits after a prefix, fewer before ".HK"
        row("HK00700", "hk 00700");
        row("hk00700", "hk 00700");
        row("00700", "hk 00700");
        row("00700.HK", "hk 00700");
        row("700.hk", "hk 00700");
        row("rt_hk00700", "hk 00700");
        row("r_hk00700", "hk 00700");
        row("HK700", "none");
        row("rt_hk007000", "none");
        row("HKHSI", "hk HSI");
        row("rt_hkHSI", "hk HSI");
        row("r_hkHSI", "hk HSI");
        row("HSI.HK", "hk HSI");
        row("hkhstech", "hk HSTECH");
        row("rt_hkXYZ", "none");
        row("HKD", "us HKD");  // a ticker, not a Hong Kong prefix
        // US stocks, ETFs and indices
        row("AAPL", "us AAPL");
        row("qqq", "us QQQ");
        row("AAPL.US", "us AAPL");
        row("BRK.B", "us BRK.B");
        row("gb_aapl", "us AAPL");
        row("usAAPL", "us AAPL");
        row("usQQQ", "us QQQ");
        row("USQQQ", "us USQQQ");  // Tencent's prefix is lower case
        row("usb", "us USB");
        row(".DJI", "us .DJI");
        row(".ixic", "us .IXIC");
        row("gb_$dji", "us .DJI");
        row("gb_$ixic", "us .IXIC");
        row("gb_ixic", "us .IXIC");
        row("gb_$inx", "us .INX");
        row("usDJI", "us .DJI");
        row("usIXIC", "us .IXIC");
        row("usINX", "us .INX");
        row("us.DJI", "us .DJI");
        row("ABCDEF", "none");
        row("gb_", "none");
        // futures and whatever else the stock page may hold
        row("nf_AU0", "none");
        row("AU0", "none");
        row("", "none");
        row("SH600519 ", "none");
    }
    void parse() {
        QFETCH(QString, typed);
        QTEST(parsed(typed), "code");
    }

    // Each service in its own spelling; each spelling reads back as the code.
    void request_forms_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("forms");  // Snowball, Sina, Tencent
        QTest::newRow("A-share") << "sz000001" << QStringList{"SZ000001", "sz000001", "sz000001"};
        QTest::newRow("Shanghai index")
            << "SH000001" << QStringList{"SH000001", "sh000001", "sh000001"};
        QTest::newRow("Hong Kong stock")
            << "00700.HK" << QStringList{"00700", "rt_hk00700", "r_hk00700"};
        QTest::newRow("Hang Seng Index") << "HSI.HK" << QStringList{"HKHSI", "rt_hkHSI", "r_hkHSI"};
        QTest::newRow("US stock") << "aapl" << QStringList{"AAPL", "gb_aapl", "usAAPL"};
        QTest::newRow("US ETF") << "QQQ" << QStringList{"QQQ", "gb_qqq", "usQQQ"};
        QTest::newRow("share class") << "BRK.B" << QStringList{"BRK.B", "gb_brk.b", "usBRK.B"};
        QTest::newRow("Dow") << "usDJI" << QStringList{".DJI", "gb_$dji", "usDJI"};
        QTest::newRow("Nasdaq composite")
            << "gb_ixic" << QStringList{".IXIC", "gb_$ixic", "usIXIC"};
        QTest::newRow("S&P 500") << ".INX" << QStringList{".INX", "gb_$inx", "usINX"};
    }
    void request_forms() {
        QFETCH(QString, typed);
        QFETCH(QStringList, forms);
        const auto code = code_forms::parse(typed.toStdString());
        QVERIFY(code);
        QStringList got;
        for (const QuoteSource source :
             {QuoteSource::snowball, QuoteSource::sina, QuoteSource::tencent}) {
            const std::string form = code_forms::request_form(*code, source);
            got << text(form);
            QCOMPARE(text(code_forms::request_form(typed.toStdString(), source)), text(form));
            const auto back = code_forms::parse(form);
            QVERIFY2(back && *back == *code, qPrintable(text(form)));
        }
        QCOMPARE(got, forms);
    }

    // What the ticker asks for and finds in each answer: a code that does
    // not parse goes as typed, in the case the source takes; Snowball's
    // entries carry the symbol in lower case.
    void asked_and_found_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("asked");  // Snowball, Sina, Tencent
        QTest::addColumn<QStringList>("found");
        QTest::newRow("unparsed") << "Sz00259" << QStringList{"SZ00259", "sz00259", "sz00259"}
                                  << QStringList{"sz00259", "sz00259", "sz00259"};
        QTest::newRow("A-share") << "SH600519" << QStringList{"SH600519", "sh600519", "sh600519"}
                                 << QStringList{"sh600519", "sh600519", "sh600519"};
        QTest::newRow("Hang Seng Index") << "HKHSI" << QStringList{"HKHSI", "rt_hkHSI", "r_hkHSI"}
                                         << QStringList{"hkhsi", "rt_hkHSI", "r_hkHSI"};
        QTest::newRow("US stock") << "AAPL" << QStringList{"AAPL", "gb_aapl", "usAAPL"}
                                  << QStringList{"aapl", "gb_aapl", "usAAPL"};
    }
    void asked_and_found() {
        QFETCH(QString, typed);
        QStringList asked;
        QStringList found;
        for (const QuoteSource source :
             {QuoteSource::snowball, QuoteSource::sina, QuoteSource::tencent}) {
            asked << text(code_forms::request_form(typed.toStdString(), source));
            found << text(code_forms::answer_key(typed.toStdString(), source));
        }
        QTEST(asked, "asked");
        QTEST(found, "found");
    }

    // What the details show beside a price, and whose hours it keeps.
    void market_details_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("hours");
        QTest::newRow("A-share ETF") << "SH510300"
                                     << "" << 3 << int(session::Market::stocks);
        QTest::newRow("unparsed") << "600519"
                                  << "" << 3 << int(session::Market::stocks);
        QTest::newRow("Hong Kong") << "HK00700"
                                   << "港元" << 3 << int(session::Market::hk_stocks);
        QTest::newRow("US") << "usAAPL"
                            << "美元" << 2 << int(session::Market::us_stocks);
    }
    void market_details() {
        QFETCH(QString, typed);
        const Market market = code_forms::market_of(typed.toStdString());
        const std::string_view currency = code_forms::currency(market);
        QTEST(QString::fromUtf8(currency.data(), static_cast<int>(currency.size())), "currency");
        QTEST(code_forms::price_decimals(market), "decimals");
        QTEST(int(code_forms::calendar_market(market)), "hours");
    }
};

QTEST_APPLESS_MAIN(TestCodeForms)
#include "test_code_forms.moc"
