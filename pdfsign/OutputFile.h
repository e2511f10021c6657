// Saving to a named file: the bytes go to a new file beside the target, which replaces the target
// only when every byte was written, so that a failed save leaves no half-written file behind. A
// replaced file keeps its permissions; a symbolic link stays and the file it leads to is replaced.
#pragma once

#include <functional>
#include <string>

namespace Velna::pdfsign {

class ByteSink;

// produce() writes the document and returns a PDFSaveResult. The result is produce()'s, or
// pdfSaveOpenFailed / pdfSaveAccessDenied (only when accessDeniedResult) when the file cannot be
// created, or pdfSaveWriteFailed when writing, flushing or renaming fails (the old file stays) or
// when the folder cannot be synced after the rename (the new file is in place, but may not survive
// a crash).
int writeFileReplacing(const std::string& path, bool accessDeniedResult, const std::function<int(ByteSink&)>& produce);

// The same for a writer that fills the file by its name (a library that opens the file itself,
// or a document saved and checked before it takes the name): write(temporary) gets the new, empty
// file beside the target and returns a PDFSaveResult; the file is synced before it is renamed.
int writeFileReplacingByName(const std::string& path, bool accessDeniedResult,
                             const std::function<int(const std::string& temporary)>& write);

}  // namespace Velna::pdfsign
