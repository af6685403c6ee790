// The ticker's quote timers, fetches and trading-hours gates, and the slots
// that take new stock and futures settings.

#include <QDateTime>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "core/endpoints.h"
#include "core/tw.h"
#include "core/tw_setting/setting.h"
#include "lib/config.h"
#include "lib/stdout_log.h"

namespace {

// Beyond these no market quotes: such a number is a broken or hostile
// answer, shown and compared like an absent one.
constexpr double kMaxPrice = 1e8;
constexpr double kMaxChange = 1000;  // percent

bool can_show(const QuoteValue& value, double limit) {
    return !value || std::fabs(value->value) <= limit;  // NaN fails too
}

// Appends each code's price, change and entry in the order of the codes. A
// code the service said it does not know gets no numbers and is listed; one
// the answer lacks otherwise ends the fill with an error, and what was
// appended stays.
void fill_series(const QuoteList& list, const QStringList& codes, QuoteSeries& prices,
                 QuoteSeries& changes, MarketState& answer) {
    std::unordered_map<std::string, const QuoteEntry*> by_symbol;
    for (const QuoteEntry& entry : list.data) by_symbol[entry.symbol] = &entry;
    for (const QString& code : codes) {
        const std::string symbol = code.toStdString();
        const auto found = by_symbol.find(symbol);
        if (found == by_symbol.end()) {
            if (std::find(list.unknown.begin(), list.unknown.end(), symbol) == list.unknown.end()) {
                throw std::runtime_error("the answer has no quote for " + symbol);
            }
            // As the ticker holds it: stocks in upper case, futures without "nf_".
            answer.unknown << (code.startsWith("nf_") ? code.mid(3) : code.toUpper());
            answer.entries.emplace_back().symbol = symbol;
            prices.push_back(std::nullopt);
            changes.push_back(std::nullopt);
            continue;
        }
        const QuoteEntry& entry = *found->second;
        const bool sound =
            can_show(entry.current, kMaxPrice) && can_show(entry.percent, kMaxChange);
        prices.push_back(sound ? entry.current : std::nullopt);
        changes.push_back(sound ? entry.percent : std::nullopt);
        answer.entries.push_back(entry);
    }
}

// The values of the codes a new list keeps, and none for the others until
// their first answer: a number never shows, nor is compared, under a code it
// does not belong to.
void keep_own_values(const QStringList& old_codes, const QStringList& new_codes,
                     Qt::CaseSensitivity same_code, QuoteSeries& prices, QuoteSeries& changes) {
    QuoteSeries kept_prices;
    QuoteSeries kept_changes;
    for (const QString& code : new_codes) {
        int at = 0;
        while (at < old_codes.size() && old_codes[at].compare(code, same_code) != 0) ++at;
        const bool known = at < static_cast<int>(std::min(prices.size(), changes.size()));
        kept_prices.push_back(known ? prices[at] : std::nullopt);
        kept_changes.push_back(known ? changes[at] : std::nullopt);
    }
    prices = std::move(kept_prices);
    changes = std::move(kept_changes);
}

template <class Change>
QStringList transformed(const QStringList& codes, Change change) {
    QStringList result;
    for (const QString& code : codes) result << change(code);
    return result;
}

std::string joined(const QStringList& codes) {
    return codes.join(',').toStdString();
}

}  // namespace

void TidewickApp::timer(int interval) {
    time = new QTimer(this);
    time->setInterval(interval);
    // A tick while the last fetch is still out starts nothing.
    connect(time, &QTimer::timeout, this, [this] {
        if (!stock_fetch.out) get_value(symbol);
    });
}

void TidewickApp::timer_start(int interval) {
    time_start = new QTimer(this);
    connect(time_start, &QTimer::timeout, this, [this] {
        // Far more time than the interval went by: the machine slept, and
        // both markets fetch now rather than a whole interval later.
        constexpr qint64 kSlackMs = 60000;
        const QDateTime now = clock.now();
        const bool woke = last_gate_tick.isValid() &&
                          last_gate_tick.msecsTo(now) > time_start->interval() + kSlackMs;
        last_gate_tick = now;
        start();
        start_futures();
        if (woke) {
            fetch_at_once(session::Market::stocks);
            fetch_at_once(session::Market::futures);
        }
    });
    time_start->start(interval);
}

void TidewickApp::fetch_at_once(session::Market market) {
    const bool stocks = market == session::Market::stocks;
    QTimer* quotes = stocks ? time : time_futures;
    if (!quotes->isActive() || (stocks ? stock_fetch : futures_fetch).out) return;
    quotes->start();  // the tick after this fetch a whole interval later
    if (stocks) {
        get_value(symbol);
    } else {
        get_value_futures(symbol_futures);
    }
}

