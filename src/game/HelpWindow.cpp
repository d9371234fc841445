/*
 * Builds the help dialog: the rule, a two-column grid of keys and what they do, a note on fair
 * play and a Close button. GameKeys assembles its list once, on the first call, with the board
 * keys first and then every command-table row that has keys, and the window lists the rows in that
 * order.
 */
#include "game/HelpWindow.h"

#include "game/Commands.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

const std::vector<std::pair<QString, QString>>& GameKeys()
{
    // Built on the first call and kept for the program's life, so each later call returns the same
    // list.
    static const std::vector<std::pair<QString, QString>> keys = [] {
        std::vector<std::pair<QString, QString>> rows;
        for (const auto& [key, action] : BoardKeys()) {
            rows.emplace_back(CommandText(key), CommandText(action));
        }
        for (const TCommandRow& row : CommandTable()) {
            // Commands with no key are left out of the help.
            if (!row.keys.isEmpty()) {
                rows.emplace_back(CommandText(row.keys), CommandText(row.text));
            }
        }
        return rows;
    }();
    return keys;
}

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Morvask Help"));
    auto* layout = new QVBoxLayout(this);
    auto* rule = new QLabel(tr("Drag the blocks with the mouse, or play with the keys. Bring the 2 x 2 block "
                            "into the shaded area to win."),
                            this);
    rule->setWordWrap(true);
    layout->addWidget(rule);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    int row = 0;
    for (const auto& [key, action] : GameKeys()) {
        // Bold by its font, not by markup, so that the label measures and
        // makes room for the text it shows.
        auto* keyLabel = new QLabel(key, this);
        // Plain text, so a key name such as one holding "<" is shown as written and never read as
        // markup.
        keyLabel->setTextFormat(Qt::PlainText);
        QFont bold = keyLabel->font();
        bold.setBold(true);
        keyLabel->setFont(bold);
        grid->addWidget(keyLabel, row, 0);
        grid->addWidget(new QLabel(action, this), row, 1);
        ++row;
    }
    layout->addLayout(grid);
    auto* fairPlay =
        new QLabel(tr("A hint or the solution shown keeps that game off Your Bests and the records."), this);
    fairPlay->setWordWrap(true);
    layout->addWidget(fairPlay);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, so it closes the dialog the way Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
