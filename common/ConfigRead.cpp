#include "common/ConfigRead.h"

#include "common/Folders.h"
#include "common/MWException.h"
#include "common/Registry.h"
#include "common/RegistryFile.h"
#include "common/Utf16.h"
#include "common/Util.h"

#include <cstdint>

namespace Velna {
namespace ConfigRead {

namespace {

const wchar_t kInstall[] = L"$install";
const wchar_t kHome[] = L"$home";
const wchar_t kCommon[] = L"$common";

// The user's application-data folder, or the all-users one when it is unknown or lies in the
// system's own folder (a service account); empty when neither is known.
std::wstring BaseFolder() {
    std::string folder = UserDataFolder();
    const std::string system = SystemFolder();
    if (folder.empty() || folder == system || folder.compare(0, system.size() + 1, system + "/") == 0)
        folder = AllUsersDataFolder();
    return utilStringWiden(folder);
}

const wchar_t kInstallKey[] = L"install_dirname";
const wchar_t kInstallSection[] = L"general";

std::wstring InstallFolder() {
    for (CConfig::tLocation location : {CConfig::USER, CConfig::MACHINE}) {
        try {
            std::wstring value = Text(location, kInstallKey, kInstallSection);
            if (StartsWith(value, kInstall))
                throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
            return Expand(value);
        } catch (const CMWException&) {
            if (location == CConfig::MACHINE)
                throw;
        }
    }
    return std::wstring();  // not reached: the machine store's error is raised above
}

const char* TypeName(unsigned long type) { return type == REG_DWORD ? "a number (dword:)" : "a text (sz:)"; }

// Reads one value that must be stored with the type asked for: a number is never made of a text's
// bytes ("sz:5" is no 53), nor a text of a number's. A value of the other type is unreadable, as a
// missing one is, and the log names it and its file.
void ReadOfType(unsigned long wanted, CConfig::tLocation location, const std::wstring& key, const std::wstring& section,
                unsigned char* buffer, unsigned long& size) {
    unsigned long type = 0;
    try {
        ReadReg(RootOf(location), SectionKey(section).c_str(), key.c_str(), &type, buffer, &size);
    } catch (const CMWException&) {
        // A text too long for a number's buffer is reported as the wrong type it is.
        if (type == 0 || type == wanted)
            throw;
    }
    if (type == wanted)
        return;
    ReportSettingsFault("The setting " + utilStringNarrow(key) + " of [" + utilStringNarrow(SectionKey(section)) +
                        "] in " + StorePathOf(RootOf(location)) + " is " + TypeName(type) + " where " +
                        TypeName(wanted) + " is expected: it is not used");
    throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
}

}  // namespace

HKEY RootOf(CConfig::tLocation location) { return location == CConfig::USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

std::wstring SectionKey(const std::wstring& section) {
    std::wstring key = L"Software\\JURN\\" + section;
    if (key.size() > 259)
        throw CMWException(VELNA_CONF, __FILE__, __LINE__);
    return key;
}

std::wstring Text(CConfig::tLocation location, const std::wstring& key, const std::wstring& section) {
    unsigned char buffer[kTextBytes] = {};
    unsigned long size = sizeof buffer;
    ReadOfType(REG_SZ, location, key, section, buffer, size);
    if (size < 2 || (buffer[0] == 0 && buffer[1] == 0))
        return std::wstring();
    if (size == 2)
        return Utf16LeToWide(buffer, 2);
    return Utf16LeToWide(buffer, size - 2);  // less the terminating character
}

long Number(CConfig::tLocation location, const std::wstring& key, const std::wstring& section) {
    unsigned char buffer[4] = {};
    unsigned long size = sizeof buffer;
    ReadOfType(REG_DWORD, location, key, section, buffer, size);
    uint32_t value = static_cast<uint32_t>(buffer[0]) | (static_cast<uint32_t>(buffer[1]) << 8) |
                     (static_cast<uint32_t>(buffer[2]) << 16) | (static_cast<uint32_t>(buffer[3]) << 24);
    return static_cast<int32_t>(value);
}

bool RefersToItself(const std::wstring& key, const std::wstring& section, const std::wstring& text) {
    // Names are matched as the store matches them, without regard to letter case.
    return StartsWith(text, kInstall) && RegistryFile::SameName(utilStringNarrow(key), utilStringNarrow(kInstallKey)) &&
           RegistryFile::SameName(utilStringNarrow(section), utilStringNarrow(kInstallSection));
}

std::wstring Expand(const std::wstring& text) {
    if (text.empty() || text[0] != L'$')
        return text;
    if (StartsWith(text, kInstall))
        return InstallFolder() + text.substr(std::char_traits<wchar_t>::length(kInstall));
    const bool home = StartsWith(text, kHome);
    const bool common = !home && StartsWith(text, kCommon);
    if (!home && !common)
        return text;
    std::wstring base = BaseFolder();
    if (base.empty())
        return text;
    if (home)
        return base + text.substr(std::char_traits<wchar_t>::length(kHome));
    return base + L"/jurn" + text.substr(std::char_traits<wchar_t>::length(kCommon));
}

}  // namespace ConfigRead
}  // namespace Velna
