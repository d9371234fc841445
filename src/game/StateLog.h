#pragma once
// A diagnostic record of the game for checks that drive the program from
// outside: after every change of the game, and after every press, release,
// key and wheel turn has been handled, one line with the counters, the
// blocks, the map, where the board is on the screen and what the line follows
// (event=moved, won, undone, redone, reset, selected, refused, input, sound,
// start) is appended to the named file. Nothing is installed, and nothing
// costs anything, unless the program is started with MORVASK_STATE_LOG set.

#include <QString>

class TForm1;

// One line describing the form as it is now, without a line end.
QString DescribeState(const TForm1& form);

// Appends a line to path now, at each change of the form's game and after
// each input event the application handles from here on.
void InstallStateLog(TForm1& form, const QString& path);
