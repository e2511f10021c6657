/*
 * Serves the interface through one object whose slots read and store values in the settings held
 * by reference. The storing setters, the debug mode's aside, report a failed store through Stored,
 * either directly or by way of Change. Translations and manuals are looked up in the program
 * folder that initTranslation puts into the settings, so it has to run before a language is set or
 * a manual is asked for. The two cache jobs run on pool threads, answer by signals and are
 * gathered in tasks, which the destructor waits for.
 */
#include "app/AppController.h"

#include "app/CacheFolder.h"
#include "settings/DamagedSettingsNotice.h"
#include "settings/GUISettings.h"

#include "common/ProxyServer.h"
#include "eidlib.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QtConcurrent>

#include <iostream>

#ifndef FASKO_SOURCE_REVISION
// A build that defines this itself has to give a quoted string, because it initialises a char
// array below.
#define FASKO_SOURCE_REVISION "00000000"
#endif

using namespace Velna;

namespace {

const char kAppVersion[] = "1.9.8";
const char kRevision[] = "4178";
const char kSourceRevision[] = FASKO_SOURCE_REVISION;
const char kTitle[] = "Torlanda eID";
// The sign is held as the two UTF-8 bytes C2 A9, so getAppCopyright has to decode with fromUtf8;
// fromLatin1 would show two characters.
const char kCopyright[] = "Copyright \u00A9 2024-2026 Governo de Torlanda";

}  // namespace

// The version goes into the settings here because getAppVersion reads it from there and appends
// the revision, as in "1.9.8 - 4178". Architecture and product name are kept as UTF-8 byte arrays,
// since the log's %s needs char pointers that stay valid during the call.
AppController::AppController(GUISettings& guiSettings, QObject* parent) : QObject(parent), settings(guiSettings) {
    settings.setAppVersion(QString::fromLatin1(kAppVersion));
    const QByteArray architecture = QSysInfo::currentCpuArchitecture().toUtf8();
    const QByteArray product = QSysInfo::prettyProductName().toUtf8();
    qDebug() << "App version" << kAppVersion << "-" << kRevision << "[" << kSourceRevision << "]" << architecture
             << product;
    QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "eidgui", "App started. %s - %s [%s]", kAppVersion, kRevision, kSourceRevision);
    QUARN_LOG(QUARN_LOG_LEVEL_CRITICAL, "eidgui", "CpuArch: %s ProductName: %s\n", architecture.constData(),
              product.constData());
}

// The wait stands in the body so that it ends before the members and the QObject base are
// destroyed: the tasks captured this and emit its signals from pool threads.
AppController::~AppController() { tasks.waitForFinished(); }

void AppController::restoreScreen() { emit signalRestoreWindows(); }

QVariant AppController::getCursorPos() { return QVariant(QCursor::pos()); }

QString AppController::getAppVersion() { return settings.getAppVersion() + " - " + QString::fromLatin1(kRevision); }

QString AppController::getAppRevision() { return QString::fromLatin1(kSourceRevision); }

QString AppController::getAppCopyright() { return QString::fromUtf8(kCopyright); }

QString AppController::getAppTitle() { return QString::fromLatin1(kTitle); }

bool AppController::isAppActivate() { return false; }

bool AppController::isAnimationsEnabled() { return settings.getShowAnimations(); }

bool AppController::getNotShowHelpStartUp() { return settings.getNotShowHelpStartUp(); }

bool AppController::getTestMode() { return settings.getTestMode(); }

// Nothing is emitted when the store succeeded or the value was the same as before. Otherwise two
// signals go out: a bare one that says a store failed, and one that carries the title and text to
// show.
void AppController::Stored(bool stored, bool changed) {
    if (stored || !changed)
        return;
    emit signalSettingNotStored();
    emit signalSettingsNotice(fasko::SettingNotSavedTitle(), fasko::SettingNotSavedNotice());
}

// Current is deduced from both the getter and the value, so the value must have exactly the type
// the getter returns. Value is separate because a setter may take its argument in another form,
// such as a const reference to a QString that the getter returns by value.
template <typename Current, typename Value>
void AppController::Change(Current (GUISettings::*get)() const, bool (GUISettings::*set)(Value), const Current& value) {
    // The old value has to be read before the setter runs: afterwards the getter may already give
    // the new one, and a failed store would look like no change.
    const bool changed = !((settings.*get)() == value);
    Stored((settings.*set)(value), changed);
}

