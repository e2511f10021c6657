/*
 * Signs one PDF or a batch of them, with a card or with an external certificate. signFiles checks
 * the output paths, then signSingleFile places the signature, settles the signer, prepares the
 * document and computes the hash to sign. With a card, the hash is signed at once and signClose
 * writes the file; with an external certificate the call returns after the hash, and signClose
 * must follow with the signature. m_doc, m_signedData and m_signerInfo hold the signature in
 * progress between these steps, and m_signatureStarted tells whether there is one.
 */
#include "applayer/signing/PDFSignature.h"

#include "applayer/card/Card.h"
#include "applayer/certificates/Certif.h"
#include "applayer/certificates/CertifChain.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/signing/BatchSingleSignOn.h"
#include "applayer/signing/CmsSignedData.h"
#include "applayer/signing/OutputPath.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/signing/PdfSignHolder.h"
#include "applayer/signing/PdfSignOutput.h"
#include "applayer/signing/PdfSignRectangle.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/card/SmartCard.h"
#include "applayer/util/Utils.h"
#include "cardlayer/Reader.h"
#include "common/BatchOutputs.h"
#include "common/Config.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Util.h"
#include "pdfsign/Diagnostics.h"
#include "pdfsign/PDFSigningDoc.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Velna {

namespace {

[[noreturn]] void Fail(tErrorCode code) { throw CMWException(code, __FILE__, __LINE__); }

// The error names the document, so that a caller with several learns which one it was.
[[noreturn]] void FailOn(tErrorCode code, const std::string& path) {
    throw CFileException(code, path, __FILE__, __LINE__);
}

// The document opened as a PDF, is not encrypted and has that page (pages count from 1).
void RequireSignablePage(PDFDoc* doc, unsigned int page, const std::string& path) {
    // An encrypted document can also fail to open, so that error code is let through here and gets
    // its own error below instead of being reported as invalid.
    if (doc == nullptr || (!doc->isOk() && doc->getErrorCode() != pdfOpenEncrypted)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Poppler returned error loading PDF document %s", path.c_str());
        FailOn(VELNA_PDF_INVALID_ERROR, path);
    }
    if (doc->getErrorCode() == pdfOpenEncrypted || doc->isEncrypted()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error: Encrypted PDF %s", path.c_str());
        FailOn(VELNA_PDF_UNSUPPORTED_ERROR, path);
    }
    PDFRectangle pageBox;
    // Page 0 is ruled out first, and the upper bound is checked before the page number is cast to
    // int.
    if (page == 0 || page > static_cast<unsigned int>(doc->getNumPages()) ||
        !doc->getPageCropBox(static_cast<int>(page), pageBox)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Error: Signature Page %u is out of bounds for document %s", page, path.c_str());
        FailOn(VELNA_PDF_INVALID_PAGE_ERROR, path);
    }
}

// The result is not null even when the file cannot be opened; the failure shows in isOk() and
// getErrorCode(), which callers must check.
std::unique_ptr<PDFDoc> OpenWide(const std::string& utf8Path) {
    const std::wstring wide = utilStringWiden(utf8Path);
    return std::make_unique<PDFDoc>(wide.c_str(), static_cast<int>(wide.size()));
}

// 0 Portuguese (the setting's default), 1 French, 2 English for anything else.
int LanguageIndex() {
    const std::wstring language = CConfig::GetString(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE);
    if (language == L"pt")
        return 0;
    return language == L"fr" ? 1 : 2;
}

// What jurn-poppler's refusal to prepare a signature means for the caller.
tErrorCode PrepareFailure(int result) {
    switch (result) {
    case pdfSignNotOpen:
    case pdfSignDamaged:
        return VELNA_PDF_INVALID_ERROR;
    case pdfSignEncrypted:
        return VELNA_PDF_UNSUPPORTED_ERROR;
    case pdfSignBadPage:
        return VELNA_PDF_INVALID_PAGE_ERROR;
    case pdfSignBadImage:
        return VELNA_ERR_PARAM_BAD;
    default:
        return VELNA_ERR_UNKNOWN;
    }
}

// What the PDF library and poppler report about the documents goes to the log, never to the
// terminal of the program that uses the middleware. Installed when the library loads.
void LogPdfDiagnostic(const char* message) {
    try {
        MWLOG(LEV_WARNING, MOD_APPLAYER, "PDF: %s", message);
    } catch (...) {
        // the log is gone (the process is ending): the message is dropped
    }
}

// Whether the page, as viewers show it (its crop box, turned by its rotation), is wider than high.
bool IsWidePage(PDFDoc& doc, unsigned int page) {
    // A page of 595 by 842 turned by 90 degrees is shown as 842 by 595 and counts as wide. A
    // square page does not, nor does one that cannot be read.
    PDFRectangle box;
    if (!doc.isOk() || !doc.getPageCropBox(static_cast<int>(page), box))
        return false;
    double width = 0, height = 0;
    displayedPageSize(box, doc.getPageRotate(static_cast<int>(page)), width, height);
    return width > height;
}

// The comma expression installs the sink while the library's globals are being initialised; the
// value true just gives the constant something to hold.
[[maybe_unused]] const bool g_pdfDiagnosticsLogged = (pdfsign::setDiagnosticSink(LogPdfDiagnostic), true);

}  // namespace

