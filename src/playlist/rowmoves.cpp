/*
 * Index arithmetic for reordering and duplicating rows. Each function checks its indices against
 * rowCount and returns nothing, or the end gap, when they fall outside the list.
 */
#include "playlist/rowmoves.h"

namespace {

bool IsRow(int index, int rowCount) {
    return index >= 0 && index < rowCount;
}

} // namespace

std::optional<RowMove> StepMove(int selected, int step, int rowCount) {
    const int to = selected + step;
    if (!IsRow(selected, rowCount) || !IsRow(to, rowCount) || to == selected)
        return std::nullopt;
    return RowMove{selected, to};
}

// Example: with 5 rows, the pointer in row 2's lower half gives gap 3. A rowUnder of -1, or any
// index outside the rows, gives gap 5.
int DropGap(int rowUnder, bool upperHalf, int rowCount) {
    if (!IsRow(rowUnder, rowCount))
        return rowCount;
    return upperHalf ? rowUnder : rowUnder + 1;
}

std::optional<RowMove> DropMove(int from, int gap, int rowCount) {
    if (!IsRow(from, rowCount) || gap < 0 || gap > rowCount)
        return std::nullopt;
    // Taking the row out closes its place, so every gap below it is one row higher.
    const int to = gap > from ? gap - 1 : gap;
    // Example: for from 2, gap 2 and gap 3 both give to 2 and so nothing, while gap 5 of 5 rows
    // gives to 4.
    if (to == from)
        return std::nullopt;
    return RowMove{from, to};
}

std::optional<int> DuplicateIndex(int selected, int rowCount) {
    if (!IsRow(selected, rowCount))
        return std::nullopt;
    return selected + 1;
}
