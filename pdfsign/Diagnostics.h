#pragma once
// Messages of jurn-poppler and of poppler itself (its error() reports about the documents it
// reads). A library never writes to its caller's terminal: they go to the sink the library's user
// installs (the application layer's log) and are dropped while none is installed.
namespace Velna::pdfsign {

using DiagnosticSink = void (*)(const char* message);

// Installs the sink, and poppler's error callback that forwards to it. Null drops the messages.
void setDiagnosticSink(DiagnosticSink sink);

// One message, printf-style, without a trailing line feed.
void diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Velna::pdfsign
