#pragma once
// The ticker: a small frameless window of two right-aligned lines (price over
// change) docked into the Windows 10 taskbar's rebar, or floating at the
// bottom right of the screen where there is no rebar. It owns everything
// that lives for the whole run.

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ticker/desktop.h"
#include "ticker/gate_clock.h"
#include "app/signals.h"
#include "quotes/sina_js.h"
#include "quotes/snowball.h"
#include "quotes/source_failover.h"
#include "ticker/taskbar_spots.h"
#include "quotes/tencent.h"
#include "lib/hotkey.h"
#include "lib/ini.h"
#include "lib/process.h"
#include "lib/session_calendar.h"
#include "ui_tw_ui.h"

class FloatingDrag;
class QLabel;
class QMenu;
class TickerCopy;
class UiSettingQWidget;

// A price or change as last fetched; absent when the service sent none.
using QuoteValue = std::optional<QuoteNumber>;
using QuoteSeries = std::vector<QuoteValue>;

// What a market's fetches have brought: the details of each code in the
// order of its codes, and how the last fetches went.
struct MarketState {
    std::vector<QuoteEntry> entries;  // of the last answer; empty before one
    QStringList unknown;              // codes the service does not know
    QDateTime last_answer;            // invalid before the first answer
    QDateTime failing_since;          // invalid unless the last fetch failed
    int failures = 0;                 // fetches failed in a row

    // The entry of `code` in the last answer; futures are asked for with
    // "nf_" before the code, stocks in lower case.
    const QuoteEntry* entry_of(const QString& code) const;
};

// The two lines that show one market.
struct LabelPair {
    QLabel* top;
    QLabel* bottom;
};

class TidewickApp : public QWidget, public Ui_Tidewick {
    Q_OBJECT
public:
    // Builds a ticker and sets it up. The set-up runs once the whole object
    // exists, so a variant's own versions of the steps it replaces are the
    // ones that run (a base constructor would call the base versions).
    // `prepare` runs in between: tests put their clocks and fakes there.
    template <class Ticker = TidewickApp>
    static std::unique_ptr<Ticker> create(
        // common_type_t: a lambda converts, Ticker is never deduced from it
        const std::common_type_t<std::function<void(Ticker&)>>& prepare = {}) {
        std::unique_ptr<Ticker> ticker(new Ticker);
        if (prepare) prepare(*ticker);
        static_cast<TidewickApp&>(*ticker).set_up();
        return ticker;
    }
    ~TidewickApp() override;

    // Text styles of the price lines.
    static const QString up;
    static const QString down;
    static const QString light;
    static const QString dark;
    // Muted forms of the light and the dark text, for labels whose quotes
    // went stale.
    static const QString muted_light;
    static const QString muted_dark;

    // Dark text on the two light presets, light text on everything else.
    static QString style_for_background(const QColor& color);

    void init_attribute();
    // The virtual steps are those the Windows 11 variant replaces; create()
    // sees to it that its versions run.
    virtual void init_ui();
    void set_taskbar();
    virtual void move_window();
    virtual void timer_set_taskbar(int interval = 200);
    virtual void get_taskbar_size();
    virtual void init_action();
    void add_futures_ui();

    // Stocks.
    void timer(int interval = 5000);
    void timer_start(int interval = 60000);
    void timer_polling(int interval = 1000);
    void get_value(const QStringList& symbol);
    void show_value_polling(const QStringList& symbol, const QString& down_style,
                            const QString& default_style);
    void set_color(const QuoteValue& price, const QuoteValue& change, const QString& down_style,
                   const QString& default_style);
    void set_color_mode(const QuoteValue& change, const QuoteValue& change_2,
                        const QString& down_style, const QString& default_style);
    void set_color_mode_2(const QString& price, const QString& price_2, const QuoteValue& change,
                          const QuoteValue& change_2, const QString& down_style,
                          const QString& default_style);
    void set_color_mode_3(const QuoteValue& change, const QuoteValue& change_2,
                          const QString& down_style, const QString& default_style);
    void start();

