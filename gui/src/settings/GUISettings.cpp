/*
 * Keeps an in-memory copy of the settings beside the settings store. The constructor fills the
 * copy from the store; each setter changes the copy first and writes the store second, so a failed
 * write leaves the new value in memory. Construction is more than a read: flags that are on, the
 * debug level and the start-with-session value are written back, and the autostart entry is
 * written or removed. Code that must only look at the cache folder therefore calls the static
 * storedQuarnCacheDir and builds no object.
 */
#include "settings/GUISettings.h"

#include "settings/AutostartEntry.h"
#include "settings/SettingStore.h"
#include "settings/UserFolders.h"

#include "eidlib.h"

#include <cerrno>
#include <unistd.h>

using namespace Velna;
using namespace fasko;

namespace {

// These names reach only the log line of a failed store; the QUARN_PARAM constants choose the
// setting, so rewording a name changes no stored key.
const char kLanguage[] = "language";
const char kPinpadEnabled[] = "pinpad enabled";
const char kStartMinimized[] = "start minimized";
const char kStartAutoupdate[] = "start auto-update";
const char kLogLevel[] = "log level";
const char kShowPicture[] = "show picture";
const char kShowNotification[] = "show notification";
const char kShowAnimations[] = "show animations";
const char kGraphicsAccel[] = "graphics acceleration";
const char kUseCustomSignature[] = "use custom signature";
const char kNotShowHelpStartUp[] = "do not show help at start-up";
const char kAutoCardReading[] = "automatic card reading";
const char kStartAuto[] = "start with the session";
const char kRegCert[] = "register certificates";
const char kRemoveCert[] = "remove certificates";
const char kTimeStampHost[] = "time-stamp host";
const char kProxySystem[] = "system proxy";
const char kProxyHost[] = "proxy host";
const char kProxyPort[] = "proxy port";
const char kProxyUsername[] = "proxy user name";
const char kProxyPwd[] = "proxy password";

const char kDebugMarker[] = "quarn-debug.conf";

// The codes are compared exactly, so "EN", "xx" or an empty text all give "pt". The replacement
// stays in memory: the constructor does not write it back.
QString LanguageOrDefault(const QString& stored) {
    if (stored == QLatin1String("en") || stored == QLatin1String("pt") || stored == QLatin1String("fr"))
        return stored;
    return QStringLiteral("pt");
}

// The autostart entry follows the stored value: written with the running program's path, or
// removed.
bool ApplyStartAuto(bool on) {
    const bool applied = on ? AutostartEntry::Write(RunningProgramPath()) : AutostartEntry::Remove();
    if (!applied)
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Could not %s the autostart entry %s", on ? "write" : "remove",
                  AutostartEntry::FilePath().toUtf8().constData());
    return applied;
}

// Both steps run whatever the first one gives, so the autostart entry follows the value asked for
// even when the store takes no change. Joining the two calls with && would skip the entry after a
// failed store.
bool StoreStartAuto(bool on) {
    const bool stored = StoreSettingLong(QUARN_PARAM_GUITOOL_STARTWIN, kStartAuto, on ? 1 : 0);
    const bool applied = ApplyStartAuto(on);
    return stored && applied;
}

// False when the file exists and stays (a link is removed, never what it leads to).
bool RemoveIfPresent(const QString& path) {
    // A file that is already absent counts as removed. errno is looked at only after unlink fails,
    // as a success does not reset it.
    const QByteArray name = path.toUtf8();
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

}  // namespace

