#pragma once
// One setting read or written through the SDK's QUARN_Config, a new object for each access. Reads
// never fail (a damaged, unreadable or missing store gives the machine's value or the default); a
// write that fails is logged in the "eidgui" group with the setting's name, the user's settings
// file and why (the file is damaged or cannot be read, or the system's error of the write), and
// reported as false.
#include "eidlib.h"

#include <QString>

namespace fasko {

long ReadSettingLong(Velna::QUARN_Param param);
// The stored text as UTF-8.
QString ReadSettingText(Velna::QUARN_Param param);

// The manual proxy's host and port as the settings' fields hold them. The SDK's settings read them
// as empty while a proxy auto-config (PAC) file is set, which then chooses the proxy; the fields
// still name the proxy that the proxy user name and password are for.
QString ReadStoredProxyHost();
long ReadStoredProxyPort();

bool StoreSettingLong(Velna::QUARN_Param param, const char* name, long value);
// Stored as UTF-8.
bool StoreSettingText(Velna::QUARN_Param param, const char* name, const QString& value);

// A flag: true when the stored number is not 0. A true value is written back as 1, so that a flag
// that is on only in the machine's store or by default lands in the user's store; a failure of
// that write is logged and changes nothing else.
bool LoadSettingFlag(Velna::QUARN_Param param, const char* name);

}  // namespace fasko
