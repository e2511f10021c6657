// PDFSignature: a PDF signing job. The caller fills it with one file or a batch of files, the
// visible-signature options (page, sector or coordinates, small format, custom picture) and the
// time-stamp choice; APL_Card::SignPDF then has the card sign. For every file the job opens the
// document, chooses an incremental update (signed or usage-rights documents) or a full rewrite,
// places the field with its appearance, builds the CMS signed data around the card's signature
// of its hash (with a time-stamp when asked) and saves the signed file under the output name
// through a temporary file, so that a file under that name is always complete.
//
// In a batch the PIN is asked once: after the first file the card layer's single sign-on is on,
// until the batch ends (also when a file fails). Before the first PIN no signed copy may replace a
// file of the batch, and every file passes the checks and the preparation its signature makes (a
// PDF, not encrypted, the page, the seal, loaded whole, saved on trial); a file that fails later
// (the card, the output, the time-stamp) ends the batch, and the files signed before it stay as
// they are.
//
// Failures are CMWException values: VELNA_PDF_INVALID_ERROR (also a damaged document),
// VELNA_PDF_UNSUPPORTED_ERROR (encrypted), VELNA_PDF_INVALID_PAGE_ERROR, VELNA_PDF_SEAL_DOES_NOT_FIT,
// VELNA_ERR_PARAM_RANGE (a sector outside the page's grid), VELNA_PDF_OUTPUT_REPLACES_INPUT, each a
// CFileException naming the document; VELNA_PERMISSION_DENIED (the output may not be written),
// VELNA_TIMESTAMP_ERROR (the file is signed and saved, without a time-stamp), VELNA_ERR_UNKNOWN
// (the signature could not be made or written: nothing is saved), and the card's own errors.
//
// A job is used by one thread at a time.
#ifndef JURN_APPLAYER_PDFSIGNATURE_H
#define JURN_APPLAYER_PDFSIGNATURE_H

#include "applayer/util/OpenSslPtr.h"
#include "common/ByteArray.h"
#include "pdfsign/PDFSigningDoc.h"

#include <openssl/pkcs7.h>

#include <memory>
#include <string>
#include <vector>

namespace Velna {

class APL_Card;

class PDFSignature {
public:
    // An empty job in batch mode.
    PDFSignature();
    // A job for one file (UTF-8 path).
    explicit PDFSignature(const char* pdfFilePath);
    ~PDFSignature();
    PDFSignature(const PDFSignature&) = delete;
    PDFSignature& operator=(const PDFSignature&) = delete;

    // Starts over for another file: every option back to its start (invisible, page 1, no picture,
    // no time-stamp, single file), then opens it.
    void setFile(const char* pdfFilePath);
    // Appends a file to the batch; with lastPage the signature goes on that file's last page.
    void batchAddFile(const char* filePath, bool lastPage);
    void enableTimestamp() { m_timestamp = true; }
    void enableSmallSignature() { m_smallSignature = true; }
    void setBatch_mode(bool batchMode) { m_batchMode = batchMode; }
    // Visible signature on a 1-based page, in a sector of the page's grid...
    void setVisible(unsigned int page, int sector);
    // ...or at relative coordinates of its top-left corner (0..1 from the page's left and top).
    void setVisibleCoordinates(unsigned int page, double x, double y);
    // A JPEG picture for the banner of the visible signature (copied).
    void setCustomImage(unsigned char* image, unsigned long length);
    // Lends the signer name, identification number and the two professional-attribute texts; they
    // must outlive the signing.
    void setPRAVAttributes(const char* name, const char* number, const char* attribute1, const char* attribute2);
    // A signer certificate from outside the card: signFiles then only prepares, the caller signs
    // getHash() and finishes with signClose.
    void setExternCertificate(CByteArray certificate);
    void setExternCertificateCA(std::vector<CByteArray>& caCertificates);

    // The current page of the open document is wider than high as displayed.
    bool isLandscapeFormat();
    // -1 for a document that did not load, -2 for an encrypted one.
    int getPageCount();
    int getOtherPageCount(const char* inputPath);
    // The sectors used by signatures on the page ("3,7"); empty without a document, null for a
    // page that does not exist. Valid until the next call.
    const char* getOccupiedSectors(int page);
    // The input file's name without its folders.
    std::string getDocName();
    const char* getCitizenCertificateName() const { return m_name.c_str(); }
    const char* getCitizenCertificateID() const { return m_number.c_str(); }
    CByteArray getHash() const { return m_hash; }