    // Futures.
    void timer_futures(int interval = 5000);
    void timer_polling_futures(int interval = 1000);
    void get_value_futures(const QStringList& symbol);
    void show_value_futures_polling(const QStringList& symbol, const QString& down_style,
                                    const QString& default_style);
    void set_color_futures(const QuoteValue& price, const QuoteValue& change,
                           const QString& down_style, const QString& default_style);
    void set_color_mode_futures(const QuoteValue& change, const QuoteValue& change_2,
                                const QString& down_style, const QString& default_style);
    void set_color_mode_futures_2(const QString& price, const QString& price_2,
                                  const QuoteValue& change, const QuoteValue& change_2,
                                  const QString& down_style, const QString& default_style);
    void set_color_mode_futures_3(const QuoteValue& change, const QuoteValue& change_2,
                                  const QString& down_style, const QString& default_style);
    void start_futures();

    // Price monitor.
    void timer_monitor(int interval = 1000);
    void on_monitor_data();
    void auto_run_monitor();
    // A stored threshold: absent when empty or not a number.
    static std::optional<double> data_check(const QString& text);

    // Global hotkeys. Their callbacks come on the hotkey thread and only
    // emit; the action runs on the GUI thread.
    void keypress_callback(int v);
    // While the shortcut key page records keys the hotkeys are let go; after,
    // those of the file are registered again, without a box.
    void lend_hotkeys(bool recording);

    // Restore on launch: the displays and the monitor the user chose on the
    // other page start by themselves. Each market's restore is false when
    // its stored codes were refused.
    void init_auto_run();
    bool auto_run_polling();
    bool auto_run_futures();

    // The single-instance rule: of the running copies of this executable
    // (by its own file name, so a renamed copy finds its own), the one with
    // the highest process id survives.
    static void start_run(const QString& name = QString::fromStdString(process::executable_name()));

    // Width the ticker takes: one column, or two once both markets show.
    int ticker_width() const;
    bool docked() const { return m_h_bar != 0; }

public slots:
    void set_background_color(const QColor& color);
    void set_base(const SymbolSettings& settings);
    virtual void set_futures(const SymbolSettings& settings);
    void msg_status_f();
    void msg_status_futures();
    void get_monitor_data(const MonitorSettings& settings);
    // Registers the four combinations the file holds now, in place of the
    // ones registered before.
    void init_shortcut_key();
    // Runs hotkey action 1 to 4; any other number does nothing.
    void set_shortcut_key(int data);

    // Tray icon and menu.
    void tray_icon_activated(QSystemTrayIcon::ActivationReason reason);
    void tray_menu_setting();
    void switch_menu_snowball();
    void switch_menu_sina();
    void switch_menu_sina_2();
    void switch_menu_tencent();
    void tray_menu_license();
    void tray_menu_quit();
    void close_setting();
    void check_update_tags(const QStringList& tags);
    // The display page saved: names, aliases and switches are read anew.
    void apply_display();

protected:
    TidewickApp();  // builds the form, nothing more
    // Every step after the form, in order; a variant adds its own after.
    virtual void set_up();
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool kept_off_taskbars = false;
    // A floating ticker away from its place, or of another size, goes there.
    void keep_floating_place();
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hold_pair_at(const QPoint& at);
    void mouseMoveEvent(QMouseEvent* event) override;
    void set_label_fonts();
    // The background colour and the data source the user data file holds.
    void apply_user_data();
    void tell_unreadable(const QString& error);
    bool told_unreadable = false;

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
    std::unique_ptr<Tencent> tencent;  // made on its first use
    QString user_data_path;

    Ini config;
    // The taskbar and the rest of the desktop; tests put one of their own.
    std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>();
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
    // Single shots at each market's next session open or close, while the
    // calendar is switched on.
    QTimer* stock_edge = nullptr;
    QTimer* futures_edge = nullptr;

    QSystemTrayIcon* tray = nullptr;
    std::unique_ptr<UiSettingQWidget> setting;
    std::optional<QStringList> tags;  // from the last update check, once one answered
    bool run_status_polling = false;
    bool run_status_futures = false;
    bool run_status_monitor = false;

    QLabel* label_value_2 = nullptr;
    QLabel* label_rate_2 = nullptr;

