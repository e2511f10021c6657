// XAdES signing through the SDK: an ASiC-E container over two files, signed by the simulated card
// (the signature PIN typed on the PIN pad), unpacked and checked by xmlsec1 against the test PKI;
// one container per file for the individual form.
#include "OutsideBench.h"

#include "pdfsign/tests/support/TestFiles.h"

#include <string>
#include <vector>

using namespace Velna;
using namespace outside_test;
using Velna::pdftest::runCommand;

namespace {

// With ":SignedProperties" appended, this names to xmlsec1 the element whose Id attribute counts
// as an ID; without that the signature's reference to its signed properties would not resolve.
const std::string XADES_NS = "http://uri.etsi.org/01903/v1.3.2#";

std::string Quoted(const std::string& text) { return pdftest::quoted(text); }

class OutsideXades : public OutsideTest {
protected:
    QUARN_EIDCard& Card() { return InsertEIDCard("chip1-vob", "PinPad B"); }

    std::string Input(const std::string& name, const std::string& content) {
        const std::string path = dir.file(name);
        pdftest::writeFile(path, content);
        return path;
    }

    // Unpacks the container; xmlsec1 verifies its signature, each signed file's name mapped to the
    // unpacked file (the references are relative to the container's top level).
    void ExpectXmlsecAccepts(const std::string& container, const std::vector<std::string>& names) {
        // The counter gives each call a folder of its own, so a second container in the same test
        // never unpacks over the first one's files.
        const std::string unpacked = dir.file("unpacked-" + std::to_string(unpackCount++));
        const pdftest::CommandResult unzip = runCommand("unzip -q -d " + Quoted(unpacked) + " " + Quoted(container));
        // A failed ASSERT leaves only this helper, not the test that called it; signatureDocument
        // is then not updated, and the caller goes on.
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
        EXPECT_EQ(pdftest::readFile(unpacked + "/mimetype"), "application/vnd.etsi.asic-e+zip");
        std::string command = "xmlsec1 --verify --id-attr:Id " + Quoted(XADES_NS + ":SignedProperties");
        // The reference "anexo.pdf", for example, is read from the unpacked folder's anexo.pdf
        // instead of being looked up from the current folder.
        for (const std::string& name : names)
            command += " --url-map:" + Quoted(name) + " " + Quoted(unpacked + "/" + name);
        // Only the root is a trust anchor. The citizen CA is passed as untrusted: it may fill the
        // gap in the chain but cannot end it.
        command += " --trusted-der " + Quoted(ImageFile("pki/root-ca.der")) + " --untrusted-der " +
                   Quoted(ImageFile("pki/citizen-ca.der")) + " " + Quoted(unpacked + "/META-INF/signatures.xml");
        const pdftest::CommandResult verify = runCommand(command);
        EXPECT_EQ(verify.exitCode, 0) << verify.output;
        signatureDocument = pdftest::readFile(unpacked + "/META-INF/signatures.xml");
    }

    pdftest::TempDir dir;
    int unpackCount = 0;
    std::string signatureDocument;
};

TEST_F(OutsideXades, TwoFilesInOneAsicContainer) {
    QUARN_EIDCard& card = Card();
    const std::string first = Input("contrato.txt", "Contrato de arrendamento\n");
    const std::string second = Input("anexo.pdf", "%PDF-1.4 not really a document\n");
    const std::string container = dir.file("assinado.asice");
    const char* paths[] = {first.c_str(), second.c_str()};
    // The PIN is queued before the call, since SignXades runs on this thread and returns only
    // after signing. Two files in one container take one signature, hence one entry.
    Control("PinPad B").keypad({SIGN_PIN});
    QUARN_ByteArray signature = card.SignXades(container.c_str(), paths, 2);
    ExpectXmlsecAccepts(container, {"contrato.txt", "anexo.pdf"});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(signature.GetBytes()), signature.Size()), signatureDocument)
        << "the signature document returned is the one in the container";
}

TEST_F(OutsideXades, OneContainerPerFile) {
    QUARN_EIDCard& card = Card();
    const std::string first = Input("carta.txt", "Carta\n");
    const std::string second = Input("recibo.v2.txt", "Recibo\n");
    const char* paths[] = {first.c_str(), second.c_str()};
    const std::string folder = dir.file("each");
    ASSERT_EQ(runCommand("mkdir " + Quoted(folder)).exitCode, 0);
    // Each container has its own signature, so two files need two PIN entries.
    Control("PinPad B").keypad({SIGN_PIN, SIGN_PIN});
    card.SignXadesIndividual(folder.c_str(), paths, 2);
    // Only the last dot of a name becomes an underscore: recibo.v2.txt gives recibo.v2_txt.asics.
    for (const char* name : {"carta_txt.asics", "recibo.v2_txt.asics"}) {
        SCOPED_TRACE(name);
        // This tests the archive's integrity only; the signature inside is not verified here.
        const pdftest::CommandResult test = runCommand("unzip -t " + Quoted(folder + "/" + name));
        EXPECT_EQ(test.exitCode, 0) << test.output;
    }
}

}  // namespace