void AppController::noticeDamagedSettings() {
    const QString notice = fasko::DamagedSettingsNotice();
    if (!notice.isEmpty())
        emit signalSettingsNotice(fasko::DamagedSettingsTitle(), notice);
}

void AppController::setNotShowHelpStartUp(bool notshowhelpStartUp) {
    Change(&GUISettings::getNotShowHelpStartUp, &GUISettings::setNotShowHelpStartUp, notshowhelpStartUp);
}

// Returns true only when the load for the requested language succeeds. The fallback to velna_pt
// still returns false, so callers can report the error while the interface has a translation. For
// "fr" the name is velna_fr, looked up in the program's folder; QTranslator adds the .qm suffix.
bool AppController::LoadTranslationFile(const QString& language) {
    const QString directory = settings.getExePath() + "/";
    const QString file = "velna_" + language;
    qDebug() << "Loading translation" << file << "from" << directory;
    if (translator.load(file, directory)) {
        QCoreApplication::installTranslator(&translator);
        // Qt's own texts follow the language that was really loaded, here the requested one and in
        // the fallback "pt". Missing Qt catalogues do not change the result, since this load
        // reports nothing.
        qtTranslations.load(language);
        return true;
    }
    const bool fallback = translator.load(QStringLiteral("velna_pt"), directory);
    if (fallback) {
        QCoreApplication::installTranslator(&translator);
        qtTranslations.load(QStringLiteral("pt"));
    }
    qDebug() << (fallback ? "Loaded the default translation velna_pt" : "Could not load the default translation");
    return false;
}

void AppController::initTranslation() {
    // The path has to be set before the load below, which builds its folder from it; getManualPath
    // depends on it too.
    settings.setExePath(QCoreApplication::applicationDirPath());
    if (!LoadTranslationFile(settings.getLanguage()))
        emit signalLanguageChangedError();
}

bool AppController::getAutoCardReadingValue() { return settings.getAutoCardReading(); }

void AppController::setAutoCardReadingValue(bool bAutoCardReading) {
    Change(&GUISettings::getAutoCardReading, &GUISettings::setAutoCardReading, bAutoCardReading);
}

// The stored start-up choice is still read and written by the two methods below, but this slot
// does not consult it.
void AppController::autoUpdates() { qDebug() << "The update check at start-up is switched off"; }

bool AppController::getStartAutoupdateValue() { return settings.getStartAutoupdate(); }

void AppController::setStartAutoupdateValue(bool bStartAutoupdate) {
    Change(&GUISettings::getStartAutoupdate, &GUISettings::setStartAutoupdate, bStartAutoupdate);
}

bool AppController::getPinpadEnabledValue() { return settings.getPinpadEnabled(); }

void AppController::setPinpadEnabledValue(bool bPinpadEnabled) {
    Change(&GUISettings::getPinpadEnabled, &GUISettings::setPinpadEnabled, bPinpadEnabled);
}

bool AppController::getStartAutoValue() { return settings.getStartAuto(); }

void AppController::setStartAutoValue(bool bAutoStartup) {
    Change(&GUISettings::getStartAuto, &GUISettings::setStartAuto, bAutoStartup);
}

bool AppController::getStartMinimizedValue() { return settings.getStartMinimized(); }

void AppController::setStartMinimizedValue(bool bStartMinimized) {
    Change(&GUISettings::getStartMinimized, &GUISettings::setStartMinimized, bStartMinimized);
}

bool AppController::getDebugModeValue() { return settings.getDebugMode(); }

// This setter bypasses Stored: the text that the settings return goes straight to the caller, and
// no signal is emitted here.
QString AppController::setDebugModeValue(bool bDebugMode) { return settings.setDebugMode(bDebugMode); }

QString AppController::getGuiLanguageString() { return settings.getLanguage(); }

