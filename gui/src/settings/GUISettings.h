#pragma once
// GUISettings: the desktop program's own copy of the settings its pages show and change. Every
// value is read from the settings store (through the SDK's QUARN_Config) when an object is
// constructed; every setter changes the value here and stores it at once in the user's settings.
// Other living objects see a change only when they are constructed again.
//
// A settings file that cannot be read or parsed gives the defaults (the SDK logs the damaged file);
// a value that cannot be stored is logged in the "eidgui" group and reported by the setter's
// result, and the value in memory is the one asked for either way.
#include <QString>

#include <atomic>

class GUISettings {
public:
    // Reads every value; the SDK must have been initialised.
    GUISettings();
    GUISettings(const GUISettings&) = delete;
    GUISettings& operator=(const GUISettings&) = delete;

    QString getLanguage() const { return m_language; }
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
    QString getTimeStampHost() const { return m_timeStampHost; }
    bool getProxySystem() const { return m_proxySystem; }
    QString getProxyHost() const { return m_proxyHost; }
    int getProxyPort() const { return m_proxyPort; }
    QString getProxyUsername() const { return m_proxyUsername; }
    QString getProxyPwd() const { return m_proxyPwd; }
    QString getQuarnCacheDir() const { return m_quarnCacheDir; }
    QString getExePath() const { return m_exePath; }
    bool getTestMode() const { return m_testMode; }
    QString getAppVersion() const { return m_appVersion; }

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
    void setExePath(const QString& path) { m_exePath = path; }
    void setAppVersion(const QString& version) { m_appVersion = version; }

private:
    QString m_language = QStringLiteral("pt");
    bool m_pinpadEnabled = false;
    bool m_startMinimized = false;
    bool m_startAutoupdate = false;
    bool m_debugMode = false;
    bool m_showPicture = false;
    bool m_showNotification = false;
    bool m_showAnimations = false;
    bool m_graphicsAccel = false;
    bool m_useCustomSignature = false;
    bool m_notShowHelpStartUp = false;
    // These three are also read by the card-event callback on the card layer's threads.
    std::atomic<bool> m_autoCardReading{false};
    bool m_startAuto = false;
    std::atomic<bool> m_regCert{false};
    std::atomic<bool> m_removeCert{false};
    QString m_timeStampHost;
    bool m_proxySystem = false;
    QString m_proxyHost;
    int m_proxyPort = 0;
    QString m_proxyUsername;
    QString m_proxyPwd;
    QString m_quarnCacheDir;
    QString m_exePath;
    bool m_testMode = false;
    QString m_appVersion;
};
