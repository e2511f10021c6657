/*
 * Passes messages from this library and from poppler to one sink shared by the whole process;
 * without a sink they are dropped.
 */
#include "pdfsign/Diagnostics.h"

#include <Error.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace Velna::pdfsign {

namespace {

std::atomic<DiagnosticSink> g_sink{nullptr};

void Forward(const char* message) {
    // Loads the pointer once, so a sink removed meanwhile cannot turn the call into one through
    // null.
    if (DiagnosticSink sink = g_sink.load())
        sink(message);
}

void PopplerError(ErrorCategory, Goffset position, const char* message) {
    std::string line = "poppler";
    if (position >= 0)
        line += " (at byte " + std::to_string(position) + ")";
    line += ": ";
    line += message != nullptr ? message : "";
    Forward(line.c_str());
}

}  // namespace

void setDiagnosticSink(DiagnosticSink sink) {
    g_sink = sink;
    setErrorCallback(PopplerError);
}

void diagnostic(const char* format, ...) {
    if (g_sink.load() == nullptr)
        return;
    // Longer messages are cut to 1023 characters.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Forward(line);
}

}  // namespace Velna::pdfsign