// The translation is loaded first, so a language whose load fails is never stored. A failed store
// does not stop the switch: Change reports it, and languageChanged still goes out. That signal
// comes last because it makes QML evaluate autoTr again, and the new translator must be installed
// by then.
void AppController::setGuiLanguageString(QString language) {
    if (!LoadTranslationFile(language)) {
        emit signalLanguageChangedError();
        return;
    }
    Change(&GUISettings::getLanguage, &GUISettings::setLanguage, language);
    emit languageChanged();
}

bool AppController::getShowNotificationValue() { return settings.getShowNotification(); }

bool AppController::getShowPictureValue() { return settings.getShowPicture(); }

bool AppController::getShowAnimationsValue() { return settings.getShowAnimations(); }

bool AppController::getGraphicsAccelValue() { return settings.getGraphicsAccel(); }

void AppController::setShowNotificationValue(bool bShowNotification) {
    Change(&GUISettings::getShowNotification, &GUISettings::setShowNotification, bShowNotification);
}

void AppController::setShowPictureValue(bool bShowPicture) {
    Change(&GUISettings::getShowPicture, &GUISettings::setShowPicture, bShowPicture);
}

void AppController::setShowAnimationsValue(bool bShowAnimations) {
    Change(&GUISettings::getShowAnimations, &GUISettings::setShowAnimations, bShowAnimations);
}

void AppController::setGraphicsAccelValue(bool bGraphicsAccel) {
    Change(&GUISettings::getGraphicsAccel, &GUISettings::setGraphicsAccel, bGraphicsAccel);
}

QString AppController::getTimeStampHostValue() { return settings.getTimeStampHost(); }

void AppController::setTimeStampHostValue(QString timeStamp_host) {
    Change(&GUISettings::getTimeStampHost, &GUISettings::setTimeStampHost, timeStamp_host);
}

bool AppController::getProxySystemValue() { return settings.getProxySystem(); }

// The single proxy setters do not compare with the old value: Stored takes its default of a
// change, so a failed store is reported even when the value is the same.
void AppController::setProxySystemValue(bool bProxySystem) { Stored(settings.setProxySystem(bProxySystem)); }

QString AppController::getProxyHostValue() { return settings.getProxyHost(); }

void AppController::setProxyHostValue(QString proxy_host) { Stored(settings.setProxyHost(proxy_host)); }

long AppController::getProxyPortValue() { return settings.getProxyPort(); }

void AppController::setProxyPortValue(int proxy_port) { Stored(settings.setProxyPort(proxy_port)); }

// An empty host skips the port check and stores port 0, whatever port was passed. With a host, a
// port that IsProxyPort rejects leaves both settings untouched, without a signal.
void AppController::setProxyServerValue(QString proxy_host, int proxy_port) {
    if (!proxy_host.isEmpty() && !Velna::IsProxyPort(proxy_port))
        return;
    // Both results are taken before they are combined, so a failed host does not keep the port
    // from being stored, and two failures give one report.
    const bool hostStored = settings.setProxyHost(proxy_host);
    const bool portStored = settings.setProxyPort(proxy_host.isEmpty() ? 0 : proxy_port);
    Stored(hostStored && portStored);
}

