#pragma once
// AppController: what the interface asks of the application as a whole (the QML context property
// "controler"): title, version and rights notice, the cursor position for the frameless window,
// the interface language and its translation, the settings pages' values (kept in the program's
// GUISettings), the size and removal of the SDK's cache files, the manuals, restoring the window
// when the program is started again. Linux has no Outlook: its slots answer as without one.
#include "app/QtTranslations.h"

#include <QFutureSynchronizer>
#include <QObject>
#include <QString>
#include <QTranslator>
#include <QVariant>

class GUISettings;

class AppController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString autoTr READ getAutoTr NOTIFY languageChanged)

public:
    explicit AppController(GUISettings& settings, QObject* parent = nullptr);
    // Waits for the cache tasks still running, which report to this object.
    ~AppController() override;

    QString getAutoTr() const { return QString(); }

    // The byte count of the folder's entries that match the filter, and of its sub-folders whose
    // names match it (links are not followed).
    static qint64 getDirSize(const QString& folder, const QString& nameFilter);
    // "0 Bytes", "1023 Bytes", "2 KB", "1 MB" ...
    static QString formatSize(qint64 bytes);

signals:
    void signalRestoreWindows();
    void languageChanged();
    void signalLanguageChangedError();
    void signalRemoveQuarnCacheSuccess();
    void signalRemoveQuarnCacheFail();
    void signalCacheNotReadable();
    void signalAppCacheSize(QString cacheSize);
    // A settings page's value could not be stored (it holds for this run only).
    void signalSettingNotStored();
    // A notice about the settings files for the general pop-up (rich text): a damaged or unreadable
    // file at the start, a change that could not be saved.
    void signalSettingsNotice(QString title, QString text);

public slots:
    // Tells of the settings files that do not parse or cannot be read (their settings unused, never
    // written over), when there are any.
    void noticeDamagedSettings();
    void restoreScreen();
    QVariant getCursorPos();
    QString getAppVersion();
    QString getAppRevision();
    QString getAppCopyright();
    QString getAppTitle();
    bool isAppActivate();
    bool isAnimationsEnabled();
    bool getNotShowHelpStartUp();
    bool getTestMode();
    void setNotShowHelpStartUp(bool notshowhelpStartUp);
    void initTranslation();
    bool getAutoCardReadingValue();
    void setAutoCardReadingValue(bool bAutoCardReading);
    void autoUpdates();
    bool getStartAutoupdateValue();
    void setStartAutoupdateValue(bool bStartAutoupdate);
    bool getPinpadEnabledValue();
    void setPinpadEnabledValue(bool bPinpadEnabled);
    bool getStartAutoValue();
    void setStartAutoValue(bool bAutoStartup);
    bool getStartMinimizedValue();
    void setStartMinimizedValue(bool bStartMinimized);
    bool getDebugModeValue();
    QString setDebugModeValue(bool bDebugMode);
    QString getGuiLanguageString();
    void setGuiLanguageString(QString language);
    bool getShowNotificationValue();
    bool getShowPictureValue();
    bool getShowAnimationsValue();
    bool getGraphicsAccelValue();
    void setShowNotificationValue(bool bShowNotification);
    void setShowPictureValue(bool bShowPicture);
    void setShowAnimationsValue(bool bShowAnimations);
    void setGraphicsAccelValue(bool bGraphicsAccel);
    QString getTimeStampHostValue();
    void setTimeStampHostValue(QString timeStamp_host);
    bool getProxySystemValue();
    void setProxySystemValue(bool bProxySystem);
    QString getProxyHostValue();
    void setProxyHostValue(QString proxy_host);
    long getProxyPortValue();
    void setProxyPortValue(int proxy_port);
    // The manual proxy's host and port together, as the settings page saves them: a host without a
    // port that a request can use is refused (nothing stored), since no request could use it; an
    // empty host stores no proxy.
    void setProxyServerValue(QString proxy_host, int proxy_port);
    // Whether the port field's text is a port that a request can use, as the settings page saves
    // it: decimal digits only, without a leading zero, within the range below.
    bool isProxyPortText(QString text);
    int lowestProxyPort();
    int highestProxyPort();
    QString getProxyUsernameValue();
    void setProxyUsernameValue(QString proxy_user);
    QString getProxyPwdValue();
    // The proxy auto-config (PAC) file of the settings (often the machine's); empty when none.
    QString getProxyPacFileValue();
    void setProxyPwdValue(QString proxy_pwd);
    bool isOutlookInstalled();
    bool getOutlookSuppressNameChecks();
    void setOutlookSuppressNameChecks(bool bDisabledMatching);
    void flushCache();
    void getQuarnCacheSize();
    QString getManualPath(bool isSDKManual = false);

private:
    bool LoadTranslationFile(const QString& language);
    // Reports a change of a settings value that could not be stored; a value set again as it was
    // (as a settings page does while it opens) is no change to report.
    void Stored(bool stored, bool changed = true);
    // Stores a page's value and reports it as above.
    template <typename Current, typename Value>
    void Change(Current (GUISettings::*get)() const, bool (GUISettings::*set)(Value), const Current& value);
    // The Outlook version from the registry; Linux has none, so always empty.
    QString getOutlookVersion();
    void removeCacheTask();
    void cacheSizeTask();

    GUISettings& settings;
    QTranslator translator;
    QtTranslations qtTranslations;  // Qt's dialogs and buttons in the same language
    QFutureSynchronizer<void> tasks;
};
