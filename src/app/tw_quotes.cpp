// The ticker's quote timers, fetches and trading-hours gates, and the slots
// that take new stock and futures settings.

#include <QDateTime>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "quotes/endpoints.h"
#include "ticker/threshold.h"
#include "app/tw.h"
#include "settings/setting.h"
#include "lib/config.h"
#include "lib/switches.h"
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
    connect(time, &QTimer::timeout, this, [this] { fetch_unless_out(session::Market::stocks); });
}

void TidewickApp::timer_start(int interval) {
    for (auto [edge, market] : {std::pair{&stock_edge, session::Market::stocks},
                                std::pair{&futures_edge, session::Market::futures}}) {
        *edge = new QTimer(this);
        (*edge)->setSingleShot(true);
        (*edge)->setTimerType(Qt::PreciseTimer);  // a coarse one may be minutes late
        connect(*edge, &QTimer::timeout, this, [this, market = market] { gate(market); });
    }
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
    fetch_unless_out(market);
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
    connect(time_futures, &QTimer::timeout, this,
            [this] { fetch_unless_out(session::Market::futures); });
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
    const QStringList lower = transformed(codes, [](const QString& c) { return c.toLower(); });
    const QuoteSource chosen = source_of(data_source.toStdString());
    const QuoteSource source = stock_source();
    // The source asked: a stand-in by its own name.
    print_line("Date Source: " +
               (source == chosen ? data_source
                                : QString::fromLatin1(identifier_of(source).data(),
                                                      static_cast<int>(identifier_of(source).size()))));
    const bool failover = switched_on(config, Switch::failover);
    QuoteCallback done = [this, fetch, lower, source, failover](const QuoteResult& result) {
        // Only an answer that is none counts against the source: a code it
        // does not know is the user's to fix.
        const bool ok = result.list.has_value();
        const bool came_back = ok && stock_fetch.failed;
        if (fetch == stock_fetch.latest) {
            if (failover) stock_sources.record(source, ok, clock.steady_secs());
            stock_fetch.failed = !ok;
        }
        take_answer(stock_fetch, fetch, result, lower, current, percent, label_value);
        if (failover && came_back && fetch == stock_fetch.latest) {
            fetch_at_once(session::Market::futures);
        }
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
    const bool failover = switched_on(config, Switch::failover);
    QuoteCallback done = [this, fetch, requested, failover](const QuoteResult& result) {
        const bool ok = result.list.has_value();
        const bool came_back = ok && futures_fetch.failed;
        if (fetch == futures_fetch.latest) futures_fetch.failed = !ok;
        take_answer(futures_fetch, fetch, result, requested, current_futures, percent_futures,
                    double_ ? label_value_2 : label_value);
        // With failover on, a service back after failing means the network
        // is: the other market need not wait out its interval.
        if (failover && came_back && fetch == futures_fetch.latest) {
            fetch_at_once(session::Market::stocks);
        }
    };
    // Futures always come from Sina; the Snowball and Tencent choices mean
    // its first line.
    if (data_source == "SINA1" || data_source == "SNOWBALL" || data_source == "TENCENT") {
        sina_js->qh_quote_hq(joined(requested), timestamp, std::move(done));
    } else {
        sina_js->qh_quote_w(joined(requested), SinaJs::rn(), std::move(done));
    }
}

void TidewickApp::start() {
    gate(session::Market::stocks);
}

void TidewickApp::start_futures() {
    gate(session::Market::futures);
}

void TidewickApp::fetch_unless_out(session::Market market) {
    if (market == session::Market::stocks) {
        if (!stock_fetch.out) get_value(symbol);
    } else if (!futures_fetch.out) {
        get_value_futures(symbol_futures);
    }
}

// Inside its hours a market's quote timer is started once per entry, so a
// running timer is left alone; outside it is stopped and the display keeps
// the last values.
void TidewickApp::gate(session::Market market) {
    const bool stocks = market == session::Market::stocks;
    QTimer* quotes = stocks ? time : time_futures;
    bool& entering = stocks ? start_status : start_status_futures;
    const GateClock::Reading now = clock.read();
    // Switched on, the calendar decides alone, in China time; a test's clock
    // of the time of day alone leaves it to the hours.
    const bool by_calendar = now.secs && follows_calendar();
    const bool open = by_calendar ? calendar_open(market, *now.secs) : in_hours(market, now.time);
    if (open) {
        if (entering) {
            quotes->start();
            // By the calendar, a session's first values come at its open.
            if (by_calendar) fetch_unless_out(market);
        }
        entering = false;
    } else {
        // By the calendar, one more fetch shows the closing values.
        if (!entering && by_calendar) fetch_unless_out(market);
        entering = true;
        quotes->stop();
    }
    if (by_calendar) {
        schedule_session_edge(market, *now.secs);
    } else {
        (stocks ? stock_edge : futures_edge)->stop();
    }
}

// Stocks from 09:00:00 to 16:59:59; futures but from after 15:00:00 to
// before 21:00:00. Local time, every day of the week.
bool TidewickApp::in_hours(session::Market market, const QTime& time) {
    if (market == session::Market::stocks) return time.hour() >= 9 && time.hour() <= 16;
    return !(time > QTime(15, 0) && time < QTime(21, 0));
}

bool TidewickApp::follows_calendar() const {
    return switched_on(config, Switch::calendar_polling);
}

bool TidewickApp::calendar_open(session::Market market, session::Seconds at) {
    const QStringList& codes = market == session::Market::stocks ? symbol : symbol_futures;
    const session::Calendar& days = holiday_calendar();
    return std::any_of(codes.begin(), codes.end(), [&](const QString& code) {
        return days.trades(market, code.toStdString(), at);
    });
}

// The gate runs again as the next session of any of the market's codes
// opens or closes, not up to a gate interval later.
void TidewickApp::schedule_session_edge(session::Market market, session::Seconds at) {
    const bool stocks = market == session::Market::stocks;
    const session::Calendar& days = holiday_calendar();
    std::optional<session::Seconds> next;
    for (const QString& code : stocks ? symbol : symbol_futures) {
        for (const auto edge : {days.next_open(market, code.toStdString(), at),
                                days.next_close(market, code.toStdString(), at)}) {
            if (edge && (!next || *edge < *next)) next = edge;
        }
    }
    QTimer* edge_timer = stocks ? stock_edge : futures_edge;
    if (!next) {
        edge_timer->stop();
        return;
    }
    // Past the edge's second, so the gate finds the session begun or ended.
    constexpr qint64 kPastEdgeMs = 100;
    const qint64 delay = *next * 1000 - clock.msecs() + kPastEdgeMs;
    edge_timer->start(static_cast<int>(qBound<qint64>(0, delay, std::numeric_limits<int>::max())));
}

void TidewickApp::set_base(const SymbolSettings& settings) {
    symbol_is_enable = true;
    widen_for_both_markets();
    time->stop();
    // Stocks are looked up by their lower-case form.
    keep_own_values(symbol, settings.symbol, Qt::CaseInsensitive, current, percent);
    // A replaced code takes its place's thresholds with it.
    if (monitor_data) {
        for (const int place : replaced_slots(symbol, settings.symbol)) {
            MonitorRule& rule = (*monitor_data)[static_cast<std::size_t>(place)];
            rule = MonitorRule{std::nullopt, std::nullopt, rule.price, false};
        }
    }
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
