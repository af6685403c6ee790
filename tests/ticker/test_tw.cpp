// The ticker window: first start, placeholders and colours, the background
// rule, placement without a taskbar to dock into, and the close handling.

#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "capture_stdout.h"
#include "app/tw.h"
#include "lib/config.h"
#include "lib/settings_backup.h"

namespace {

void write_user_data(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestTw : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

private slots:
    void init() {
        set_temp_dir(dir_.filePath("temp"));
        QDir(dir_.filePath("temp")).removeRecursively();
        // Each test a first start of its own, with no settings kept from another.
        QFile::remove(backup_path());
    }

    void first_start_shows_placeholders_on_the_default_background() {
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        QVERIFY(QFileInfo::exists(user_data_path()));
        QCOMPARE(ticker.label_value->text(), QString("0000.00"));
        QCOMPARE(ticker.label_rate->text(), QString("-00.00%"));
        QCOMPARE(ticker.label_value->styleSheet(), styles::light);
        QCOMPARE(ticker.label_rate->styleSheet(), styles::light);
        QCOMPARE(ticker.palette().color(QPalette::Window), QColor("#101010"));
        QCOMPARE(ticker.label_value->font().pointSize(), 10);
        QCOMPARE(ticker.data_source, QString("SNOWBALL"));
        QVERIFY(ticker.time_start->isActive());
        QVERIFY(ticker.placement->follow_timer->isActive());
        for (QTimer* stopped : {ticker.stocks->quotes, ticker.futures->quotes, ticker.stocks->display,
                                ticker.futures->display, ticker.alerts->time_monitor}) {
            QVERIFY(!stopped->isActive());
        }
    }

    void background_rule_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("style");
        QTest::newRow("light preset, upper case") << "#EEEEEE" << styles::dark;
        QTest::newRow("one step from light") << "#eeeeef" << styles::light;
        QTest::newRow("light transparent") << "#c7c8c7" << styles::dark;
        QTest::newRow("dark transparent") << "#212221" << styles::light;
        QTest::newRow("custom") << "#ff8000" << styles::light;
    }
    void background_rule() {
        QFETCH(QString, stored);
        QFETCH(QString, style);
        write_user_data(user_data_path(), "[background_color]\r\ncolor = \"" + stored.toUtf8() +
                                              "\"\r\n[data_source]\r\nsource = SINA2\r\n");
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        QCOMPARE(ticker.view->default_style, style);
        QCOMPARE(ticker.label_rate->styleSheet(), style);
        QCOMPARE(ticker.palette().color(QPalette::Window), QColor(stored));
        QCOMPARE(ticker.data_source, QString("SINA2"));
    }

    void new_background_repaints_at_once() {
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        emit ticker.base_signal->signal_background_color(QColor("#eeeeee"));
        QCOMPARE(ticker.palette().color(QPalette::Window), QColor("#eeeeee"));
        QCOMPARE(ticker.label_value->styleSheet(), styles::dark);
        emit ticker.base_signal->signal_background_color(QColor("#212221"));
        QCOMPARE(ticker.label_value->styleSheet(), styles::light);
    }

    void missing_or_broken_settings_keep_the_defaults() {
        write_user_data(user_data_path(), "[background_color]\r\ncolor = nonsense\r\n");
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        QCOMPARE(ticker.palette().color(QPalette::Window), QColor("#101010"));
        QCOMPARE(ticker.data_source, QString("SNOWBALL"));
    }

    // Without a taskbar to dock into the ticker floats at the bottom right
    // of the primary screen's free area, on top and without a taskbar entry.
    // A file that cannot be read is said once, in a box that names the file
    // and the line and waits for no answer; the file stays as it is.
    void unreadable_file_is_told_once() {
        const QByteArray broken = "[base]\r\nsymbol = A\r\n\r\n[base]\r\n";
        write_user_data(user_data_path(), broken);
        const auto ticker = TidewickApp::create();
        const auto boxes = [] {
            QList<QMessageBox*> shown;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (box && box->isVisible()) shown << box;
            }
            return shown;
        };
        QTRY_COMPARE(boxes().size(), 1);
        QMessageBox* box = boxes().at(0);
        QVERIFY(!box->isModal());
        QVERIFY2(box->text().contains(user_data_path()), qPrintable(box->text()));
        QVERIFY2(box->text().contains("第 4 行：节 [base] 重复"), qPrintable(box->text()));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        ticker->apply_display();  // the file read again: nothing more to say
        QTest::qWait(50);
        QCOMPARE(boxes().size(), 1);
        box->close();
        QFile file(user_data_path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken);
    }

    void floats_without_a_taskbar() {
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        QVERIFY(!ticker.docked());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(ticker.geometry().width() >= 55);
        QCOMPARE(ticker.geometry().size(), ticker.geometry().size().expandedTo(ticker.sizeHint()));
        QCOMPARE(ticker.geometry().right(), area.right());
        QCOMPARE(ticker.geometry().bottom(), area.bottom());
        QVERIFY(ticker.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(ticker.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(ticker.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(ticker.testAttribute(Qt::WA_QuitOnClose));
    }

    void second_label_pair() {
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        ticker.add_futures_ui();
        QCOMPARE(ticker.gridLayout->itemAtPosition(0, 1)->widget(), ticker.view->pair(1).top);
        QCOMPARE(ticker.gridLayout->itemAtPosition(1, 1)->widget(), ticker.view->pair(1).bottom);
        QCOMPARE(ticker.view->pair(1).top->text(), QString("0000.00"));
        QCOMPARE(ticker.view->pair(1).bottom->text(), QString("-00.00%"));
        QCOMPARE(ticker.view->pair(1).bottom->font().pointSize(), 10);
        QVERIFY(ticker.view->pair(1).top->styleSheet().isEmpty());
    }

    void close_stops_the_timers() {
        const auto created = TidewickApp::create();
        TidewickApp& ticker = *created;
        ticker.show();
        CaptureStdout out;
        ticker.close();
        QCOMPARE(out.text(), QString("Close Event\nClose End\n"));
        QVERIFY(!ticker.placement->follow_timer->isActive());
        QVERIFY(!ticker.time_start->isActive());
    }
};

QTEST_MAIN(TestTw)
#include "test_tw.moc"