// The pattern allows at most nine digits, so the largest text, 999999999, fits a long even where
// it has 32 bits. "0", "080" and "+80" fail the pattern, and the range check then decides on the
// rest.
bool AppController::isProxyPortText(QString text) {
    static const QRegularExpression digits(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return digits.match(text).hasMatch() && Velna::IsProxyPort(text.toLong());
}

int AppController::lowestProxyPort() { return static_cast<int>(Velna::kLowestProxyPort); }

int AppController::highestProxyPort() { return static_cast<int>(Velna::kHighestProxyPort); }

QString AppController::getProxyUsernameValue() { return settings.getProxyUsername(); }

void AppController::setProxyUsernameValue(QString proxy_user) { Stored(settings.setProxyUsername(proxy_user)); }

QString AppController::getProxyPwdValue() { return settings.getProxyPwd(); }

QString AppController::getProxyPacFileValue() { return settings.getProxyPacFile(); }

void AppController::setProxyPwdValue(QString proxy_pwd) { Stored(settings.setProxyPwd(proxy_pwd)); }

QString AppController::getOutlookVersion() { return QString(); }

bool AppController::isOutlookInstalled() { return !getOutlookVersion().isEmpty(); }

bool AppController::getOutlookSuppressNameChecks() {
    // Without Outlook there is no name check to suppress.
    return false;
}

void AppController::setOutlookSuppressNameChecks(bool /*bDisabledMatching*/) {
    // Without Outlook there is nothing to set.
}

// The job runs on a pool thread, so its signals are emitted there; with Qt's automatic
// connections, a receiver living in the interface's thread gets them through its event loop. It
// may run at the same time as a size measurement.
void AppController::flushCache() {
    tasks.addFuture(QtConcurrent::run([this] { removeCacheTask(); }));
}

void AppController::getQuarnCacheSize() {
    tasks.addFuture(QtConcurrent::run([this] { cacheSizeTask(); }));
}

// A run that ends normally emits one of three signals: not readable when the folder cannot be
// opened, success when its entries were gone through, and fail on an exception. Success does not
// promise that each file could be deleted, since RemoveCacheFiles passes over single failures.
void AppController::removeCacheTask() {
    try {
        // The folder comes from a static function, so the pool thread does not use the
        // controller's settings object.
        const QString folder = GUISettings::storedQuarnCacheDir();
        qDebug() << "Removing the cache files in" << folder;
        if (!fasko::RemoveCacheFiles(folder)) {
            QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "No read permissions: QUARN cache directory!");
            qDebug() << "The cache folder cannot be read:" << folder;
            emit signalCacheNotReadable();
            return;
        }
        emit signalRemoveQuarnCacheSuccess();
    } catch (...) {
        std::cerr << "Removing the cache files failed" << std::endl;
        emit signalRemoveQuarnCacheFail();
    }
}

void AppController::cacheSizeTask() {
    // A failure ends the task without an answer; it never reaches the thread pool, whose future
    // would raise it again when the controller waits for its tasks.
    try {
        // Only names matching *.bin are counted, while the removal also takes .cache.csc.
        emit signalAppCacheSize(formatSize(getDirSize(GUISettings::storedQuarnCacheDir(), QStringLiteral("*.bin"))));
    } catch (...) {
        std::cerr << "Measuring the cache failed" << std::endl;
    }
}

// A folder that is missing or unreadable lists nothing and counts as 0. The filter also decides
// which sub-folders are entered: with *.bin, a folder "old.bin" is counted and a folder "old" is
// not. Leaving out links and the dot entries keeps the recursion from running in circles.
qint64 AppController::getDirSize(const QString& folder, const QString& nameFilter) {
    QDir dir(folder);
    qint64 size = 0;
    const QFileInfoList files =
        dir.entryInfoList({nameFilter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& file : files)
        size += file.size();
    const QStringList folders =
        dir.entryList({nameFilter}, QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                      QDir::Unsorted);
    for (const QString& name : folders)
        size += getDirSize(folder + QDir::separator() + name, nameFilter);
    return size;
}

// Divides by 1024 until the number is below 1024 or the last unit is reached, then rounds to a
// whole number. 3000000 becomes 2929.7, then 2.86, and gives "3 MB". The largest qint64 stops at
// the last unit as "8192 PB".
QString AppController::formatSize(qint64 bytes) {
    static const char* const units[] = {"Bytes", "KB", "MB", "GB", "TB", "PB"};
    const int last = static_cast<int>(sizeof(units) / sizeof(units[0])) - 1;
    double number = static_cast<double>(bytes);
    int unit = 0;
    while (number >= 1024.0 && unit < last) {
        number /= 1024.0;
        unit++;
    }
    return QStringLiteral("%0 %1").arg(number, 0, 'f', 0).arg(QLatin1String(units[unit]));
}

QString AppController::getManualPath(bool isSDKManual) {
    const QString path =
        settings.getExePath() + "/" +
        (isSDKManual ? QStringLiteral("Torlanda_eID_SDK_manual.pdf") : QStringLiteral("Torlanda_eID_manual.pdf"));
    if (QFileInfo::exists(path))
        return QUrl::fromLocalFile(path).toString();
    qDebug() << "Manual not found:" << path;
    return QStringLiteral("FILE_NOT_FOUND");
}
