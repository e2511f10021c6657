/*
 * Passes poppler's position queries, single characters and formatted text on to one ByteSink, so
 * getPos reports the sink's own position and nothing is buffered here.
 */
#include "pdfsign/PopplerOutStream.h"

#include "pdfsign/ByteSink.h"

#include <cstdarg>
#include <string>

namespace Velna::pdfsign {

Goffset PopplerOutStream::getPos() { return m_sink.pos(); }

void PopplerOutStream::put(char c) { m_sink.write(&c, 1); }

void PopplerOutStream::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    m_sink.write(text);
}

}  // namespace Velna::pdfsign
