#include "game/HelpWindow.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

const std::vector<std::pair<QString, QString>>& GameKeys()
{
    static const std::vector<std::pair<QString, QString>> keys = {
        {"Arrow keys", "Move the cursor over the board; slide a picked-up block"},
        {"Space, Enter", "Pick up the block under the cursor; put it down"},
        {"Escape", "Put the picked-up block back"},
        {"Ctrl+Z, Backspace", "Take back the last move"},
        {"Ctrl+Shift+Z, Ctrl+Y", "Make the move again"},
        {"H", "Hint: the next move of a shortest solution"},
        {"Shift+S", "Show the solution from here; any key or click stops it"},
        {"Page Down, Page Up", "Next puzzle, previous puzzle"},
        {"B", "Your bests"},
        {"F1", "This help"},
    };
    return keys;
}

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Morvask Help");
    auto* layout = new QVBoxLayout(this);
    auto* rule = new QLabel("Drag the blocks with the mouse, or play with the keys. Bring the 2 x 2 block "
                            "into the shaded area to win.",
                            this);
    rule->setWordWrap(true);
    layout->addWidget(rule);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int row = 0;
    for (const auto& [key, action] : GameKeys()) {
        auto* keyLabel = new QLabel("<b>" + key.toHtmlEscaped() + "</b>", this);
        grid->addWidget(keyLabel, row, 0);
        grid->addWidget(new QLabel(action, this), row, 1);
        ++row;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
