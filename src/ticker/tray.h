#pragma once
// The tray icon, its menu (settings, the data source, licences, quit), and
// the settings dialog it opens, with the states the dialog is built with.

#include <QObject>
#include <QStringList>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "app/signals.h"
#include "lib/ini.h"
#include "ticker/market.h"

class QMenu;
class QWidget;
class UiSettingQWidget;

class Tray : public QObject {
    Q_OBJECT
public:
    // `data_source` and `config` are the ticker's: the data-source switch
    // changes both.
    Tray(QWidget& ticker, BaseSignal& hub, QString& data_source, Ini& config,
         const QString& user_data_path, const Market& stocks);
    ~Tray() override;

    void tray_icon_activated(QSystemTrayIcon::ActivationReason reason);
    void tray_menu_setting();
    void switch_data_source(const QString& source);
    void tray_menu_license();
    void tray_menu_quit();
    void close_setting();
    void check_update_tags(const QStringList& tags);
    // The settings dialog as the ticker builds it, with its current states.
    void create_setting();
    // Once either market was applied: the settings entries it affects.
    void codes_applied();
    // While the chosen source keeps failing, its item says so and the item
    // of the source standing in says why it serves.
    void update_source_menu();
    // A right click on a floating ticker where there is no system tray.
    void popup(const QPoint& at);
    // The ticker closes: the dialog with it, the icon released.
    void close();

    QSystemTrayIcon* tray;
    QMenu* source_menu;
    std::unique_ptr<UiSettingQWidget> setting;
    std::optional<QStringList> tags;  // from the last update check, once one answered
    bool setting_is_active_window = false;
    bool check_update_status = false;
    bool background_button = true;
    bool monitor_button = false;
    bool msg_status = true;
    bool msg_futures_status = true;
    // With a restore-on-launch switch on, the dialog built at start-up
    // serves the whole run.
    bool keeps_dialog = false;

private:
    QWidget& ticker_;
    BaseSignal& hub_;
    QString& data_source_;
    Ini& config_;
    const QString& user_data_path_;
    const Market& stocks_;
};
