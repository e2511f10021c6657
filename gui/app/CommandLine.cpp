#include "CommandLine.h"

#include <QFileInfo>

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    line.testMode = arguments.size() == 1 && arguments.at(0) == QLatin1String("-test");
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("advanced")) {
        line.advanced = true;
        const QFileInfo given(arguments.at(1));
        if (given.exists())
            line.advancedPath = given.absoluteFilePath();
    }
    return line;
}
