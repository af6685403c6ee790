// The ticker's global hotkeys: what it registers from the file, how it
// tells of combinations that cannot be had, and the four actions.

#include <QtTest>

#include "core/tw_setting/setting.h"
#include "modal.h"
#include "ticker_fixture.h"

namespace {

hotkey::Combination combination(const hotkey::Tokens& tokens) {
    std::string error;
    return *hotkey::parse(tokens, &error);
}

std::vector<hotkey::Combination> combinations(const std::vector<hotkey::Tokens>& all) {
    std::vector<hotkey::Combination> result;
    for (const auto& tokens : all) result.push_back(combination(tokens));
    return result;
}

// Runs `inside` while the ticker's settings dialog is open (it is modal).
void while_dialog_open(TidewickApp& t, int action, const std::function<void()>& inside) {
    QTimer::singleShot(0, &t, [&t, inside] {
        QTRY_VERIFY(t.setting && t.setting->isVisible());
        inside();
    });
    emit t.base_signal->signal_shortcut_key(action);
}

}  // namespace

class TestHotkeys : public QObject {
    Q_OBJECT
private slots:
    void defaults_are_registered_in_order() {
        TickerFixture fixture;
        QVERIFY(fixture.hotkeys->combinations() == combinations({{"control", "up"},
                                                                 {"control", "down"},
                                                                 {"control", "left"},
                                                                 {"control", "right"}}));
        QCOMPARE(fixture.ticker().boss_key, QStringList({"control", "right"}));
    }

    // After the page saved a new boss key only the four combinations of the
    // file act: the old boss key does nothing, the new one hides.
    void saved_combinations_replace_the_old_ones() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        QVERIFY(save_keys(fixture.path(), "shortcut_key", {{"boss_key", "alt+shift+b"}}));
        emit t.base_signal->signal_shortcut_key_update();
        QCOMPARE(t.boss_key, QStringList({"alt", "shift", "b"}));
        QVERIFY(!fixture.hotkeys->press({"control", "right"}));
        QVERIFY(fixture.hotkeys->press({"alt", "shift", "b"}));
        QTRY_VERIFY(t.isMinimized());  // queued from the pressing thread
        QVERIFY(fixture.hotkeys->press({"control", "down"}));
        QTRY_VERIFY(!t.isMinimized());
        QCOMPARE(fixture.hotkeys->combinations().size(), std::size_t(4));
    }

    // What cannot be registered is named in one box per pass; the rest work.
    void failures_are_told_once_and_spare_the_others() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        fixture.hotkeys->refused.push_back(combination({"control", "left"}));
        QVERIFY(save_keys(fixture.path(), "shortcut_key",
                          {{"open_setting", "up+control"}, {"boss_key", "control+down"}}));
        ModalAnswers answers({"确定"});
        emit t.base_signal->signal_shortcut_key_update();
        QTRY_COMPARE(answers.boxes.size(), 1);
        const QString text = answers.boxes[0].text;
        QVERIFY2(text.contains("打开/关闭设置（up+control）"), qPrintable(text));
        QVERIFY2(text.contains("绿变红（滑稽）（control+left）"), qPrintable(text));
        QVERIFY2(text.contains("老板键（control+down）"), qPrintable(text));  // taken by action 2
        QVERIFY(!text.contains("显示/隐藏任务栏数据"));
        QVERIFY(fixture.hotkeys->combinations() == combinations({{"control", "down"}}));
        QVERIFY(read_user_data(fixture.path())->value("shortcut_key", "open_setting") ==
                QString("up+control"));  // the file is left as it is
    }

    void open_close_open() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        while_dialog_open(t, 1, [&] {
            QTRY_VERIFY(t.setting->isActiveWindow());
            emit t.base_signal->signal_shortcut_key(1);  // closes it
        });
        QVERIFY(!t.setting->isVisible());
        QVERIFY(!t.setting_is_active_window);
        while_dialog_open(t, 1, [&] { t.setting->close(); });
    }

    // Open but another window active: it comes to the front and stays open.
    void open_setting_behind_another_window() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        QWidget other;
        while_dialog_open(t, 1, [&] {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            emit t.base_signal->signal_shortcut_key(1);
            QTRY_VERIFY(t.setting->isActiveWindow());
            QVERIFY(t.setting->isVisible());
            t.setting->close();
        });
    }

    void boss_key_leaves_an_inactive_dialog_open() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        QWidget other;
        while_dialog_open(t, 1, [&] {
            other.show();
            other.activateWindow();
            QTRY_VERIFY(other.isActiveWindow());
            emit t.base_signal->signal_shortcut_key(4);
            QVERIFY(t.isMinimized());
            QVERIFY(t.setting->isVisible());
            t.setting->close();
        });
    }

    void boss_key_closes_an_active_dialog() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        while_dialog_open(t, 1, [&] {
            QTRY_VERIFY(t.setting->isActiveWindow());
            emit t.base_signal->signal_shortcut_key(4);
        });
        QVERIFY(!t.setting->isVisible());
        QVERIFY(t.isMinimized());
        QVERIFY(t.time_set_taskbar->isActive());  // left running: it idles while minimized
    }

    void show_hide_and_boss_key() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        emit t.base_signal->signal_shortcut_key(4);
        QVERIFY(t.isMinimized());
        emit t.base_signal->signal_shortcut_key(4);  // already minimized: nothing changes
        QVERIFY(t.isMinimized());
        emit t.base_signal->signal_shortcut_key(2);
        QVERIFY(!t.isMinimized() && t.isVisible());
        QVERIFY(t.time_set_taskbar->isActive());
        emit t.base_signal->signal_shortcut_key(2);
        QVERIFY(t.isMinimized());
        QVERIFY(!t.time_set_taskbar->isActive());
    }

    void fall_colour_swaps_and_back() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        emit t.base_signal->signal_shortcut_key(3);
        QCOMPARE(t.down_style, TidewickApp::up);
        emit t.base_signal->signal_shortcut_key(3);
        QCOMPARE(t.down_style, TidewickApp::down);
    }

    void other_numbers_do_nothing() {
        TickerFixture fixture;
        TidewickApp& t = fixture.ticker();
        t.show();
        for (int number : {0, 5, -1, 99}) emit t.base_signal->signal_shortcut_key(number);
        QVERIFY(!t.setting && t.isVisible() && !t.isMinimized());
        QCOMPARE(t.down_style, TidewickApp::down);
    }
};

QTEST_MAIN(TestHotkeys)
#include "test_hotkeys.moc"
