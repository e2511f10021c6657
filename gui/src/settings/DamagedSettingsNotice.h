#pragma once
// What the person is told about a settings file that does not parse or cannot be read (a folder in
// its place, no permission to read it), whose settings are therefore not used and which the program
// never writes over: the file and why, in the interface's language (rich text for the general
// pop-up).
#include <QString>

namespace fasko {

// The notice's title: the file is damaged, or (when any of them is) it cannot be read.
QString DamagedSettingsTitle();

// One paragraph per faulty file (the user's, then the machine's); empty when none is.
QString DamagedSettingsNotice();

// A change of a setting that could not be saved: why, with the user's file and its fault (damaged,
// unreadable) or the cause its writing met (permission denied, a full disk).
QString SettingNotSavedTitle();
QString SettingNotSavedNotice();

}  // namespace fasko
