// Signing documents with the card: the PDF signing job the caller fills, and the card's PDF and
// XAdES operations, which hand the work to the application layer.
#include "eidlib/SdkBytes.h"
#include "eidlib/SdkInternal.h"

#include "applayer/card/EIDCard.h"
#include "applayer/signing/OutputPath.h"
#include "applayer/signing/PDFSignature.h"

#include <memory>

namespace Velna {

namespace {

// The void pointer must hold exactly an APL_EIDCard*: the cast checks nothing, and a pointer
// stored as another class of the hierarchy would give a wrong address.
APL_EIDCard& Card(void* impl) { return *static_cast<APL_EIDCard*>(impl); }

// The job's own operations take no lock; they only translate what the application layer raises.
template <class Work>
auto OnJob(PDFSignature* job, Work&& work) -> decltype(work(*job)) {
    // The spelled-out return type hands back just what the work returns, void included; a plain
    // lambda would turn a reference into a copy.
    return sdk::WithSdkExceptions([&]() -> decltype(work(*job)) { return work(*job); });
}

using tXadesContainer = CByteArray& (APL_Card::*)(const char**, unsigned int, const char*);
using tXadesEach = void (APL_Card::*)(const char**, unsigned int, const char*);

// Nothing to sign: refused before the card is asked for anything.
void RequireFiles(const char* output, const char** paths, unsigned int count) {
    // Only null is caught here; an empty output text passes and is left to the writability check
    // that follows in both helpers.
    if (output == nullptr || paths == nullptr || count == 0)
        throw QUARN_Exception(VELNA_ERR_CHECK);
    for (unsigned int i = 0; i < count; i++) {
        // One null entry refuses the whole call: with count 3 and the last path null, the throw
        // comes at i = 2, before any of the three is signed. count must not exceed the array's
        // length, which cannot be checked.
        if (paths[i] == nullptr)
            throw QUARN_Exception(VELNA_ERR_CHECK);
    }
}

}  // namespace

// The job is built inside the translation, so a failure in its constructor reaches the caller as
// an SDK exception. The destructor does not run then, and m_impl has nothing to free.
QUARN_PDFSignature::QUARN_PDFSignature() : m_impl(sdk::WithSdkExceptions([] { return new PDFSignature(); })) {}

QUARN_PDFSignature::QUARN_PDFSignature(const char* input_path)
    : m_impl(sdk::WithSdkExceptions([&] { return new PDFSignature(input_path); })) {}

// This object is the job's only owner: getPdfSignature lends the pointer, and copying is private,
// so the job is deleted once.
QUARN_PDFSignature::~QUARN_PDFSignature() { delete m_impl; }

void QUARN_PDFSignature::setFileSigning(const char* input_path) {
    OnJob(m_impl, [&](PDFSignature& job) { job.setFile(input_path); });
}

void QUARN_PDFSignature::addToBatchSigning(const char* input_path) { addToBatchSigning(input_path, false); }

void QUARN_PDFSignature::addToBatchSigning(const char* input_path, bool last_page) {
    OnJob(m_impl, [&](PDFSignature& job) { job.batchAddFile(input_path, last_page); });
}

bool QUARN_PDFSignature::isLandscapeFormat() {
    return OnJob(m_impl, [](PDFSignature& job) { return job.isLandscapeFormat(); });
}

void QUARN_PDFSignature::enableTimestamp() {
    OnJob(m_impl, [](PDFSignature& job) { job.enableTimestamp(); });
}

void QUARN_PDFSignature::enableSmallSignatureFormat() {
    OnJob(m_impl, [](PDFSignature& job) { job.enableSmallSignature(); });
}

void QUARN_PDFSignature::setCustomImage(unsigned char* image_data, unsigned long image_length) {
    // A null picture forces the length to 0, whatever the caller passed, so the job never gets a
    // length without bytes behind it.
    OnJob(m_impl, [&](PDFSignature& job) { job.setCustomImage(image_data, image_data != nullptr ? image_length : 0); });
}

void QUARN_PDFSignature::setCustomImage(const QUARN_ByteArray& image_data) {
    // This copy lives only until the call returns, long enough because the job takes its own copy
    // of the bytes.
    CByteArray image = sdk::CopyIn(image_data);
    OnJob(m_impl, [&](PDFSignature& job) { job.setCustomImage(image.GetBytes(), image.Size()); });
}

const char* QUARN_PDFSignature::getOccupiedSectors(int page) {
    // Pages count from 1, so 0 and negative numbers stop here; a page past the end is for the job
    // to answer.
    if (page < 1)
        throw QUARN_ExParamRange();
    return OnJob(m_impl, [&](PDFSignature& job) { return job.getOccupiedSectors(page); });
}

int QUARN_PDFSignature::getPageCount() {
    return OnJob(m_impl, [](PDFSignature& job) { return job.getPageCount(); });
}

int QUARN_PDFSignature::getOtherPageCount(const char* input_path) {
    return OnJob(m_impl, [&](PDFSignature& job) { return job.getOtherPageCount(input_path); });
}

PDFSignature* QUARN_PDFSignature::getPdfSignature() { return m_impl; }

int QUARN_EIDCard::SignPDF(QUARN_PDFSignature& sig_handler, int page, int page_sector, bool /*is_landscape*/,
                           const char* location, const char* reason, const char* outfile_path) {
    PDFSignature* job = sig_handler.getPdfSignature();
    return QUARN_ObjectAccess::frame(*this, [&] {
        // Either number being 0 skips setVisible and leaves the job's position as it was: page 2
        // with sector 0 places nothing. Position and signature are handled in one frame, so the
        // position is set just before the card signs.
        if (page != 0 && page_sector != 0)
            job->setVisible(static_cast<unsigned int>(page), page_sector);
        return Card(m_impl).SignPDF(job, location, reason, outfile_path);
    });
}

int QUARN_EIDCard::SignPDF(QUARN_PDFSignature& sig_handler, int page, double coord_x, double coord_y,
                           const char* location, const char* reason, const char* outfile_path) {
    PDFSignature* job = sig_handler.getPdfSignature();
    return QUARN_ObjectAccess::frame(*this, [&] {
        // Unlike the sector form, 0 is a real position here: (0, 0) is placed, while (-1, 0.5)
        // leaves the job's position untouched, as does a NaN, which fails the comparison.
        if (coord_x >= 0 && coord_y >= 0)
            job->setVisibleCoordinates(static_cast<unsigned int>(page), coord_x, coord_y);
        return Card(m_impl).SignPDF(job, location, reason, outfile_path);
    });
}

namespace {

// One signature over the files in one container; the signature document the application layer
// hands over is copied out and freed.
QUARN_ByteArray SignContainer(QUARN_EIDCard& card, void* impl, tXadesContainer sign, const char* output,
                              const char** paths, unsigned int count) {
    // Arguments first, then the output, both before the card's frame is entered: a call that
    // cannot succeed ends before any PIN is asked.
    RequireFiles(output, paths, count);
    // This check belongs to the application layer and runs outside the frame, so its exceptions
    // need a translation of their own.
    sdk::WithSdkExceptions([&] { requireWritableOutputFile(output); });
    return sdk::CopyOut(QUARN_ObjectAccess::frame(card, [&] {
        // The operation returns a reference to a document that the caller must delete, so its
        // address goes straight into a unique_ptr, which frees it even if the copy below throws.
        // The application layer takes the output last, where the public methods take it first.
        std::unique_ptr<CByteArray> document(&(Card(impl).*sign)(paths, count, output));
        // The copy is complete before the unique_ptr frees the original on leaving the lambda;
        // CopyOut then works on that copy after the frame has ended.
        return CByteArray(*document);
    }));
}

void SignEach(QUARN_EIDCard& card, void* impl, tXadesEach sign, const char* outputDir, const char** paths,
              unsigned int count) {
    // Same order of checks as for one container, but the output must be a folder here, and no
    // signature document comes back.
    RequireFiles(outputDir, paths, count);
    sdk::WithSdkExceptions([&] { requireWritableFolder(outputDir); });
    QUARN_ObjectAccess::frame(card, [&] { (Card(impl).*sign)(paths, count, outputDir); });
}

}  // namespace

// The three container forms differ only in the member pointer they pass. m_impl is protected, so
// the free helper gets it as an argument.
QUARN_ByteArray QUARN_EIDCard::SignXades(const char* output_path, const char** paths, unsigned int n_paths) {
    return SignContainer(*this, m_impl, &APL_Card::SignXades, output_path, paths, n_paths);
}

QUARN_ByteArray QUARN_EIDCard::SignXadesT(const char* output_path, const char** paths, unsigned int n_paths) {
    return SignContainer(*this, m_impl, &APL_Card::SignXadesT, output_path, paths, n_paths);
}

QUARN_ByteArray QUARN_EIDCard::SignXadesA(const char* output_path, const char** paths, unsigned int n_paths) {
    return SignContainer(*this, m_impl, &APL_Card::SignXadesA, output_path, paths, n_paths);
}

// The per-file forms share SignEach in the same way, each choosing its application-layer operation
// by member pointer.
void QUARN_EIDCard::SignXadesIndividual(const char* output_dir, const char** paths, unsigned int n_paths) {
    SignEach(*this, m_impl, &APL_Card::SignXadesIndividual, output_dir, paths, n_paths);
}

void QUARN_EIDCard::SignXadesTIndividual(const char* output_dir, const char** paths, unsigned int n_paths) {
    SignEach(*this, m_impl, &APL_Card::SignXadesTIndividual, output_dir, paths, n_paths);
}

void QUARN_EIDCard::SignXadesAIndividual(const char* output_dir, const char** paths, unsigned int n_paths) {
    SignEach(*this, m_impl, &APL_Card::SignXadesAIndividual, output_dir, paths, n_paths);
}

}  // namespace Velna
