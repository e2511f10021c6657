#include "common/Registry.h"

#include "common/Logger.h"
#include "common/MWException.h"
#include "common/RegistryStore.h"
#include "common/Utf16.h"
#include "common/Util.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace Velna {

namespace {

std::unique_ptr<RegistryStore> StoreOf(HKEY root) {
    switch (root) {
    case HKEY_CURRENT_USER:
        return std::make_unique<RegistryStore>(RegistryStore::User());
    case HKEY_LOCAL_MACHINE:
        return std::make_unique<RegistryStore>(RegistryStore::Machine());
    default:
        return nullptr;
    }
}

std::string Narrow(const wchar_t* text) { return text == nullptr ? std::string() : utilStringNarrow(text); }

std::vector<unsigned char> DataOf(const RegistryValue& value) {
    std::vector<unsigned char> data;
    if (value.type == tRegType::NUMBER) {
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(static_cast<unsigned char>(value.number >> shift));
    } else {
        data = WideToUtf16Le(utilStringWiden(value.text));
        data.push_back(0);
        data.push_back(0);
    }
    return data;
}

// False when the data cannot be held by the store.
bool ValueOf(unsigned long type, const void* data, unsigned long size, RegistryValue& value) {
    if (data == nullptr && size > 0)
        return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (type == REG_DWORD) {
        if (size != 4)
            return false;
        value = RegistryValue::Number(static_cast<uint32_t>(bytes[0]) | (bytes[1] << 8) | (bytes[2] << 16) |
                                      (static_cast<uint32_t>(bytes[3]) << 24));
        return true;
    }
    if (type == REG_SZ) {
        std::wstring text = Utf16LeToWide(bytes, size);
        if (!text.empty() && text.back() == L'\0')
            text.pop_back();  // the terminator; the store keeps only the text
        value = RegistryValue::Text(utilStringNarrow(text));
        return true;
    }
    return false;
}

[[noreturn]] void Raise(tErrorCode code) { throw CMWException(code, __FILE__, __LINE__); }

// A store file that does not parse or cannot be read is skipped by every read and refused to every
// write until someone repairs it: the log says which file and why. `error` is the store's
// description of it ("<path>: <cause>"); nothing is reported for other statuses.
void ReportFault(tStoreStatus status, const std::string& error) {
    if (status == tStoreStatus::CORRUPT)
        ReportSettingsFault("Damaged settings file " + error +
                            " (its settings are not used, and it is not changed until it is repaired)");
    else if (status == tStoreStatus::IO_ERROR && !error.empty())
        ReportSettingsFault("Unreadable settings file " + error +
                            " (its settings are not used, and it is not changed until it can be read)");
}

void ReportIfFaulty(const RegistryStore& store) {
    RegistryFile file;
    std::string error;
    const tStoreStatus status = store.Read(file, &error);
    ReportFault(status, error);
}

// Reads the store that holds the root's keys; VELNA_CONF when there is none or it is unreadable.
RegistryFile ReadStoreOf(HKEY root) {
    std::unique_ptr<RegistryStore> store = StoreOf(root);
    RegistryFile file;
    if (!store)
        Raise(VELNA_CONF);
    std::string error;
    const tStoreStatus status = store->Read(file, &error);
    ReportFault(status, error);
    if (status != tStoreStatus::OK)
        Raise(VELNA_CONF);
    return file;
}

// Checked before a change too, so that a change of a missing key leaves no trace (folder, lock).
void RequireKey(HKEY root, const std::string& key) {
    if (!RegistryFile::IsValidKeyPath(key) || !ReadStoreOf(root).HasKey(key))
        Raise(VELNA_CONF);
}

// What kept a change out of a store whose file is sound and whose write the system did not refuse.
const char* CauseOf(const RegistryStore& store, tStoreStatus status) {
    switch (status) {
    case tStoreStatus::KEY_NOT_FOUND:
        return "no such key, or a key path that a settings file cannot hold";
    case tStoreStatus::VALUE_NOT_FOUND:
        return "no such value";
    case tStoreStatus::INVALID_NAME:
        return "a value name or value that a settings file cannot hold";
    default:
        return store.Path().empty() ? "no settings file: the user's folders are unknown"
                                    : "the settings file could not be read or written";
    }
}

// Raises `code` about the store's file and why the change did not reach it: the system's refusal of
// the write, the file's own fault (damaged or unreadable), or what the change asked for.
[[noreturn]] void RaiseUnsaved(const RegistryStore& store, tStoreStatus status, tErrorCode code) {
    const StoreWriteFault unwritten = RegistryStore::LastWriteFault();
    if (unwritten.error != 0)
        throw CFileException(code, unwritten.path, unwritten.Describe(), __FILE__, __LINE__);
    StoreFault fault;
    if (store.Fault(fault))
        throw CFileException(code, fault.path, fault.Describe(), __FILE__, __LINE__);
    throw CFileException(code, store.Path(), CauseOf(store, status), __FILE__, __LINE__);
}

// Runs a change on the root's store and raises for what went wrong: VELNA_CONF for a store that could
// not be read or written, whatever the change (the settings of both kinds alike), `writeError` for
// a change that the store cannot take.
void UpdateStoreOf(HKEY root, const std::function<tStoreStatus(RegistryFile&)>& change, tErrorCode writeError) {
    std::unique_ptr<RegistryStore> store = StoreOf(root);
    if (!store)
        Raise(VELNA_CONF);
    const tStoreStatus status = store->Update(change);
    switch (status) {
    case tStoreStatus::OK:
        return;
    case tStoreStatus::CORRUPT:
    case tStoreStatus::IO_ERROR:
        ReportIfFaulty(*store);
        RaiseUnsaved(*store, status, VELNA_CONF);
    case tStoreStatus::WRITE_FAILED:
        RaiseUnsaved(*store, status, VELNA_CONF);
    case tStoreStatus::VALUE_NOT_FOUND:
    case tStoreStatus::INVALID_NAME:
        RaiseUnsaved(*store, status, writeError);
    default:
        RaiseUnsaved(*store, status, VELNA_CONF);
    }
}

}  // namespace

