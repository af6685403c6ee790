// One display step of the ticker: which codes its lines show (the rotation
// table), how a price and a change are written and coloured, the names put
// before them and the width they need.

#include <QLabel>
#include <algorithm>

#include "ticker/rotation.h"
#include "app/tw.h"
#include "lib/switches.h"
#include "lib/stdout_log.h"

namespace {

// An absent value is shown as such, never as a stale number.
const QString kAbsent = "--";

QString number_text(const QuoteValue& value) {
    return value ? QString::fromStdString(format_number(*value)) : kAbsent;
}

QString change_text(const QuoteValue& change) {
    return change ? number_text(change) + "%" : kAbsent;
}

const QString& style_for(const QuoteValue& change, const QString& down_style,
                         const QString& default_style) {
    if (change && change->value > 0) return TidewickApp::up;
    if (change && change->value < 0) return down_style;
    return default_style;
}

// Re-polishing a label is not free; most steps keep the colour.
void set_style(QLabel* label, const QString& style) {
    if (label->styleSheet() != style) label->setStyleSheet(style);
}

// Room beside the widest text: the layout's right margin and a little air.
constexpr int kTextPadding = 7;

void paint_colours(const LabelPair& labels, const QuoteValue& change, const QuoteValue& change_2,
                   const QString& down_style, const QString& default_style) {
    set_style(labels.top, style_for(change, down_style, default_style));
    set_style(labels.bottom, style_for(change_2, down_style, default_style));
}

void add_prefix(QLabel* label, const QString& prefix) {
    if (!prefix.isEmpty() && !label->text().isEmpty()) label->setText(prefix + label->text());
}

void set_texts(const LabelPair& labels, const QString& top, const QString& bottom) {
    labels.top->setText(top);
    labels.bottom->setText(bottom);
}

}  // namespace

// The display operations of one label pair.
struct TidewickApp::DisplayOps {
    void (TidewickApp::*single)(const QuoteValue&, const QuoteValue&, const QString&,
                                const QString&);
    void (TidewickApp::*prices)(const QString&, const QString&, const QuoteValue&,
                                const QuoteValue&, const QString&, const QString&);
    void (TidewickApp::*changes)(const QuoteValue&, const QuoteValue&, const QString&,
                                 const QString&);
    LabelPair (TidewickApp::*pair)() const;
};

const TidewickApp::DisplayOps TidewickApp::main_ops = {
    &TidewickApp::set_color, &TidewickApp::set_color_mode_2, &TidewickApp::set_color_mode_3,
    &TidewickApp::main_pair};

const TidewickApp::DisplayOps TidewickApp::futures_ops = {
    &TidewickApp::set_color_futures, &TidewickApp::set_color_mode_futures_2,
    &TidewickApp::set_color_mode_futures_3, &TidewickApp::futures_pair};

const QString TidewickApp::muted_light = "color: rgb(128, 128, 128);";
const QString TidewickApp::muted_dark = "color: rgb(110, 110, 110);";

bool TidewickApp::show_step(const DisplayOps& ops, int mode, const QStringList& codes, int& state,
                            const QuoteSeries& prices, const QuoteSeries& changes,
                            const QString& down_style, const QString& default_style) {
    const auto step = rotation_step(mode, codes.size(), state, static_cast<int>(prices.size()));
    if (!step) return false;
    const int top = step->top;
    const int bottom = step->bottom;
    const bool blank = bottom == kBlankLine;
    // The blank line of a three-code list counts as unchanged.
    const QuoteValue change_2 = blank ? QuoteValue(QuoteNumber{0, true}) : changes[bottom];
    switch (step->kind) {
        case StepKind::price_and_change:
            (this->*ops.single)(prices[top], changes[top], down_style, default_style);
            break;
        case StepKind::two_prices:
            (this->*ops.prices)(number_text(prices[top]), blank ? "" : number_text(prices[bottom]),
                                changes[top], change_2, down_style, default_style);
            break;
        case StepKind::two_changes:
            (this->*ops.changes)(changes[top], change_2, down_style, default_style);
            break;
    }
    // A change under its own code's price needs no name of its own.
    const LabelPair labels = (this->*ops.pair)();
    add_prefix(labels.top, name_prefix(codes[top]));
    if (step->kind != StepKind::price_and_change && !blank) {
        add_prefix(labels.bottom, name_prefix(codes[bottom]));
    }
    state = step->next_state;
    return true;
}

session::Market TidewickApp::first_pair_market() const {
    return symbol_is_enable ? session::Market::stocks : session::Market::futures;
}

bool TidewickApp::mute_if_stale(const LabelPair& labels, session::Market market) {
    if (!switched_on(config, Switch::dim_stale) || !stale(market)) return false;
    const QString& muted = default_style == dark ? muted_dark : muted_light;
    set_style(labels.top, muted);
    set_style(labels.bottom, muted);
    return true;
}

// A step that finds an entry missing (the last fetch stopped part-way) is
// dropped; the next tick tries again. The pair under the pointer holds still.
void TidewickApp::show_value_polling(const QStringList& codes, const QString& down_style,
                                     const QString& default_style) {
    refresh_details();
    if (held_pair == 1) return;
    // A step paints the pair muted while its market is stale; one that
    // shows nothing leaves the labels to be muted here.
    if (!show_step(main_ops, mode, codes, polling_status, current, percent, down_style,
                   default_style)) {
        mute_if_stale(main_pair(), first_pair_market());
    }
    follow_width();
    mirror_copies();
}