void TidewickApp::timer_polling(int interval) {
    time_polling = new QTimer(this);
    time_polling->setInterval(interval);
    connect(time_polling, &QTimer::timeout, this,
            [this] { show_value_polling(symbol, down_style, default_style); });
}

void TidewickApp::timer_futures(int interval) {
    time_futures = new QTimer(this);
    time_futures->setInterval(interval);
    connect(time_futures, &QTimer::timeout, this, [this] {
        if (!futures_fetch.out) get_value_futures(symbol_futures);
    });
}

void TidewickApp::timer_polling_futures(int interval) {
    time_polling_futures = new QTimer(this);
    time_polling_futures->setInterval(interval);
    connect(time_polling_futures, &QTimer::timeout, this,
            [this] { show_value_futures_polling(symbol_futures, down_style, default_style); });
}

// The lists are replaced whole once an answer is in, so a display step or
// the monitor never sees them half filled. A failed fetch leaves what it got
// before the failure, and the market's state the last good answer's details.
void TidewickApp::take_answer(Fetching& fetching, quint64 fetch, const QuoteResult& result,
                              const QStringList& codes, QuoteSeries& prices, QuoteSeries& changes,
                              QLabel* error_label) {
    // A newer fetch (new codes) has replaced this one.
    if (fetch != fetching.latest) return;
    fetching.out = false;
    MarketState& state = &fetching == &stock_fetch ? stock_state : futures_state;
    QuoteSeries new_prices;
    QuoteSeries new_changes;
    try {
        if (!result.list) throw std::runtime_error(result.error);
        MarketState answer;
        fill_series(*result.list, codes, new_prices, new_changes, answer);
        state.entries = std::move(answer.entries);
        state.unknown = std::move(answer.unknown);
        state.last_answer = clock.now();
        state.failures = 0;
        state.failing_since = QDateTime();
    } catch (const std::exception& e) {
        print_line(QString("Get Value: ") + e.what());
        error_label->setText("错误");
        if (state.failures++ == 0) state.failing_since = clock.now();
    }
    prices = std::move(new_prices);
    changes = std::move(new_changes);
}

void TidewickApp::get_value(const QStringList& codes) {
    const quint64 fetch = ++stock_fetch.latest;
    stock_fetch.out = true;
    const long long timestamp = QDateTime::currentMSecsSinceEpoch();
    print_line("Date Source: " + data_source);
    const QStringList lower = transformed(codes, [](const QString& c) { return c.toLower(); });
    const QuoteSource chosen = source_of(data_source.toStdString());
    const QuoteSource source = stock_source();
    QuoteCallback done = [this, fetch, lower, source](const QuoteResult& result) {
        // Only an answer that is none counts against the source: a code it
        // does not know is the user's to fix.
        const bool ok = result.list.has_value();
        const bool came_back = ok && stock_fetch.failed;
        if (fetch == stock_fetch.latest) {
            stock_sources.record(source, ok, clock.now().toSecsSinceEpoch());
            stock_fetch.failed = !ok;
        }
        take_answer(stock_fetch, fetch, result, lower, current, percent, label_value);
        if (came_back && fetch == stock_fetch.latest) fetch_at_once(session::Market::futures);
    };
    switch (source) {
    case QuoteSource::snowball:
        snowball->quote(joined(transformed(codes, [](const QString& c) { return c.toUpper(); })),
                        timestamp, std::move(done));
        break;
    case QuoteSource::sina: {
        // Both Sina choices use the hq line for stocks; only the number
        // differs. Standing in for another source, it is the first line's.
        const bool second_line = chosen == QuoteSource::sina && data_source != "SINA1";
        sina_js->gu_quote_hq(joined(lower), second_line ? SinaJs::rn() : timestamp,
                             std::move(done));
        break;
    }
    case QuoteSource::tencent:
        if (!tencent) tencent = std::make_unique<Tencent>(load_endpoints(user_data_path).tencent);
        tencent->quote(joined(lower), std::move(done));
        break;
    }
}

void TidewickApp::get_value_futures(const QStringList& codes) {
    const quint64 fetch = ++futures_fetch.latest;
    futures_fetch.out = true;
    const long long timestamp = QDateTime::currentMSecsSinceEpoch();
    const QStringList requested = transformed(codes, [](const QString& c) { return "nf_" + c; });
    print_line("Date Source: " + data_source);
    QuoteCallback done = [this, fetch, requested](const QuoteResult& result) {
        const bool ok = result.list.has_value();
        const bool came_back = ok && futures_fetch.failed;
        if (fetch == futures_fetch.latest) futures_fetch.failed = !ok;
        take_answer(futures_fetch, fetch, result, requested, current_futures, percent_futures,
                    double_ ? label_value_2 : label_value);
        if (came_back && fetch == futures_fetch.latest) fetch_at_once(session::Market::stocks);
    };
    // Futures always come from Sina; the Snowball and Tencent choices mean
    // its first line.
    if (data_source == "SINA1" || data_source == "SNOWBALL" || data_source == "TENCENT") {
        sina_js->qh_quote_hq(joined(requested), timestamp, std::move(done));
    } else {
        sina_js->qh_quote_w(joined(requested), SinaJs::rn(), std::move(done));
    }
}

