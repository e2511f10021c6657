#pragma once
// What the desktop program's arguments ask for.
#include <QString>
#include <QStringList>

struct CommandLine {
    // Exactly "-test": the middleware runs in test mode.
    bool testMode = false;
    // "advanced" and a path: open the advanced signature page with that file.
    bool advanced = false;
    // The path given with "advanced" when a file or folder of that name exists, else empty.
    QString advancedPath;
};

// arguments: those after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
