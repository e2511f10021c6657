#pragma once
// The texts that make up a log line. All results are UTF-8.
#include <cstdarg>
#include <string>

namespace Velna {

std::string FormatLogText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// Wide formats are formatted as in a UTF-8 locale, so a %s argument may hold UTF-8 text.
std::string FormatLogText(const wchar_t* format, va_list args);

// The full path of the running program, or "Unknown name".
const std::string& LogProgramPath();
// The local time as "%Y-%m-%d %H:%M:%S".
std::string LogTimeText();

}  // namespace Velna
