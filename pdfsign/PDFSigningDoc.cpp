/*
 * Opens a PDF through poppler and takes it through signing. prepareSignature() adds the field and
 * finds the byte range by a trial save, getSigByteArray() returns the bytes to be signed,
 * closeSignature() fills the placeholder, and saveAs() writes the result. These calls belong in
 * that order, since they hand on the placeholder's offset, the file length and the progress made
 * through one shared signing state. The trial, the bytes to be signed and the final file all come
 * from the same writer, and a signed save is accepted only if its layout matches the byte range.
 */
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/Diagnostics.h"

#include "pdfsign/ByteSink.h"
#include "pdfsign/DocumentIntegrity.h"
#include "pdfsign/OutStreams.h"
#include "pdfsign/OutputFile.h"
#include "pdfsign/ReadBack.h"
#include "pdfsign/SignatureAppearance.h"
#include "pdfsign/SignatureField.h"
#include "pdfsign/SigningState.h"
#include "pdfsign/SigningWriter.h"
#include "pdfsign/SourceFile.h"
#include "pdfsign/TextConversion.h"

#include "pdfsign/PopplerObjects.h"

#include <Error.h>
#include <PDFDoc.h>
#include <XRef.h>
#include <goo/GooString.h>
#include <goo/gfile.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <unistd.h>

namespace Velna {

using namespace pdfsign;

// The order of the members matters: they are destroyed in reverse, so the document goes before the
// file it reads. The document also holds a callback that points to this struct, so the struct must
// stay at one address.
struct PDFDoc::Impl {
    std::string fileName;
    std::unique_ptr<SourceFile> source;
    std::unique_ptr<GooFile> file;  // read by poppler; outlives the document
    std::unique_ptr<::PDFDoc> doc;
    int errorCode = pdfOpenFailed;
    bool xrefRebuilt = false;

    // The picture and the two attributes are borrowed, not copied: the caller's memory must stay
    // valid at least until prepareSignature() has read them.
    const unsigned char* customImage = nullptr;
    size_t customImageLength = 0;
    const char* attribute1 = nullptr;
    const char* attribute2 = nullptr;
    unsigned int signedVersionLen = 0;
    SigningState state;

    void open(const char* ownerPassword, const char* userPassword);
    bool ok() const { return doc && doc->isOk(); }
    SigningWriter writer() { return SigningWriter(*doc, *source, fileName, state); }
    // The trial save uses the mode chosen in prepareSignature(), because the layout differs
    // between an appended update and a full rewrite.
    PDFWriteMode signingMode() const { return state.incremental ? writeForceIncremental : writeForceRewrite; }
    void setByteRange(int64_t contentsOffset, int64_t fileLength);
    int refusal(PDFWriteMode mode);
    int damaged(const std::string& fault);
    int save(ByteSink& sink, PDFWriteMode mode);
    int saveToFile(const std::string& name, PDFWriteMode mode, bool wide);
};

void PDFDoc::Impl::open(const char* ownerPassword, const char* userPassword) {
    int failure = 0;
    source = SourceFile::open(fileName, failure);
    if (!source) {
        error(errIO, -1, "Couldn't open file '{0:s}': {1:s}.", fileName.c_str(), std::strerror(failure));
        errorCode = pdfOpenFailed;
        return;
    }
    // poppler reads the same open file as we do, through a descriptor of its own.
    const int fd = fcntl(source->descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error(errIO, -1, "Couldn't open file '{0:s}': {1:s}.", fileName.c_str(), std::strerror(errno));
        errorCode = pdfOpenFailed;
        return;
    }
    file = GooFile::open(fd);
    std::optional<GooString> owner, user;
    // A null password means that none was given; an empty one is still handed on as a password.
    if (ownerPassword) {
        owner.emplace(ownerPassword);
    }
    if (userPassword) {
        user.emplace(userPassword);
    }
    // The document takes ownership of the stream, so it is not freed here. The callback notes that
    // poppler had to rebuild the cross-reference table, which later rules out an incremental
    // signature.
    auto* stream = new FileStream(file.get(), 0, false, source->size(), Object(objNull));
    doc = std::make_unique<::PDFDoc>(stream, owner, user, nullptr, [this] { xrefRebuilt = true; });
    errorCode = doc->getErrorCode();
}

PDFDoc::PDFDoc(const wchar_t* fileName, int fileNameLen, const char* ownerPassword, const char* userPassword)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->fileName = utf32ToUtf8(fileName, fileName && fileNameLen > 0 ? static_cast<size_t>(fileNameLen) : 0);
    m_impl->open(ownerPassword, userPassword);
}

