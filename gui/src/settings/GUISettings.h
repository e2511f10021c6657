#pragma once
// GUISettings: the desktop program's own copy of the settings its pages show and change. Every
// value is read from the settings store (through the SDK's QUARN_Config) when an object is
// constructed; every setter changes the value here and stores it at once in the user's settings.
// Other living objects see a change only when they are constructed again. Every value may be read
// on any thread while another thread changes it.
//
// A settings file that cannot be read or parsed gives the defaults (the SDK logs the file and why,
// and the program's window names it: DamagedSettingsNotice.h); a value that cannot be stored is
// logged in the "eidgui" group and reported by the setter's result, and the value in memory is the
// one asked for either way.
#include <QString>

#include <atomic>
#include <mutex>

class GUISettings {
public:
    // Reads every value; the SDK must have been initialised.
    GUISettings();
    GUISettings(const GUISettings&) = delete;
    GUISettings& operator=(const GUISettings&) = delete;

    QString getLanguage() const { return m_language.get(); }
    bool getPinpadEnabled() const { return m_pinpadEnabled; }
    bool getStartMinimized() const { return m_startMinimized; }
    bool getStartAutoupdate() const { return m_startAutoupdate; }
    bool getDebugMode() const { return m_debugMode; }
    bool getShowPicture() const { return m_showPicture; }
    bool getShowNotification() const { return m_showNotification; }
    bool getShowAnimations() const { return m_showAnimations; }
    bool getGraphicsAccel() const { return m_graphicsAccel; }
    bool getUseCustomSignature() const { return m_useCustomSignature; }
    bool getNotShowHelpStartUp() const { return m_notShowHelpStartUp; }
    bool getAutoCardReading() const { return m_autoCardReading; }
    bool getStartAuto() const { return m_startAuto; }
    bool getRegCert() const { return m_regCert; }
    bool getRemoveCert() const { return m_removeCert; }
    QString getTimeStampHost() const { return m_timeStampHost.get(); }
    bool getProxySystem() const { return m_proxySystem; }
    QString getProxyHost() const { return m_proxyHost.get(); }
    int getProxyPort() const { return m_proxyPort; }
    QString getProxyUsername() const { return m_proxyUsername.get(); }
    QString getProxyPwd() const { return m_proxyPwd.get(); }
    // The proxy auto-config (PAC) file that chooses the proxy of each request; empty when none.
    QString getProxyPacFile() const { return m_proxyPacFile.get(); }
    QString getQuarnCacheDir() const { return m_quarnCacheDir.get(); }
    QString getExePath() const { return m_exePath.get(); }
    bool getTestMode() const { return m_testMode; }
    QString getAppVersion() const { return m_appVersion.get(); }

    // Each stores the value at once, also when it did not change; false when it could not be
    // stored (logged).
    bool setLanguage(const QString& language);
    bool setPinpadEnabled(bool value);
    bool setStartMinimized(bool value);
    bool setStartAutoupdate(bool value);
    bool setShowPicture(bool value);
    bool setShowNotification(bool value);
    bool setShowAnimations(bool value);
    bool setGraphicsAccel(bool value);
    bool setUseCustomSignature(bool value);
    bool setNotShowHelpStartUp(bool value);
    bool setAutoCardReading(bool value);
    bool setRegCert(bool value);
    bool setRemoveCert(bool value);
    bool setTimeStampHost(const QString& host);
    bool setProxySystem(bool value);
    bool setProxyHost(const QString& host);
    bool setProxyPort(int port);
    bool setProxyUsername(const QString& username);
    bool setProxyPwd(const QString& password);

    // Start with the desktop session: stores the value and writes or removes the autostart entry
    // (which names the running program); false when either failed.
    bool setStartAuto(bool value);

    // Debug mode on stores the "debug" log level. Off stores an empty level (the logging's
    // default) and removes the logging's debug override files, the desktop's first, stopping at
    // the first that cannot be removed: its full name is the result, else the result is empty.
    QString setDebugMode(bool value);

    // Memory only.
    void setTestMode(bool value) { m_testMode = value; }
    void setExePath(const QString& path) { m_exePath.set(path); }
    void setAppVersion(const QString& version) { m_appVersion.set(version); }

    // The SDK's cache folder as the store holds it now, read without loading (and so writing back)
    // the other settings: for the cache tasks, which run beside the settings pages.
    static QString storedQuarnCacheDir();

private:
    // A text that one thread may change while others read it.
    class SharedText {
    public:
        explicit SharedText(QString value = QString()) : m_value(std::move(value)) {}
        QString get() const {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_value;
        }
        void set(const QString& value) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_value = value;
        }

    private:
        mutable std::mutex m_mutex;
        QString m_value;
    };

    // Every value may be read on any thread (the card-event callbacks and the card tasks read
    // GAPI's) while the GUI thread changes it.
    SharedText m_language{QStringLiteral("pt")};
    std::atomic<bool> m_pinpadEnabled{false};
    std::atomic<bool> m_startMinimized{false};
    std::atomic<bool> m_startAutoupdate{false};
    std::atomic<bool> m_debugMode{false};
    std::atomic<bool> m_showPicture{false};
    std::atomic<bool> m_showNotification{false};
    std::atomic<bool> m_showAnimations{false};
    std::atomic<bool> m_graphicsAccel{false};
    std::atomic<bool> m_useCustomSignature{false};
    std::atomic<bool> m_notShowHelpStartUp{false};
    std::atomic<bool> m_autoCardReading{false};
    std::atomic<bool> m_startAuto{false};
    std::atomic<bool> m_regCert{false};
    std::atomic<bool> m_removeCert{false};
    SharedText m_timeStampHost;
    std::atomic<bool> m_proxySystem{false};
    SharedText m_proxyHost;
    std::atomic<int> m_proxyPort{0};
    SharedText m_proxyUsername;
    SharedText m_proxyPwd;
    SharedText m_proxyPacFile;
    SharedText m_quarnCacheDir;
    SharedText m_exePath;
    std::atomic<bool> m_testMode{false};
    SharedText m_appVersion;
};
