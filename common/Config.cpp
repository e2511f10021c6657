/*
 * Reads, writes and deletes settings in the user and machine stores. A read starts from ReadText
 * or ConfigRead::Number for one store, and a CMWException from there means no usable value.
 * UserThenMachine turns that error into a second try and OrDefault turns it into the caller's
 * default, so the read overloads differ in which of the two they wrap around the read. Writes and
 * deletes go to the one store the caller names. Overloads that take a Param_Str or Param_Num only
 * unpack it for those that take key and section.
 */
#include "common/Config.h"

#include "common/ConfigRead.h"
#include "common/MWException.h"
#include "common/Registry.h"
#include "common/Utf16.h"
#include "common/Util.h"

#include <cstdint>

namespace Velna {

bool CConfig::bTestModeEnabled = false;

namespace {

std::wstring ReadText(CConfig::tLocation location, const std::wstring& key, const std::wstring& section, bool expand) {
    std::wstring text = ConfigRead::Text(location, key, section);
    if (!expand)
        return text;
    // The check must come before Expand. Its error counts as a failed read, so UserThenMachine
    // goes on to the machine store and OrDefault to the default.
    if (ConfigRead::RefersToItself(key, section, text))
        throw CMWException(VELNA_ERR_PARAM_BAD, __FILE__, __LINE__);
    return ConfigRead::Expand(text);
}

// User store, then machine store; the machine store's error when both fail.
template <typename Read>
auto UserThenMachine(Read read) -> decltype(read(CConfig::USER)) {
    // A read that returns ends the search, whatever its value; only a CMWException moves it on.
    // The second read runs inside the handler, so its own error reaches the caller.
    try {
        return read(CConfig::USER);
    } catch (const CMWException&) {
        return read(CConfig::MACHINE);
    }
}

// The fallback is a callable, so a default is expanded only when it is needed. An error raised
// while doing that is not caught here.
template <typename Read, typename Fallback>
auto OrDefault(Read read, Fallback fallback) -> decltype(read()) {
    try {
        return read();
    } catch (const CMWException&) {
        return fallback();
    }
}

}  // namespace

// Param_Str lists the section first but the calls take the key first; both have the same type, so
// a swap would still compile.
std::wstring CConfig::GetString(const Param_Str& param) {
    return GetString(param.csKey, param.csSection, param.csDefault, true);
}

std::wstring CConfig::GetString(const std::wstring& key, const std::wstring& section, const std::wstring& defaultValue,
                                bool expand) {
    // OrDefault has to be the outer wrapper: inside, a value missing from the user store would
    // yield the default and the machine store would never be asked.
    return OrDefault([&] { return UserThenMachine([&](tLocation l) { return ReadText(l, key, section, expand); }); },
                     [&] { return expand ? ConfigRead::Expand(defaultValue) : defaultValue; });
}

long CConfig::GetLong(const Param_Num& param) { return GetLong(param.csKey, param.csSection, param.lDefault); }

long CConfig::GetLong(const std::wstring& key, const std::wstring& section, long defaultValue) {
    return OrDefault([&] { return GetLong(key, section); }, [&] { return defaultValue; });
}

std::wstring CConfig::GetString(const std::wstring& key, const std::wstring& section) {
    return UserThenMachine([&](tLocation l) { return ReadText(l, key, section, true); });
}

long CConfig::GetLong(const std::wstring& key, const std::wstring& section) {
    return UserThenMachine([&](tLocation l) { return ConfigRead::Number(l, key, section); });
}

std::wstring CConfig::GetString(tLocation location, const Param_Str& param) {
    return GetString(location, param.csKey, param.csSection, param.csDefault, true);
}

std::wstring CConfig::GetString(tLocation location, const std::wstring& key, const std::wstring& section) {
    return ReadText(location, key, section, true);
}

std::wstring CConfig::GetString(tLocation location, const std::wstring& key, const std::wstring& section,
                                const std::wstring& defaultValue, bool expand) {
    return OrDefault([&] { return ReadText(location, key, section, expand); },
                     [&] { return expand ? ConfigRead::Expand(defaultValue) : defaultValue; });
}

long CConfig::GetLong(tLocation location, const Param_Num& param) {
    return GetLong(location, param.csKey, param.csSection, param.lDefault);
}

long CConfig::GetLong(tLocation location, const std::wstring& key, const std::wstring& section) {
    return ConfigRead::Number(location, key, section);
}

long CConfig::GetLong(tLocation location, const std::wstring& key, const std::wstring& section, long defaultValue) {
    return OrDefault([&] { return ConfigRead::Number(location, key, section); }, [&] { return defaultValue; });
}

void CConfig::SetString(tLocation location, const Param_Str& param, const std::wstring& value) {
    SetString(location, param.csKey, param.csSection, value);
}

void CConfig::SetString(tLocation location, const std::wstring& key, const std::wstring& section,
                        const std::wstring& value) {
    // "ab" is stored as 61 00 62 00 00 00. The two zero bytes count towards the limit checked
    // below: 255 code units take 512 bytes with them.
    std::vector<unsigned char> data = WideToUtf16Le(value);
    data.push_back(0);
    data.push_back(0);
    // A text that no read could take back would be saved in vain: every read would give the default.
    if (data.size() > ConfigRead::kTextBytes)
        throw CFileException(VELNA_CONF, StorePathOf(ConfigRead::RootOf(location)),
                             "a text longer than a setting holds, 255 UTF-16 code units", __FILE__, __LINE__);
    WriteRegCreatingKey(ConfigRead::RootOf(location), ConfigRead::SectionKey(section), key, REG_SZ, data.data(),
                        data.size(), VELNA_CONF);
}

void CConfig::SetLong(tLocation location, const Param_Num& param, long value) {
    SetLong(location, param.csKey, param.csSection, value);
}

void CConfig::SetLong(tLocation location, const std::wstring& key, const std::wstring& section, long value) {
    // Only the low 32 bits are kept, written least significant byte first: 300 becomes 2C 01 00 00
    // and -1 becomes FF FF FF FF.
    const uint32_t number = static_cast<uint32_t>(value);
    const unsigned char data[4] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                                   static_cast<unsigned char>(number >> 16), static_cast<unsigned char>(number >> 24)};
    WriteRegCreatingKey(ConfigRead::RootOf(location), ConfigRead::SectionKey(section), key, REG_DWORD, data,
                        sizeof data, VELNA_CONF);
}

void CConfig::DelString(tLocation location, const Param_Str& param) {
    DelString(location, param.csKey, param.csSection);
}

// Removes the value from one store only. After a delete in the user store, a read without a
// location can still find a value in the machine store.
void CConfig::DelString(tLocation location, const std::wstring& key, const std::wstring& section) {
    DeleteRegValue(ConfigRead::RootOf(location), ConfigRead::SectionKey(section), key);
}

void CConfig::DelLong(tLocation location, const Param_Num& param) { DelLong(location, param.csKey, param.csSection); }

void CConfig::DelLong(tLocation location, const std::wstring& key, const std::wstring& section) {
    DeleteRegValue(ConfigRead::RootOf(location), ConfigRead::SectionKey(section), key);
}

}  // namespace Velna