PDFDoc::PDFDoc(const char* fileName, const char* ownerPassword, const char* userPassword)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->fileName = fileName ? fileName : "";
    m_impl->open(ownerPassword, userPassword);
}

PDFDoc::~PDFDoc() = default;

bool PDFDoc::isOk() const { return m_impl->ok(); }

int PDFDoc::getErrorCode() const { return m_impl->errorCode; }

const std::string& PDFDoc::getFileName() const { return m_impl->fileName; }

int64_t PDFDoc::getFileSize() const { return m_impl->source ? m_impl->source->size() : 0; }

bool PDFDoc::isEncrypted() const { return m_impl->ok() && m_impl->doc->isEncrypted(); }

int PDFDoc::getNumPages() { return m_impl->ok() ? m_impl->doc->getNumPages() : 0; }

namespace {

// A page's box as poppler settled it (normalised, the crop box clipped to the media box).
bool pageBox(::PDFDoc& doc, int page, const ::PDFRectangle* (Page::*which)() const, PDFRectangle& box) {
    // Pages count from 1. On failure the box is left as it was, so the caller has to check the
    // result.
    if (page < 1 || page > doc.getNumPages()) {
        return false;
    }
    Page* p = doc.getPage(page);
    if (!p) {
        return false;
    }
    const ::PDFRectangle* settled = (p->*which)();
    box = PDFRectangle{settled->x1, settled->y1, settled->x2, settled->y2};
    return true;
}

}  // namespace

bool PDFDoc::getPageCropBox(int page, PDFRectangle& box) {
    return m_impl->ok() && pageBox(*m_impl->doc, page, &Page::getCropBox, box);
}

// A page that does not exist also gives 0, the same as a page that is not rotated.
int PDFDoc::getPageRotate(int page) {
    if (!m_impl->ok() || page < 1 || page > m_impl->doc->getNumPages()) {
        return 0;
    }
    Page* p = m_impl->doc->getPage(page);
    return p ? p->getRotate() : 0;
}

void PDFDoc::addPRAVAttributes(const char* attribute1, const char* attribute2) {
    m_impl->attribute1 = attribute1;
    m_impl->attribute2 = attribute2;
}

bool PDFDoc::isSigned() { return m_impl->ok() && formIsSigned(*m_impl->doc->getXRef()); }

bool PDFDoc::isReaderEnabled() { return m_impl->ok() && hasUsageRights(*m_impl->doc->getXRef()); }

// Passing null removes a picture set earlier.
void PDFDoc::addCustomSignatureImage(unsigned char* image, unsigned long length) {
    m_impl->customImage = image;
    m_impl->customImageLength = image ? length : 0;
}

// Enters the two signed ranges around the placeholder and remembers the layout they stand for. If
// the placeholder started at 5000, were 1000 bytes long and the file had 9000 bytes, the entry
// would be [0 5000 6000 3000]: bytes 0 to 4999 and 6000 to 8999 are signed.
void PDFDoc::Impl::setByteRange(int64_t contentsOffset, int64_t fileLength) {
    const int64_t afterHole = contentsOffset + kSignatureHoleSize;
    char spelled[128];
    // This text is only measured, not written. It has to match ObjectWriter's spelling of the
    // entry character for character, including the space after each number, or the padding comes
    // out wrong.
    const int length = std::snprintf(spelled, sizeof spelled, "/ByteRange [0 %lld %lld %lld ] ",
                                     static_cast<long long>(contentsOffset), static_cast<long long>(afterHole),
                                     static_cast<long long>(fileLength - afterHole));
    XRef* xref = doc->getXRef();
    Array* range = new Array(xref);
    range->add(Object(0));
    for (int64_t value : {contentsOffset, afterHole, fileLength - afterHole}) {
        range->add(value <= INT32_MAX ? Object(static_cast<int>(value)) : Object(static_cast<long long>(value)));
    }
    // Setting the key again replaces the old value, so a corrected range does not leave a second
    // entry behind.
    state.sigDict.dictSet("ByteRange", Object(range));
    // The entry and the spaces after it always take 100 bytes, whatever the numbers.
    state.padding = 100 - length;
    // Marks the dictionary as changed, so that an incremental save includes it.
    xref->setModifiedObject(&state.sigDict, state.sigRef);
    state.contentsOffset = contentsOffset;
    state.fileLength = fileLength;
    state.byteRangeSet = true;
}

