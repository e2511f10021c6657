#include "settings/SettingStore.h"

#include "common/Config.h"
#include "common/RegistryStore.h"
#include "common/Util.h"

#include <string>

using namespace Velna;

namespace fasko {

namespace {

// The user's settings file and why it took no change: it is damaged or cannot be read
// ("/home/zoe/.config/jurn/registry: Is a directory"), or the change could not be written
// ("/home/zoe/.config/jurn/registry: Permission denied").
std::string UserStoreAndFault() {
    const RegistryStore store = RegistryStore::User();
    StoreFault fault;
    if (store.Fault(fault))
        return fault.path + ": " + fault.Describe();
    const StoreWriteFault unwritten = RegistryStore::LastWriteFault();
    return unwritten.error != 0 ? unwritten.path + ": " + unwritten.Describe() : store.Path();
}

template <typename Write>
bool Store(const char* name, Write write) {
    try {
        write();
        return true;
    } catch (const QUARN_Exception& e) {
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not store the setting %s in %s (error %08lx)", name,
                  UserStoreAndFault().c_str(), static_cast<unsigned long>(e.GetError()) & 0xFFFFFFFFUL);
        return false;
    }
}

}  // namespace

long ReadSettingLong(QUARN_Param param) { return QUARN_Config(param).getLong(); }

QString ReadSettingText(QUARN_Param param) { return QString::fromUtf8(QUARN_Config(param).getString()); }

// A store that cannot be read gives the default, as every read of the SDK's settings does.
QString ReadStoredProxyHost() {
    try {
        return QString::fromStdString(utilStringNarrow(CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_PROXY_HOST)));
    } catch (...) {
        return QString();
    }
}

long ReadStoredProxyPort() {
    try {
        return CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_PROXY_PORT);
    } catch (...) {
        return 0;
    }
}

bool StoreSettingLong(QUARN_Param param, const char* name, long value) {
    return Store(name, [&] { QUARN_Config(param).setLong(value); });
}

bool StoreSettingText(QUARN_Param param, const char* name, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    return Store(name, [&] { QUARN_Config(param).setString(utf8.constData()); });
}

bool LoadSettingFlag(QUARN_Param param, const char* name) {
    const bool on = ReadSettingLong(param) != 0;
    if (on)
        StoreSettingLong(param, name, 1);
    return on;
}

}  // namespace fasko
