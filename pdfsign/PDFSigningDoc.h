// A PDF document opened for signing: it adds an empty signature field with its signature dictionary
// and placeholder, hands out the bytes to be signed, puts the finished signature into the placeholder
// and saves the document as an incremental update or a full rewrite.
//
// One signature is made in this order:
//   PDFDoc doc(name, length);           isOk() must be true
//   doc.prepareSignature(...)           adds field and dictionary, fixes the byte range
//   doc.getSigByteArray(&bytes, incr)   the bytes to sign (free them with free())
//   doc.closeSignature(hex)             the signature as hexadecimal text
//   doc.saveAs(output, mode)            writeForceIncremental or writeForceRewrite, as prepared
// A step that fails reports it; a document whose signature is not complete is never saved.
//
// Nothing here throws; diagnostics go to poppler's error channel and to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velna {

class OutStream;

enum PDFWriteMode { writeStandard = 0, writeForceRewrite = 1, writeForceIncremental = 2 };

// Points in page space; all four 0 for an invisible signature.
struct PDFRectangle {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Error codes of an opened document (poppler's values).
enum PDFOpenError {
    pdfOpenOk = 0,
    pdfOpenFailed = 1,
    pdfOpenBadCatalog = 2,
    pdfOpenDamaged = 3,
    pdfOpenEncrypted = 4,
};

// Results of the saveAs family.
enum PDFSaveResult {
    pdfSaveOk = 0,
    pdfSaveOpenFailed = 1,
    pdfSaveDamaged = 3,    // a stream of the input file runs past its end
    pdfSaveEncrypted = 4,  // the save would change an encrypted document
    pdfSaveAccessDenied = 8,
    pdfSaveWriteFailed = 10,         // writing or syncing the output failed; no partial file is left
    pdfSaveSignatureIncomplete = 12  // signature prepared but not (or not correctly) closed
};

// Results of prepareSignature and closeSignature.
enum PDFSignResult {
    pdfSignOk = 0,
    pdfSignNotOpen = 1,        // the document did not load
    pdfSignEncrypted = 2,      // encrypted documents cannot be signed
    pdfSignBadPage = 3,        // the page does not exist
    pdfSignDamaged = 4,        // pages or objects do not load, or an update of a rebuilt cross-reference
    pdfSignNoPlaceholder = 5,  // the writer did not write the signature placeholder
    pdfSignNotPrepared = 6,    // closeSignature without a successful prepareSignature
    pdfSignNullSignature = 7,
    pdfSignTooLong = 8,  // more than 30,000 hexadecimal digits
    pdfSignNotHexadecimal = 9,
    pdfSignBadImage = 10,  // the custom signature picture is not a JPEG that a PDF image can hold
};

// Size of the placeholder of /Contents: "<", 30,000 digits, ">".
constexpr int64_t kSignaturePlaceholderDigits = 30000;
constexpr int64_t kSignatureHoleSize = kSignaturePlaceholderDigits + 2;

class PDFDoc {
public:
    // Opens a file by its wide (UTF-32) name of fileNameLen characters.
    PDFDoc(const wchar_t* fileName, int fileNameLen, const char* ownerPassword = nullptr,
           const char* userPassword = nullptr);
    // Opens a file by its UTF-8 name.
    explicit PDFDoc(const char* fileName, const char* ownerPassword = nullptr, const char* userPassword = nullptr);
    ~PDFDoc();
    PDFDoc(const PDFDoc&) = delete;
    PDFDoc& operator=(const PDFDoc&) = delete;

    bool isOk() const;
    int getErrorCode() const;  // PDFOpenError
    const std::string& getFileName() const;
    int64_t getFileSize() const;
    bool isEncrypted() const;
    int getNumPages();
    // The crop box of a 1-based page, within its media box (the media box when the page has none):
    // the part of the page that viewers show. False when the page does not exist.
    bool getPageCropBox(int page, PDFRectangle& box);
    // The /Rotate of a 1-based page (0, 90, 180, 270); 0 when the page does not exist.
    int getPageRotate(int page);

    // Signing, in the order of the header comment.
    void addPRAVAttributes(const char* attribute1, const char* attribute2);
    bool isSigned();
    bool isReaderEnabled();
    void addCustomSignatureImage(unsigned char* image, unsigned long length);
    // language: 0 Portuguese, 1 French, 2 English. Returns a PDFSignResult.
    int prepareSignature(bool incremental, const PDFRectangle* location, const char* name, const char* civilNumber,
                         const char* locationText, const char* reason, int page, int sector, int language,
                         bool nationalCardBanner);
    // Returns the number of bytes to sign (0 on failure, with *bytes null); free *bytes with free().
    unsigned long getSigByteArray(unsigned char** bytes, bool incremental);
    int closeSignature(const char* signatureHex);  // PDFSignResult

    // Read-back.
    // "/SigSector" numbers of the page's signature widgets joined by ","; nothing when no such page.
    std::optional<std::string> getOccupiedSectors(int page);
    // /ByteRange of the first signature field of the form; empty when there is none.
    std::vector<int64_t> getByteRange();
    // Copy (C allocator) of the first signature's /Contents bytes; returns their number, 0 when none.
    int getSignatureContents(unsigned char** contents);
    unsigned int getSignedVersionLen() const;

    // Saving; results are PDFSaveResult values.
    int saveAs(const wchar_t* fileName, PDFWriteMode mode);
    int saveAs(const char* fileName, PDFWriteMode mode);
    int saveAs(OutStream* out, PDFWriteMode mode);
    int saveWithoutChangesAs(const char* fileName);
    int saveWithoutChangesAs(OutStream* out);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Velna
