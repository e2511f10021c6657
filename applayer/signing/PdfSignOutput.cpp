#include "applayer/signing/PdfSignOutput.h"

#include "common/Log.h"
#include "pdfsign/OutputFile.h"
#include "pdfsign/PDFSigningDoc.h"

namespace Velna {

namespace {

// The output could not be made for want of rights (a folder that cannot be written); anything else,
// a missing folder among it, is a failure.
SignedOutputResult FromSave(int saveResult) {
    return saveResult == pdfSaveAccessDenied ? signedOutputAccessDenied : signedOutputFailed;
}

}  // namespace

SignedOutputResult saveThroughTemporaryFile(const std::string& outputPath,
                                            const std::function<int(const std::string&)>& save) {
    const int saved = pdfsign::writeFileReplacingByName(outputPath, true, [&](const std::string& temporary) {
        const int result = save(temporary);
        if (result != pdfSaveOk) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: saving the signed document failed: %d", result);
            // The temporary file exists: what cannot be opened or written there is refused to us.
            return result == pdfSaveOpenFailed ? static_cast<int>(pdfSaveAccessDenied) : result;
        }
        // What was written must load as a PDF before it takes the output's name.
        PDFDoc check(temporary.c_str());
        if (!check.isOk()) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the signed document does not load again");
            return static_cast<int>(pdfSaveWriteFailed);
        }
        return static_cast<int>(pdfSaveOk);
    });
    if (saved != pdfSaveOk) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the signed document could not take its name %s", outputPath.c_str());
        return FromSave(saved);
    }
    return signedOutputOk;
}

}  // namespace Velna
