#pragma once
// The user's folders after the XDG base directory conventions, found as the rest of the
// middleware finds them (so that the program removes the same debug override files the logging
// looks for, and puts its autostart entry where the desktop session reads it).
#include <QString>

namespace fasko {

// $HOME when absolute, else the home folder of the user's entry in the password database.
QString HomeFolder();
// $XDG_CONFIG_HOME when absolute, else ~/.config.
QString UserConfigFolder();
// $XDG_DESKTOP_DIR when absolute, else the XDG_DESKTOP_DIR line of the user-dirs file, else
// ~/Desktop.
QString DesktopFolder();
// The system's own settings folder of the middleware, where the Windows directory would be.
QString SystemSettingsFolder();
// The running program's full path (/proc/self/exe); empty when it cannot be read.
QString RunningProgramPath();

}  // namespace fasko