void TidewickApp::show_value_futures_polling(const QStringList& codes, const QString& down_style,
                                             const QString& default_style) {
    refresh_details();
    // Beside stocks, futures move to the second pair with a state of their own.
    const bool beside_stocks = symbol_is_enable;
    if (held_pair == (beside_stocks ? 2 : 1)) return;
    int& state = beside_stocks ? polling_status_futures : polling_status;
    if (!show_step(beside_stocks ? futures_ops : main_ops, mode_futures, codes, state,
                   current_futures, percent_futures, down_style, default_style)) {
        print_line(QString("Show Value: the last fetch has %1 of %2 futures quotes")
                       .arg(current_futures.size())
                       .arg(codes.size()));
        mute_if_stale(beside_stocks ? futures_pair() : main_pair(), session::Market::futures);
    }
    follow_width();
    mirror_copies();
}

QString TidewickApp::name_prefix(const QString& code) const {
    if (!switched_on(config, Switch::show_names)) return QString();
    const QString alias = alias_of(code);
    if (alias.compare(code, Qt::CaseInsensitive) == 0) return QString();
    return alias.left(4) + " ";
}

// The widest text each pair can show with the names, so the ticker does not
// change its width from one step to the next.
int TidewickApp::names_width() const {
    if (!switched_on(config, Switch::show_names)) return 0;
    const QFontMetrics metrics(label_value->font());
    const auto column = [&](const QStringList& codes, const QuoteSeries& prices,
                            const QuoteSeries& changes, int shown_mode) {
        // Modes 1 and 2 name the price line; any other names the changes.
        const bool named_changes = shown_mode != 1 && shown_mode != 2;
        int widest = 0;
        for (int i = 0; i < codes.size(); ++i) {
            const QString prefix = name_prefix(codes[i]);
            const auto at = static_cast<std::size_t>(i);
            const QuoteValue price = at < prices.size() ? prices[at] : std::nullopt;
            const QuoteValue change = at < changes.size() ? changes[at] : std::nullopt;
            widest = std::max({widest, metrics.horizontalAdvance(prefix + number_text(price)),
                               metrics.horizontalAdvance((named_changes ? prefix : QString()) +
                                                         change_text(change))});
        }
        return widest + kTextPadding;
    };
    const int stocks = column(symbol, current, percent, mode);
    const int futures = column(symbol_futures, current_futures, percent_futures, mode_futures);
    if (symbol_is_enable && futures_is_enable) {
        return stocks + std::max(0, gridLayout->horizontalSpacing()) + futures;
    }
    if (symbol_is_enable) return stocks;
    return futures_is_enable ? futures : 0;
}

void TidewickApp::follow_width() {
    // Docked at the screen's side, the ticker is as wide as the taskbar.
    const bool across = b.width() >= b.height();
    if (docked() && across && std::abs(width() - ticker_width()) > 1) move_window();
}

void TidewickApp::set_color(const QuoteValue& price, const QuoteValue& change,
                            const QString& down_style, const QString& default_style) {
    set_color_mode(change, change, down_style, default_style);
    set_texts(main_pair(), number_text(price), change_text(change));
}

void TidewickApp::set_color_mode(const QuoteValue& change, const QuoteValue& change_2,
                                 const QString& down_style, const QString& default_style) {
    if (mute_if_stale(main_pair(), first_pair_market())) return;
    paint_colours(main_pair(), change, change_2, down_style, default_style);
}

void TidewickApp::set_color_mode_2(const QString& price, const QString& price_2,
                                   const QuoteValue& change, const QuoteValue& change_2,
                                   const QString& down_style, const QString& default_style) {
    set_color_mode(change, change_2, down_style, default_style);
    set_texts(main_pair(), price, price_2);
}

void TidewickApp::set_color_mode_3(const QuoteValue& change, const QuoteValue& change_2,
                                   const QString& down_style, const QString& default_style) {
    set_color_mode(change, change_2, down_style, default_style);
    set_texts(main_pair(), change_text(change), change_text(change_2));
}

void TidewickApp::set_color_futures(const QuoteValue& price, const QuoteValue& change,
                                    const QString& down_style, const QString& default_style) {
    set_color_mode_futures(change, change, down_style, default_style);
    set_texts(futures_pair(), number_text(price), change_text(change));
}

void TidewickApp::set_color_mode_futures(const QuoteValue& change, const QuoteValue& change_2,
                                         const QString& down_style, const QString& default_style) {
    if (mute_if_stale(futures_pair(), session::Market::futures)) return;
    paint_colours(futures_pair(), change, change_2, down_style, default_style);
}

void TidewickApp::set_color_mode_futures_2(const QString& price, const QString& price_2,
                                           const QuoteValue& change, const QuoteValue& change_2,
                                           const QString& down_style,
                                           const QString& default_style) {
    set_color_mode_futures(change, change_2, down_style, default_style);
    set_texts(futures_pair(), price, price_2);
}

void TidewickApp::set_color_mode_futures_3(const QuoteValue& change, const QuoteValue& change_2,
                                           const QString& down_style,
                                           const QString& default_style) {
    set_color_mode_futures(change, change_2, down_style, default_style);
    set_texts(futures_pair(), change_text(change), change_text(change_2));
}
