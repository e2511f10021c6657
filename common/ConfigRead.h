#pragma once
// How CConfig reads one value from one store and expands folder markers; shared by its operations.
#include "common/Config.h"
#include "common/Registry.h"

#include <string>

namespace Velna {
namespace ConfigRead {

HKEY RootOf(CConfig::tLocation location);

// The registry key path of a section; VELNA_CONF when it would exceed 259 characters.
std::wstring SectionKey(const std::wstring& section);

// The bytes a read of one text takes, its terminator included: 255 UTF-16 code units of text.
constexpr unsigned long kTextBytes = 512;

// One text value, unexpanded, as the registry returns it into a 512-byte buffer: VELNA_CONF when
// the section's key cannot be opened, VELNA_ERR_PARAM_BAD when the value is missing, longer than
// 255 UTF-16 code units, or stored as a number (logged with its name and file).
std::wstring Text(CConfig::tLocation location, const std::wstring& key, const std::wstring& section);

// One number: the stored 32-bit number, sign-extended; the same errors, VELNA_ERR_PARAM_BAD also
// for a value stored as a text (logged with its name and file).
long Number(CConfig::tLocation location, const std::wstring& key, const std::wstring& section);

// True for an "install_dirname" value that starts with "$install": it cannot be expanded.
bool RefersToItself(const std::wstring& key, const std::wstring& section, const std::wstring& text);

// Replaces a leading "$install", "$home" or "$common". "$install" raises the stores' error when
// "install_dirname" is readable in neither store; a stored "install_dirname" that itself starts
// with "$install" counts as unreadable.
std::wstring Expand(const std::wstring& text);

}  // namespace ConfigRead
}  // namespace Velna
