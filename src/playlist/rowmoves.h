#pragma once

#include <optional>

// Where rows go when the operator reorders or duplicates them, as pure index arithmetic. A list
// of rowCount rows has rowCount + 1 gaps: gap g lies just above row g, gap rowCount below the last.

// One row taken from `from` and put back so that it ends up at `to`.
struct RowMove {
    int from = 0;
    int to = 0;

    bool operator==(const RowMove&) const = default;
};

// Moving the selected row one place up (step -1) or down (step +1); nothing when no row is selected
// or the row already stands at that end.
std::optional<RowMove> StepMove(int selected, int step, int rowCount);

// The gap a dragged row would be dropped into with the pointer over row rowUnder: above it in the
// row's upper half, below it in its lower half. rowUnder -1 is the empty area below the last row.
int DropGap(int rowUnder, bool upperHalf, int rowCount);

// Dropping row `from` into a gap; nothing when the row would stay where it is (the gaps just above
// and just below it) or the indices lie outside the list.
std::optional<RowMove> DropMove(int from, int gap, int rowCount);

// Where the copy of the selected row goes: right below it.
std::optional<int> DuplicateIndex(int selected, int rowCount);
