/*
 * Checks that three key listings agree and that the command table holds together. Rows parsed from
 * the README's markdown key table must equal GameKeys() in order. The help window's labels must
 * show every key in bold and every description. Each shortcut in CommandTable() must be unique and
 * must lead, through TCommandActions::Find, to its own command's action.
 */
#include "game/Commands.h"
#include "game/HelpWindow.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>
#include <set>

namespace {

// The rows of the README's key table, as written there.
std::vector<std::pair<QString, QString>> ReadmeKeys()
{
    QFile readme(QStringLiteral(MORVASK_SOURCE_DIR "/README.md"));
    EXPECT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    std::vector<std::pair<QString, QString>> rows;
    // The header must match a whole line exactly, so any change of spacing or wording in the
    // README fails the test here.
    const auto header = std::find(lines.begin(), lines.end(), QStringLiteral("| Key | What it does |"));
    if (header == lines.end()) {
        ADD_FAILURE() << "the README has no key table";
        return rows;
    }
    // header + 2 steps over the separator row; the table ends at the first line that does not
    // start with a pipe.
    for (auto line = header + 2; line != lines.end() && line->startsWith('|'); ++line) {
        const QStringList cells = line->split('|');
        // A row written as | K | Text | splits into four pieces, with an empty one on each side of
        // the two cells.
        if (cells.size() != 4) {
            ADD_FAILURE() << "odd row: " << line->toStdString();
            continue;
        }
        rows.emplace_back(cells[1].trimmed(), cells[2].trimmed());
    }
    return rows;
}

TEST(Commands, TheReadmesKeyTableIsTheHelpsKeyTable)
{
    const auto readme = ReadmeKeys();
    const auto& help = GameKeys();
    // Asserting equal sizes first keeps the indexed loop inside both tables.
    ASSERT_EQ(readme.size(), help.size());
    for (std::size_t i = 0; i < help.size(); ++i) {
        EXPECT_EQ(readme[i].first.toStdString(), help[i].first.toStdString()) << "row " << i + 1;
        EXPECT_EQ(readme[i].second.toStdString(), help[i].second.toStdString()) << "row " << i + 1;
    }
}

TEST(Commands, EveryShortcutGivesOneCommandAndEveryCommandIsAnAction)
{
    std::set<QString> seen;
    for (const TCommandRow& row : CommandTable()) {
        for (const QKeySequence& keys : row.shortcuts) {
            // set::insert returns false in second for a key text already seen, so a shortcut on
            // two rows fails here.
            EXPECT_TRUE(seen.insert(keys.toString()).second) << keys.toString().toStdString() << " given twice";
        }
    }
    QObject owner;
    int undone = 0;
    // Only Undo gets a handler; its counter shows that triggering an action runs the function
    // given for that command.
    const TCommandActions actions(&owner, {{TCommand::Undo, [&] { ++undone; }}});
    for (const TCommandRow& row : CommandTable()) {
        QAction* action = actions.Action(row.command);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->shortcuts(), row.shortcuts);
        for (const QKeySequence& keys : row.shortcuts) {
            EXPECT_EQ(actions.Find(keys), action) << keys.toString().toStdString();
        }
    }
    // Backspace must resolve to the Undo action, so one trigger raises the counter to exactly 1.
    actions.Find(QKeySequence(Qt::Key_Backspace))->trigger();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(actions.Find(QKeySequence(Qt::Key_Q)), nullptr);
}

TEST(Commands, TheHelpListsEveryKeyAndSaysHelpKeepsAGameOffTheRecords)
{
    THelpWindow help(nullptr);
    QStringList texts;
    QStringList bold;
    for (const QLabel* label : help.findChildren<QLabel*>()) {
        texts << label->text();
        if (label->font().bold()) {
            bold << label->text();
        }
    }
    for (const auto& [keys, what] : GameKeys()) {
        // Keys stand out in bold.
        EXPECT_TRUE(bold.contains(keys)) << keys.toStdString();
        EXPECT_TRUE(texts.contains(what)) << what.toStdString();
    }
    // At least one label must mention both hint and records.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& text) {
        return text.contains("hint") && text.contains("records");
    }));
}

} // namespace