// An object made without a path starts in batch mode and takes its files from batchAddFile.
PDFSignature::PDFSignature() : m_batchMode(true) {}

PDFSignature::PDFSignature(const char* pdfFilePath) {
    if (pdfFilePath != nullptr)
        openDocument(pdfFilePath);
}

PDFSignature::~PDFSignature() = default;

// Replaces any document held before and does not check the new one. abandonSignature passes
// m_inputPath itself, which the assignment to itself leaves intact.
void PDFSignature::openDocument(const std::string& path) {
    m_inputPath = path;
    m_doc = OpenWide(path);
}

// The card is forgotten too, so setCard has to be called again afterwards. The external
// certificate's bytes stay, but without m_hasExternCertificate they are not used.
void PDFSignature::resetOptions() {
    m_visible = m_widePage = m_batchMode = m_timestamp = m_smallSignature = false;
    m_page = 1;
    m_sector = 0;
    m_x = m_y = -1.0;
    m_name.clear();
    m_number.clear();
    m_attribute1 = m_attribute2 = nullptr;
    m_picture.clear();
    m_card = nullptr;
    m_signedData.reset();
    m_signerInfo = nullptr;
    m_outputPath.clear();
    m_signatureStarted = m_hasExternCertificate = m_incremental = false;
}

// Also takes the object out of batch mode, through resetOptions. Options must be set after this
// call, not before it.
void PDFSignature::setFile(const char* pdfFilePath) {
    resetOptions();
    m_doc.reset();
    m_inputPath.clear();
    if (pdfFilePath != nullptr)
        openDocument(pdfFilePath);
}

void PDFSignature::batchAddFile(const char* filePath, bool lastPage) {
    if (filePath != nullptr)
        m_batch.push_back({filePath, lastPage});
}

void PDFSignature::setVisible(unsigned int page, int sector) {
    m_visible = true;
    m_page = page;
    m_sector = sector;
}

// The values are just stored; whether the page exists is checked in placeSignature when signing
// starts.
void PDFSignature::setVisibleCoordinates(unsigned int page, double x, double y) {
    m_visible = true;
    m_page = page;
    m_x = x;
    m_y = y;
}

void PDFSignature::setCustomImage(unsigned char* image, unsigned long length) {
    if (image == nullptr)
        m_picture.clear();
    else
        m_picture.assign(image, image + length);
}

void PDFSignature::setPRAVAttributes(const char* name, const char* number, const char* attribute1,
                                     const char* attribute2) {
    m_name = name ? name : "";
    m_number = number ? number : "";
    // Unlike the name and number, these two are kept as plain pointers, so the caller's strings
    // must live until prepareDocument has used them. A first attribute that is not null also stops
    // signSingleFile from taking the holder's name from the external certificate.
    m_attribute1 = attribute1;
    m_attribute2 = attribute2;
}

