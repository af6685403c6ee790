#include "ticker/rotation.h"

namespace {

enum class Layout { single, pair };

// Codes are counted from 1 here, as on the settings pages.
constexpr int kLast = 0;   // the last entry of the lists
constexpr int kOther = 0;  // any state an earlier row of the same layout and count leaves out
constexpr int kSame = 0;   // the state does not change

struct Row {
    Layout layout;
    int count;
    int state;
    int top;
    int bottom;
    int next;
};

// Rows of one layout and count are tried in order; kOther comes last.
constexpr Row kRows[] = {
    {Layout::single, 1, kOther, kLast, kLast, kSame},
    {Layout::single, 2, 1, 1, 1, 2},
    {Layout::single, 2, kOther, kLast, kLast, 1},
    {Layout::single, 3, 1, 1, 1, 2},
    {Layout::single, 3, 2, 2, 2, 3},
    {Layout::single, 3, kOther, 3, 3, 1},
    {Layout::single, 4, 1, 1, 1, 2},
    {Layout::single, 4, 2, 2, 2, 3},
    {Layout::single, 4, 3, 3, 3, 4},
    {Layout::single, 4, kOther, 4, 4, 1},
    {Layout::pair, 2, kOther, 1, 2, kSame},
    {Layout::pair, 3, 1, 1, 2, 2},
    {Layout::pair, 3, kOther, 3, kBlankLine, 1},
    {Layout::pair, 4, 1, 1, 2, 2},
    {Layout::pair, 4, kOther, 3, 4, 1},
};

StepKind kind_of(int mode, int code_count) {
    if (mode == 1 || code_count == 1) return StepKind::price_and_change;
    return mode == 2 ? StepKind::two_prices : StepKind::two_changes;
}

}  // namespace

std::optional<RotationStep> rotation_step(int mode, int code_count, int state, int entries) {
    const StepKind kind = kind_of(mode, code_count);
    const Layout layout = kind == StepKind::price_and_change ? Layout::single : Layout::pair;
    for (const Row& row : kRows) {
        if (row.layout != layout || row.count != code_count) continue;
        if (row.state != kOther && row.state != state) continue;
        // A 1-based code, or the last entry, as a position in the lists.
        const auto position = [entries](int code) {
            return code == kLast ? entries - 1 : code - 1;
        };
        const auto missing = [entries](int at) { return at < 0 || at >= entries; };
        const int top = position(row.top);
        const int bottom = row.bottom == kBlankLine ? kBlankLine : position(row.bottom);
        if (missing(top) || (bottom != kBlankLine && missing(bottom))) return std::nullopt;
        return RotationStep{kind, top, bottom, row.next == kSame ? state : row.next};
    }
    return std::nullopt;  // no codes at all
}
