#pragma once
// Registry-style access to the settings stores (see RegistryStore.h): the two roots that have a
// store, the two value types they hold, and direct reads and writes of one value.
//
// Values are exchanged in the registry's own data layout: a REG_DWORD is 4 bytes, little-endian;
// a REG_SZ is UTF-16LE text followed by one zero code unit (so "en" is 6 bytes).
#include "common/eidErrors.h"

#include <string>

namespace Velna {

// HKEY_CLASSES_ROOT has no store here: every key under it is missing.
enum tRegistryRoot { HKEY_CLASSES_ROOT = 0, HKEY_CURRENT_USER = 1, HKEY_LOCAL_MACHINE = 2 };
typedef tRegistryRoot HKEY;

const unsigned long REG_SZ = 1;
const unsigned long REG_DWORD = 4;

// Reads one value into `data` (of *size bytes) and sets *type and *size as the registry reports
// them. With `data` null only *type and *size are set. Raises VELNA_CONF when the key cannot be
// opened (missing, or its store unreadable) and VELNA_ERR_PARAM_BAD when the value is missing or
// does not fit (*size then holds the size it needs).
void ReadReg(HKEY root, const wchar_t* subkey, const wchar_t* name, unsigned long* type, void* data,
             unsigned long* size);

// Writes one value into an existing key; the key is never created. Raises VELNA_CONF when the key
// cannot be opened or the store's file cannot be written, and VELNA_ERR_PARAM_BAD when the store
// cannot hold the value (a type other than REG_SZ and REG_DWORD, a REG_DWORD that is not 4 bytes,
// a name it cannot hold).
void WriteReg(HKEY root, const wchar_t* subkey, const wchar_t* name, unsigned long type, void* data,
              unsigned long size);

// For the settings class: writes a value, creating its key when missing. Raises VELNA_CONF when the
// key cannot be created or the store's file cannot be written, and `writeError` when the store
// cannot hold the value.
void WriteRegCreatingKey(HKEY root, const std::wstring& subkey, const std::wstring& name, unsigned long type,
                         const void* data, unsigned long size, tErrorCode writeError);

// Deletes a value: VELNA_CONF when the key cannot be opened or the store's file cannot be written,
// VELNA_ERR_PARAM_BAD when the value does not exist.
//
// A change that did not reach the store's file raises as a CFileException that names the file and
// the cause.
void DeleteRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name);

// The file of the root's store; empty for a root without one.
std::string StorePathOf(HKEY root);

// Logs a fault found in the stores (a damaged or unreadable file, a value of the wrong type) at error
// level, once per process for each distinct message: the reads that meet it repeat at every use.
void ReportSettingsFault(const std::string& message);

}  // namespace Velna
