#pragma once
// Pop-up menus of many items are laid out in columns of sixteen.

constexpr int kItemsPerColumn = 16;

// An item appended when the menu already holds a non-zero multiple of sixteen
// items starts a new column; a separator never does, so the column runs on.
constexpr bool StartsNewColumn(int itemsBefore, bool separator) {
    return !separator && itemsBefore > 0 && itemsBefore % kItemsPerColumn == 0;
}
