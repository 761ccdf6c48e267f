#pragma once
// The per-user folders of the programs.
// Configuration (stands in for the Windows directory: "V314Options.ini",
// "Opros.txt", "trace.log"): $XDG_CONFIG_HOME/sorvel-t17k, else
// ~/.config/sorvel-t17k.
// Data the programs make for the user (station backups, the calibration
// history): $XDG_DATA_HOME/sorvel-t17k, else ~/.local/share/sorvel-t17k.

#include <QString>

QString configFolder();
// Full path of a file in the configuration folder; creates the folder.
QString configFilePath(const QString& fileName);

QString dataFolder();
// Full path of a file or subfolder in the data folder; creates the data folder.
QString dataFilePath(const QString& name);

inline constexpr const char* kOptionsFileName = "V314Options.ini";