void PDFSignature::setExternCertificate(CByteArray certificate) {
    // With the flag set, signSingleFile stops after computing the hash and leaves the signature to
    // the caller.
    m_externCertificate = certificate;
    m_hasExternCertificate = true;
}

void PDFSignature::setExternCertificateCA(std::vector<CByteArray>& caCertificates) { m_externCA = caCertificates; }

void PDFSignature::setCard(APL_Card* card) { m_card = card; }

bool PDFSignature::isLandscapeFormat() { return m_doc && IsWidePage(*m_doc, m_page); }

// Returns -1 for a missing or broken document and -2 for an encrypted one, so callers must test
// for a positive count.
int PDFSignature::getPageCount() {
    if (!m_doc || (!m_doc->isOk() && m_doc->getErrorCode() != pdfOpenEncrypted)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getPageCount(): Probably broken PDF...");
        return -1;
    }
    if (m_doc->getErrorCode() == pdfOpenEncrypted || m_doc->isEncrypted()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getPageCount(): Encrypted PDFs are unsupported at the moment");
        return -2;
    }
    return m_doc->getNumPages();
}

// Opens its own document and leaves m_doc alone; the error codes are those of getPageCount.
int PDFSignature::getOtherPageCount(const char* inputPath) {
    PDFDoc other(inputPath ? inputPath : "");
    if (other.getErrorCode() == pdfOpenEncrypted || (other.isOk() && other.isEncrypted())) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getOtherPageCount(): Encrypted PDFs are unsupported at the moment");
        return -2;
    }
    if (!other.isOk()) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "getOtherPageCount(): Probably broken PDF...");
        return -1;
    }
    return other.getNumPages();
}

// The text belongs to the object and is good until the next call. Without a usable document it is
// empty; null means that the document could not give the sectors for this page.
const char* PDFSignature::getOccupiedSectors(int page) {
    m_occupiedSectors.clear();
    if (!m_doc || !m_doc->isOk())
        return m_occupiedSectors.c_str();
    const std::optional<std::string> sectors = m_doc->getOccupiedSectors(page);
    if (!sectors)
        return nullptr;
    m_occupiedSectors = *sectors;
    return m_occupiedSectors.c_str();
}

std::string PDFSignature::getDocName() {
    const size_t slash = m_inputPath.find_last_of('/');
    return slash == std::string::npos ? m_inputPath : m_inputPath.substr(slash + 1);
}

// With folder "out", "a/x.pdf" gives "out/x_signed.pdf", then "b/x.pdf" gives "out/x_1_signed.pdf"
// and a third x "out/x_2_signed.pdf". Only the last extension is dropped, so "v1.2.pdf" keeps
// "v1.2". Each call counts the name as used, so it must be made once per file; the counts stay
// with the object.
std::string PDFSignature::batchOutputName(const std::string& inputPath, const std::string& folder) {
    const size_t slash = inputPath.find_last_of('/');
    std::string base = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.resize(dot);
    int count = 0;
    bool used = false;
    for (UsedName& name : m_usedNames)
        if (name.base == base) {
            count = ++name.count;
            used = true;
        }
    if (!used)
        m_usedNames.push_back({base, 0});
    return folder + "/" + base + (count > 0 ? "_" + std::to_string(count) : std::string()) + "_signed.pdf";
}

int PDFSignature::signFiles(const char* location, const char* reason, const char* outputPath, bool isCardSign) {
    const std::string output = outputPath ? outputPath : "";
    // Before the card is asked for anything: a path that cannot be written costs no PIN.
    if (!m_batchMode) {
        requireWritableOutputFile(output);
        return signSingleFile(location, reason, output, isCardSign);
    }
    requireWritableFolder(output);
    // The names are worked out once and kept, because asking batchOutputName again would give
    // other numbers.
    std::vector<std::string> outputs;
    for (const BatchEntry& entry : m_batch)
        outputs.push_back(batchOutputName(entry.path, output));
    requireOutputsApart(outputs);
    // A trial run over the whole batch, so that a document that cannot be signed stops the job
    // before the card is used or a file is written.
    requireBatchSignable(location, reason);

    // Lives until the function returns and so spans all the signatures of the batch. It gets no
    // reader when an external certificate signs, as the card is not used then.
    BatchSingleSignOn singleSignOn(isCardSign && !m_hasExternCertificate ? &m_card->getReaderContext()->getCalReader()
                                                                         : nullptr);
    int total = 0;
    for (size_t i = 0; i < m_batch.size(); ++i) {
        openDocument(m_batch[i].path);
        // requireBatchSignable follows the pages by the same rule; a change here has to be made
        // there too.
        if (m_batch[i].lastPage) {
            const int pages = getPageCount();
            if (pages > 0)
                m_page = static_cast<unsigned int>(pages);
        }
        // A failure throws and ends the batch; copies written before it stay in the folder.
        total += signSingleFile(location, reason, outputs[i], isCardSign);
    }
    return total;
}