int PDFDoc::Impl::damaged(const std::string& fault) {
    error(errInternal, -1, "prepareSignature: '{0:s}' is damaged ({1:s}), so a signed copy would lose content",
          fileName.c_str(), fault.c_str());
    return pdfSignDamaged;
}

int PDFDoc::prepareSignature(bool incremental, const PDFRectangle* location, const char* name, const char* civilNumber,
                             const char* locationText, const char* reason, int page, int sector, int language,
                             bool nationalCardBanner) {
    Impl& d = *m_impl;
    // The checks down to the picture come before the signing state is touched, so a refusal there
    // leaves an earlier preparation as it was.
    if (!d.ok()) {
        error(errInternal, -1, "prepareSignature: the document did not load");
        return pdfSignNotOpen;
    }
    if (d.doc->isEncrypted()) {
        error(errInternal, -1, "prepareSignature: encrypted documents cannot be signed");
        return pdfSignEncrypted;
    }
    std::string fault;
    if (!loadsWhole(*d.doc, d.xrefRebuilt, fault)) {
        return d.damaged(fault);
    }
    // An incremental update builds on the file's own cross-reference table, which is unusable if
    // poppler had to rebuild it. A full rewrite writes a new table and may go on.
    if (incremental && d.xrefRebuilt) {
        error(errInternal, -1,
              "prepareSignature: the cross-reference table of '{0:s}' is damaged, so it cannot be updated "
              "incrementally",
              d.fileName.c_str());
        return pdfSignDamaged;
    }
    Page* pageObject = page >= 1 && page <= d.doc->getNumPages() ? d.doc->getPage(page) : nullptr;
    if (!pageObject) {
        error(errInternal, -1, "prepareSignature: page {0:d} does not exist", page);
        return pdfSignBadPage;
    }

    std::string pictureFault;
    // The picture is checked only if it will be drawn; an invisible signature is not refused
    // because of it.
    if (location && isVisible(*location) && d.customImage &&
        !customPictureUsable(d.customImage, d.customImageLength, pictureFault)) {
        error(errInternal, -1, "prepareSignature: the signature picture cannot be used: {0:s}", pictureFault.c_str());
        return pdfSignBadImage;
    }

    // From here on saveAs() refuses the document until closeSignature() succeeds, also when a
    // later step in this method fails. The padding must be 0 because the trial save runs without
    // the /ByteRange entry.
    d.state.signatureMode = true;
    d.state.incremental = incremental;
    d.state.byteRangeSet = false;
    d.state.closed = false;
    d.state.padding = 0;

    SignatureFieldRequest request;
    if (location) {
        request.rect = *location;
    }
    request.signer = SignerRecord{name, civilNumber, d.attribute1, d.attribute2};
    request.pageRef = pageObject->getRef();
    request.location = locationText;
    request.reason = reason;
    request.page = page;
    request.sector = sector;
    request.image = d.customImage;
    request.imageLength = d.customImageLength;
    request.language = language;
    request.nationalCardBanner = nationalCardBanner;
    // The time recorded is that of the preparation, not of the closing or the save.
    request.when = std::time(nullptr);
    if (!addSignatureField(*d.doc, d.state, request)) {
        return pdfSignDamaged;
    }

    // Trial save: where the writer puts the placeholder, and how long the file is without the
    // /ByteRange entry, which then adds exactly 100 bytes.
    CountingSink trial;
    const WriteOutcome outcome = d.writer().save(trial, d.signingMode());
    if (outcome.result == pdfSaveDamaged) {
        return d.damaged("a stream runs past the end of the file");
    }
    if (outcome.result != pdfSaveOk || outcome.contentsOffset < 0) {
        error(errInternal, -1, "prepareSignature: can't find signature offset. Aborting signature!");
        return pdfSignNoPlaceholder;
    }
    // The trial's offset is taken over as it stands; only the length grows, by the fixed 100 bytes
    // of the entry and its padding. A trial length of 8900 gives a file length of 9000.
    d.setByteRange(outcome.contentsOffset, outcome.length + 100);
    return pdfSignOk;
}

