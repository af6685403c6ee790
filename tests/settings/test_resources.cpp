#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTextCodec>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const char* const kPaths[] = {
    ":/qss/qss/tw.qss",
    ":/tw/images/lined_up_32px.png",
    ":/tw/images/microscope.ico",
    ":/tw/images/setting.png",
    ":/tw/images/switch_source.png",
    ":/tw/images/snowball.png",
    ":/tw/images/sina.png",
    ":/tw/images/open_license.png",
    ":/tw/images/quit.png",
    ":/tw/images/little_red_dot.png",
    ":/tw/images/about_qt.png",
    ":/tw/images/question.png",
    ":/button/images/triangle_down.svg",
};

const char kStyleSheet[] = ":/qss/qss/tw.qss";
const char kArrow[] = ":/button/images/triangle_down.svg";

QStringList g_warnings;
QtMessageHandler g_previous_handler = nullptr;

void record_warning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg) g_warnings << text;
    g_previous_handler(type, context, text);
}

}  // namespace

class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(tw); }

    void everyPathOpens_data();
    void everyPathOpens();
    void noStrayFiles();
    void images_data();
    void images();
    void redDotSitsTopRight();
    void arrowRenders();
    void styleSheetText();
    void styleSheetAppliesWithoutWarnings();
};

void TestResources::everyPathOpens_data() {
    QTest::addColumn<QString>("path");
    for (const char* path : kPaths) QTest::newRow(path) << QString::fromLatin1(path);
}

void TestResources::everyPathOpens() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QVERIFY(file.size() > 0);
}

// A file under a wrong prefix or left over from an old layout would otherwise
// ship unnoticed.
void TestResources::noStrayFiles() {
    QStringList found;
    for (const char* prefix : {":/qss", ":/tw", ":/button"}) {
        QDirIterator it(QString::fromLatin1(prefix), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
    }
    QStringList expected;
    for (const char* path : kPaths) expected << QString::fromLatin1(path);
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
}

void TestResources::images_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");

    const struct {
        const char* path;
        const char* format;
        QSize size;
        bool alpha;
    } rows[] = {
        {":/tw/images/lined_up_32px.png", "png", {32, 32}, true},
        {":/tw/images/microscope.ico", "ico", {128, 128}, true},
        {":/tw/images/setting.png", "png", {48, 48}, true},
        {":/tw/images/switch_source.png", "png", {32, 32}, true},
        {":/tw/images/snowball.png", "png", {32, 32}, true},
        {":/tw/images/sina.png", "png", {32, 32}, true},
        {":/tw/images/open_license.png", "png", {32, 32}, true},
        {":/tw/images/quit.png", "png", {32, 32}, true},
        {":/tw/images/little_red_dot.png", "png", {76, 76}, true},
        {":/tw/images/about_qt.png", "png", {583, 486}, false},
        {":/tw/images/question.png", "png", {20, 20}, true},
    };
    for (const auto& row : rows)
        QTest::newRow(row.path) << QString::fromLatin1(row.path) << QByteArray(row.format)
                                << row.size << row.alpha;
}

void TestResources::images() {
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, alpha);

    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.hasAlphaChannel(), alpha);
}

// The dot marks the what's-new button only if the rest of it stays clear.
void TestResources::redDotSitsTopRight() {
    const QImage dot(":/tw/images/little_red_dot.png");
    const QRgb centre = dot.pixel(dot.width() * 4 / 5, dot.height() / 5);
    QCOMPARE(qAlpha(centre), 255);
    QVERIFY(qRed(centre) > 200 && qGreen(centre) < 80);
    for (const QPoint corner : {QPoint(0, 0), QPoint(0, 75), QPoint(75, 75), QPoint(38, 38)})
        QCOMPARE(qAlpha(dot.pixel(corner)), 0);
}

void TestResources::arrowRenders() {
    QSvgRenderer svg(QString::fromLatin1(kArrow));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.defaultSize(), QSize(16, 16));
    QCOMPARE(svg.viewBox(), QRect(0, 0, 1024, 1024));

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    // Pointing down: solid across the top middle, clear in the bottom corners.
    QCOMPARE(image.pixel(8, 6), qRgb(0x30, 0x30, 0x33));
    QCOMPARE(qAlpha(image.pixel(1, 14)), 0);
    QCOMPARE(qAlpha(image.pixel(14, 14)), 0);
}

void TestResources::styleSheetText() {
    QFile file(QString::fromLatin1(kStyleSheet));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    QVERIFY(bytes.startsWith("/* -*- coding: UTF-8 -*- */\r\n/*QSS*/\r\n"));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));

    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QCOMPARE(state.invalidChars, 0);
}

// Qt reports a broken sheet only as a warning when a widget is polished, and
// then drops the whole sheet. Polishing needs no window on screen.
void TestResources::styleSheetAppliesWithoutWarnings() {
    QFile file(QString::fromLatin1(kStyleSheet));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));

    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* menu = new QScrollArea;
    menu->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(menu);
    auto* combo = new QComboBox;
    layout->addWidget(combo);

    g_warnings.clear();
    g_previous_handler = qInstallMessageHandler(record_warning);
    dialog.setStyleSheet(QString::fromUtf8(file.readAll()));
    QWidget* const widgets[] = {&dialog, menu, menu->verticalScrollBar(), combo};
    for (QWidget* widget : widgets) widget->ensurePolished();
    qInstallMessageHandler(g_previous_handler);

    QCOMPARE(g_warnings, QStringList());
    QCOMPARE(menu->verticalScrollBar()->sizeHint().width(), 3);
}

QTEST_MAIN(TestResources)
#include "test_resources.moc"
