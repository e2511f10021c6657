#pragma once
// What the desktop program's arguments ask for: "-test" and "advanced PATH", each at most once, in
// either order (`fasko-gui [-test] [advanced PATH]`).
#include <QString>
#include <QStringList>

struct CommandLine {
    // "-test": the middleware runs in test mode.
    bool testMode = false;
    // "advanced" and a path: open the advanced signature page with that file.
    bool advanced = false;
    // The absolute path of what was given with "advanced" when a file or folder of that name
    // exists, else empty. A relative path is taken against the current folder at start: the pages
    // show the path and propose the signed file's folder from it, long after that folder may have
    // changed.
    QString advancedPath;
    // The arguments, when they are no command line the program takes: then none of them counts
    // (no test mode on a command line that was meant otherwise), and the program says so.
    QStringList notUnderstood;
};

// What the program says of arguments it does not take, with the command line it does take.
QString NotUnderstoodMessage(const QStringList& arguments);

// arguments: those after the program's name.
CommandLine ParseCommandLine(const QStringList& arguments);
