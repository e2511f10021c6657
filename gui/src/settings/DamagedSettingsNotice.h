#pragma once
// What the person is told about a settings file that does not parse, whose settings are therefore
// not used and which the program never writes over: the file, the line and the fault, in the
// interface's language (rich text for the general pop-up).
#include <QString>

namespace fasko {

// The notice's title.
QString DamagedSettingsTitle();

// One paragraph per damaged file (the user's, then the machine's); empty when none is damaged.
QString DamagedSettingsNotice();

// A change of a setting that could not be saved: why, with the user's file's damage when that is
// the cause.
QString SettingNotSavedTitle();
QString SettingNotSavedNotice();

}  // namespace fasko
