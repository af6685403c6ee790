// The ticker's tray icon, its menu, and opening the settings dialog.

#include <QActionGroup>
#include <QImageReader>
#include <QMenu>

#include "dialogs/message_box.h"
#include "dialogs/openLicense/open_license.h"
#include "app/tw.h"
#include "settings/setting.h"
#include "lib/config.h"

namespace {

// Read as PNG by Qt's own reader: left to guess, Qt would load every image
// format plugin (about 0.4 MB) to ask whether it reads PNG.
QIcon menu_icon(const QString& path) {
    if (path.isEmpty()) return QIcon();
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(reader.read()), QIcon::Normal, QIcon::Off);
    return icon;
}

// The data-source menu's items: the text, the icon (none for Tencent), the
// identifier the file stores and the slot that picks it.
struct SourceItem {
    const char* text;
    const char* icon;
    const char* identifier;
    void (TidewickApp::*slot)();
};
const SourceItem kSourceItems[] = {
    {"雪球", ":/tw/images/snowball.png", "SNOWBALL", &TidewickApp::switch_menu_snowball},
    {"新浪(线路1)", ":/tw/images/sina.png", "SINA1", &TidewickApp::switch_menu_sina},
    {"新浪(线路2)", ":/tw/images/sina.png", "SINA2", &TidewickApp::switch_menu_sina_2},
    {"腾讯", "", "TENCENT", &TidewickApp::switch_menu_tencent},
};

}  // namespace

void TidewickApp::tray_icon() {
    tray = new QSystemTrayIcon(menu_icon(":/tw/images/lined_up_32px.png"), this);
    auto* menu = new QMenu(this);
    menu->addAction(menu_icon(":/tw/images/setting.png"), "设置", this,
                    &TidewickApp::tray_menu_setting);

    source_menu = new QMenu("切换数据源", this);
    source_menu->setIcon(menu_icon(":/tw/images/switch_source.png"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const SourceItem& entry : kSourceItems) {
        QAction* action =
            source_menu->addAction(menu_icon(entry.icon), entry.text, this, entry.slot);
        action->setCheckable(true);
        action->setChecked(data_source == entry.identifier);
        group->addAction(action);
    }
    connect(source_menu, &QMenu::aboutToShow, this, &TidewickApp::update_source_menu);
    menu->addMenu(source_menu);

    menu->addAction(menu_icon(":/tw/images/open_license.png"), "开源许可", this,
                    &TidewickApp::tray_menu_license);
    menu->addAction(menu_icon(":/tw/images/quit.png"), "退出", this, &TidewickApp::tray_menu_quit);
    connect(tray, &QSystemTrayIcon::activated, this, &TidewickApp::tray_icon_activated);
    tray->setContextMenu(menu);
    tray->show();
}

// While the chosen source keeps failing, its item says so and the item of
// the source standing in says why it serves; otherwise the plain names.
void TidewickApp::update_source_menu() {
    const QString reason = failover_reason();
    const QuoteSource in_use = stock_source();
    const QList<QAction*> actions = source_menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const SourceItem& item = kSourceItems[i];
        QString text = item.text;
        if (!reason.isEmpty() && data_source == item.identifier) {
            text += "（连续失败，暂停使用）";
        } else if (!reason.isEmpty() && source_of(item.identifier) == in_use &&
                   std::string_view(item.identifier) != "SINA2") {
            // A Sina stand-in serves on the first line.
            text += "（使用中：" + reason + "）";
        }
        actions[i]->setText(text);
    }
}

void TidewickApp::tray_icon_activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::DoubleClick) return;
    if (isMinimized() || !isVisible()) {
        showNormal();
    } else {
        showMinimized();
    }
}

void TidewickApp::tray_menu_setting() {
    if (setting_is_active_window) {
        setting->activateWindow();
        return;
    }
    // With a restore-on-launch switch on, the dialog built at start-up
    // serves the whole run and keeps what its pages hold.
    if (!(run_status_polling || run_status_futures || run_status_monitor) || !setting) {
        create_setting();
    }
    if (tags) setting->set_check_update(*tags);
    // The update check runs once a run, in the background, from the first
    // opening on; its answer reaches this dialog and every later one.
    if (!check_update_status) {
        check_update_status = true;
        setting->check_update();
    }
    setting_is_active_window = true;
    setting->exec();
}

void TidewickApp::create_setting() {
    setting = std::make_unique<UiSettingQWidget>(base_signal, tray, nullptr, background_button,
                                                 monitor_button, msg_status, msg_futures_status);
    setting->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void TidewickApp::switch_data_source(const QString& source) {
    data_source = source;
    ConfigManager manager(user_data_path,
                          ConfigDefaults{{"data_source", {{"source", "SNOWBALL"}}}});
    manager.config.set("data_source", "source", source);
    manager.save_config();
    config = manager.config;
    // The choice holds for this run either way; the user learns whether it
    // was kept.
    const auto stored = read_user_data(user_data_path);
    if (!stored || stored->value("data_source", "source") != source) {
        MessageBox::unsaved_message(user_data_path, this);
    }
}

void TidewickApp::switch_menu_snowball() {
    switch_data_source("SNOWBALL");
}

void TidewickApp::switch_menu_sina() {
    switch_data_source("SINA1");
}

void TidewickApp::switch_menu_sina_2() {
    switch_data_source("SINA2");
}

void TidewickApp::switch_menu_tencent() {
    switch_data_source("TENCENT");
}

void TidewickApp::tray_menu_license() {
    UiOpenLicenseQWidget dialog(this);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.exec();
}

void TidewickApp::tray_menu_quit() {
    tray->deleteLater();
    tray = nullptr;
    close();
}

void TidewickApp::close_setting() {
    setting_is_active_window = false;
}

// An answer may come after the dialog that asked was closed and another
// opened: the dialog open now is marked.
void TidewickApp::check_update_tags(const QStringList& new_tags) {
    tags = new_tags;
    if (setting) setting->set_check_update(new_tags);
}
