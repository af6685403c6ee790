// What the ticker tells on demand: the details on hover (every code's quote,
// each market's source, last answer and state), stale quotes, and the hint
// of a first start.

#include <QTimer>

#include "app/tw.h"
#include "dialogs/notice_window.h"
#include "lib/config.h"
#include "lib/switches.h"
#include "lib/stdout_log.h"

namespace {

// How long the first start's hint stays, and how long it waits for the tray
// icon to take its place.
constexpr int kHintMs = 15000;
constexpr int kHintDelayMs = 1000;

const QString kHintTitle = "Tidewick";
const QString kHintText =
    "在%1上单击右键可打开菜单，在“设置”中添加股票和期货代码；"
    "也可按 Ctrl+Up 打开设置。";

struct MarketTexts {
    session::Market market;
    const char* name;
};
const MarketTexts kMarkets[] = {{session::Market::stocks, "股票"},
                                {session::Market::futures, "期货"}};

const char* const kPhaseNames[] = {"休市", "收盘", "午休", "开盘"};  // by session::Phase

const char* const kColumns[] = {"名称", "代码", "现价", "涨跌", "涨跌幅",
                                "今开", "最高", "最低", "时间"};

QString number(const std::optional<double>& value) {
    return value ? QString::fromStdString(format_number(QuoteNumber{*value, false})) : "--";
}

QString quote_number(const std::optional<QuoteNumber>& value) {
    return value ? QString::fromStdString(format_number(*value)) : "--";
}

// An instant as the user reads it beside `now`: the time alone on the same day.
QString when(const QDateTime& at, const QDateTime& now) {
    return at.toString(at.date() == now.date() ? "HH:mm:ss" : "MM-dd HH:mm");
}

// Lines of text and rows of cells, written as a rich-text table or as plain
// lines.
class Sheet {
public:
    explicit Sheet(bool rich) : rich_(rich) {}
    void line(const QString& text) {
        close_table();
        out_ += rich_ ? "<p style='margin:2px 0'>" + text.toHtmlEscaped() + "</p>" : text + "\n";
    }
    void row(const QStringList& cells, bool head = false) {
        if (!rich_) {
            if (!head) out_ += cells.join(' ') + "\n";
            return;
        }
        if (!in_table_) out_ += "<table cellspacing='0' cellpadding='2'>";
        in_table_ = true;
        out_ += "<tr>";
        for (const QString& cell : cells) {
            out_ += head ? "<th>" + cell.toHtmlEscaped() + "</th>"
                         : "<td align='right'>" + cell.toHtmlEscaped() + "</td>";
        }
        out_ += "</tr>";
    }
    QString text() {
        close_table();
        return rich_ ? out_ : out_.trimmed();
    }

private:
    void close_table() {
        if (in_table_) out_ += "</table>";
        in_table_ = false;
    }
    bool rich_;
    bool in_table_ = false;
    QString out_;
};

}  // namespace

bool TidewickApp::stale(session::Market market) const {
    const bool stocks = market == session::Market::stocks;
    const MarketState& state = stocks ? stock_state : futures_state;
    if (state.failures >= 2) return true;
    if (!state.last_answer.isValid()) return false;
    const qint64 interval = (stocks ? time : time_futures)->interval();
    return state.last_answer.msecsTo(clock.now()) > 3 * interval;
}

// Built as the quote gates build it, when they have not yet.
const session::Calendar& TidewickApp::holiday_calendar() {
    if (calendar) return *calendar;
    calendar.emplace();
    // A bad year is left out, and said so; the others still count.
    for (const QString& key : config.keys("holidays")) {
        bool is_year = false;
        const int year = key.trimmed().toInt(&is_year);
        std::string error = "not a year";
        if (!is_year ||
            !calendar->add_year(year, config.value_or("holidays", key, "").toStdString(), &error)) {
            print_line("Holidays " + key + ": " + QString::fromStdString(error));
        }
    }
    return *calendar;
}

