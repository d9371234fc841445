/*
 * Builds the "Your Bests" dialog: a problem label over a ten-row, read-only table, with a Close
 * button below. The constructor lays these out once. Fill can be called again at any time: it sets
 * or hides the label and makes a new item for every cell, which setItem puts in place of the old
 * one. Each row is built from that puzzle's bests and its shortest solution length.
 */
#include "game/BestsWindow.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TBestsWindow::TBestsWindow(QWidget* parent)
    : QDialog(parent), table(new QTableWidget(10, ColumnCount, this)), problem(new QLabel(this))
{
    setWindowTitle(tr("Your Bests"));
    auto* layout = new QVBoxLayout(this);
    problem->setWordWrap(true);
    // The label stays hidden until Fill gets a non-empty text, so a normal dialog shows only the
    // table.
    problem->hide();
    layout->addWidget(problem);

    table->setHorizontalHeaderLabels(
        {tr("Puzzle"), tr("Fewest possible"), tr("Your fewest"), tr("Your quickest"), tr("Optimum")});
    table->verticalHeader()->hide();
    // The table is for display only: no editing, no selection and no keyboard focus.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, and reject closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(480, 380);
}

void TBestsWindow::Fill(const std::array<TPuzzleBest, 10>& bests, const std::array<std::int32_t, 10>& fewestPossible,
                        const QString& text)
{
    problem->setText(text);
    problem->setVisible(!text.isEmpty());
    for (int row = 0; row < 10; ++row) {
        const auto index = static_cast<std::size_t>(row);
        const TPuzzleBest& best = bests[index];
        const std::int32_t possible = fewestPossible[index];
        // Say puzzle 3 has a possible of 12. A fewest of 12 gives the row "Puzzle 3", 12, 12, the
        // time and a star. A fewest of 14 leaves the star cell empty. A possible of 0 or less
        // shows "-" and never gets a star.
        const QString cells[ColumnCount] = {
            tr("Puzzle %1").arg(row + 1),
            possible > 0 ? QString::number(possible) : QString("-"),
            best.fewestMoves ? QString::number(*best.fewestMoves) : QString("-"),
            best.quickestMilliseconds ? FormatDuration(*best.quickestMilliseconds) : QString("-"),
            best.fewestMoves && possible > 0 && *best.fewestMoves <= possible ? QString::fromUtf8("\u2605") : QString(),
        };
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(column == PuzzleColumn ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            table->setItem(row, column, item);
        }
    }
}