GUISettings::GUISettings() {
    // Unlike the flags below, the language is read without being written back to the user's store.
    m_language.set(LanguageOrDefault(ReadSettingText(QUARN_PARAM_GENERAL_LANGUAGE)));
    m_pinpadEnabled = LoadSettingFlag(QUARN_PARAM_GENERAL_PINPAD_ENABLED, kPinpadEnabled);
    m_startMinimized = LoadSettingFlag(QUARN_PARAM_GUITOOL_STARTMINI, kStartMinimized);
    m_startAutoupdate = LoadSettingFlag(QUARN_PARAM_GUITOOL_STARTUPDATE, kStartAutoupdate);
    // Only the exact level "debug" turns the mode on; any other level stays in the store
    // untouched. The write back does for this text what LoadSettingFlag does for a flag.
    if (ReadSettingText(QUARN_PARAM_LOGGING_LEVEL) == QLatin1String("debug")) {
        m_debugMode = true;
        StoreSettingText(QUARN_PARAM_LOGGING_LEVEL, kLogLevel, QStringLiteral("debug"));
    }
    m_showPicture = LoadSettingFlag(QUARN_PARAM_GUITOOL_SHOWPIC, kShowPicture);
    m_showNotification = LoadSettingFlag(QUARN_PARAM_GUITOOL_SHOWNOTIFICATION, kShowNotification);
    m_showAnimations = LoadSettingFlag(QUARN_PARAM_GUITOOL_SHOWANIMATIONS, kShowAnimations);
    m_graphicsAccel = LoadSettingFlag(QUARN_PARAM_GUITOOL_GRAPHICSACCEL, kGraphicsAccel);
    m_useCustomSignature = LoadSettingFlag(QUARN_PARAM_GUITOOL_USECUSTOMSIGN, kUseCustomSignature);
    // The stored number is taken without inversion: anything but 0 means that the help is not
    // shown, whatever the parameter's name suggests.
    m_notShowHelpStartUp = LoadSettingFlag(QUARN_PARAM_GUITOOL_SHOWSTARTUPHELP, kNotShowHelpStartUp);
    m_autoCardReading = LoadSettingFlag(QUARN_PARAM_GUITOOL_AUTOCARDREAD, kAutoCardReading);
    // Every start with the setting on writes the entry again with the program's current path.
    m_startAuto = ReadSettingLong(QUARN_PARAM_GUITOOL_STARTWIN) != 0;
    // Called for an off value too, which stores 0 and removes an entry left from before;
    // LoadSettingFlag would write only an on value. A failure is logged and construction goes on.
    StoreStartAuto(m_startAuto.load());
    m_regCert = LoadSettingFlag(QUARN_PARAM_GUITOOL_REGCERTIF, kRegCert);
    m_removeCert = LoadSettingFlag(QUARN_PARAM_GUITOOL_REMOVECERTIF, kRemoveCert);
    m_timeStampHost.set(ReadSettingText(QUARN_PARAM_XSIGN_TSAURL));
    m_proxySystem = ReadSettingLong(QUARN_PARAM_PROXY_USE_SYSTEM) != 0;
    // Must be read before the host and port, whose source depends on it.
    m_proxyPacFile.set(ReadSettingText(QUARN_PARAM_PROXY_PACFILE));
    // Behind a PAC file the fields say which proxy the credentials are for: shown as stored.
    const bool behindPac = !m_proxyPacFile.get().isEmpty();
    // With a PAC file set and proxy.example with port 3128 stored, the usual read would give an
    // empty host; the stored read gives the fields as they were entered.
    m_proxyHost.set(behindPac ? ReadStoredProxyHost() : ReadSettingText(QUARN_PARAM_PROXY_HOST));
    m_proxyPort = static_cast<int>(behindPac ? ReadStoredProxyPort() : ReadSettingLong(QUARN_PARAM_PROXY_PORT));
    m_proxyUsername.set(ReadSettingText(QUARN_PARAM_PROXY_USERNAME));
    m_proxyPwd.set(ReadSettingText(QUARN_PARAM_PROXY_PWD));
    m_quarnCacheDir.set(storedQuarnCacheDir());
}

// A path, so UTF-8 as every path of the middleware.
QString GUISettings::storedQuarnCacheDir() { return ReadSettingText(QUARN_PARAM_GENERAL_QUARN_CACHEDIR); }

// The text is kept and stored as given. A code that LanguageOrDefault does not know holds for this
// object and reads as "pt" when the next one is constructed.
bool GUISettings::setLanguage(const QString& language) {
    m_language.set(language);
    return StoreSettingText(QUARN_PARAM_GENERAL_LANGUAGE, kLanguage, language);
}

// Each setter made here changes the atomic member, then stores 1 or 0 and returns whether that
// worked. Member and store do not change as one step, so calls for the same flag belong on one
// thread. Flags with further work to do (setStartAuto, setDebugMode) are written out by hand
// instead.
#define FASKO_FLAG_SETTER(setter, member, param, name)       \
    bool GUISettings::setter(bool value) {                   \
        member = value;                                      \
        return StoreSettingLong(param, name, value ? 1 : 0); \
    }

