#include "common/LogFormat.h"

#include "common/Util.h"

#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cwchar>
#include <vector>

namespace Velna {

namespace {

const size_t kLargestWideMessage = 1 << 20;

// Switches the calling thread to a UTF-8 locale for its lifetime, leaving the process's alone.
class Utf8LocaleScope {
public:
    Utf8LocaleScope() {
        static locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (utf8 != static_cast<locale_t>(nullptr))
            m_previous = uselocale(utf8);
    }
    ~Utf8LocaleScope() {
        if (m_previous != static_cast<locale_t>(nullptr))
            uselocale(m_previous);
    }
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    locale_t m_previous = static_cast<locale_t>(nullptr);
};

}  // namespace

std::string FormatLogText(const char* format, va_list args) {
    if (format == nullptr)
        return std::string();
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return format;
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    return std::string(buffer.data(), static_cast<size_t>(needed));
}

std::string FormatLogText(const wchar_t* format, va_list args) {
    if (format == nullptr)
        return std::string();
    Utf8LocaleScope utf8;
    // vswprintf tells only that the buffer was too small (or the text unconvertible): grow it.
    for (size_t size = 512; size <= kLargestWideMessage; size *= 4) {
        std::vector<wchar_t> buffer(size);
        va_list copy;
        va_copy(copy, args);
        int written = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (written >= 0)
            return utilStringNarrow(std::wstring(buffer.data(), static_cast<size_t>(written)));
    }
    // A message that cannot be formatted still leaves a trace of what was meant.
    return utilStringNarrow(format);
}

const std::string& LogProgramPath() {
    // Never destroyed: a thread may still log while the process's statics are torn down.
    static const std::string* path = new std::string([] {
        std::vector<char> buffer(4096);
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
            return std::string("Unknown name");
        return std::string(buffer.data(), static_cast<size_t>(length));
    }());
    return *path;
}

std::string LogTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    char text[32] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace Velna
