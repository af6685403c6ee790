#include "app/tw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

#include "quotes/endpoints.h"
#include "ticker/floating_drag.h"
#include "ticker/ticker_copy.h"
#include "settings/setting.h"
#include "lib/config.h"
#include "lib/switches.h"
#include "lib/stdout_log.h"

const QString TidewickApp::up = "color: rgb(170, 0, 0);";
const QString TidewickApp::down = "color: rgb(0, 170, 0);";
const QString TidewickApp::light = "color: rgb(238, 238, 238);";
const QString TidewickApp::dark = "color: rgb(0, 0, 0);";

namespace {

const int kSingleWidth = 55;
const int kDoubleWidth = 110;
const char kDefaultBackground[] = "#101010";
// How long a ticker that failed to dock floats before it tries again.
const qint64 kDockRetryMs = 5000;

// A name from a service or an alias from the file is shown as the text it
// is: left to guess, a label would draw "<h1>茅台" as a heading.
void set_label_font(QLabel* label) {
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
}

}  // namespace

TidewickApp::TidewickApp() {
    setupUi(this);
}

void TidewickApp::set_up() {
    setWindowFlags(Qt::FramelessWindowHint);
    init_details();
    init_attribute();
    desktop->end_other_copies();
    init_ui();

    timer(5000);
    timer_futures(5000);
    timer_start(60000);
    timer_polling(1000);
    timer_polling_futures(1000);
    timer_set_taskbar(200);
    timer_monitor(1000);

    tray_icon();
    drag = new FloatingDrag(
        this, *desktop, [this] { return !docked(); },
        [this](std::optional<own_window::Point> at) { remember_place(at); });
    watch_screens();
    watch_system_events();
    init_action();
    init_shortcut_key();
    init_auto_run();
}

TidewickApp::~TidewickApp() = default;

QString TidewickApp::style_for_background(const QColor& color) {
    const QString name = color.name();
    return name == "#eeeeee" || name == "#c7c8c7" ? dark : light;
}

int TidewickApp::ticker_width() const {
    const int plain = symbol_is_enable && futures_is_enable ? kDoubleWidth : kSingleWidth;
    return std::max(plain, names_width());
}

void TidewickApp::init_attribute() {
    data_source = "SNOWBALL";
    setting_is_active_window = false;
    start_status = true;
    start_status_futures = true;
    default_style = light;
    down_style = down;
    polling_status = 1;
    polling_status_futures = 1;
    background_button = true;
    monitor_button = false;
    msg_status = true;
    msg_futures_status = true;
    check_update_status = false;
    symbol_is_enable = false;
    futures_is_enable = false;
    double_ = false;
    base_signal = new BaseSignal(this);
    base_signal->name_of = [this](const QString& code) { return alias_of(code); };
    user_data_path = ::user_data_path();
    ensure_user_data_file(user_data_path);

    const Endpoints endpoints = load_endpoints(user_data_path);
    snowball = std::make_unique<Snowball>(endpoints.snowball_web, endpoints.snowball_api);
    sina_js = std::make_unique<SinaJs>(endpoints.sina_hq, endpoints.sina_w);
}

void TidewickApp::init_ui() {
    set_label_fonts();
    // The file first: a floating ticker goes where the user left it.
    apply_user_data();
    follow_taskbars();
    set_taskbar();
}

void TidewickApp::apply_user_data() {
    QString error;
    const auto read = read_user_data(user_data_path, &error);
    if (!read) tell_unreadable(error);
    config = read.value_or(Ini());
    QColor color(config.value_or("background_color", "color", kDefaultBackground));
    if (!color.isValid()) color = QColor(kDefaultBackground);
    apply_background(color);
    data_source = config.value_or("data_source", "source", data_source);
}

// The Windows program has no console: a file it cannot read is said once
// in a box, which waits for no answer, so start-up goes on with the
// defaults. The file stays as it is.
void TidewickApp::tell_unreadable(const QString& error) {
    if (told_unreadable) return;
    told_unreadable = true;
    auto* box = new QMessageBox(QMessageBox::Warning, "Tidewick",
                                "无法读取用户数据文件，本次以默认设置运行，文件保持原样：\n" +
                                    user_data_path + "\n" + error,
                                QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->button(QMessageBox::Ok)->setText("确定");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QTimer::singleShot(0, box, &QWidget::show);
}

void TidewickApp::set_label_fonts() {
    set_label_font(label_value);
    set_label_font(label_rate);
}

void TidewickApp::apply_background(const QColor& color) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
    default_style = style_for_background(color);
    label_value->setStyleSheet(default_style);
    label_rate->setStyleSheet(default_style);
    mirror_copies();
}

void TidewickApp::set_background_color(const QColor& color) {
    apply_background(color);
}

