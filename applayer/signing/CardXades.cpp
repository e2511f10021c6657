// The card object's XAdES entry points: one signature over several files in one container, or one
// signature and container per file with the PIN asked once for the batch.
#include "applayer/signing/AsicContainer.h"
#include "applayer/signing/BatchSingleSignOn.h"
#include "applayer/card/Card.h"
#include "applayer/card/ReaderContext.h"
#include "applayer/util/Utils.h"
#include "applayer/signing/XadesSignature.h"
#include "applayer/signing/XmlSecurityInit.h"
#include "cardlayer/Reader.h"
#include "common/Log.h"
#include "common/MWException.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velna {

namespace {

// Basic switches on nothing in the signer, T the time stamp and A the archive form.
enum class XadesLevel { Basic, T, A };

// Checks the whole list before anything is signed, so that a missing file late in a batch stops it
// before the first container. An empty list or a null element is refused in the same way.
std::vector<std::string> CheckedPaths(const char** paths, unsigned int nPaths) {
    if (paths == nullptr || nPaths == 0)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    std::vector<std::string> files;
    for (unsigned int i = 0; i < nPaths; i++) {
        if (paths[i] == nullptr || !fileExists(paths[i])) {
            MWLOG(LEV_ERROR, MOD_APPLAYER, "XAdES signature: the file %s does not exist", paths[i] ? paths[i] : "");
            throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
        }
        files.push_back(paths[i]);
    }
    return files;
}

// The XAdES signer over what the container stores.
class ContainerXadesSigner : public AsicSigner {
public:
    // Keeps references only: the signer and the names must outlive this object, as they do in
    // SignIntoContainer.
    ContainerXadesSigner(XadesSignature& signer, const std::vector<std::string>& entryNames)
        : m_signer(signer), m_entryNames(entryNames) {}
    void storedBytes(const unsigned char* data, size_t length) noexcept override {
        m_signer.archiveBytes(data, length);
    }
    CByteArray sign(const std::vector<CByteArray>& digests) override {
        // The digests and the entry names are matched by position, both in the order of the files.
        return m_signer.SignDigests(digests, m_entryNames);
    }

private:
    XadesSignature& m_signer;
    const std::vector<std::string>& m_entryNames;
};

// The container is written in one pass: each file is read once, stored and hashed, and the card
// signs once every file was stored, over the bytes stored.
void SignIntoContainer(APL_Card* card, XadesLevel level, const std::vector<std::string>& files,
                       const std::string& output, CByteArray* signatureOut) {
    // Declared first and so destroyed last, after the signer that works with the XML libraries.
    XmlSecurityScope xmlLibraries;
    XadesSignature signer(card);
    if (level == XadesLevel::T)
        signer.enableTimestamp();
    if (level == XadesLevel::A)
        signer.enableArchive();
    // The same names go to the signer and to the container, so that what the signature refers to
    // matches the entries stored.
    const std::vector<std::string> names = asicEntryNames(files);
    ContainerXadesSigner containerSigner(signer, names);
    CByteArray signature;
    // False means that the container could not be written and becomes an exception here; one
    // thrown while signing passes through unchanged.
    if (!WriteSignedContainer(containerSigner, files, names, output.c_str(), &signature))
        throw CMWException(VELNA_FILE_NOT_OPENED, __FILE__, __LINE__);
    // Copied only after the container is complete, so a failure leaves the caller's array as it
    // was.
    if (signatureOut != nullptr)
        *signatureOut = signature;
}

// The returned reference is to an array on the heap that is released to the caller. Until then the
// unique_ptr holds it, so that it is freed when signing throws.
CByteArray& SignAll(APL_Card* card, XadesLevel level, const char** paths, unsigned int nPaths, const char* outputPath) {
    const std::vector<std::string> files = CheckedPaths(paths, nPaths);
    if (outputPath == nullptr || *outputPath == '\0')
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    std::unique_ptr<CByteArray> signature(new CByteArray());
    SignIntoContainer(card, level, files, outputPath, signature.get());
    return *signature.release();
}

// folder/name.asics, the name being the file name with its last "." turned into "_"; a name that
// an earlier file of the batch was given gets a number, so that no container replaces another.
std::string ContainerPath(const std::string& folder, const std::string& file, std::set<std::string>& given) {
    std::unique_ptr<char, decltype(&std::free)> fileName(getFileNameFromPath(file.c_str()), &std::free);
    std::string name = fileName ? fileName.get() : "";
    const size_t dot = name.rfind('.');
    // "report.pdf" gives "report_pdf.asics" and "a.tar.gz" gives "a.tar_gz.asics". Keeping the
    // extension in the name holds "a.pdf" and "a.txt" apart.
    if (dot != std::string::npos && (dot == 0 || name[dot - 1] != '/'))
        name[dot] = '_';
    std::string path = folder + "/" + name + ".asics";
    // A second "report.pdf" from another folder becomes "report_pdf_1.asics". Only the paths of
    // this batch are compared: a container already on disk under the name is replaced.
    for (unsigned long n = 1; given.count(path) > 0; n++)
        path = folder + "/" + name + "_" + std::to_string(n) + ".asics";
    given.insert(path);
    return path;
}

void SignEach(APL_Card* card, CReader& reader, XadesLevel level, const char** paths, unsigned int nPaths,
              const char* outputDir) {
    const std::vector<std::string> files = CheckedPaths(paths, nPaths);
    if (outputDir == nullptr || *outputDir == '\0')
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    // Made after the arguments were checked, so a refused call does not touch single sign-on. Its
    // destructor ends it also when a signature throws.
    BatchSingleSignOn singleSignOn(&reader);
    std::set<std::string> given;
    for (size_t i = 0; i < files.size(); i++) {
        // One file per call, so each container is of the single-file kind. An exception ends the
        // batch at that file; the containers finished before it stay.
        SignIntoContainer(card, level, {files[i]}, ContainerPath(outputDir, files[i], given), nullptr);
    }
}

}  // namespace

// The three forms with an output path put all files under one signature in one container and
// differ only in the level.
CByteArray& APL_Card::SignXades(const char** paths, unsigned int nPaths, const char* outputPath) {
    return SignAll(this, XadesLevel::Basic, paths, nPaths, outputPath);
}

CByteArray& APL_Card::SignXadesT(const char** paths, unsigned int nPaths, const char* outputPath) {
    return SignAll(this, XadesLevel::T, paths, nPaths, outputPath);
}

CByteArray& APL_Card::SignXadesA(const char** paths, unsigned int nPaths, const char* outputPath) {
    return SignAll(this, XadesLevel::A, paths, nPaths, outputPath);
}

// The individual forms also pass the card's reader, on which SignEach switches single sign-on for
// the batch; outputDir is a folder here, not a file.
void APL_Card::SignXadesIndividual(const char** paths, unsigned int nPaths, const char* outputDir) {
    SignEach(this, calReader(), XadesLevel::Basic, paths, nPaths, outputDir);
}

void APL_Card::SignXadesTIndividual(const char** paths, unsigned int nPaths, const char* outputDir) {
    SignEach(this, calReader(), XadesLevel::T, paths, nPaths, outputDir);
}

void APL_Card::SignXadesAIndividual(const char** paths, unsigned int nPaths, const char* outputDir) {
    SignEach(this, calReader(), XadesLevel::A, paths, nPaths, outputDir);
}

}  // namespace Velna
