// Choosing the ticker's background: the presets, the colour dialog, what is
// stored and what the ticker is told.

#include <QColorDialog>
#include <QtTest>

#include "settings/background_color/background_color.h"
#include "settings/setting.h"
#include "file_helpers.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

QString stored_line(const QString& path) {
    for (const QByteArray& line : read_bytes(path).split('\n')) {
        if (line.startsWith("color")) return QString::fromUtf8(line.trimmed());
    }
    return {};
}

// Answers the colour dialog that get_palette opens: picks `color`, or
// cancels when it is invalid.
void answer_colour_dialog(const QColor& color) {
    QTimer::singleShot(0, [color] {
        QTRY_VERIFY(qobject_cast<QColorDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!color.isValid()) {
            dialog->reject();
            return;
        }
        dialog->setCurrentColor(color);
        dialog->accept();
    });
}

}  // namespace

class TestBackgroundPage : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TickerFixture> fixture_;
    BaseSignal hub_;

private slots:
    void init() { fixture_ = std::make_unique<TickerFixture>(); }

    void presets_data() {
        QTest::addColumn<QString>("stored");  // what the page loads
        QTest::addColumn<int>("mode");        // 0 none, 1 浅色, 2 深色
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("sent");
        QTest::newRow("light, reloaded and applied again") << "#c7c8c7" << -1 << true << "#c7c8c7";
        QTest::newRow("light") << "#101010" << 1 << false << "#eeeeee";
        QTest::newRow("dark") << "#eeeeee" << 2 << false << "#101010";
        QTest::newRow("dark transparent") << "#101010" << 2 << true << "#212221";
        QTest::newRow("custom, no mode: dark") << "#EEEEEE" << 0 << false << "#101010";
        QTest::newRow("no mode, transparency ignored") << "#EEEEEE" << 0 << true << "#101010";
    }
    void presets() {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        QFETCH(bool, transparent);
        QFETCH(QString, sent);
        save_keys(fixture_->path(), "background_color", {{"color", stored}});
        UiBackgroundColorQWidget page(&hub_);
        if (mode >= 0) {
            page.radioButton->setAutoExclusive(false);  // lets a test clear both
            page.radioButton->setChecked(mode == 1);
            page.radioButton_2->setChecked(mode == 2);
            page.checkBox->setChecked(transparent);
        }
        QString in_file_at_signal;
        QObject scope;  // the connection ends with this test
        connect(&hub_, &BaseSignal::signal_background_color, &scope,
                [&] { in_file_at_signal = stored_line(fixture_->path()); });
        QSignalSpy spy(&hub_, &BaseSignal::signal_background_color);
        page.background_color();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QColor>().name(), sent);
        QCOMPARE(in_file_at_signal, "color = \"" + sent + "\"");  // saved before the signal
    }

    void colour_dialog() {
        UiBackgroundColorQWidget page(&hub_);
        QSignalSpy spy(&hub_, &BaseSignal::signal_background_color);
        const QByteArray before = read_bytes(fixture_->path());

        answer_colour_dialog(QColor());  // cancelled: nothing changes
        page.get_palette();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(read_bytes(fixture_->path()), before);
        QVERIFY(page.pushButton_palette->styleSheet().isEmpty());

        answer_colour_dialog(QColor(255, 128, 0));
        page.get_palette();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(255, 128, 0));
        QCOMPARE(stored_line(fixture_->path()), QString("color = \"#ff8000\""));
        QCOMPARE(page.pushButton_palette->styleSheet(), QString("background-color:#ff8000"));
        QCOMPARE(read_user_data(fixture_->path())->value_or("background_color", "color", ""),
                 QString("#ff8000"));
    }

    // An unreadable file is not overwritten; the user is told, and the
    // ticker still gets the colour for this run.
    void unsaved_colour_is_reported() {
        make_unreadable(fixture_->path());
        const QByteArray before = read_bytes(fixture_->path());
        UiBackgroundColorQWidget page(&hub_);
        QSignalSpy spy(&hub_, &BaseSignal::signal_background_color);
        ModalAnswers answers({"确定"});
        page.background_color();
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY(answers.boxes.at(0).text.startsWith("设置未能保存"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(read_bytes(fixture_->path()), before);
    }

    // Through the settings dialog, the ticker repaints at once.
    void ticker_repaints_from_the_dialog() {
        TidewickApp& t = fixture_->ticker();
        QTimer::singleShot(0, &t, [&] {
            UiBackgroundColorQWidget& page = *t.tray_menu->setting->ui_back_color;
            page.radioButton->click();
            QTest::mouseClick(page.pushButton_accepted_2, Qt::LeftButton);
            QCOMPARE(t.palette().color(QPalette::Window), QColor("#eeeeee"));
            QCOMPARE(t.label_value->styleSheet(), styles::dark);
            t.tray_menu->setting->close();
        });
        t.tray_menu_setting();
        QCOMPARE(stored_line(fixture_->path()), QString("color = \"#eeeeee\""));
    }
};

QTEST_MAIN(TestBackgroundPage)
#include "test_background_page.moc"
