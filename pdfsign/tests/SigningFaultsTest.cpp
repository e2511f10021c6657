// Signing steps that cannot succeed report it, and no save writes a file that looks signed but is
// not: encrypted and damaged inputs, signatures that do not fit or are missing, failed writes.
#include "pdfsign/OutStreams.h"
#include "pdfsign/PDFSigningDoc.h"
#include "pdfsign/tests/ErrorCapture.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/SoftwareSigner.h"
#include "pdfsign/tests/support/TestFiles.h"

#include "common/tests/SyncLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <utility>
#include <vector>
#include <unistd.h>

using namespace Velna;
using namespace Velna::pdftest;

namespace {

// A hidden temporary file is listed too. A folder that cannot be opened gives an empty list as
// well, so an empty result alone does not prove that the folder exists.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

// A document whose signature is prepared and whose bytes to sign were handed out.
struct PreparedDoc {
    // Goes through prepareSignature and getSigByteArray and leaves closeSignature to the test. A
    // constructor cannot use the ASSERT macros, which return, so the result is kept in prepared
    // for the test to check.
    explicit PreparedDoc(const std::string& input) : doc(input.c_str()) {
        PDFRectangle none;
        prepared = doc.prepareSignature(false, &none, "Test Signer", "BI123456", nullptr, nullptr, 1, 1, 2, false);
        unsigned char* bytes = nullptr;
        const unsigned long length = doc.getSigByteArray(&bytes, false);
        // Copied by length, as PDF bytes may hold zeros; the buffer belongs to the caller.
        toSign.assign(reinterpret_cast<const char*>(bytes), length);
        std::free(bytes);
    }
    PDFDoc doc;
    int prepared;
    std::string toSign;
};

TEST(SigningFaults, EncryptedDocumentIsRefusedAndNeverChanged) {
    const std::string input = fixture("encrypted");
    TempDir dir;
    PDFDoc doc(input.c_str());
    ASSERT_TRUE(doc.isOk());
    EXPECT_TRUE(doc.isEncrypted());
    PDFRectangle none;
    EXPECT_EQ(doc.prepareSignature(false, &none, "A", "B", nullptr, nullptr, 1, 1, 2, false), pdfSignEncrypted);
    EXPECT_EQ(doc.saveAs(dir.file("incremental.pdf").c_str(), writeForceIncremental), pdfSaveEncrypted);
    EXPECT_FALSE(fileExists(dir.file("incremental.pdf")));
    // A standard save without changes must hand the input through byte for byte, encryption
    // included.
    ASSERT_EQ(doc.saveAs(dir.file("copy.pdf").c_str(), writeStandard), pdfSaveOk);
    EXPECT_EQ(readFile(dir.file("copy.pdf")), readFile(input));
}

TEST(SigningFaults, DamagedDocumentDoesNotOpen) {
    PDFDoc doc(fixture("damaged").c_str());
    EXPECT_FALSE(doc.isOk());
    EXPECT_NE(doc.getErrorCode(), pdfOpenOk);
    PDFRectangle none;
    EXPECT_EQ(doc.prepareSignature(false, &none, "A", "B", nullptr, nullptr, 1, 1, 2, false), pdfSignNotOpen);
    // The pointer starts out non-null, so the null expected below shows that the call sets it
    // itself.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&none);
    EXPECT_EQ(doc.getSigByteArray(&bytes, false), 0u);
    EXPECT_EQ(bytes, nullptr);
    TempDir dir;
    EXPECT_EQ(doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveOpenFailed);
}

TEST(SigningFaults, MissingFileReportsOpenFailure) {
    ErrorCapture errors;
    PDFDoc doc("/nonexistent/folder/input.pdf");
    EXPECT_FALSE(doc.isOk());
    EXPECT_EQ(doc.getErrorCode(), pdfOpenFailed);
    EXPECT_TRUE(errors.saw("Couldn't open file '/nonexistent/folder/input.pdf'"));
}

TEST(SigningFaults, RebuiltCrossReferenceIsRewrittenButNotUpdated) {
    const std::string input = fixture("broken-xref");
    TempDir dir;
    const SignResult rewritten = signPdf(input, dir.file("rewritten.pdf"), false);
    ASSERT_EQ(rewritten.save, pdfSaveOk);
    EXPECT_TRUE(qpdfCheckClean(dir.file("rewritten.pdf")));
    const auto reports = pdfsigReports(dir.file("rewritten.pdf"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(signatureValid(reports[0], true));

    // An update would chain to a table that points at the wrong bytes.
    const SignResult updated = signPdf(input, dir.file("updated.pdf"), true);
    EXPECT_EQ(updated.prepare, pdfSignDamaged);
    EXPECT_FALSE(fileExists(dir.file("updated.pdf")));
}

class DamagedDocument : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

// A document that loads only in part would be saved with the rest of its content gone.
TEST_P(DamagedDocument, IsRefusedAndNothingIsSaved) {
    const auto& [name, incremental] = GetParam();
    TempDir dir;
    const SignResult result = signPdf(fixture(name), dir.file("out.pdf"), incremental);
    EXPECT_EQ(result.prepare, pdfSignDamaged);
    // An empty folder also rules out a leftover temporary file, which a check for out.pdf alone
    // would miss.
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(SigningFaults, DamagedDocument,
                         ::testing::Combine(::testing::Values("half-linearized", "missing-page", "cut-before-info",
                                                              "cut-in-metadata"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: half-linearized with true becomes
                             // half_linearized_incremental.
                             std::string name = std::get<0>(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (std::get<1>(info.param) ? "_incremental" : "_rewrite");
                         });

TEST(SigningFaults, SignatureThatDoesNotFitIsRefusedAndNothingIsSaved) {
    TempDir dir;
    PreparedDoc prepared(fixture("classic"));
    ASSERT_EQ(prepared.prepared, pdfSignOk);
    ErrorCapture errors;
    // The placeholder holds 30000 digits, so 30001 is the smallest length that is too long.
    EXPECT_EQ(prepared.doc.closeSignature(std::string(30001, 'a').c_str()), pdfSignTooLong);
    EXPECT_TRUE(errors.saw("Signature length is greater than allocated buffer!"));
    EXPECT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveSignatureIncomplete);
    EXPECT_FALSE(fileExists(dir.file("out.pdf")));
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(SigningFaults, SignatureOfExactlyThePlaceholderSizeFillsIt) {
    TempDir dir;
    PreparedDoc prepared(fixture("classic"));
    // 29998 + 2 = 30000 digits leave no padding; the different last two show that the end is not
    // cut off.
    const std::string digits = std::string(29998, '7') + "ab";
    ASSERT_EQ(prepared.doc.closeSignature(digits.c_str()), pdfSignOk);
    ASSERT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveOk);
    const std::string file = readFile(dir.file("out.pdf"));
    EXPECT_NE(file.find("/Contents <" + digits + "> "), std::string::npos);
    EXPECT_TRUE(byteRangeCoversAllBut(dir.file("out.pdf"), prepared.toSign));
}

TEST(SigningFaults, MissingOrMalformedSignatureIsRefused) {
    TempDir dir;
    PreparedDoc prepared(fixture("classic"));
    ErrorCapture errors;
    EXPECT_EQ(prepared.doc.closeSignature(nullptr), pdfSignNullSignature);
    EXPECT_TRUE(errors.saw("closeSignature(): Signature object is NULL!"));
    EXPECT_EQ(prepared.doc.closeSignature("30820abcxyz"), pdfSignNotHexadecimal);
    EXPECT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveSignatureIncomplete);
    EXPECT_FALSE(fileExists(dir.file("out.pdf")));

    // A signature that once fitted is not saved once a later one was refused.
    EXPECT_EQ(prepared.doc.closeSignature("3082"), pdfSignOk);
    // The failed call must also take back the state that the good one set, or the old digits would
    // be saved as if they were the last ones given.
    EXPECT_EQ(prepared.doc.closeSignature(std::string(30001, '0').c_str()), pdfSignTooLong);
    EXPECT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveSignatureIncomplete);
}

TEST(SigningFaults, SaveBeforeTheSignatureIsClosedIsRefused) {
    TempDir dir;
    PreparedDoc prepared(fixture("classic"));
    MemOutStream memory(nullptr, 0);
    // Saving to a stream is held to the same rule as saving to a path, and the stream must not
    // have received a single byte.
    EXPECT_EQ(prepared.doc.saveAs(&memory, writeForceRewrite), pdfSaveSignatureIncomplete);
    EXPECT_EQ(memory.size(), 0u);
    EXPECT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceRewrite), pdfSaveSignatureIncomplete);
    EXPECT_FALSE(fileExists(dir.file("out.pdf")));
}

TEST(SigningFaults, SaveInAnotherModeThanPreparedIsRefused) {
    TempDir dir;
    PreparedDoc prepared(fixture("classic"));
    ASSERT_EQ(prepared.doc.closeSignature("3082"), pdfSignOk);
    // The document was prepared for a full rewrite. An update lays the bytes out differently, so
    // the signature would not cover what it writes.
    EXPECT_EQ(prepared.doc.saveAs(dir.file("out.pdf").c_str(), writeForceIncremental), pdfSaveSignatureIncomplete);
    EXPECT_TRUE(folderEntries(dir.path()).empty());
}

TEST(SigningFaults, StepsOutOfOrderAreRefused) {
    PDFDoc doc(fixture("classic").c_str());
    EXPECT_EQ(doc.closeSignature("3082"), pdfSignNotPrepared);
    unsigned char* bytes = nullptr;
    EXPECT_EQ(doc.getSigByteArray(&bytes, false), 0u);
    EXPECT_EQ(bytes, nullptr);
}

TEST(SigningFaults, PageOutsideTheDocumentIsRefusedAndLeavesItUnchanged) {
    TempDir dir;
    PDFDoc doc(fixture("classic").c_str());
    PDFRectangle none;
    // Pages count from 1 and this document has one, so 0 and 2 lie just outside.
    for (int page : {0, 2, -1}) {
        EXPECT_EQ(doc.prepareSignature(false, &none, "A", "B", nullptr, nullptr, page, 1, 2, false), pdfSignBadPage);
    }
    // A standard save copies an unchanged document as it is, so equal files show that the refused
    // calls added nothing.
    ASSERT_EQ(doc.saveAs(dir.file("copy.pdf").c_str(), writeStandard), pdfSaveOk);
    EXPECT_EQ(readFile(dir.file("copy.pdf")), readFile(fixture("classic")));
}

// Takes bytes without storing them and reports failure once more than 100 have come in: at 100
// failed() is still false, at 101 it is true. The write calls return nothing, so a save learns of
// the error only by asking failed(). Output through printf is not counted.
class FailingStream : public Velna::OutStream {
public:
    void close() override {}
    int64_t getPos() override { return m_pos; }
    void put(char) override { ++m_pos; }
    void printf(const char*, ...) override {}
    void write(const void*, size_t length) override { m_pos += static_cast<int64_t>(length); }
    bool failed() const override { return m_pos > 100; }

private:
    int64_t m_pos = 0;
};

TEST(SigningFaults, WriteErrorsAreReported) {
    PDFDoc doc(fixture("classic").c_str());
    FailingStream failing;
    EXPECT_EQ(doc.saveAs(&failing, writeForceRewrite), pdfSaveWriteFailed);
}

TEST(SigningFaults, FullDiskLeavesNoFileBehind) {
    TempDir dir;
    const std::string output = dir.file("out.pdf");
    const std::string input = fixture("debian-texgyre-heros");
    // The size limit holds for a whole process, so it is set in a child and the test process can
    // still write its own files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child may write 4 kB: the save runs out of room as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // With the signal ignored, a write past the limit fails with an error the save can report;
        // by default it would kill the child.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const SignResult result = signPdf(input, output, false);
        // _exit runs no destructors or exit handlers, so the shared temporary folder and the test
        // run are left to the parent. The status carries 8 bits, enough for a result code from 0
        // to 255.
        _exit(result.save);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), pdfSaveWriteFailed);
    EXPECT_TRUE(folderEntries(dir.path()).empty()) << "a partial or temporary file was left";
}

