// What the ticker tells on demand: its names for the codes, the details on
// hover, and the hint of a first start.

#include "ticker/details.h"

#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "dialogs/notice_window.h"
#include "lib/config.h"
#include "lib/stdout_log.h"
#include "lib/switches.h"

namespace {

// How long the first start's hint stays, and how long it waits for the tray
// icon to take its place.
constexpr int kHintMs = 15000;
constexpr int kHintDelayMs = 1000;

const QString kHintTitle = "Tidewick";
const QString kHintText =
    "在%1上单击右键可打开菜单，在“设置”中添加股票和期货代码；"
    "也可按 Ctrl+Up 打开设置。";

const char* const kPhaseNames[] = {"休市", "收盘", "午休", "开盘"};  // by session::Phase

const char* const kColumns[] = {"名称", "代码", "现价", "涨跌", "涨跌幅",
                                "今开", "最高", "最低", "时间"};
// A list that mixes exchanges names each row's, its currency, and its phase.
const char* const kMarketColumn = "市场";
const char* const kExchangeNames[] = {"A股", "期货", "港股 港元",
                                      "美股 美元"};  // by session::Market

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
                         : "<td align='right' style='white-space:nowrap'>" + cell.toHtmlEscaped() +
                               "</td>";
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

Details::Details(QWidget& ticker, TrayIcon tray, const Market& stocks, const Market& futures,
                 const Ini& config, const GateClock& clock, HolidayCalendar& calendar)
    : QObject(&ticker),
      ticker_(ticker),
      tray_(std::move(tray)),
      stocks_(stocks),
      futures_(futures),
      config_(config),
      clock_(clock),
      calendar_(calendar) {
    ticker.setMouseTracking(true);
    // Qt shows tooltips only over the active window, and a docked ticker
    // never is one.
    ticker.setAttribute(Qt::WA_AlwaysShowToolTips);
}

QString Details::alias_of(const QString& code) const {
    const QString alias = config_.value_or("alias", code.toUpper(), "").trimmed();
    if (!alias.isEmpty()) return alias;
    for (const Market* market : {&stocks_, &futures_}) {
        const QuoteEntry* entry = market->state.entry_of(code);
        if (entry && !entry->name.empty()) return QString::fromStdString(entry->name);
    }
    return code;
}

QString Details::details_text(bool rich) {
    const QString where =
        tray_() && QSystemTrayIcon::isSystemTrayAvailable() ? "托盘图标" : "行情条";
    if (!stocks_.applied && !futures_.applied) return kHintText.arg(where);
    const QDateTime now = clock_.now();
    const session::Seconds secs = clock_.secs();
    const session::Calendar& days = calendar_.get();
    Sheet sheet(rich);
    for (const Market* market : {&stocks_, &futures_}) {
        if (!market->applied) continue;
        const MarketState& state = market->state;
        // A market is as open as the most open of its codes.
        session::Phase phase = session::Phase::holiday;
        bool mixed = false;
        const auto exchange_of = [market](const QString& code) {
            return market->row.exchange_of(code).calendar;
        };
        for (const QString& code : market->codes) {
            phase = std::max(phase, days.phase(exchange_of(code), code.toStdString(), secs));
            mixed = mixed || exchange_of(code) != market->row.kind;
        }
        QStringList head = {market->row.name, market->source_in_use(),
                            kPhaseNames[static_cast<int>(phase)]};
        head << (state.last_answer.isValid() ? "最后行情 " + when(state.last_answer, now)
                                             : QString("尚无行情"));
        sheet.line(head.join(" · "));
        QStringList columns;
        for (const char* column : kColumns) columns << column;
        if (mixed) columns.insert(2, kMarketColumn);
        sheet.row(columns, true);
        for (const QString& code : market->codes) {
            const QuoteEntry* entry = state.entry_of(code);
            const QuoteEntry none;
            const QuoteEntry& e = entry ? *entry : none;
            const QString percent = e.percent ? quote_number(e.percent) + "%" : "--";
            const QString time = e.time.empty() ? "--" : QString::fromStdString(e.time);
            QStringList cells = {alias_of(code),   code,          quote_number(e.current),
                                 number(e.change), percent,       number(e.open),
                                 number(e.high),   number(e.low), time};
            if (mixed) {
                const session::Market exchange = exchange_of(code);
                cells.insert(2, kExchangeNames[static_cast<int>(exchange)]);
                const session::Phase own = days.phase(exchange, code.toStdString(), secs);
                if (own != session::Phase::open) {
                    cells.last() += QString(" ") + kPhaseNames[static_cast<int>(own)];
                }
            }
            sheet.row(cells);
        }
        if (!state.unknown.isEmpty()) sheet.line("未知代码: " + state.unknown.join(", "));
        if (state.failures > 0) {
            sheet.line("获取失败，自 " + when(state.failing_since, now) + " 起");
        } else if (market->stale()) {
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
QString Details::tray_summary() const {
    constexpr int kMost = 127;
    QStringList lines;
    int used = 0;
    for (const Market* market : {&stocks_, &futures_}) {
        if (!market->applied) continue;
        QString line = market->row.name;
        for (int i = 0; i < market->codes.size(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const QuoteValue change =
                at < market->changes.size() ? market->changes[at] : std::nullopt;
            const QString item = " " + alias_of(market->codes[i]).left(4) + " " +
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

void Details::refresh_details() {
    if (!switched_on(config_, Switch::hover_details)) {
        // Switched off, or off again: no tooltip at all.
        details_shown_.clear();
        if (!ticker_.toolTip().isEmpty()) ticker_.setToolTip(QString());
        if (tray_() && !tray_()->toolTip().isEmpty()) tray_()->setToolTip(QString());
        return;
    }
    // What the tooltips show changes with an answer, a failure, the names
    // and the minute (the market's state); not on every step.
    QStringList from = {clock_.now().toString("yyyyMMddHHmm"),
                        config_.value_or("display", "show_names", ""), tray_summary()};
    for (const Market* market : {&stocks_, &futures_}) {
        from << QString::number(market->applied) << market->codes.join(',')
             << market->state.last_answer.toString(Qt::ISODateWithMs)
             << QString::number(market->state.failures) << QString::number(market->stale());
    }
    const QString key = from.join('|');
    if (key == details_shown_) return;
    details_shown_ = key;
    ticker_.setToolTip(details_text(true));
    if (tray_()) tray_()->setToolTip(tray_summary());
}

void Details::hint_first_start(bool first_start) {
    QTimer::singleShot(kHintDelayMs, this, [this, first_start] {
        refresh_details();
        if (first_start) show_first_start_hint();
    });
}

// Only where there is no system tray: there the user has no other way to
// find the settings. With a tray, start-up shows nothing of its own.
void Details::show_first_start_hint() {
    if (tray_() && tray_()->isVisible() && QSystemTrayIcon::isSystemTrayAvailable()) return;
    NoticeWindow::show_notice(kHintTitle, kHintText.arg("行情条"), kHintMs, &ticker_);
}
