// ASiC container names and writing without a card: entry names that stay in the container's layout,
// containers written whole or not at all, and the XML libraries shared by threads.
#include "support/Programs.h"

#include "applayer/signing/AsicContainer.h"
#include "applayer/signing/XadesDom.h"
#include "applayer/signing/XmlSecurityInit.h"
#include "common/MWException.h"
#include "common/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace Velna;
using JurnTest::RunProgram;
using JurnTest::TempFolder;

namespace {

// One row of the table below: paths and expected run in parallel, so the name at position i
// belongs to the path at position i. The name field only labels the row in failure output.
struct NameCase {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> expected;
};

TEST(AsicEntryNames, NamesStayInsideTheContainersLayout) {
    // Numbering goes before the extension and compares without regard to case. In the row on the
    // container's own entries, "mimetype" is reserved and becomes "mimetype_1"; "Mimetype" clashes
    // with the reserved name, and "Mimetype_1" would clash with the entry just given out, so it
    // ends as "Mimetype_2". A path with no usable file name becomes "_", and the second such path
    // gets "__1".
    const NameCase cases[] = {
        {"file names only, numbered when repeated",
         {"/a/doc.pdf", "/b/doc.pdf", "/c/doc.pdf", "/d/doc.txt"},
         {"doc.pdf", "doc_1.pdf", "doc_2.pdf", "doc.txt"}},
        {"accents and spaces kept", {"/in/relatório final.pdf"}, {"relatório final.pdf"}},
        {"a parent folder never reaches the name", {"/in/../../etc/passwd"}, {"passwd"}},
        {"control characters", {std::string("/in/a\x01\nb.txt"), "/in/tab\t.txt"}, {"a__b.txt", "tab_.txt"}},
        {"backslashes", {"/in/..\\..\\evil.txt"}, {".._.._evil.txt"}},
        {"bytes that are not UTF-8", {"/in/\xff\xfe.txt"}, {"__.txt"}},
        {"the container's own entries",
         {"/in/mimetype", "/in/META-INF", "/in/Mimetype"},
         {"mimetype_1", "META-INF_1", "Mimetype_2"}},
        {"a name that sanitising makes equal to an earlier one",
         {"/in/a\x01.txt", "/x/a_.txt"},
         {"a_.txt", "a__1.txt"}},
        {"no file name at all", {"/in/", "/in/.."}, {"_", "__1"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole vectors also pins the count and the order, which callers depend on when
        // they pass names and paths side by side.
        EXPECT_EQ(asicEntryNames(c.paths), c.expected);
    }
}

class AsicWriteTest : public ::testing::Test {
protected:
    std::string Input(const std::string& name, const std::string& content) {
        JurnTest::WriteFileText(folder / name, content);
        return folder / name;
    }
    // The -A option shows dot files too, so a hidden temporary file left beside the output would
    // also break the comparison.
    std::string Listing() {
        std::string listing;
        RunProgram({"ls", "-A", folder.Path()}, &listing);
        return listing;
    }
    // GoogleTest builds a new fixture for each test, so files from one test never show up in the
    // listing of another.
    TempFolder folder;
    const CByteArray signature{"<Document/>", false};
};

TEST_F(AsicWriteTest, FailureLeavesNoPartialContainerAndTheEarlierFileAsItWas) {
    const std::string good = Input("good.txt", "good");
    const std::string output = folder / "out.asice";
    JurnTest::WriteFileText(output, "an earlier container");

    // A path that names a folder: the entry cannot be read when the archive is written.
    ASSERT_EQ(mkdir((folder / "dir").c_str(), 0700), 0);
    // The readable file comes first, so the failure comes on the second entry, after one that
    // could be written.
    const std::vector<std::string> withFolder{good, folder / "dir"};
    EXPECT_FALSE(StoreSignatureToDisk(signature, withFolder, asicEntryNames(withFolder), output.c_str()));
    const std::vector<std::string> withMissing{good, folder / "missing.txt"};
    EXPECT_FALSE(StoreSignatureToDisk(signature, withMissing, asicEntryNames(withMissing), output.c_str()));
    // One path against an empty name list must be refused, since entries are paired by position.
    EXPECT_FALSE(StoreSignatureToDisk(signature, {good}, {}, output.c_str())) << "names and paths differ";
    EXPECT_EQ(JurnTest::ReadFileText(output), "an earlier container");
    EXPECT_EQ(Listing(), "dir\ngood.txt\nout.asice\n") << "no temporary file left";

    // Bytes that are not the ones signed.
    const std::vector<CByteArray> otherDigest{CByteArray(std::string(32, 'x'), false)};
    // The last argument holds one expected digest per path. The file is readable and its name is
    // valid here, so only the mismatch between the digest and the content "good" can make the
    // write fail.
    EXPECT_FALSE(StoreSignatureToDisk(signature, {good}, asicEntryNames({good}), output.c_str(), &otherDigest));
    EXPECT_EQ(JurnTest::ReadFileText(output), "an earlier container");
    EXPECT_EQ(Listing(), "dir\ngood.txt\nout.asice\n");

    // Here the inputs are good and the output's folder is what does not exist.
    const std::string nowhere = folder / "no-such-folder/out.asics";
    EXPECT_FALSE(StoreSignatureToDisk(signature, {good}, asicEntryNames({good}), nowhere.c_str()));
    EXPECT_FALSE(JurnTest::FileExists(nowhere));
}

TEST_F(AsicWriteTest, SuccessReplacesTheOutputWithAWholeContainer) {
    const std::string good = Input("good.txt", "good");
    const std::string output = folder / "out.asics";
    JurnTest::WriteFileText(output, "an earlier container");
    ASSERT_TRUE(StoreSignatureToDisk(signature, {good}, asicEntryNames({good}), output.c_str()));
    std::string listing;
    EXPECT_EQ(RunProgram({"unzip", "-t", output}, &listing), 0) << listing;
    std::string names;
    // This prints bare names in archive order, so the comparison also pins "mimetype" as the first
    // entry, where ASiC readers look for it.
    EXPECT_EQ(RunProgram({"unzip", "-Z1", output}, &names), 0);
    EXPECT_EQ(names, "mimetype\ngood.txt\nMETA-INF/signatures.xml\nMETA-INF/README.txt\n");
    EXPECT_EQ(Listing(), "good.txt\nout.asics\n");
}

// A file that shrinks is deflated; one that does not (random bytes, as a photo or an archive are) is
// stored, so that a large one costs no more than reading it.
TEST_F(AsicWriteTest, EntriesThatDoNotShrinkAreStored) {
    std::string text;
    // The running size makes each line different, yet the repeated words still deflate well.
    while (text.size() < 400 * 1024)
        text += "Torlanda identity card, signed document line " + std::to_string(text.size()) + "\n";
    std::string random(400 * 1024, '\0');
    ASSERT_EQ(RAND_bytes(reinterpret_cast<unsigned char*>(&random[0]), static_cast<int>(random.size())), 1);
    const std::vector<std::string> paths{Input("text.txt", text), Input("random.bin", random), Input("empty.txt", "")};
    const std::string output = folder / "out.asice";
    ASSERT_TRUE(StoreSignatureToDisk(signature, paths, asicEntryNames(paths), output.c_str()));
    std::string listing;
    ASSERT_EQ(RunProgram({"unzip", "-t", output}, &listing), 0) << listing;
    ASSERT_EQ(RunProgram({"unzip", "-v", output}, &listing), 0);
    struct tExpected {
        const char* entry;
        const char* method;
    } expected[] = {{"text.txt", "Defl:"}, {"random.bin", "Stored"}, {"empty.txt", "Stored"}};
    for (const tExpected& row : expected) {
        SCOPED_TRACE(row.entry);
        // The space before and the newline after make the match a whole name at the end of a row;
        // the position found is that of the space.
        const size_t line = listing.find(std::string(" ") + row.entry + "\n");
        ASSERT_NE(line, std::string::npos) << listing;
        // Steps back to the start of the row. With no earlier newline, npos + 1 wraps to 0, the
        // start of the listing.
        const size_t start = listing.rfind('\n', line) + 1;
        // Only the columns before the name are searched, so a method shown on another row cannot
        // satisfy the check. "Defl:" is a prefix because unzip adds a letter for the compression
        // level. An empty file is stored because even an empty deflate stream takes up bytes.
        EXPECT_NE(listing.substr(start, line - start).find(row.method), std::string::npos) << listing;
    }
}

// Threads that each hold the XML libraries while they parse and canonicalise: the libraries stay up
// until the last one lets go, and go down then.
TEST(XmlSecurityScopeTest, ThreadsShareTheLibrariesUntilTheLastOneEnds) {
    // Canonicalising must change this input in two ways: the declaration of prefix a moves from r,
    // which does not use it, to a:e, which does, and the attributes are sorted so that a comes
    // before b.
    const CByteArray xml("<r xmlns:a=\"urn:a\"><a:e b=\"2\" a=\"1\">t</a:e></r>", false);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; round++) {
                // Declared before the document so that it is destroyed after it: the parsed tree
                // must be released while the libraries are still up. Taking a new scope each round
                // lets the count rise and fall many times across the eight threads.
                XmlSecurityScope scope;
                ParsedDocument doc(xml);
                const CByteArray canonical = canonicalizeNode(doc.get(), doc.get()->getDocumentElement());
                const std::string text(reinterpret_cast<const char*>(canonical.GetBytes()), canonical.Size());
                if (text != "<r><a:e xmlns:a=\"urn:a\" a=\"1\" b=\"2\">t</a:e></r>")
                    failures++;
            }
        });
    }
    // The lambdas hold references to xml and failures, so every thread must finish before the
    // totals are read and those locals go away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(XmlSecurityScope::activeCount(), 0u);
}

}  // namespace