    QStringList symbol = {"SZ002594"};
    QStringList symbol_futures = {"AU0"};
    int mode = 1;
    int mode_futures = 1;
    // Only fetched values: the monitor never compares a made-up number.
    QuoteSeries current;
    QuoteSeries percent;
    QuoteSeries current_futures;
    QuoteSeries percent_futures;
    // The latest fetch of each market and whether it is still out.
    struct Fetching {
        quint64 latest = 0;
        bool out = false;
        bool failed = false;  // the last answer was none
    };
    Fetching stock_fetch;
    Fetching futures_fetch;
    MarketState stock_state;
    MarketState futures_state;
    // What the ticker and the alerts call a code: the user's alias, else the
    // name the service gave, else the code itself.
    QString alias_of(const QString& code) const;
    // The quote source a market's fetches go to now, as the user reads it.
    QString source_in_use(session::Market market) const;
    // The details on hover: every code's quote and each market's source,
    // last answer and state, rich text for the ticker, plain for the tray.
    QString details_text(bool rich);
    // The tray icon's tooltip with the details on: what fits of each
    // market's percents.
    QString tray_summary() const;
    // A market's labels show muted while its newest answer is older than
    // three quote intervals, or two fetches in a row failed.
    bool stale(session::Market market) const;
    // The label pair the pointer holds still: 0 none, 1 the first, 2 the
    // second.
    int held_pair = 0;
    // Where stock quotes come from now: the user's choice, unless it keeps
    // failing.
    QuoteSource stock_source() const;
    // Why stocks come from another source than the chosen one ("雪球连续失败，
    // 10:42 起"); empty while the chosen one serves.
    QString failover_reason() const;
    SourceFailover stock_sources;
    // The data-source menu; its items say which source serves and why.
    QMenu* source_menu = nullptr;
    void update_source_menu();
    // The alert rules in force; absent until the first monitor settings.
    std::optional<std::array<MonitorRule, 4>> monitor_data;

    // The combinations in force, as token lists.
    QStringList open_setting = {"control", "up"};
    QStringList show_data = {"control", "down"};
    QStringList red_green_switch = {"control", "left"};
    QStringList boss_key = {"control", "right"};
    // The system's hotkeys, or null where the display has none to give;
    // tests put a backend of their own.
    std::function<std::unique_ptr<hotkey::Backend>()> hotkey_backend = system_hotkeys;
    static std::unique_ptr<hotkey::Backend> system_hotkeys();
    std::unique_ptr<hotkey::HotkeySet> hotkeys;
    bool hotkeys_lent = false;  // to the shortcut key page, while it records

    // The screens as Qt sees them; tests set their own.
    std::function<std::vector<Screen>()> screens = qt_screens;
    static std::vector<Screen> qt_screens();
    // The taskbar the user chose when it is not the primary one, and the
    // others that show a copy; both follow monitors that come and go.
    std::optional<Spot> main_spot;
    std::vector<Spot> copy_spots;
    std::vector<std::unique_ptr<TickerCopy>> copies;
    // Not hidden or minimized by the user; copies show only then.
    virtual bool shown_by_user() const { return isVisible() && !isMinimized(); }
    // Each follow tick: which taskbars show the ticker now.
    void follow_taskbars();
    // The copies take the ticker's texts and colours.
    void mirror_copies();

    // The trading-hours gates read this clock; tests set it.
    GateClock clock;
    // Built from the file's [holidays] on first use, again after codes are
    // applied.
    std::optional<session::Calendar> calendar;

private:
    void tray_icon();
    // One registration pass; `tell` shows the box of refused combinations.
    void register_shortcut_keys(bool tell);
    void switch_data_source(const QString& source);
    // The market's next tick now, when its quotes are running and idle:
    // after a sleep, or once the other market's service answers again.
    void fetch_at_once(session::Market market);
    QDateTime last_gate_tick;  // by the clock; invalid before the first
    // The settings dialog as the ticker builds it, with its current states.
    void create_setting();

