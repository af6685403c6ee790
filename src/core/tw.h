#pragma once
// The ticker: a small frameless window of two right-aligned lines (price over
// change) docked into the Windows 10 taskbar's rebar, or floating at the
// bottom right of the screen where there is no rebar. It owns everything
// that lives for the whole run.

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/signals.h"
#include "core/sina_js.h"
#include "core/snowball.h"
#include "lib/ini.h"
#include "lib/taskbar.h"
#include "ui_tw_ui.h"

class QLabel;

class TidewickApp : public QWidget, public Ui_Tidewick {
    Q_OBJECT
public:
    TidewickApp();
    ~TidewickApp() override;

    // Text styles of the price lines.
    static const QString up;
    static const QString down;
    static const QString light;
    static const QString dark;

    // Dark text on the two light presets, light text on everything else.
    static QString style_for_background(const QColor& color);

    void init_attribute();
    virtual void init_ui();
    void set_taskbar();
    virtual void move_window();
    virtual void timer_set_taskbar(int interval = 200);
    virtual void get_taskbar_size();
    virtual void init_action();
    void add_futures_ui();

    // Width the ticker takes: one column, or two once both markets show.
    int ticker_width() const;
    bool docked() const { return m_h_bar != 0; }

public slots:
    void set_background_color(const QColor& color);

protected:
    void closeEvent(QCloseEvent* event) override;

public:
    QString data_source;
    bool setting_is_active_window = false;
    bool start_status = true;
    bool start_status_futures = true;
    QString default_style;
    QString down_style;
    int polling_status = 1;
    int polling_status_futures = 1;
    bool background_button = true;
    bool monitor_button = false;
    bool msg_status = true;
    bool msg_futures_status = true;
    bool check_update_status = false;
    bool symbol_is_enable = false;
    bool futures_is_enable = false;
    bool double_ = false;  // the second label pair exists
    BaseSignal* base_signal = nullptr;
    std::unique_ptr<Snowball> snowball;
    std::unique_ptr<SinaJs> sina_js;
    QString user_data_path;

    Ini config;
    taskbar::Handle m_h_taskbar = 0;
    taskbar::Handle m_h_bar = 0;
    taskbar::Handle m_h_min = 0;
    taskbar::Rect b;

    QTimer* time = nullptr;
    QTimer* time_futures = nullptr;
    QTimer* time_start = nullptr;
    QTimer* time_polling = nullptr;
    QTimer* time_polling_futures = nullptr;
    QTimer* time_set_taskbar = nullptr;
    QTimer* time_monitor = nullptr;

    QLabel* label_value_2 = nullptr;
    QLabel* label_rate_2 = nullptr;

private:
    // Single-instance rule: arrives with restore on launch.
    void start_run() {}
    // Tray icon and menu: arrive with the settings dialog.
    void tray_icon() {}
    // Global hotkeys: arrive with their own change.
    void init_shortcut_key() {}
    // Restore on launch: arrives with its own change.
    void init_auto_run() {}

    void float_window();
    taskbar::Geometry floating_geometry() const;
    void apply_background(const QColor& color);
};
