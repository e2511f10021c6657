// The interface translation, and the settings paths GAPI hands to the pages.
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QCoreApplication>
#include <QDebug>

void GAPI::initTranslation() {
    // Set before the load, since LoadTranslationFile reads this path back to find its folder.
    m_settings->setExePath(QCoreApplication::applicationDirPath());
    if (!LoadTranslationFile(m_settings->getLanguage()))
        emit signalLanguageChangedError();
}

// True only when the asked language loads. The fallback velna_pt is installed too but still
// returns false, so initTranslation signals an error although a translation is in use. Each load
// discards what m_translator held before.
bool GAPI::LoadTranslationFile(const QString& language) {
    const QString name = "velna_" + language;
    const QString folder = m_settings->getExePath() + "/";
    qDebug() << "C++: GAPI LoadTranslationFile" << name << folder;
    if (m_translator.load(name, folder)) {
        QCoreApplication::installTranslator(&m_translator);
        return true;
    }
    if (m_translator.load("velna_pt", folder)) {
        qDebug() << "C++: AppController Loaded Default Translation File";
        QCoreApplication::installTranslator(&m_translator);
    } else {
        qDebug() << "C++: AppController Load Default Translation File Error";
    }
    return false;
}

QString GAPI::getCachePath() { return m_settings->getQuarnCacheDir(); }