FASKO_FLAG_SETTER(setPinpadEnabled, m_pinpadEnabled, QUARN_PARAM_GENERAL_PINPAD_ENABLED, kPinpadEnabled)
FASKO_FLAG_SETTER(setStartMinimized, m_startMinimized, QUARN_PARAM_GUITOOL_STARTMINI, kStartMinimized)
FASKO_FLAG_SETTER(setStartAutoupdate, m_startAutoupdate, QUARN_PARAM_GUITOOL_STARTUPDATE, kStartAutoupdate)
FASKO_FLAG_SETTER(setShowPicture, m_showPicture, QUARN_PARAM_GUITOOL_SHOWPIC, kShowPicture)
FASKO_FLAG_SETTER(setShowNotification, m_showNotification, QUARN_PARAM_GUITOOL_SHOWNOTIFICATION, kShowNotification)
FASKO_FLAG_SETTER(setShowAnimations, m_showAnimations, QUARN_PARAM_GUITOOL_SHOWANIMATIONS, kShowAnimations)
FASKO_FLAG_SETTER(setGraphicsAccel, m_graphicsAccel, QUARN_PARAM_GUITOOL_GRAPHICSACCEL, kGraphicsAccel)
FASKO_FLAG_SETTER(setUseCustomSignature, m_useCustomSignature, QUARN_PARAM_GUITOOL_USECUSTOMSIGN, kUseCustomSignature)
FASKO_FLAG_SETTER(setNotShowHelpStartUp, m_notShowHelpStartUp, QUARN_PARAM_GUITOOL_SHOWSTARTUPHELP, kNotShowHelpStartUp)
FASKO_FLAG_SETTER(setAutoCardReading, m_autoCardReading, QUARN_PARAM_GUITOOL_AUTOCARDREAD, kAutoCardReading)
FASKO_FLAG_SETTER(setRegCert, m_regCert, QUARN_PARAM_GUITOOL_REGCERTIF, kRegCert)
FASKO_FLAG_SETTER(setRemoveCert, m_removeCert, QUARN_PARAM_GUITOOL_REMOVECERTIF, kRemoveCert)
FASKO_FLAG_SETTER(setProxySystem, m_proxySystem, QUARN_PARAM_PROXY_USE_SYSTEM, kProxySystem)

#undef FASKO_FLAG_SETTER

bool GUISettings::setTimeStampHost(const QString& host) {
    m_timeStampHost.set(host);
    return StoreSettingText(QUARN_PARAM_XSIGN_TSAURL, kTimeStampHost, host);
}

bool GUISettings::setProxyHost(const QString& host) {
    m_proxyHost.set(host);
    return StoreSettingText(QUARN_PARAM_PROXY_HOST, kProxyHost, host);
}

bool GUISettings::setProxyPort(int port) {
    m_proxyPort = port;
    return StoreSettingLong(QUARN_PARAM_PROXY_PORT, kProxyPort, port);
}

bool GUISettings::setProxyUsername(const QString& username) {
    m_proxyUsername.set(username);
    return StoreSettingText(QUARN_PARAM_PROXY_USERNAME, kProxyUsername, username);
}

bool GUISettings::setProxyPwd(const QString& password) {
    m_proxyPwd.set(password);
    return StoreSettingText(QUARN_PARAM_PROXY_PWD, kProxyPwd, password);
}

// False can mean a failed store, a failed autostart entry or both; the log tells which.
bool GUISettings::setStartAuto(bool value) {
    m_startAuto = value;
    return StoreStartAuto(value);
}

// The result speaks only of the marker files. Whether the level itself was stored shows in the log
// alone.
QString GUISettings::setDebugMode(bool value) {
    m_debugMode = value;
    if (value) {
        StoreSettingText(QUARN_PARAM_LOGGING_LEVEL, kLogLevel, QStringLiteral("debug"));
        return QString();
    }
    StoreSettingText(QUARN_PARAM_LOGGING_LEVEL, kLogLevel, QString());
    const struct {
        QString folder;
        const char* message;
    } markers[] = {
        {DesktopFolder(), "setDebugMode: Could not delete desktop debug file at:"},
        {SystemSettingsFolder(), "setDebugMode: Could not delete system debug file at:"},
    };
    for (const auto& marker : markers) {
        // DesktopFolder is empty when no home folder is found. Without this test the name would
        // become "/quarn-debug.conf", a file in the root folder.
        if (marker.folder.isEmpty())
            continue;
        const QString file = marker.folder + '/' + QLatin1String(kDebugMarker);
        if (!RemoveIfPresent(file)) {
            QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "%s", marker.message);
            QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "%s", file.toUtf8().constData());
            // Returning here leaves the later folder untried: when the desktop's file stays, the
            // system's is not touched. By now the mode is already off in memory and the empty
            // level has been handed to the store.
            return file;
        }
    }
    return QString();
}
