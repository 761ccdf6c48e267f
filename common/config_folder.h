#pragma once
// The per-user folder that stands in for the Windows directory: the options
// file "V314Options.ini", "MyTemp.ini" and "Opros.txt" live there.
// $XDG_CONFIG_HOME/sorvel-t17k, else ~/.config/sorvel-t17k.

#include <QString>

QString configFolder();
// Full path of a file in the configuration folder; creates the folder.
QString configFilePath(const QString& fileName);

inline constexpr const char* kOptionsFileName = "V314Options.ini";
