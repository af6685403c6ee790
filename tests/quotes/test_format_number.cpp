// Number texts on the ticker: shortest round-trip, JSON integers without a
// point, floats always with one.

#include <QtTest>
#include <limits>

#include "quotes/quote.h"

class TestFormatNumber : public QObject {
    Q_OBJECT

private slots:
    void format_number_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("is_integer");
        QTest::addColumn<QString>("text");

        QTest::newRow("JSON integer") << 12.0 << true << "12";
        QTest::newRow("negative integer") << -3.0 << true << "-3";
        QTest::newRow("large integer") << 12345678901.0 << true << "12345678901";
        QTest::newRow("whole float") << 12.0 << false << "12.0";
        QTest::newRow("zero float") << 0.0 << false << "0.0";
        QTest::newRow("negative zero") << -0.0 << false << "-0.0";
        QTest::newRow("two decimals") << 3.12 << false << "3.12";
        QTest::newRow("negative change") << -0.13 << false << "-0.13";
        QTest::newRow("no thousands separator") << 1234567.891 << false << "1234567.891";
        QTest::newRow("shortest, not rounded") << 0.1 + 0.2 << false << "0.30000000000000004";
        QTest::newRow("smallest positional") << 0.0001 << false << "0.0001";
        QTest::newRow("below positional") << 0.00001 << false << "1e-05";
        QTest::newRow("below positional, digits") << 0.000015 << false << "1.5e-05";
        QTest::newRow("largest positional") << 1e15 << false << "1000000000000000.0";
        QTest::newRow("above positional") << 1e16 << false << "1e+16";
        QTest::newRow("above positional, digits") << 1.5e16 << false << "1.5e+16";
        QTest::newRow("max") << std::numeric_limits<double>::max() << false
                             << "1.7976931348623157e+308";
        QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min() << false << "5e-324";
    }
    void format_number() {
        QFETCH(double, value);
        QFETCH(bool, is_integer);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(::format_number({value, is_integer})), text);
    }

    void encode_codes_data() {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("commas stay") << "SZ002594,SH600000"
                                     << "SZ002594,SH600000";
        QTest::newRow("no added parameter") << "SZ002594&x=1,SH600000"
                                            << "SZ002594%26x%3D1,SH600000";
        QTest::newRow("empty piece kept") << "a,,b"
                                          << "a,,b";
        QTest::newRow("blank encoded") << "sz002594, sh600000"
                                       << "sz002594,%20sh600000";
    }
    void encode_codes() {
        QFETCH(QString, codes);
        QFETCH(QString, encoded);
        QCOMPARE(QString::fromStdString(::encode_codes(codes.toStdString())), encoded);
    }
};

QTEST_MAIN(TestFormatNumber)
#include "test_format_number.moc"
