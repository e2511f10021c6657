#pragma once
// The minidriver's own log file: the level and folder come from the machine settings store
// ("Software\JURN\Logging": "log_level", "log_dirname"), read once when the library is loaded.
#include <cstddef>
#include <cstdint>
#include <string>

namespace mdrv {

enum LogKind : int { LOG_ERROR = 0, LOG_WARNING = 1, LOG_INFO = 2, LOG_DEBUG = 3, LOG_NONE = 4 };

// Reads the log settings; called once, when the library is loaded.
void logInit();
// Appends one line when `kind` passes the level; a line without a tag is never written.
void logTrace(int kind, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Appends a hex dump of the bytes, whatever the level.
void logDump(const std::uint8_t* data, std::size_t length);

int logLevel();
std::string logFilePath();

enum class Language { English, French, Portuguese };
// The language of the PIN-pad window, looked up anew at each call ("Software\JURN\general",
// "language" in the user settings store).
Language getLanguage();

}  // namespace mdrv