    // One display step of a market through the display operations of one
    // label pair; false when the quote lists lack an entry the step needs.
    struct DisplayOps;
    static const DisplayOps main_ops;
    static const DisplayOps futures_ops;
    bool show_step(const DisplayOps& ops, int mode, const QStringList& codes, int& state,
                   const QuoteSeries& prices, const QuoteSeries& changes, const QString& down_style,
                   const QString& default_style);
    // The market the first label pair shows: futures only while no stocks are.
    session::Market first_pair_market() const;
    // Mutes a pair while its market is stale; false when it is not.
    bool mute_if_stale(const LabelPair& labels, session::Market market);
    // The alias put before a code's value with names on; empty when off or
    // when the ticker knows no name for the code.
    QString name_prefix(const QString& code) const;
    // The width the texts need with names on; 0 with names off.
    int names_width() const;
    // Docked, the strip share follows the width the texts need.
    void follow_width();
    // Set-up that precedes the rest: whether this start made the user data
    // file (then a hint where the settings are follows), mouse tracking for
    // the hover hold.
    void init_details();
    void show_first_start_hint();
    // The ticker's and the tray's tooltips, rebuilt when what they show
    // changed.
    void refresh_details();
    QString details_shown;  // what the tooltips were built from
    const session::Calendar& holiday_calendar();
    LabelPair main_pair() const { return {label_value, label_rate}; }
    LabelPair futures_pair() const { return {label_value_2, label_rate_2}; }
    // Applies the answer of a fetch of one market to its lists.
    void take_answer(Fetching& fetching, quint64 fetch, const QuoteResult& result,
                     const QStringList& codes, QuoteSeries& prices, QuoteSeries& changes,
                     QLabel* error_label);
    // Restarts a polling timer so one step shows each code once per fetch.
    void restart_polling(QTimer* polling, int interval, int code_count);
    void widen_for_both_markets();
    // After either market was applied: the settings entries it affects.
    void after_codes_applied();
    // A market's trading-hours gate: by the calendar when switched on,
    // else by the local hours.
    void gate(session::Market market);
    static bool in_hours(session::Market market, const QTime& time);
    // Whether any of the market's codes trades at `at`, by the calendar.
    bool calendar_open(session::Market market, session::Seconds at);
    void schedule_session_edge(session::Market market, session::Seconds at);
    // The switch "按交易日历刷新".
    bool follows_calendar() const;
    // A fetch of the market now, unless one is still out.
    void fetch_unless_out(session::Market market);

    void float_window();
    // Where the floating ticker goes in Qt's pixels, and, where that is a
    // place the user left it, the screen pixel it was left at.
    struct FloatingPlace {
        QRect rect;
        std::optional<own_window::Point> exact;
    };
    FloatingPlace floating_geometry();
    // What the lines need, at least the ticker's width.
    QSize floating_size() const;
    // Where the user left the floating ticker, on the screen it was left on
    // or else the primary one; absent until a drag.
    // On `screen`'s rectangle when one is given.
    std::optional<FloatingPlace> left_place(const QSize& size, const QRect& screen = {}) const;
    // Left of a desktop panel's system tray on the primary screen.
    std::optional<QRect> beside_tray(const QSize& size) const;
    // Stores where a drag left the ticker, for its screen.
    // `exact`: where the drag left it in the screen's pixels, where known.
    void remember_place(std::optional<own_window::Point> exact);
    // A screen added, removed or resized (XRandR, a display change) is a
    // change of the system like the others.
    void watch_screens();
    FloatingDrag* drag = nullptr;
    // The shell's windows died and took the docked window with them: Qt
    // keeps the dead handle, so the ticker gets a native window anew.
    void renew_native_window();
    // Gives the task buttons their room back if a dock took it.
    void give_strip_back();
    QElapsedTimer dock_failed;  // since the last failed try to dock
    // The strip a dock squeezed and the rebar it lay in, until given back.
    std::optional<std::pair<taskbar::Dock, taskbar::Rect>> squeezed_strip;
    void apply_background(const QColor& color);
    // A resume, an unlock, a display or scale change or a new shell: the
    // ticker goes to its place again (docks anew at the new scale), its
    // hotkeys are registered again (the system may have dropped them), and a
    // market in session fetches at once. Events that come together get one
    // reaction.
    void system_changed();
    // Through the desktop the ticker was set up with.
    void watch_system_events();
    // Puts the ticker in its place even where what the follow tick compares
    // did not change (the rebar stayed, the scale did not).
    virtual void place_again();
    // Copies sit on their taskbars and show while the ticker does.
    void place_copies();
    std::unique_ptr<system_events::Watch> system_watch;
    std::unique_ptr<QAbstractNativeEventFilter> system_filter;
    bool system_change_due = false;
};
