// Lets poppler's cross-reference table writer print into one of our sinks.
#pragma once

#include "pdfsign/PopplerObjects.h"

namespace Velna::pdfsign {

class ByteSink;

class PopplerOutStream : public ::OutStream {
public:
    explicit PopplerOutStream(ByteSink& sink) : m_sink(sink) {}
    void close() override {}
    Goffset getPos() override;
    void put(char c) override;
    void printf(const char* format, ...) override GCC_PRINTF_FORMAT(2, 3);

private:
    ByteSink& m_sink;
};

}  // namespace Velna::pdfsign
