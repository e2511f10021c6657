#pragma once
// The signed file appears under its name only when it is complete: the document is saved into a
// new temporary file beside the output (same folder, so the final rename cannot cross file
// systems), read back, synced and then renamed over the output, whose folder is synced after (as
// every output file is written, pdfsign::writeFileReplacingByName). The temporary file never
// outlives the save, whatever happens.
#include <functional>
#include <string>

namespace Velna {

class PDFDoc;

// Results of a save through a temporary file.
enum SignedOutputResult {
    signedOutputOk = 0,
    signedOutputAccessDenied = 1,  // the folder or the output may not be written
    signedOutputFailed = 2,        // anything else: disk full, the saved file does not load, ...
};

// save(path) writes the document to path and returns a PDFSaveResult. A file that already has the
// output's name keeps its permissions; a new one gets the ones the process's umask allows; a
// symbolic link at the output stays, and the file it leads to is replaced.
SignedOutputResult saveThroughTemporaryFile(const std::string& outputPath,
                                            const std::function<int(const std::string&)>& save);

}  // namespace Velna
