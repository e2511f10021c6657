// The small file helpers the pages use.
#include "gapi/GAPI.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

bool GAPI::isDirectory(QString path) { return QFileInfo(path).isDir(); }

bool GAPI::isFile(QString path) { return QFileInfo(path).isFile(); }

// True for a directory too, unlike isFile; a symbolic link counts by its target.
bool GAPI::fileExists(QString path) { return QFileInfo::exists(path); }

QStringList GAPI::unreadableFiles(QStringList paths) {
    QStringList unreadable;
    for (const QString& path : paths) {
        QFile file(path);
        // Opening the file tests the access itself. The file closes at the end of each pass, and
        // missing paths and directories are listed as unreadable too.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            unreadable << path;
    }
    return unreadable;
}

// Gives absolute paths of the readable files directly in the directory, without descending; links
// are left out, and a path that is no directory gives an empty list.
QList<QString> GAPI::getFilesFromDirectory(QString path) {
    QList<QString> files;
    const QDir dir(path);
    if (QFileInfo(path).isDir() && !dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Drives).isEmpty()) {
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries)
            files << entry.absoluteFilePath();
    }
    qDebug() << "QSTring files " << files;
    return files;
}