// Saves the document into memory without the placeholder and hands the buffer over to the caller.
// On failure it returns 0 and, if a pointer was given, leaves it null.
unsigned long PDFDoc::getSigByteArray(unsigned char** bytes, bool incremental) {
    Impl& d = *m_impl;
    if (bytes) {
        *bytes = nullptr;
    }
    if (!bytes || !d.ok() || !d.state.byteRangeSet) {
        error(errInternal, -1, "getSigByteArray: no signature was prepared");
        return 0;
    }
    // The final saveAs() has to use the matching mode, since a file with another layout is refused
    // there.
    const PDFWriteMode mode = incremental ? writeForceIncremental : writeForceRewrite;
    // The trial save's estimate of the length is off when an offset written after the signature
    // gains a digit; the byte range is then corrected from the real layout and the save repeated.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The last argument is the expected number of bytes kept: a file of 9000 bytes with a
        // placeholder of 1000 would keep 8000. The lower bound of 0 prevents a negative number
        // from turning into a huge size.
        HoleSkippingSink sink(d.state.contentsOffset, kSignatureHoleSize,
                              static_cast<size_t>(std::max<int64_t>(d.state.fileLength - kSignatureHoleSize, 0)));
        const WriteOutcome outcome = d.writer().save(sink, mode);
        if (outcome.result != pdfSaveOk) {
            error(errInternal, -1, "getSigByteArray: saving the document failed ({0:d})", outcome.result);
            return 0;
        }
        if (outcome.contentsOffset < 0) {
            error(errInternal, -1, "getSigByteArray: can't find signature offset");
            return 0;
        }
        // The byte range is itself part of the signed bytes, so they are handed out only when the
        // save came out exactly as the range inside it says.
        if (outcome.contentsOffset == d.state.contentsOffset && outcome.length == d.state.fileLength) {
            const unsigned long length = sink.keptSize();
            *bytes = sink.release();
            return length;
        }
        // No 100 bytes are added this time, because this save already contained the entry and its
        // padding.
        d.setByteRange(outcome.contentsOffset, outcome.length);
    }
    error(errInternal, -1, "getSigByteArray: the layout of the signed file does not settle");
    return 0;
}

// Turns the hexadecimal signature into bytes and puts them into the signature dictionary. The
// document counts as closed only after every digit was accepted; a null, overlong or
// non-hexadecimal signature reopens it. It may be called again, and the later signature then
// replaces the earlier one.
int PDFDoc::closeSignature(const char* signatureHex) {
    Impl& d = *m_impl;
    if (!signatureHex) {
        error(errInternal, -1, "closeSignature(): Signature object is NULL!");
        d.state.closed = false;
        return pdfSignNullSignature;
    }
    if (!d.state.byteRangeSet) {
        error(errInternal, -1, "closeSignature(): no signature was prepared");
        return pdfSignNotPrepared;
    }
    const size_t length = std::strlen(signatureHex);
    if (length > static_cast<size_t>(kSignaturePlaceholderDigits)) {
        error(errInternal, -1, "Signature length is greater than allocated buffer!");
        d.state.closed = false;
        return pdfSignTooLong;
    }
    std::string digits(signatureHex, length);
    // A shorter signature is filled up with zeros to the full placeholder. The hex string thus
    // keeps its size, and the offsets already signed stay true.
    digits.resize(static_cast<size_t>(kSignaturePlaceholderDigits), '0');
    std::string bytes(digits.size() / 2, '\0');
    for (size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        int nibble;
        if (c >= '0' && c <= '9') {
            nibble = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            nibble = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            nibble = c - 'A' + 10;
        } else {
            error(errInternal, -1, "closeSignature(): the signature is not hexadecimal text");
            d.state.closed = false;
            return pdfSignNotHexadecimal;
        }
        // Even positions supply the high half of a byte and odd ones the low half: "4F" gives 40,
        // then 4F.
        bytes[i / 2] = static_cast<char>(bytes[i / 2] | (i % 2 == 0 ? nibble << 4 : nibble));
    }
    d.state.sigDict.dictSet("Contents", Object(objHexString, new GooString(bytes)));
    // Without this mark an incremental save could leave out the new contents.
    d.doc->getXRef()->setModifiedObject(&d.state.sigDict, d.state.sigRef);
    d.state.closed = true;
    return pdfSignOk;
}

std::optional<std::string> PDFDoc::getOccupiedSectors(int page) {
    return m_impl->ok() ? occupiedSectors(*m_impl->doc, page) : std::nullopt;
}

std::vector<int64_t> PDFDoc::getByteRange() {
    return m_impl->ok() ? firstSignatureByteRange(*m_impl->doc->getXRef()) : std::vector<int64_t>();
}