PDFRectangle PDFSignature::visibleRectangle(PDFDoc& doc, unsigned int page) {
    PDFRectangle box;
    // The result is not checked here: placeSignature calls RequireSignablePage first, which has
    // already read this page's crop box.
    doc.getPageCropBox(static_cast<int>(page), box);
    SignaturePlacement placement;
    placeOnPage(placement, box, doc.getPageRotate(static_cast<int>(page)));
    placement.small = m_smallSignature;
    placement.widePage = IsWidePage(doc, page);
    placement.sector = m_sector;
    placement.x = m_x;
    placement.y = m_y;
    const PDFRectangle rectangle = visibleSignatureRectangle(placement);
    // The y coordinate is read back from the placement, so a value changed there carries over to
    // the next document.
    m_y = placement.y;
    return rectangle;
}

PDFRectangle PDFSignature::placeSignature(PDFDoc* doc, const std::string& path, unsigned int page) {
    RequireSignablePage(doc, page, path);
    // An invisible signature gets a default rectangle, but its page must still exist.
    if (!m_visible)
        return PDFRectangle();
    try {
        return visibleRectangle(*doc, page);
    } catch (const CMWException& e) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: the signature cannot be placed on page %u of %s", page,
              path.c_str());
        // Keeps the error code and adds the document's path, which the placement code does not
        // know.
        FailOn(e.GetError(), path);
    }
}

bool PDFSignature::prepareDocument(PDFDoc& doc, const std::string& path, unsigned int page,
                                   const PDFRectangle& rectangle, const char* location, const char* reason,
                                   int language) {
    if (m_attribute1 != nullptr)
        doc.addPRAVAttributes(m_attribute1, m_attribute2);
    // Asked before prepareSignature adds a signature of its own. A file that is already signed
    // must be extended, not rewritten: a rewrite would change the bytes that the earlier
    // signatures cover.
    const bool incremental = doc.isSigned() || doc.isReaderEnabled();
    if (!m_picture.empty())
        doc.addCustomSignatureImage(m_picture.data(), static_cast<unsigned long>(m_picture.size()));
    const bool banner = m_card != nullptr && m_card->getType() == APL_CARDTYPE_VOB;
    const int prepared = doc.prepareSignature(incremental, &rectangle, m_name.c_str(), m_number.c_str(), location,
                                              reason, static_cast<int>(page), m_sector, language, banner);
    if (prepared != pdfSignOk) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: the signature could not be prepared in %s: %d", path.c_str(),
              prepared);
        FailOn(PrepareFailure(prepared), path);
    }
    // The caller has to use this same choice for the bytes to hash and for the save mode, as
    // prepareHash and signClose do through m_incremental.
    return incremental;
}

void PDFSignature::requireOutputsApart(const std::vector<std::string>& outputs) {
    std::vector<std::string> inputs;
    for (const BatchEntry& entry : m_batch)
        inputs.push_back(entry.path);
    // An empty answer means that there is no conflict; otherwise it is the file that would be
    // overwritten, and the error names it.
    const std::string replaced = FileReplacedByBatch(inputs, outputs);
    if (replaced.empty())
        return;
    MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: a signed copy of the batch would replace %s", replaced.c_str());
    FailOn(VELNA_PDF_OUTPUT_REPLACES_INPUT, replaced);
}

