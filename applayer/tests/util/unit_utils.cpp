/*
 * Checks the conversion, path, time and string helpers, mostly with tables of inputs and expected
 * results, using temporary folders and certificates made on the spot. Text that the helpers return
 * as a raw pointer is put into an owner that calls free. Certificates are compared in DER form,
 * because the same certificate can be written in PEM with different line breaks.
 */
#include "applayer/certificates/Conversions.h"
#include "applayer/signing/PathUtil.h"
#include "applayer/util/Utils.h"
#include "common/MWException.h"
#include "common/tests/ExpectError.h"
#include "common/tests/TempFolder.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <utility>

using namespace Velna;
using JurnTest::TempFolder;

namespace {

// The helpers' strings are released with free; the default deleter of unique_ptr would use delete
// on them.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using CString = std::unique_ptr<char, FreeDeleter>;

std::string DerOf(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// A failed conversion gives an empty string, so a comparison with a real certificate fails as a
// test result instead of reading a null buffer.
std::string DerOfPem(const std::string& pem) {
    unsigned char* der = nullptr;
    const int length = PEM_to_DER(pem.c_str(), &der);
    if (length < 0)
        return std::string();
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// A PEM text written on one line per marker and body: no line feed after BEGIN or before END.
std::string Squashed(const std::string& pem) {
    // "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n" becomes "-----BEGIN
    // CERTIFICATE-----MIIB-----END CERTIFICATE-----".
    std::string text;
    for (char c : pem)
        if (c != '\n')
            text += c;
    return text;
}

TEST(Conversions, PemAndDerRoundTrip) {
    Velna::X509Ptr certificate = JurnTest::MakeSelfSignedCertificate("Round Trip");
    CString pem(X509_to_PEM(certificate.get()));
    ASSERT_TRUE(pem);
    EXPECT_EQ(std::string(pem.get()).rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
    EXPECT_EQ(DerOfPem(pem.get()), DerOf(certificate.get()));

    EXPECT_EQ(X509_to_PEM(nullptr), nullptr);
    // Starts as null and is checked after the refused calls: none of them may leave a buffer
    // behind.
    unsigned char* der = nullptr;
    EXPECT_EQ(PEM_to_DER(nullptr, &der), -1);
    EXPECT_EQ(PEM_to_DER(pem.get(), nullptr), -1);
    EXPECT_EQ(PEM_to_DER("no certificate here", &der), -1);
    // The markers and the base64 are well formed, but AAAA decodes to three zero bytes, which are
    // no certificate, so the content must be checked too.
    EXPECT_EQ(PEM_to_DER("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", &der), -1);
    EXPECT_EQ(der, nullptr);
}

TEST(Conversions, ToPemSplitsCertificates) {
    Velna::X509Ptr first = JurnTest::MakeSelfSignedCertificate("First");
    Velna::X509Ptr second = JurnTest::MakeSelfSignedCertificate("Second");
    const std::string firstPem = CString(X509_to_PEM(first.get())).get();
    const std::string secondPem = CString(X509_to_PEM(second.get())).get();

    struct Row {
        const char* what;
        std::string text;
        size_t count;
    };
    const Row rows[] = {
        {"as OpenSSL writes them", firstPem + secondPem, 2},
        {"without line feeds around the bodies", Squashed(firstPem) + Squashed(secondPem), 2},
        {"with text around them", "bundle:\n" + firstPem + "between\n" + Squashed(secondPem) + "\nend", 2},
        {"no certificate", "just some text", 0},
    };
    for (const Row& row : rows) {
        // toPEM takes a pointer to writable characters, so it gets a copy of the constant row.
        std::string text = row.text;
        const std::vector<std::string> pems = toPEM(&text[0], static_cast<int>(text.size()));
        ASSERT_EQ(pems.size(), row.count) << row.what;
        for (size_t i = 0; i < pems.size(); ++i) {
            // Whatever the input looked like, each piece must have line feeds after BEGIN and
            // before END.
            EXPECT_EQ(pems[i].rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u) << row.what;
            EXPECT_NE(pems[i].find("\n-----END CERTIFICATE-----"), std::string::npos) << row.what;
            EXPECT_EQ(DerOfPem(pems[i]), DerOf(i == 0 ? first.get() : second.get())) << row.what;
        }
    }

    std::string empty;
    // The pointer is valid even for an empty string, so it is the length of 0 that must be
    // refused.
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { toPEM(&empty[0], 0); }, "empty text");
    // A complete certificate in front does not help: one BEGIN without its END makes the whole
    // call fail.
    std::string unterminated = firstPem + "-----BEGIN CERTIFICATE-----\nAAAA\n";
    ExpectError(
        VELNA_ERR_PARAM_BAD, [&] { toPEM(&unterminated[0], static_cast<int>(unterminated.size())); },
        "BEGIN without END");
}

TEST(Conversions, Base64) {
    std::string sixtyFour(64, 'A');
    // The text expected for 101 zero bytes: two full lines of 48 bytes each, then the 5 bytes left
    // over, which give 8 characters with one "=".
    const std::string zeros100 = sixtyFour + "\n" + sixtyFour + "\n" + "AAAAAAA=";
    struct Row {
        std::string input;
        std::string expected;
    };
    // A line holds 64 characters, that is 48 bytes. Exactly 48 bytes must end without a line feed;
    // the 49th starts a second line.
    const Row rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"foobar", "Zm9vYmFy"},
        {std::string(48, '\0'), sixtyFour},
        {std::string(49, '\0'), sixtyFour + "\nAA=="},
        {std::string(101, '\0'), zeros100},
    };
    for (const Row& row : rows) {
        CString text(
            base64Encode(reinterpret_cast<const unsigned char*>(row.input.data()), static_cast<int>(row.input.size())));
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(text.get()), row.expected) << "input of " << row.input.size() << " bytes";
    }
}

