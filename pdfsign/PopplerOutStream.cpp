#include "pdfsign/PopplerOutStream.h"

#include "pdfsign/ByteSink.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace Velna::pdfsign {

Goffset PopplerOutStream::getPos()
{
    return m_sink.pos();
}

void PopplerOutStream::put(char c)
{
    m_sink.write(&c, 1);
}

void PopplerOutStream::printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n <= 0) {
        return;
    }
    std::vector<char> text(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    m_sink.write(text.data(), static_cast<size_t>(n));
}

} // namespace Velna::pdfsign