void PDFSignature::requireBatchSignable(const char* location, const char* reason) {
    const int language = LanguageIndex();
    // The pages as the batch will take them: a last page, once taken, stays for the files after it.
    unsigned int page = m_page;
    for (const BatchEntry& entry : m_batch) {
        const std::unique_ptr<PDFDoc> doc = OpenWide(entry.path);
        // A broken document keeps the page as it is and is then refused by placeSignature on the
        // next line.
        if (entry.lastPage && doc->isOk() && doc->getNumPages() > 0)
            page = static_cast<unsigned int>(doc->getNumPages());
        const PDFRectangle rectangle = placeSignature(doc.get(), entry.path, page);
        // The preparation is done on a copy in memory that is dropped at the end of each round, so
        // neither m_doc nor the file on disk changes. The card's certificate has not been read
        // yet, so the name and number may still be empty here.
        prepareDocument(*doc, entry.path, page, rectangle, location, reason, language);
    }
}

void PDFSignature::readCardSigner() {
    // The cast gives null both when no card is set and when the card is of a kind without
    // certificates.
    APL_SmartCard* card = dynamic_cast<APL_SmartCard*>(m_card);
    if (card == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: no card with certificates to sign with");
        Fail(VELNA_ERR_CHECK);
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "DEBUG: getCitizenCertificate() This should only be called for Card Signature!");
    // The signer and its chain come from the store of the card that signs, whatever card the
    // current reader holds.
    APL_Certif* signer = card->getCertificates()->getCert(APL_CERTIF_TYPE_SIGNATURE, APL_CERTIF_NOT_ON_CARD);
    m_signerCertificate = signer->getData();
    if (m_signerCertificate.Size() == 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: the card's signature certificate could not be read");
        Fail(VELNA_ERR_NO_CARD);
    }
    const CertifChain chain = certifChainOf(*signer);
    // A batch comes here once per file, and without the clearing the issuers would pile up.
    m_cardChain.clear();
    for (APL_Certif* issuer : chain.issuers)
        m_cardChain.push_back(issuer->getData());
    // A chain with a gap is logged, and signing goes on with the issuers that were found.
    if (chain.brokenAt != nullptr)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "addCardCertificateChain() Couldn't find issuer for cert: %s",
              chain.brokenAt->getLabel());
    // A number given through setPRAVAttributes takes precedence. Once filled in from the
    // certificate, it is kept for the remaining files of a batch.
    if (m_number.empty())
        certificateHolder(m_signerCertificate, m_name, m_number);
}

int PDFSignature::signSingleFile(const char* location, const char* reason, const std::string& outputPath,
                                 bool isCardSign) {
    const int language = LanguageIndex();
    m_outputPath = outputPath;
    // Comes before the signer is read, so a wrong page or position is reported without touching
    // the card.
    const PDFRectangle rectangle = placeSignature(m_doc.get(), m_inputPath, m_page);
    m_widePage = isLandscapeFormat();

    // There are three cases. An external certificate without attributes supplies the holder's name
    // and number, which are cleared if it cannot be read. Otherwise the card supplies the signer
    // when isCardSign is set or there is no external certificate. An external certificate with
    // attributes and no card signing keeps the name and number that the caller set.
    if (m_hasExternCertificate && m_attribute1 == nullptr) {
        if (!certificateHolder(m_externCertificate, m_name, m_number)) {
            m_name.clear();
            m_number.clear();
        }
    } else if (isCardSign || !m_hasExternCertificate) {
        readCardSigner();
    }

    // From here on the document holds a signature in progress: on failure it is dropped (and a
    // single file opened anew, so that the job can be retried).
    try {
        m_incremental = prepareDocument(*m_doc, m_inputPath, m_page, rectangle, location, reason, language);
        prepareHash();
        // The signature stays open: the caller has m_hash signed and passes the result to
        // signClose.
        if (m_hasExternCertificate)
            return 0;
        // signClose may throw as well, a missing time-stamp included, and then the catch below
        // runs too.
        return signClose(m_card->Sign(m_hash, true, true));
    } catch (...) {
        abandonSignature();
        throw;
    }
}

