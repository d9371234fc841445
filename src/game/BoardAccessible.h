#pragma once
// What a screen reader is told about the board: a named, focusable board
// whose children are its blocks, the keyboard cursor and the block picked up,
// each with its own name and place, and what the last move did.

#include <QAccessible>
#include <QRect>
#include <QString>
#include <vector>

class TPaintBox;

// One thing on the board a screen reader can point at; rect is in board
// pixels. The blocks come first, in the puzzle's order, then the cursor and
// the picked-up block while there are such, so that an item keeps its place.
struct TBoardItem {
    QAccessible::Role role = QAccessible::Graphic;
    QString name;
    QRect rect;
    bool selected = false;
    bool operator==(const TBoardItem&) const = default;
};

// Makes the board's interface for every TPaintBox; installed once.
void InstallBoardAccessibility();