QString TidewickApp::details_text(bool rich) {
    const QString where = tray && QSystemTrayIcon::isSystemTrayAvailable() ? "托盘图标" : "行情条";
    if (!symbol_is_enable && !futures_is_enable) return kHintText.arg(where);
    const QDateTime now = clock.now();
    const session::Seconds secs = clock.secs();
    const session::Calendar& days = holiday_calendar();
    Sheet sheet(rich);
    for (const MarketTexts& texts : kMarkets) {
        const bool stocks = texts.market == session::Market::stocks;
        if (!(stocks ? symbol_is_enable : futures_is_enable)) continue;
        const QStringList& codes = stocks ? symbol : symbol_futures;
        const MarketState& state = stocks ? stock_state : futures_state;
        // A market is as open as the most open of its codes.
        session::Phase phase = session::Phase::holiday;
        for (const QString& code : codes) {
            phase = std::max(phase, days.phase(texts.market, code.toStdString(), secs));
        }
        QStringList head = {texts.name, source_in_use(texts.market),
                            kPhaseNames[static_cast<int>(phase)]};
        head << (state.last_answer.isValid() ? "最后行情 " + when(state.last_answer, now)
                                             : QString("尚无行情"));
        sheet.line(head.join(" · "));
        QStringList columns;
        for (const char* column : kColumns) columns << column;
        sheet.row(columns, true);
        for (const QString& code : codes) {
            const QuoteEntry* entry = state.entry_of(code);
            const QuoteEntry none;
            const QuoteEntry& e = entry ? *entry : none;
            const QString percent = e.percent ? quote_number(e.percent) + "%" : "--";
            sheet.row({alias_of(code), code, quote_number(e.current), number(e.change), percent,
                       number(e.open), number(e.high), number(e.low),
                       e.time.empty() ? "--" : QString::fromStdString(e.time)});
        }
        if (!state.unknown.isEmpty()) sheet.line("未知代码: " + state.unknown.join(", "));
        if (state.failures > 0) {
            sheet.line("获取失败，自 " + when(state.failing_since, now) + " 起");
        } else if (stale(texts.market)) {
            sheet.line("行情自 " + when(state.last_answer, now) + " 起未更新");
        }
    }
    const int year = session::Calendar::year_of(secs);
    if (!days.knows_year(year)) sheet.line(QString("%1 年交易日历缺失").arg(year));
    return sheet.text();
}

// One line per market, each code's name and percent, whole items only: the
// Windows tray cuts its tooltip at 127 characters, and a number cut short
// would read as another number.
QString TidewickApp::tray_summary() const {
    constexpr int kMost = 127;
    QStringList lines;
    int used = 0;
    for (const MarketTexts& texts : kMarkets) {
        const bool stocks = texts.market == session::Market::stocks;
        if (!(stocks ? symbol_is_enable : futures_is_enable)) continue;
        const QStringList& codes = stocks ? symbol : symbol_futures;
        const QuoteSeries& changes = stocks ? percent : percent_futures;
        QString line = texts.name;
        for (int i = 0; i < codes.size(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const QuoteValue change = at < changes.size() ? changes[at] : std::nullopt;
            const QString item = " " + alias_of(codes[i]).left(4) + " " +
                                 (change ? quote_number(change) + "%" : QString("--"));
            if (used + (lines.isEmpty() ? 0 : 1) + line.size() + item.size() > kMost) break;
            line += item;
        }
        if (used + (lines.isEmpty() ? 0 : 1) + line.size() > kMost) break;
        used += (lines.isEmpty() ? 0 : 1) + line.size();
        lines << line;
    }
    return lines.join('\n');
}

void TidewickApp::refresh_details() {
    if (!switched_on(config, Switch::hover_details)) {
        // Switched off, or off again: no tooltip at all.
        details_shown.clear();
        if (!toolTip().isEmpty()) setToolTip(QString());
        if (tray && !tray->toolTip().isEmpty()) tray->setToolTip(QString());
        return;
    }
    // What the tooltips show changes with an answer, a failure, the names
    // and the minute (the market's state); not on every step.
    const QDateTime now = clock.now();
    QStringList from = {QString::number(symbol_is_enable),
                        QString::number(futures_is_enable),
                        symbol.join(','),
                        symbol_futures.join(','),
                        now.toString("yyyyMMddHHmm"),
                        config.value_or("display", "show_names", ""),
                        tray_summary()};
    for (const MarketState* state : {&stock_state, &futures_state}) {
        from << state->last_answer.toString(Qt::ISODateWithMs) << QString::number(state->failures);
    }
    for (const session::Market market : {session::Market::stocks, session::Market::futures}) {
        from << QString::number(stale(market));
    }
    const QString key = from.join('|');
    if (key == details_shown) return;
    details_shown = key;
    setToolTip(details_text(true));
    if (tray) tray->setToolTip(tray_summary());
}

void TidewickApp::init_details() {
    setMouseTracking(true);
    // Qt shows tooltips only over the active window, and a docked ticker
    // never is one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    const bool first_start = ensure_user_data_file(::user_data_path());
    QTimer::singleShot(kHintDelayMs, this, [this, first_start] {
        refresh_details();
        if (first_start) show_first_start_hint();
    });
}

// Only where there is no system tray: there the user has no other way to
// find the settings. With a tray, start-up shows nothing of its own.
void TidewickApp::show_first_start_hint() {
    if (tray && tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) return;
    NoticeWindow::show_notice(kHintTitle, kHintText.arg("行情条"), kHintMs, this);
}