    // Signs the job's file (outputPath: the output file) or its batch (outputPath: the output
    // folder). Returns 0, or with an external certificate 0 once the signature is prepared.
    int signFiles(const char* location, const char* reason, const char* outputPath, bool isCardSign);
    // Completes a started signature with the signature value and saves; -1 when none was started.
    int signClose(CByteArray signature);

    // The card that signs; set by APL_Card::SignPDF.
    void setCard(APL_Card* card);

private:
    struct BatchEntry {
        std::string path;
        bool lastPage;
    };
    struct UsedName {
        std::string base;
        int count;
    };

    void openDocument(const std::string& path);
    void resetOptions();
    int signSingleFile(const char* location, const char* reason, const std::string& outputPath, bool isCardSign);
    std::string batchOutputName(const std::string& inputPath, const std::string& folder);
    // The visible signature's rectangle on that page of the document, in its page space (the
    // coordinates mode's y above 1 is kept as 1); VELNA_PDF_SEAL_DOES_NOT_FIT when the page is
    // smaller than the seal.
    PDFRectangle visibleRectangle(PDFDoc& doc, unsigned int page);
    // What signing checks of the document before anything else: it is a PDF, not encrypted, has the
    // page, and the visible seal has room there. The signature's rectangle (all 0 when invisible);
    // a refusal names the document.
    PDFRectangle placeSignature(PDFDoc* doc, const std::string& path, unsigned int page);
    // Adds the signature field to the document and fixes its byte range, as every signature does
    // (the document must load whole, with a sound cross-reference table for an update, and save);
    // a refusal names the document. Whether the signature is an incremental update.
    bool prepareDocument(PDFDoc& doc, const std::string& path, unsigned int page, const PDFRectangle& rectangle,
                         const char* location, const char* reason, int language);
    // No signed copy of the batch (outputs, in the batch's order) may replace a file of the batch:
    // an input, also one its name reaches through a link or another spelling, or an earlier copy.
    // VELNA_PDF_OUTPUT_REPLACES_INPUT naming the file that would be replaced.
    void requireOutputsApart(const std::vector<std::string>& outputs);
    // Each document of the batch passes the checks and the preparation that its signature will
    // make (placeSignature, prepareDocument, on a copy of it opened for the check): run before the
    // first PIN, so that whatever signing would refuse refuses the batch, naming that file, before
    // anything is signed or written.
    void requireBatchSignable(const char* location, const char* reason);
    void readCardSigner();
    void prepareHash();
    void abandonSignature();

    CByteArray m_signerCertificate;
    std::vector<CByteArray> m_cardChain;  // the signer's issuers up to the root, from the signing card
    APL_Card* m_card = nullptr;
    std::unique_ptr<PDFDoc> m_doc;
    std::string m_inputPath;
    std::string m_name, m_number;  // from the signer certificate, or lent by setPRAVAttributes
    unsigned int m_page = 1;
    int m_sector = 0;
    double m_x = -1.0, m_y = -1.0;
    bool m_visible = false;
    bool m_widePage = false;
    bool m_batchMode = false;
    bool m_timestamp = false;
    bool m_smallSignature = false;
    std::vector<BatchEntry> m_batch;
    std::vector<UsedName> m_usedNames;
    std::vector<unsigned char> m_picture;
    OpenSslPtr<PKCS7, PKCS7_free> m_signedData;
    CByteArray m_externCertificate;
    std::vector<CByteArray> m_externCA;
    CByteArray m_hash;
    PKCS7_SIGNER_INFO* m_signerInfo = nullptr;  // owned by m_signedData
    std::string m_outputPath;
    bool m_signatureStarted = false;
    bool m_hasExternCertificate = false;
    bool m_incremental = false;
    const char* m_attribute1 = nullptr;
    const char* m_attribute2 = nullptr;
    std::string m_occupiedSectors;
};

}  // namespace Velna

#endif
