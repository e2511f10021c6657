#pragma once
// What the desktop program's arguments ask for.
#include <QString>
#include <QStringList>

struct CommandLine {
    // Exactly "-test": the middleware runs in test mode.
    bool testMode = false;
    // "advanced" and a path: open the advanced signature page with that file.
    bool advanced = false;
    // The absolute path of what was given with "advanced" when a file or folder of that name
    // exists, else empty. A relative path is taken against the current folder at start: the pages
    // show the path and propose the signed file's folder from it, long after that folder may have
    // changed.
    QString advancedPath;
};

// arguments: those after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
