/*
 * Reads the arguments in one pass from left to right, and words the complaint about those it
 * rejects.
 */
#include "CommandLine.h"

#include <QFileInfo>

QString NotUnderstoodMessage(const QStringList& arguments) {
    // The separator closes one quotation and opens the next: -x and y come out as "-x" "y".
    return QStringLiteral(
               "fasko-gui: arguments not understood, none of them used: \"%1\"; "
               "usage: fasko-gui [-test] [advanced FILE]")
        .arg(arguments.join(QLatin1String("\" \"")));
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        if (word == QLatin1String("-test") && !line.testMode) {
            line.testMode = true;
        } else if (word == QLatin1String("advanced") && !line.advanced && i + 1 < arguments.size()) {
            // The next argument is the path, whatever it reads ("-test" too).
            line.advanced = true;
            const QFileInfo given(arguments.at(++i));
            if (given.exists())
                line.advancedPath = given.absoluteFilePath();
        } else {
            // Clears what earlier words set: "-test foo" ends with testMode false and both words
            // in notUnderstood. A repeated "-test" or an "advanced" without a path lands here too.
            line = CommandLine{};
            line.notUnderstood = arguments;
            break;
        }
    }
    return line;
}
