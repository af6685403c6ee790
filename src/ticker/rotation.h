#pragma once
// Which codes a label pair shows at one display step, for every display
// mode, number of codes and rotation state. Shared by both markets and
// both label pairs.

#include <optional>

enum class StepKind {
    price_and_change,  // mode 1: one code, price over change
    two_prices,        // mode 2
    two_changes,       // mode 3 (and any mode other than 1 and 2)
};

struct RotationStep {
    StepKind kind;
    int top;         // position in the quote lists
    int bottom;      // position, or kBlankLine
    int next_state;  // rotation state after this step
};

// The bottom line of a three-code list's second step in modes 2 and 3:
// empty (mode 2) or "0%" (mode 3), shown as unchanged.
inline constexpr int kBlankLine = -1;

// nullopt when the lists (entries long) lack a position the step needs, as
// after a fetch that stopped part-way.
std::optional<RotationStep> rotation_step(int mode, int code_count, int state, int entries);