void ReportSettingsFault(const std::string& message) {
    static auto* reported = new std::pair<std::mutex, std::set<std::string>>;  // never destroyed
    {
        std::lock_guard<std::mutex> lock(reported->first);
        if (!reported->second.insert(message).second)
            return;
    }
    LogWhenReady(LOG_LEVEL_ERROR, message);
}

std::string StorePathOf(HKEY root) {
    std::unique_ptr<RegistryStore> store = StoreOf(root);
    return store ? store->Path() : std::string();
}

void ReadReg(HKEY root, const wchar_t* subkey, const wchar_t* name, unsigned long* type, void* data,
             unsigned long* size) {
    const std::string key = Narrow(subkey);
    RegistryFile file = ReadStoreOf(root);
    if (!RegistryFile::IsValidKeyPath(key) || !file.HasKey(key))
        Raise(VELNA_CONF);
    const RegistryValue* value = file.Find(key, Narrow(name));
    if (value == nullptr)
        Raise(VELNA_ERR_PARAM_BAD);

    const std::vector<unsigned char> bytes = DataOf(*value);
    if (type != nullptr)
        *type = value->type == tRegType::NUMBER ? REG_DWORD : REG_SZ;
    if (data == nullptr) {
        if (size != nullptr)
            *size = bytes.size();
        return;
    }
    if (size == nullptr)
        Raise(VELNA_ERR_PARAM_BAD);
    const bool fits = *size >= bytes.size();
    *size = bytes.size();
    if (!fits)
        Raise(VELNA_ERR_PARAM_BAD);
    std::memcpy(data, bytes.data(), bytes.size());
}

namespace {

void WriteValue(HKEY root, const std::string& key, const std::string& name, unsigned long type, const void* data,
                unsigned long size, bool createKey, tErrorCode writeError) {
    RegistryValue value;
    const bool representable = ValueOf(type, data, size, value);
    if (!createKey)
        RequireKey(root, key);
    UpdateStoreOf(
        root,
        [&](RegistryFile& file) {
            if (!RegistryFile::IsValidKeyPath(key) || (!createKey && !file.HasKey(key)))
                return tStoreStatus::KEY_NOT_FOUND;
            if (!representable || !RegistryFile::IsValidName(name))
                return tStoreStatus::INVALID_NAME;
            file.Set(key, name, value);
            return tStoreStatus::OK;
        },
        writeError);
}

}  // namespace

void WriteReg(HKEY root, const wchar_t* subkey, const wchar_t* name, unsigned long type, void* data,
              unsigned long size) {
    WriteValue(root, Narrow(subkey), Narrow(name), type, data, size, false, VELNA_ERR_PARAM_BAD);
}

void WriteRegCreatingKey(HKEY root, const std::wstring& subkey, const std::wstring& name, unsigned long type,
                         const void* data, unsigned long size, tErrorCode writeError) {
    WriteValue(root, utilStringNarrow(subkey), utilStringNarrow(name), type, data, size, true, writeError);
}

void DeleteRegValue(HKEY root, const std::wstring& subkey, const std::wstring& name) {
    const std::string key = utilStringNarrow(subkey);
    const std::string valueName = utilStringNarrow(name);
    RequireKey(root, key);
    UpdateStoreOf(
        root,
        [&](RegistryFile& file) {
            if (!RegistryFile::IsValidKeyPath(key) || !file.HasKey(key))
                return tStoreStatus::KEY_NOT_FOUND;
            return file.Remove(key, valueName) ? tStoreStatus::OK : tStoreStatus::VALUE_NOT_FOUND;
        },
        VELNA_ERR_PARAM_BAD);
}

}  // namespace Velna