TEST(Paths, FileNamesAndExtensions) {
    const std::pair<const char*, const char*> names[] = {
        {"/home/u/doc.pdf", "doc.pdf"}, {"doc.pdf", "doc.pdf"}, {"/a/b/", ""}, {"", ""}, {"/x.d/file", "file"}};
    for (const auto& [path, name] : names)
        EXPECT_STREQ(CString(getFileNameFromPath(path)).get(), name) << path;
    // A long name must come back whole, not cut to a buffer of fixed size.
    EXPECT_STREQ(CString(getFileNameFromPath(std::string(1000, 'n').c_str())).get(), std::string(1000, 'n').c_str());

    // The cut is at the last dot of the whole path, even when it stands in a folder's name:
    // "/d/dir.d/file" loses "d/file" as well. A name that begins with its only dot becomes empty.
    const std::pair<const char*, const char*> stems[] = {
        {"/d/dir.d/file", "/d/dir"}, {".profile", ""}, {"doc.tar.gz", "doc.tar"}, {"README", "README"}};
    for (const auto& [path, stem] : stems)
        EXPECT_EQ(removeExtension(path), stem) << path;
}

TEST(Paths, UniqueOutputNames) {
    struct Row {
        const char* what;
        std::vector<std::string> inputs;
        std::vector<std::string> existing;  // files already in the output folder
        const char* suffix;
        std::vector<std::string> outputs;  // names in the output folder
    };
    // The number goes between the stem and the suffix, and names already on disk or given out
    // earlier in the call are skipped. With doc_signed.pdf and doc_2_signed.pdf present, two
    // inputs get 1 and 3. In the last row the second doc.pdf takes doc_1.pdf, so the input of that
    // name moves on to doc_1_1.pdf.
    const Row rows[] = {
        {"repeated names are numbered",
         {"a/doc.pdf", "b/doc.pdf", "c/doc.pdf", "d/doc.txt"},
         {},
         "_signed",
         {"doc_signed.pdf", "doc_1_signed.pdf", "doc_2_signed.pdf", "doc_signed.txt"}},
        {"a single path gets no number", {"/in/report.pdf"}, {}, "_signed", {"report_signed.pdf"}},
        {"names that differ in the extension", {"x/a.pdf", "x/a.txt", "a"}, {}, "", {"a.pdf", "a.txt", "a"}},
        {"an existing file is never overwritten",
         {"a/doc.pdf", "b/doc.pdf"},
         {"doc_signed.pdf", "doc_2_signed.pdf"},
         "_signed",
         {"doc_1_signed.pdf", "doc_3_signed.pdf"}},
        {"the input itself is not overwritten", {"IN/doc.pdf"}, {"doc.pdf"}, "", {"doc_1.pdf"}},
        {"a number that an input name already carries",
         {"a/doc.pdf", "b/doc.pdf", "c/doc_1.pdf"},
         {},
         "",
         {"doc.pdf", "doc_1.pdf", "doc_1_1.pdf"}},
    };
    for (const Row& row : rows) {
        TempFolder folder;
        for (const std::string& name : row.existing)
            JurnTest::WriteFileText(folder / name, "keep me");
        std::vector<std::string> paths;
        // "IN/doc.pdf" stands for a file in the output folder itself, whose path is known only at
        // run time.
        for (const std::string& input : row.inputs)
            paths.push_back(input == "IN/doc.pdf" ? folder / "doc.pdf" : input);
        // The pointers are taken after paths is complete, since a growing vector would move its
        // strings. The call replaces each string by its output path.
        std::vector<std::string*> pointers;
        for (std::string& path : paths)
            pointers.push_back(&path);
        CPathUtil::generate_unique_filenames(folder.Path().c_str(), pointers, row.suffix);
        ASSERT_EQ(paths.size(), row.outputs.size()) << row.what;
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(paths[i], folder / row.outputs[i]) << row.what;
        for (const std::string& name : row.existing)
            EXPECT_EQ(JurnTest::ReadFileText(folder / name), "keep me") << row.what;
    }
}