int PDFDoc::getSignatureContents(unsigned char** contents) {
    if (!contents) {
        return 0;
    }
    *contents = nullptr;
    const std::optional<std::string> bytes =
        m_impl->ok() ? firstSignatureContents(*m_impl->doc->getXRef()) : std::nullopt;
    // A missing and an empty signature both give 0 and a null pointer. Otherwise the caller gets a
    // copy of its own, to be released with free().
    if (!bytes || bytes->empty()) {
        return 0;
    }
    *contents = static_cast<unsigned char*>(reallocOrExit(nullptr, bytes->size()));
    std::memcpy(*contents, bytes->data(), bytes->size());
    return static_cast<int>(bytes->size());
}

unsigned int PDFDoc::getSignedVersionLen() const { return m_impl->signedVersionLen; }

// Why a save may not even start: an encrypted document that would change, or a document whose
// signature was prepared but is not complete, which must never be saved as if it were signed.
int PDFDoc::Impl::refusal(PDFWriteMode mode) {
    if (!ok()) {
        return pdfSaveOpenFailed;
    }
    // An encrypted document passes only in standard mode and with nothing modified.
    if (doc->isEncrypted() && (mode != writeStandard || writer().isModified())) {
        return pdfSaveEncrypted;
    }
    if (state.signatureMode && !(state.byteRangeSet && state.closed)) {
        error(errInternal, -1, "The signature is not complete; the document is not saved");
        return pdfSaveSignatureIncomplete;
    }
    return pdfSaveOk;
}

int PDFDoc::Impl::save(ByteSink& sink, PDFWriteMode mode) {
    const WriteOutcome outcome = writer().save(sink, mode);
    if (outcome.result != pdfSaveOk) {
        return outcome.result;
    }
    // The signature covers fixed offsets, so a placeholder that moved or a file of another length
    // would make it invalid. The comparison can only follow the writing: a named file is then
    // discarded before it replaces anything, whereas an OutStream has already received the bytes
    // and its owner must heed the result.
    if (state.signatureMode && (outcome.contentsOffset != state.contentsOffset || outcome.length != state.fileLength)) {
        error(errInternal, -1, "The saved file does not match the signature's byte range; the document is not saved");
        return pdfSaveSignatureIncomplete;
    }
    return pdfSaveOk;
}

int PDFDoc::Impl::saveToFile(const std::string& name, PDFWriteMode mode, bool wide) {
    const int refused = refusal(mode);
    if (refused != pdfSaveOk) {
        return refused;
    }
    // The wide flag also decides whether a denied access gets its own result code; for narrow
    // names it is reported as a plain open failure.
    const int result = writeFileReplacing(name, wide, [&](ByteSink& sink) { return save(sink, mode); });
    if ((result == pdfSaveOpenFailed || result == pdfSaveAccessDenied) && wide) {
        diagnostic("%s", name.c_str());
    }
    return result;
}

int PDFDoc::saveAs(const wchar_t* fileName, PDFWriteMode mode) {
    const std::string name = utf32ToUtf8(fileName, fileName ? std::wcslen(fileName) : 0);
    return m_impl->saveToFile(name, mode, true);
}

int PDFDoc::saveAs(const char* fileName, PDFWriteMode mode) {
    return m_impl->saveToFile(fileName ? fileName : "", mode, false);
}

int PDFDoc::saveAs(OutStream* out, PDFWriteMode mode) {
    const int refused = m_impl->refusal(mode);
    if (refused != pdfSaveOk || !out) {
        // A null stream gives the open failure whatever the other reason for refusing may be.
        return out ? refused : pdfSaveOpenFailed;
    }
    OutStreamSink sink(*out);
    return m_impl->save(sink, mode);
}

int PDFDoc::saveWithoutChangesAs(const char* fileName) {
    // An open document is enough here: refusal() is not asked, so an encrypted document or one
    // with an unfinished signature can still be copied.
    if (!m_impl->ok()) {
        return pdfSaveOpenFailed;
    }
    return writeFileReplacing(fileName ? fileName : "", false,
                              [&](ByteSink& sink) { return m_impl->writer().copyInput(sink).result; });
}

int PDFDoc::saveWithoutChangesAs(OutStream* out) {
    if (!m_impl->ok() || !out) {
        return pdfSaveOpenFailed;
    }
    OutStreamSink sink(*out);
    return m_impl->writer().copyInput(sink).result;
}

}  // namespace Velna