// realpath returns a malloc'd string, or null when the path cannot be resolved; the path then
// stays as given, and free takes the null.
std::string canonical(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    const std::string result = resolved ? resolved : path;
    std::free(resolved);
    return result;
}

// Saving over an existing file replaces its content and nothing else: the file keeps its mode, a
// symbolic link stays a link and its target gets the signed file, and the rename is made durable.
TEST(SigningFaults, SavingOverAFileKeepsItsModeAndLinks) {
    // A leading @ stands for the temporary folder and makes a link absolute. In the chain, out.pdf
    // leads to hop.pdf by an absolute path and on to sub/target.pdf by a relative one, which
    // counts from the folder of the link.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds, made in order
        std::string target;                                      // the file that gets the content
        int existingMode;                                        // -1: no file there yet
    } cases[] = {
        {"plain file", {}, "out.pdf", 0600},
        {"relative link", {{"out.pdf", "sub/target.pdf"}}, "sub/target.pdf", 0640},
        {"chain of links", {{"hop.pdf", "sub/target.pdf"}, {"out.pdf", "@/hop.pdf"}}, "sub/target.pdf", 0604},
        {"link to nothing yet", {{"out.pdf", "sub/new.pdf"}}, "sub/new.pdf", -1},
    };
    // umask can only be read by setting it, so the old value is put back at once.
    const mode_t mask = umask(022);
    umask(mask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
        const std::string target = dir.file(c.target);
        if (c.existingMode >= 0) {
            writeFile(target, "old content");
            // chmod is not subject to the mask. The modes 0600, 0640 and 0604 differ from the 0644
            // that a new file gets under mask 022, so a replacement with the default mode would
            // show there.
            ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        for (const auto& [link, text] : c.links) {
            const std::string held = text[0] == '@' ? dir.path() + text.substr(1) : text;
            ASSERT_EQ(symlink(held.c_str(), dir.file(link).c_str()), 0);
        }

        JurnTest::SyncLog log;
        const SignResult result = signPdf(fixture("classic"), dir.file("out.pdf"), false);
        ASSERT_EQ(result.save, pdfSaveOk);

        EXPECT_TRUE(byteRangeCoversAllBut(target, result.toSign));
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        // A file that did not exist gets the default: 0666 with a mask of 022 taken out is 0644.
        const int expectedMode = c.existingMode >= 0 ? c.existingMode : static_cast<int>(0666 & ~mask);
        EXPECT_EQ(static_cast<int>(st.st_mode & 07777), expectedMode);
        for (const auto& [link, text] : c.links) {
            struct stat linkStat {};
            // lstat looks at the link itself, where the stat above followed it to the target.
            ASSERT_EQ(lstat(dir.file(link).c_str(), &linkStat), 0);
            EXPECT_TRUE(S_ISLNK(linkStat.st_mode)) << link << " is no longer a link";
        }
        // The rename happens in the folder of the target, not of the link, so that is the folder
        // to sync.
        const std::string folder = target.substr(0, target.rfind('/'));
        EXPECT_TRUE(log.FolderSyncedAfterRename(canonical(target), canonical(folder)));
        // For a target in sub, a temporary file beside it would raise the count to 2; the plain
        // case leaves sub empty.
        EXPECT_EQ(folderEntries(dir.file("sub")).size(), c.target.rfind("sub/", 0) == 0 ? 1u : 0u)
            << "a temporary file was left";
    }
}

