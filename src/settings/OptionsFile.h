#pragma once
// The options file "mv10.cfg" in the working directory: one record of two
// signed 32-bit little-endian integers, block style then sound off.

#include "settings/Options.h"

class QWidget;

inline constexpr char optionsFileName[] = "mv10.cfg";

// Fills the options from the file, or puts in the defaults and creates the file
// when it is missing or cannot be opened for reading and writing. On an I/O
// error the error box is shown over errorParent, the options hold the defaults
// and the result is false; start-up goes on either way.
bool ReadConfigOptionsFromFile(TOptions& options, QWidget* errorParent);

// Replaces the file by the options' record. On an I/O error the error box is
// shown over errorParent and the result is false.
bool WriteConfigOptionsToFile(const TOptions& options, QWidget* errorParent);
