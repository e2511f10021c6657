#pragma once
// Start with the desktop session: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/jurn.desktop)
// that runs the program, in place of a value under the Windows Run key.
#include <QString>

namespace fasko {

class AutostartEntry {
public:
    // The entry's file.
    static QString FilePath();
    // Writes the entry (replacing an earlier one whole) so that it starts the program at
    // programPath; false when it could not be written.
    static bool Write(const QString& programPath);
    // Removes the entry; true when none is left.
    static bool Remove();
    // The Exec line's value for a program path, quoted as the desktop entry format asks.
    static QString ExecValue(const QString& programPath);
};

}  // namespace fasko