void TidewickApp::set_taskbar() {
    const taskbar::Dock dock = desktop->find_dock();
    const auto rect = dock.complete() ? desktop->window_rect(dock.rebar) : std::nullopt;
    // Another monitor's taskbar has no rebar to join.
    if (!rect || main_spot) {
        float_window();
        return;
    }
    m_h_taskbar = dock.taskbar;
    m_h_bar = dock.rebar;
    m_h_min = dock.strip;
    b = *rect;
    move_window();
}

void TidewickApp::move_window() {
    if (!docked()) {
        const FloatingPlace place = floating_geometry();
        setGeometry(place.rect);
        if (place.exact) desktop->move_to(winId(), *place.exact);
        return;
    }
    // The rebar counts in physical pixels, Qt in device-independent ones:
    // the ticker's share grows with the scale so its text keeps its room.
    const qreal ratio = devicePixelRatioF();
    const taskbar::Dock dock{m_h_taskbar, m_h_bar, m_h_min};
    const QSize size = floating_size();
    const taskbar::DockLayout layout =
        taskbar::dock_layout(b, qRound(ticker_width() * ratio), qRound(size.height() * ratio));
    if (!desktop->dock_ticker(dock, winId(), layout)) {
        // Tried again later, not on every tick: each try re-creates the window.
        dock_failed.start();
        float_window();
        return;
    }
    squeezed_strip.emplace(dock, b);
    // Qt keeps its own size for the window too; held at the docked one it
    // no longer resizes the window to its layout on show() or when the
    // second pair of lines comes.
    const QRect docked(qRound(layout.ticker.x / ratio), qRound(layout.ticker.y / ratio),
                       qRound(layout.ticker.width / ratio), qRound(layout.ticker.height / ratio));
    setFixedSize(docked.size());
    setGeometry(docked);
}

void TidewickApp::give_strip_back() {
    if (!squeezed_strip) return;
    desktop->restore_strip(squeezed_strip->first, squeezed_strip->second);
    squeezed_strip.reset();
}

void TidewickApp::renew_native_window() {
    const bool shown = isVisible();
    QWidget::destroy();
    QWidget::create();
    if (shown) show();
}

// Floating, nothing limits the size: the lines get the room their text
// needs, and the ticker narrows again when the text does.
QSize TidewickApp::floating_size() const {
    const QSize need = sizeHint();
    return QSize(std::max(ticker_width(), need.width()), need.height());
}

TidewickApp::FloatingPlace TidewickApp::floating_geometry() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = floating_size();
    if (main_spot) {
        return left_place(size, main_spot->screen.geometry)
            .value_or(FloatingPlace{floating_on(*main_spot, size), std::nullopt});
    }
    if (const auto left = left_place(size)) return *left;
    if (const auto tray = beside_tray(size)) return {*tray, std::nullopt};
    return {QRect(QPoint(area.right() + 1 - size.width(), area.bottom() + 1 - size.height()), size),
            std::nullopt};
}

// Where there is no rebar to join (another system, or the shell restarted
// and its windows are gone) the ticker stays usable: frameless, on top, and
// without a taskbar entry of its own.
void TidewickApp::float_window() {
    const bool was_docked = docked();
    m_h_taskbar = m_h_bar = m_h_min = 0;
    give_strip_back();
    // Only a docked window dies with the shell; asked of any other, a system
    // without a taskbar to tell would have it made anew every time.
    if (was_docked && !desktop->is_window(winId())) renew_native_window();
    const bool shown = isVisible();
    if (was_docked) desktop->undock(winId());
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Tool windows do not keep the application alive by default; the ticker
    // must, or closing a dialog would end the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    move_window();
    if (shown) show();
}

void TidewickApp::timer_set_taskbar(int interval) {
    time_set_taskbar = new QTimer(this);
    connect(time_set_taskbar, &QTimer::timeout, this, [this] {
        follow_taskbars();
        get_taskbar_size();
    });
    time_set_taskbar->start(interval);
}

void TidewickApp::get_taskbar_size() {
    if (isMinimized()) return;
    if (!kept_off_taskbars) kept_off_taskbars = desktop->keep_off_taskbars(winId());
    if (!docked()) {
        const bool may_try =
            !main_spot && (!dock_failed.isValid() || dock_failed.elapsed() >= kDockRetryMs);
        if (may_try && desktop->find_dock().complete()) {
            if (!desktop->is_window(winId())) renew_native_window();
            const bool shown = isVisible();
            setWindowFlags(Qt::FramelessWindowHint);
            if (shown) show();
            set_taskbar();
            return;
        }
        // The pointer places it while the user drags it.
        if (!drag->dragging()) keep_floating_place();
        return;
    }
    const auto rect = desktop->window_rect(m_h_bar);
    if (!rect || main_spot || !desktop->is_window(m_h_min) || !desktop->is_window(winId())) {
        float_window();
        return;
    }
    if (*rect == b) return;
    b = *rect;
    move_window();
}

