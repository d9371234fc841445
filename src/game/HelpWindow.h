#pragma once
// The short help window (F1): the keys of the game.

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

// The keys and what they do, in the order the help window lists them.
const std::vector<std::pair<QString, QString>>& GameKeys();

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent);
};
