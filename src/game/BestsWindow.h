#pragma once
// "Your Bests" (B): every puzzle with the fewest moves it can be solved in,
// the player's fewest and quickest, and a mark where the player got to the
// fewest possible.

#include "game/Bests.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QTableWidget;

class TBestsWindow : public QDialog {
    Q_OBJECT
public:
    enum Column { PuzzleColumn, PossibleColumn, FewestColumn, QuickestColumn, OptimumColumn, ColumnCount };

    explicit TBestsWindow(QWidget* parent);

    // fewestPossible[i] is the shortest solution of puzzle i + 1. A non-empty
    // text is shown above the table (the file could not be read).
    void Fill(const std::array<TPuzzleBest, 10>& bests, const std::array<std::int32_t, 10>& fewestPossible,
              const QString& text);

    QTableWidget* Table() const { return table; }
    QLabel* Problem() const { return problem; }

private:
    QTableWidget* table;
    QLabel* problem;
};