// A tool, not a task: no button in a desktop panel's task list, asked of
// the window manager by the follow tick once the window is shown.
void TidewickApp::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    kept_off_taskbars = false;
}

// Longer text grows the floating window rightwards, past the free area's
// edge: it goes back at once rather than on the next tick, and its copies
// take the new size with it.
void TidewickApp::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible() && !docked() && !drag->dragging()) keep_floating_place();
    mirror_copies();
}

// A place the user left it is kept in the screen's pixels, where the
// desktop tells them: Qt's own, which may not reach that pixel at the
// scale, are not compared.
void TidewickApp::keep_floating_place() {
    const FloatingPlace target = floating_geometry();
    if (!target.exact || !desktop->top_left(winId())) {
        if (geometry() != target.rect) move_window();
        return;
    }
    if (size() != target.rect.size()) resize(target.rect.size());
    if (desktop->top_left(winId()) != target.exact) desktop->move_to(winId(), *target.exact);
}

void TidewickApp::init_action() {
    connect(base_signal, &BaseSignal::signal_symbol, this, &TidewickApp::set_base);
    connect(base_signal, &BaseSignal::signal_futures, this, &TidewickApp::set_futures);
    connect(base_signal, &BaseSignal::signal_background_color, this,
            &TidewickApp::set_background_color);
    connect(base_signal, &BaseSignal::signal_setting_close, this, &TidewickApp::close_setting);
    // Emitted on the hotkey thread: queued to this one.
    connect(base_signal, &BaseSignal::signal_shortcut_key, this, &TidewickApp::set_shortcut_key);
    connect(base_signal, &BaseSignal::signal_shortcut_key_update, this,
            &TidewickApp::init_shortcut_key);
    connect(base_signal, &BaseSignal::signal_msg_status, this, &TidewickApp::msg_status_f);
    connect(base_signal, &BaseSignal::signal_msg_futures_status, this,
            &TidewickApp::msg_status_futures);
    connect(base_signal, &BaseSignal::signal_check_tags, this, &TidewickApp::check_update_tags);
    connect(base_signal, &BaseSignal::signal_monitor_data, this, &TidewickApp::get_monitor_data);
    connect(base_signal, &BaseSignal::signal_display_update, this, &TidewickApp::apply_display);
}

// Without a system tray the tray's menu, and with it the settings, would be
// out of reach: a right click on the floating ticker opens it.
void TidewickApp::contextMenuEvent(QContextMenuEvent* event) {
    if (docked() || !tray || QSystemTrayIcon::isSystemTrayAvailable()) {
        QWidget::contextMenuEvent(event);
        return;
    }
    tray->contextMenu()->popup(event->globalPos());
}

// With the details on hover, the pair under the pointer holds still until
// the pointer leaves.
void TidewickApp::enterEvent(QEvent* event) {
    hold_pair_at(mapFromGlobal(QCursor::pos()));
    refresh_details();
    QWidget::enterEvent(event);
}

void TidewickApp::mouseMoveEvent(QMouseEvent* event) {
    hold_pair_at(event->pos());
    QWidget::mouseMoveEvent(event);
}

void TidewickApp::hold_pair_at(const QPoint& at) {
    if (!switched_on(config, Switch::hover_details)) return;
    held_pair = label_value_2 && at.x() >= label_value_2->x() ? 2 : 1;
}

void TidewickApp::leaveEvent(QEvent* event) {
    held_pair = 0;
    QWidget::leaveEvent(event);
}

void TidewickApp::add_futures_ui() {
    const auto make_label = [this](const QString& name, const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        set_label_font(label);
        return label;
    };
    label_value_2 = make_label("label_value_2", "0000.00");
    label_value_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label_rate_2 = make_label("label_rate_2", "-00.00%");
    gridLayout->addWidget(label_value_2, 0, 1);
    gridLayout->addWidget(label_rate_2, 1, 1);
}

void TidewickApp::closeEvent(QCloseEvent* event) {
    print_line("Close Event");
    try {
        if (setting) setting->close();
        if (tray) {
            tray->hide();
            tray->deleteLater();
            tray = nullptr;
        }
        for (QTimer* timer : {time_set_taskbar, time_start, time_polling, time_polling_futures,
                              time, time_futures}) {
            timer->stop();
        }
        copies.clear();
        // The task buttons get back the room the ticker took.
        give_strip_back();
        print_line("Close End");
    } catch (const std::exception& e) {
        print_line(QString("Close Error: ") + e.what());
    }
    event->accept();
    QApplication::quit();
}