void Record(const char* subDirectory, const char* fileName, void* context) {
    auto* found = static_cast<std::vector<std::pair<std::string, std::string>>*>(context);
    found->emplace_back(subDirectory, fileName);
}

// Points to the same flag that the walk was given, so setting it in the callback tells the walk to
// end.
struct StopAfterFirst {
    bool* stop;
    int calls = 0;
};

void StopAtFirst(const char*, const char*, void* context) {
    auto* state = static_cast<StopAfterFirst*>(context);
    ++state->calls;
    *state->stop = true;
}

TEST(Paths, WalkDirectory) {
    TempFolder root;
    mkdir((root / "sub").c_str(), 0700);
    mkdir((root / "sub/deeper").c_str(), 0700);
    // Only a lower-case .der at the end with a name before it matches "der": c.DER, x.der.bak and
    // .der must not be found.
    for (const char* name : {"b.der", "a.der", "c.DER", "x.der.bak", ".der", "sub/d.der", "sub/deeper/e.der", "f.pem"})
        JurnTest::WriteFileText(root / name, "x");
    // A link back up the tree must not make the walk go round forever.
    ASSERT_EQ(symlink(root.Path().c_str(), (root / "sub/loop").c_str()), 0);

    using Found = std::vector<std::pair<std::string, std::string>>;
    bool stop = false;
    Found der;
    walkDirectory(root.Path().c_str(), "", "der", stop, Record, &der);
    // The order counts: a.der comes before b.der although it was written later, and the subfolders
    // follow with paths relative to the root.
    EXPECT_EQ(der, (Found{{"", "a.der"}, {"", "b.der"}, {"sub", "d.der"}, {"sub/deeper", "e.der"}}));

    Found all;
    // An empty extension lets every file through, c.DER and .der included. The link is reported as
    // an entry but not entered.
    walkDirectory(root.Path().c_str(), "", "", stop, Record, &all);
    EXPECT_EQ(all.size(), 9u);  // the eight files and the link

    Found none;
    // A missing folder gives no callbacks and no exception.
    walkDirectory((root / "missing").c_str(), "", "der", stop, Record, &none);
    EXPECT_TRUE(none.empty());

    StopAfterFirst state{&stop};
    walkDirectory(root.Path().c_str(), "", "der", stop, StopAtFirst, &state);
    EXPECT_EQ(state.calls, 1);
}

TEST(Paths, FileExists) {
    TempFolder root;
    JurnTest::WriteFileText(root / "file", "x");
    mkdir((root / "closed").c_str(), 0700);
    JurnTest::WriteFileText(root / "closed/inside", "x");
    // Without rights on the folder, an ordinary user cannot find out what is in it. fileExists
    // must then answer true even for a missing name; root is not held back by the mode and gets
    // the real answer, false.
    chmod((root / "closed").c_str(), 0);
    const std::pair<std::string, bool> rows[] = {
        {root / "file", true},
        {root.Path(), true},
        {root / "missing", false},
        {root / "missing/file", false},
        {root / "file/below-a-file", false},
        {root / "closed/inside", true},
        {root / "closed/missing", geteuid() == 0 ? false : true},
        {"", false},
    };
    for (const auto& [path, exists] : rows)
        EXPECT_EQ(fileExists(path.c_str()), exists) << path;
    EXPECT_FALSE(fileExists(nullptr));
    // Gives the rights back so that the folder's content can be removed.
    chmod((root / "closed").c_str(), 0700);
}

TEST(TimeStrings, FutureAndPast) {
    std::string later;
    std::string earlier;
    getTimeStringAfter(later, 60);
    getTimeStringAfter(earlier, -60);
    // The form is eight digits, a T and six digits, as in "20300102T030405": 15 characters with
    // the T at index 8.
    ASSERT_EQ(later.size(), 15u) << later;
    for (size_t i = 0; i < later.size(); ++i)
        EXPECT_TRUE(i == 8 ? later[i] == 'T' : std::isdigit(static_cast<unsigned char>(later[i]))) << later;
    EXPECT_TRUE(isTimeStringInFuture(later));
    EXPECT_FALSE(isTimeStringInFuture(earlier));
}

TEST(CStrings, GetCPtrCopiesWithLength) {
    int length = -1;
    CString copy(getCPtr(std::string("abc\0def", 7), &length));
    EXPECT_EQ(length, 7);
    // The length of 7 counts the zero byte inside the text but not the terminator; comparing 8
    // bytes proves that the terminator is there.
    EXPECT_EQ(std::string(copy.get(), 8), std::string("abc\0def\0", 8));
    // The length pointer may be null when the caller doesn't need it.
    CString empty(getCPtr("", nullptr));
    EXPECT_STREQ(empty.get(), "");
}

}  // namespace
