#pragma once
// The options file "mv10.cfg": one record of two signed 32-bit little-endian
// integers, block style then sound off. It is kept in the working directory,
// or, for the installed game, in the user's configuration folder.

#include "settings/Options.h"

#include <QString>

class QWidget;

inline constexpr char optionsFileName[] = "mv10.cfg";
// The game's further settings, in the folder of the options file: that file
// keeps exactly its 8 bytes, whatever else the game remembers.
inline constexpr char settingsFileName[] = "morvask.ini";

// The command-line option (--user-config) that asks for the user's
// configuration folder.
inline constexpr char userConfigOption[] = "user-config";

// Chooses where the options file is kept: in the user's configuration folder,
// $XDG_CONFIG_HOME/morvask/mv10.cfg (the folder is created when missing), or
// mv10.cfg in the working directory.
void ChooseOptionsFile(bool inUserConfig);

// The options file as it is opened: a relative name means the working directory.
QString OptionsFilePath();
// The settings file beside it.
QString SettingsFilePath();

// Fills the options from the file, or puts in the defaults and creates the file
// when it is missing or cannot be opened for reading and writing. On an I/O
// error the error box is shown over errorParent, the options hold the defaults
// and the result is false; start-up goes on either way. The further settings
// are read from the settings file, with their defaults where it has none.
bool ReadConfigOptionsFromFile(TOptions& options, QWidget* errorParent);

// Replaces the file by the options' record, then stores the further settings
// in the settings file. On an I/O error the error box is shown over
// errorParent and the result is false.
bool WriteConfigOptionsToFile(const TOptions& options, QWidget* errorParent);