// Stocks trade from 09:00:00 to 16:59:59, and within those hours when the
// calendar has a session. Inside, the quote timer is started once per entry,
// so a running timer is left alone.
void TidewickApp::start() {
    const GateClock::Reading now = clock.read();
    const int hour = now.time.hour();
    const bool in_hours = hour >= 9 && hour <= 16;
    gate(time, start_status,
         in_hours && !calendar_closed(session::Market::stocks, symbol, now), now.secs.has_value(),
         [this] {
             if (!stock_fetch.out) get_value(symbol);
         });
}

// Futures pause after 15:00:00 until 21:00:00 and trade through the night,
// within the sessions of the calendar.
void TidewickApp::start_futures() {
    const GateClock::Reading now = clock.read();
    const bool in_hours = !(now.time > QTime(15, 0) && now.time < QTime(21, 0));
    gate(time_futures, start_status_futures,
         in_hours && !calendar_closed(session::Market::futures, symbol_futures, now),
         now.secs.has_value(), [this] {
             if (!futures_fetch.out) get_value_futures(symbol_futures);
         });
}

void TidewickApp::gate(QTimer* quotes, bool& start_status, bool open, bool dated,
                       const std::function<void()>& fetch) {
    if (!open) {
        if (!start_status && dated && follows_calendar()) fetch();
        start_status = true;
        quotes->stop();
        return;
    }
    if (start_status) quotes->start();
    start_status = false;
}

bool TidewickApp::follows_calendar() const {
    return is_true(config.value_or("display", "calendar_polling", bool_text(true)));
}

bool TidewickApp::calendar_closed(session::Market market, const QStringList& codes,
                                  const GateClock::Reading& now) {
    if (!now.secs || !follows_calendar()) return false;
    const session::Calendar& days = holiday_calendar();
    return std::none_of(codes.begin(), codes.end(), [&](const QString& code) {
        return days.trades(market, code.toStdString(), *now.secs);
    });
}

void TidewickApp::set_base(const SymbolSettings& settings) {
    symbol_is_enable = true;
    widen_for_both_markets();
    time->stop();
    // Stocks are looked up by their lower-case form.
    keep_own_values(symbol, settings.symbol, Qt::CaseInsensitive, current, percent);
    symbol = settings.symbol;
    get_value(symbol);
    time->setInterval(settings.interval);
    mode = settings.mode;
    time->start();
    start();
    after_codes_applied();
    restart_polling(time_polling, settings.interval, symbol.size());
}

void TidewickApp::set_futures(const SymbolSettings& settings) {
    futures_is_enable = true;
    widen_for_both_markets();
    time_futures->stop();
    keep_own_values(symbol_futures, settings.symbol, Qt::CaseSensitive, current_futures,
                    percent_futures);
    symbol_futures = settings.symbol;
    get_value_futures(symbol_futures);
    time_futures->setInterval(settings.interval);
    mode_futures = settings.mode;
    time_futures->start();
    start_futures();
    after_codes_applied();
    restart_polling(time_polling_futures, settings.interval, symbol_futures.size());
}

// Whichever market arrives second makes room for the other, once.
void TidewickApp::widen_for_both_markets() {
    if (!symbol_is_enable || !futures_is_enable || double_) return;
    move_window();
    add_futures_ui();
    double_ = true;
}

void TidewickApp::after_codes_applied() {
    config = read_user_data(user_data_path).value_or(Ini());
    calendar.reset();  // the file's holidays may have changed
    // Once codes are applied the background can only change if the file
    // says so; it never becomes changeable again in this run.
    if (!is_true(config.value_or("config", "background_button", ""))) background_button = false;
    monitor_button = true;
    if (setting) {
        setting->pushButton_background_color->setEnabled(background_button);
        setting->pushButton_monitor->setEnabled(true);
    }
}

void TidewickApp::restart_polling(QTimer* polling, int interval, int code_count) {
    polling->stop();
    polling->setInterval(interval / qMax(1, code_count));
    polling->start();
}

void TidewickApp::msg_status_f() {
    msg_status = false;
}

void TidewickApp::msg_status_futures() {
    msg_futures_status = false;
}