// A link that someone else put into a shared folder such as /tmp is not followed.
TEST(SigningFaults, LinkPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const std::string victim = dir.file("victim.pdf");
    writeFile(victim, "old content");
    const std::string output = dir.file("out.pdf");
    ASSERT_EQ(symlink(victim.c_str(), output.c_str()), 0);
    // lchown changes the owner of the link; chown would follow it and give away the victim file
    // instead.
    ASSERT_EQ(lchown(output.c_str(), 65534, 65534), 0);

    const SignResult result = signPdf(fixture("classic"), output, false);
    EXPECT_EQ(result.save, pdfSaveOpenFailed);
    EXPECT_EQ(readFile(victim), "old content");
    struct stat st {};
    ASSERT_EQ(lstat(output.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(folderEntries(dir.path()).size(), 2u) << "a temporary file was left";
}

TEST(SigningFaults, OutputThatCannotBeCreated) {
    PDFDoc doc(fixture("classic").c_str());
    ErrorCapture errors;
    EXPECT_EQ(doc.saveAs("/nonexistent/folder/out.pdf", writeForceRewrite), pdfSaveOpenFailed);
    EXPECT_EQ(doc.saveAs("", writeForceRewrite), pdfSaveOpenFailed);
    EXPECT_EQ(doc.saveAs(L"/nonexistent/folder/out.pdf", writeForceRewrite), pdfSaveOpenFailed);
    EXPECT_TRUE(errors.saw("Couldn't open file"));
    // Permission bits do not stop root, so the part below would see its saves succeed. What ran
    // above still counts.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    const std::string narrow = dir.file("out.pdf");
    const std::wstring wide(narrow.begin(), narrow.end());
    EXPECT_EQ(doc.saveAs(narrow.c_str(), writeForceRewrite), pdfSaveOpenFailed);
    // The wide overload tells a denied folder apart from other failures, where the narrow one
    // reports the general code for the same folder.
    EXPECT_EQ(doc.saveAs(wide.c_str(), writeForceRewrite), pdfSaveAccessDenied);
    // The mode goes back before dir goes out of scope: nothing in a folder without write
    // permission can be removed.
    chmod(dir.path().c_str(), 0700);
}

}  // namespace
