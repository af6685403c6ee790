// One display step of the ticker: which codes its lines show (the rotation
// table) and how a price and a change are written and coloured.

#include <QLabel>

#include "core/rotation.h"
#include "core/tw.h"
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

void paint_colours(const LabelPair& labels, const QuoteValue& change, const QuoteValue& change_2,
                   const QString& down_style, const QString& default_style) {
    set_style(labels.top, style_for(change, down_style, default_style));
    set_style(labels.bottom, style_for(change_2, down_style, default_style));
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
};

const TidewickApp::DisplayOps TidewickApp::main_ops = {
    &TidewickApp::set_color, &TidewickApp::set_color_mode_2, &TidewickApp::set_color_mode_3};

const TidewickApp::DisplayOps TidewickApp::futures_ops = {&TidewickApp::set_color_futures,
                                                          &TidewickApp::set_color_mode_futures_2,
                                                          &TidewickApp::set_color_mode_futures_3};

bool TidewickApp::show_step(const DisplayOps& ops, int mode, int code_count, int& state,
                            const QuoteSeries& prices, const QuoteSeries& changes,
                            const QString& down_style, const QString& default_style) {
    const auto step = rotation_step(mode, code_count, state, static_cast<int>(prices.size()));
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
    state = step->next_state;
    return true;
}

// A step that finds an entry missing (the last fetch stopped part-way) is
// dropped; the next tick tries again.
void TidewickApp::show_value_polling(const QStringList& codes, const QString& down_style,
                                     const QString& default_style) {
    show_step(main_ops, mode, codes.size(), polling_status, current, percent, down_style,
              default_style);
}

void TidewickApp::show_value_futures_polling(const QStringList& codes, const QString& down_style,
                                             const QString& default_style) {
    // Beside stocks, futures move to the second pair with a state of their own.
    const bool beside_stocks = symbol_is_enable;
    int& state = beside_stocks ? polling_status_futures : polling_status;
    if (!show_step(beside_stocks ? futures_ops : main_ops, mode_futures, codes.size(), state,
                   current_futures, percent_futures, down_style, default_style)) {
        print_line(QString("Show Value: the last fetch has %1 of %2 futures quotes")
                       .arg(current_futures.size())
                       .arg(codes.size()));
    }
}

void TidewickApp::set_color(const QuoteValue& price, const QuoteValue& change,
                            const QString& down_style, const QString& default_style) {
    set_color_mode(change, change, down_style, default_style);
    set_texts(main_pair(), number_text(price), change_text(change));
}

void TidewickApp::set_color_mode(const QuoteValue& change, const QuoteValue& change_2,
                                 const QString& down_style, const QString& default_style) {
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