void PDFSignature::prepareHash() {
    unsigned char* bytes = nullptr;
    const unsigned long length = m_doc->getSigByteArray(&bytes, m_incremental);
    // Takes over the malloc buffer before the check, so that it is freed on each way out.
    std::unique_ptr<unsigned char, decltype(&std::free)> toSign(bytes, &std::free);
    if (length == 0 || bytes == nullptr) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: no bytes to sign in %s", m_inputPath.c_str());
        Fail(VELNA_ERR_UNKNOWN);
    }
    const bool external = m_hasExternCertificate;
    if (external)
        m_signerCertificate = m_externCertificate;
    // Releasing the old object also frees its signer info, so m_signerInfo is cleared straight
    // after it.
    m_signedData.reset(PKCS7_new());
    m_signerInfo = nullptr;
    std::vector<CByteArray>& chain = external ? m_externCA : m_cardChain;
    // computeHash_pkcs7 sets m_signerInfo to point into m_signedData, and signClose needs both.
    m_hash = m_signedData ? computeHash_pkcs7(toSign.get(), length, m_signerCertificate, chain, m_signedData.get(),
                                              &m_signerInfo, !external)
                          : CByteArray();
    if (m_hash.Size() == 0) {
        // The card would sign an empty hash: the job fails here instead.
        m_signedData.reset();
        m_signerInfo = nullptr;
        Fail(VELNA_ERR_UNKNOWN);
    }
    // Set last, so signClose accepts a signature only once there is a hash that it can belong to.
    m_signatureStarted = true;
}

void PDFSignature::abandonSignature() {
    m_signatureStarted = false;
    m_signedData.reset();
    m_signerInfo = nullptr;
    m_doc.reset();
    // A single file can be signed again: the document is opened anew.
    if (!m_batchMode && !m_inputPath.empty())
        openDocument(m_inputPath);
}

int PDFSignature::signClose(CByteArray signature) {
    // Calling this too early, or a second time, gives -1 and not an exception.
    if (!m_signatureStarted) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "signClose: Signature not started");
        return -1;
    }
    if (!m_doc) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: no document");
        m_signatureStarted = false;
        m_signedData.reset();
        Fail(VELNA_ERR_UNKNOWN);
    }

    char* hex = nullptr;
    // m_timestamp decides whether the time-stamp authority is asked. On a result of 2, hex stays
    // null.
    const int cms = getSignedData_pkcs7(signature.GetBytes(), static_cast<unsigned int>(signature.Size()), m_signerInfo,
                                        m_timestamp, m_signedData.get(), &hex);
    std::unique_ptr<char, decltype(&std::free)> hexText(hex, &std::free);
    SignedOutputResult saved = signedOutputFailed;
    // Results 0 and 1 both mean a complete signature. A result of 2 ends the test early, so
    // closeSignature is not called with a null text.
    if (cms <= 1 && m_doc->closeSignature(hexText.get()) == pdfSignOk) {
        const PDFWriteMode mode = m_incremental ? writeForceIncremental : writeForceRewrite;
        PDFDoc& doc = *m_doc;
        // The document is written to the path that saveThroughTemporaryFile passes in, not
        // straight to m_outputPath.
        saved = saveThroughTemporaryFile(m_outputPath, [&doc, mode](const std::string& path) {
            return doc.saveAs(utilStringWiden(path).c_str(), mode);
        });
    } else {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "signClose: the signature could not be written into %s", m_inputPath.c_str());
    }

    // The state is cleared before any error is thrown, so a failed close cannot be repeated with
    // the same signature.
    m_signatureStarted = false;
    m_signedData.reset();
    m_signerInfo = nullptr;
    m_doc.reset();
    m_outputPath.clear();

    // Errors in saving are reported ahead of a missing time-stamp.
    if (saved == signedOutputAccessDenied)
        Fail(VELNA_PERMISSION_DENIED);
    if (saved != signedOutputOk)
        Fail(VELNA_ERR_UNKNOWN);
    // By now the signed file has been written, without a time-stamp; the error tells the caller
    // about that and does not mean that there is no output.
    if (cms == 1)
        Fail(VELNA_TIMESTAMP_ERROR);
    return 0;
}

}  // namespace Velna
