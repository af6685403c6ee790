#include "ticker/tray.h"

#include <QActionGroup>
#include <QImageReader>
#include <QMenu>
#include <QWidget>
#include <string_view>

#include "dialogs/message_box.h"
#include "dialogs/openLicense/open_license.h"
#include "lib/config.h"
#include "settings/setting.h"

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

// The data-source menu's items: the text, the icon (none for Tencent) and
// the identifier the file stores.
struct SourceItem {
    const char* text;
    const char* icon;
    const char* identifier;
};
const SourceItem kSourceItems[] = {
    {"雪球", ":/tw/images/snowball.png", "SNOWBALL"},
    {"新浪(线路1)", ":/tw/images/sina.png", "SINA1"},
    {"新浪(线路2)", ":/tw/images/sina.png", "SINA2"},
    {"腾讯", "", "TENCENT"},
};

}  // namespace

Tray::Tray(QWidget& ticker, BaseSignal& hub, QString& data_source, Ini& config,
           const QString& user_data_path, const Market& stocks)
    : QObject(&ticker),
      tray(new QSystemTrayIcon(menu_icon(":/tw/images/lined_up_32px.png"), &ticker)),
      source_menu(new QMenu("切换数据源", &ticker)),
      ticker_(ticker),
      hub_(hub),
      data_source_(data_source),
      config_(config),
      user_data_path_(user_data_path),
      stocks_(stocks) {
    auto* menu = new QMenu(&ticker);
    menu->addAction(menu_icon(":/tw/images/setting.png"), "设置", this, &Tray::tray_menu_setting);

    source_menu->setIcon(menu_icon(":/tw/images/switch_source.png"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const SourceItem& entry : kSourceItems) {
        QAction* action =
            source_menu->addAction(menu_icon(entry.icon), entry.text, this,
                                   [this, &entry] { switch_data_source(entry.identifier); });
        action->setCheckable(true);
        action->setChecked(data_source_ == entry.identifier);
        group->addAction(action);
    }
    connect(source_menu, &QMenu::aboutToShow, this, &Tray::update_source_menu);
    menu->addMenu(source_menu);

    menu->addAction(menu_icon(":/tw/images/open_license.png"), "开源许可", this,
                    &Tray::tray_menu_license);
    menu->addAction(menu_icon(":/tw/images/quit.png"), "退出", this, &Tray::tray_menu_quit);
    connect(tray, &QSystemTrayIcon::activated, this, &Tray::tray_icon_activated);
    tray->setContextMenu(menu);
    tray->show();
}

Tray::~Tray() = default;

void Tray::update_source_menu() {
    const QString reason = stocks_.failover_reason();
    const QuoteSource in_use = stocks_.source();
    const QList<QAction*> actions = source_menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
        const SourceItem& item = kSourceItems[i];
        QString text = item.text;
        if (!reason.isEmpty() && data_source_ == item.identifier) {
            text += "（连续失败，暂停使用）";
        } else if (!reason.isEmpty() && source_of(item.identifier) == in_use &&
                   std::string_view(item.identifier) != "SINA2") {
            // A Sina stand-in serves on the first line.
            text += "（使用中：" + reason + "）";
        }
        actions[i]->setText(text);
    }
}

void Tray::popup(const QPoint& at) {
    tray->contextMenu()->popup(at);
}

void Tray::tray_icon_activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::DoubleClick) return;
    if (ticker_.isMinimized() || !ticker_.isVisible()) {
        ticker_.showNormal();
    } else {
        ticker_.showMinimized();
    }
}

void Tray::tray_menu_setting() {
    if (setting_is_active_window) {
        setting->activateWindow();
        return;
    }
    if (!keeps_dialog || !setting) create_setting();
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

void Tray::create_setting() {
    setting = std::make_unique<UiSettingQWidget>(&hub_, tray, nullptr, background_button,
                                                 monitor_button, msg_status, msg_futures_status);
    setting->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void Tray::codes_applied() {
    // Once codes are applied the background can only change if the file
    // says so; it never becomes changeable again in this run.
    if (!is_true(config_.value_or("config", "background_button", ""))) background_button = false;
    monitor_button = true;
    if (setting) {
        setting->pushButton_background_color->setEnabled(background_button);
        setting->pushButton_monitor->setEnabled(true);
    }
}

void Tray::switch_data_source(const QString& source) {
    data_source_ = source;
    ConfigManager manager(user_data_path_,
                          ConfigDefaults{{"data_source", {{"source", "SNOWBALL"}}}});
    manager.config.set("data_source", "source", source);
    manager.save_config();
    config_ = manager.config;
    // The choice holds for this run either way; the user learns whether it
    // was kept.
    const auto stored = read_user_data(user_data_path_);
    if (!stored || stored->value("data_source", "source") != source) {
        MessageBox::unsaved_message(user_data_path_, &ticker_);
    }
}

void Tray::tray_menu_license() {
    UiOpenLicenseQWidget dialog(&ticker_);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    dialog.exec();
}

void Tray::tray_menu_quit() {
    tray->deleteLater();
    tray = nullptr;
    ticker_.close();
}

void Tray::close() {
    if (setting) setting->close();
    if (tray) {
        tray->hide();
        tray->deleteLater();
        tray = nullptr;
    }
}

void Tray::close_setting() {
    setting_is_active_window = false;
}

// An answer may come after the dialog that asked was closed and another
// opened: the dialog open now is marked.
void Tray::check_update_tags(const QStringList& new_tags) {
    tags = new_tags;
    if (setting) setting->set_check_update(new_tags);
}
