// XAdES signatures in ASiC containers made with the simulated card: the containers are checked with
// `unzip`, their signatures with `xmlsec1 --verify` and their time-stamps with `openssl ts -verify`;
// the XAdES properties element by element, by namespace.
#include "PcscdAppLayer.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackTsa.h"
#include "support/RevocationServers.h"
#include "support/Programs.h"
#include "support/TestPki.h"

#include "applayer/signing/AsicContainer.h"
#include "applayer/network/ConfigAccess.h"
#include "applayer/signing/XmlSecurityInit.h"
#include "cardlayer/tests/PcscdP15Support.h"
#include "cardlayer/tests/ScriptedPinDialogs.h"
#include "common/tests/TempFolder.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/XMLString.hpp>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

using namespace Velna;
using namespace applayer_test;
using JurnTest::LoopbackTsa;
using JurnTest::RunProgram;
using JurnTest::TempFolder;
using Velna::p15test::CScriptedPinDialogs;

namespace {

// The element lookups match on these namespace URIs, so the tests for children and counts do not
// depend on the prefixes. Only the canonical forms rely on the prefixes ds and etsi.
const char* const DSIG = "http://www.w3.org/2000/09/xmldsig#";
const char* const XADES = "http://uri.etsi.org/01903/v1.3.2#";
// The same name selects the simulated card and, in BasicSignaturePropertiesByNamespace, the card
// file that the signer certificate is compared with, so both uses have to follow a change here.
const char* const CARD = "chip1-vob";

// One container entry as EntriesOf reads it. The size is the uncompressed size the archive
// records; content stays empty for an entry above 1 MiB, so an empty content with a size other
// than 0 means "not read", not "empty file".
struct Entry {
    std::string name;
    std::string content;
    bool stored;
    uint64_t size;
};

// The container's entries in their order, read with libzip.
std::vector<Entry> EntriesOf(const std::string& path) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip apply its stricter consistency checks while opening, so a
    // container with headers that contradict each other fails here and not in a later comparison.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr)
        throw std::runtime_error("not a ZIP file: " + path);
    std::vector<Entry> entries;
    // The index order is the order of the archive's directory, which is what the tests compare
    // through NamesOf.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
        zip_stat_t info;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info);
        // Large entries are only listed.
        std::string content(info.size <= (1u << 20) ? static_cast<size_t>(info.size) : 0, '\0');
        // Empty entries and those above the limit have no buffer to fill, so they are not opened.
        // An entry of exactly 1048576 bytes is still read.
        zip_file_t* file = content.empty() ? nullptr : zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file != nullptr) {
            zip_fread(file, &content[0], content.size());
            zip_fclose(file);
        }
        // The name belongs to the archive, so it is copied into the Entry before zip_discard frees
        // it.
        entries.push_back({info.name, content, info.comp_method == ZIP_CM_STORE, info.size});
    }
    // Discarding closes the archive without any attempt to write it, which suits a read-only
    // check.
    zip_discard(archive);
    return entries;
}

std::vector<std::string> NamesOf(const std::vector<Entry>& entries) {
    std::vector<std::string> names;
    for (const Entry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Returns the first entry of that name. A missing entry throws, because an empty string would look
// the same as an entry that is present but empty.
std::string ContentOf(const std::vector<Entry>& entries, const std::string& name) {
    for (const Entry& entry : entries)
        if (entry.name == name)
            return entry.content;
    throw std::runtime_error("no entry " + name);
}

// Converts to the local code page. Xerces allocates the narrow copy, so it goes back through
// XMLString::release once the std::string holds the text; a null result becomes an empty string.
std::string Text(const XMLCh* text) {
    char* narrow = xercesc::XMLString::transcode(text);
    std::string result = narrow ? narrow : "";
    xercesc::XMLString::release(&narrow);
    return result;
}

// The signature document, parsed with namespaces, for element-by-element checks.
class SignatureDocument {
public:
    // The input source is told not to adopt the buffer, so it reads straight from m_xml, the
    // object's own copy. Callers may therefore pass a temporary string.
    explicit SignatureDocument(const std::string& xml) : m_xml(xml) {
        // Has to be set before parse: without namespace processing the elements carry no namespace
        // URI, and getElementsByTagNameNS in All would find nothing.
        m_parser.setDoNamespaces(true);
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(m_xml.data()), m_xml.size(), "sig", false);
        m_parser.parse(source);
        // No error handler is installed on the parser, so a malformed document is noticed by its
        // error count.
        if (m_parser.getErrorCount() != 0 || m_parser.getDocument() == nullptr)
            throw std::runtime_error("signature document does not parse");
    }
    // Returns the matches in document order, at any depth. Tests depend on that order when they
    // take the first DigestValue for the first file or the last one for the certificate. The
    // elements belong to the parser's document and must not be used after this SignatureDocument
    // is gone.
    std::vector<xercesc::DOMElement*> All(const char* ns, const char* name) {
        XMLCh* nsText = xercesc::XMLString::transcode(ns);
        XMLCh* nameText = xercesc::XMLString::transcode(name);
        xercesc::DOMNodeList* list = m_parser.getDocument()->getElementsByTagNameNS(nsText, nameText);
        xercesc::XMLString::release(&nsText);
        xercesc::XMLString::release(&nameText);
        std::vector<xercesc::DOMElement*> found;
        for (XMLSize_t i = 0; list && i < list->getLength(); i++)
            found.push_back(static_cast<xercesc::DOMElement*>(list->item(i)));
        return found;
    }
    // For elements that must occur exactly once. Zero or several matches throw, so a duplicated
    // element cannot pass by having its first copy checked.
    xercesc::DOMElement* One(const char* ns, const char* name) {
        std::vector<xercesc::DOMElement*> found = All(ns, name);
        if (found.size() != 1)
            throw std::runtime_error(std::string("expected one ") + name + ", found " + std::to_string(found.size()));
        return found[0];
    }
    // The DOM gives an empty string for an attribute that is absent, so a missing attribute and an
    // empty one look alike to the caller.
    static std::string Attribute(xercesc::DOMElement* element, const char* name) {
        XMLCh* nameText = xercesc::XMLString::transcode(name);
        const std::string value = Text(element->getAttribute(nameText));
        xercesc::XMLString::release(&nameText);
        return value;
    }
    // The text of all descendants, with line breaks kept. The canonical forms built by hand need
    // that exact text, while base64 values go through Base64Decode, which drops the breaks.
    static std::string Content(xercesc::DOMNode* node) { return Text(node->getTextContent()); }
    // "ns local" of each element child.
    static std::vector<std::string> Children(xercesc::DOMElement* element) {
        // Walks element siblings only, so white space and comments between them do not count. An
        // element without element children gives an empty list, which the tests compare against
        // directly.
        std::vector<std::string> names;
        for (xercesc::DOMElement* child = element->getFirstElementChild(); child;
             child = child->getNextElementSibling())
            names.push_back(Text(child->getNamespaceURI()) + " " + Text(child->getLocalName()));
        return names;
    }

private:
    XmlSecurityScope m_xmlLibraries;  // first: up while the parser lives
    std::string m_xml;
    xercesc::XercesDOMParser m_parser;
};

// A digest of 32 bytes becomes 44 base64 characters, since each started group of 3 bytes gives 4.
// EVP_EncodeBlock adds a terminating zero, so 45 of the 64 bytes are used and the text can be
// returned as a C string.
std::string Sha256Base64(const std::string& data) {
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char text[64] = {0};
    EVP_EncodeBlock(text, digest, 32);
    return reinterpret_cast<char*>(text);
}

// Escapes each byte, letters and dots included, in lower-case hex: "a.pdf" gives
// "%61%2e%70%64%66". The bytes are taken as unsigned char so that those of accented letters, 0x80
// and above, are not sign-extended into longer numbers. The buffer holds the percent sign, two
// digits and the terminating zero.
std::string PercentEncoded(const std::string& name) {
    std::string encoded;
    char hex[4];
    for (unsigned char c : name) {
        std::snprintf(hex, sizeof hex, "%%%02x", c);
        encoded += hex;
    }
    return encoded;
}

// EVP_DecodeBlock takes whole groups of 4 characters and returns 3 bytes for each, counting
// padding as zero bytes, so the padding has to be subtracted by hand. "QQ==" decodes to length 3
// with 2 padding characters, which leaves the single byte "A". Text that does not decode gives an
// empty string.
std::string Base64Decode(std::string text) {
    std::string clean;
    // Base64 in the signature document may be broken into lines, and EVP_DecodeBlock does not
    // accept line breaks inside the text.
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ')
            clean += c;
    std::string out(clean.size(), '\0');
    const int length =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&out[0]), reinterpret_cast<const unsigned char*>(clean.data()),
                        static_cast<int>(clean.size()));
    if (length < 0)
        return std::string();
    size_t padding = 0;
    // Counts the equals signs at the end, going backwards and stopping at the first other
    // character.
    for (size_t i = clean.size(); i > 0 && clean[i - 1] == '='; i--)
        padding++;
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

// Fixture for the signing tests: a folder for inputs and outputs, scripted PIN dialogs and a
// time-stamp authority on the loopback. A test calls Card first, makes its files with Input,
// signs, and then hands the container to the Expect helpers, which check it with outside programs.
class XadesTest : public PcscdAppLayerTest {
protected:
    void SetUp() override {
        PcscdAppLayerTest::SetUp();
        // The authority's URL is known once the tsa member is constructed, which is before SetUp
        // runs. The base SetUp goes first so that this setting is made on top of what it prepares.
        APL_Config(CConfig::VELNA_CONFIG_PARAM_XSIGN_TSAURL).setString(tsa.Url().c_str(), false);
    }

    // Queues eight correct answers, more than one signature asks for, so the number of PIN
    // requests has to be asserted with PinRequests and does not follow from the length of the
    // queue.
    APL_EIDCard& Card() {
        APL_EIDCard& card = InsertEIDCard(CARD);
        for (int i = 0; i < 8; i++)
            dialogs.answers.push_back({DLG_OK, p15test::SIGN_PIN, ""});
        return card;
    }

    // The name may contain a folder, as in "one/doc.pdf"; the tests create that folder beforehand.
    std::string Input(const std::string& name, const std::string& content) {
        const std::string path = folder / name;
        JurnTest::WriteFileText(path, content);
        return path;
    }

    // Unpacks the container and runs xmlsec1 on its signature, each reference's URI mapped to the
    // unpacked entry it names (ASiC references are relative to the container's top level).
    void ExpectXmlsecAccepts(const std::string& container,
                             const std::string& root = JurnTest::TestPkiPath("root-ca.der"),
                             const std::string& ca = JurnTest::TestPkiPath("citizen-ca.der")) {
        // Each call unpacks into a folder of its own, because a test may check several containers
        // and unzip would stop to ask before overwriting files of the same name.
        const std::string unpacked = folder / ("unpacked-" + std::to_string(unpackCount++));
        std::string output;
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes
        // on with its remaining checks.
        ASSERT_EQ(RunProgram({"unzip", "-q", "-d", unpacked, container}, &output), 0) << output;
        // There is no DTD to say which attribute is an identifier, so xmlsec1 is told that Id on
        // SignedProperties is one. Without this the reference "#S0-SignedProperties" could not be
        // resolved.
        std::vector<std::string> command{"xmlsec1", "--verify", "--id-attr:Id",
                                         std::string(XADES) + ":SignedProperties"};
        for (const Entry& entry : EntriesOf(container)) {
            // The mimetype entry and everything below META-INF are not referenced by the
            // signature, so they need no mapping. Searching backwards from position 0 makes rfind
            // a test for the start of the name.
            if (entry.name == "mimetype" || entry.name.rfind("META-INF/", 0) == 0)
                continue;
            command.push_back("--url-map:" + entry.name);  // xmlsec1 maps the URI unescaped
            command.push_back(unpacked + "/" + entry.name);
        }
        // Only the root is trusted; the citizen CA is offered as untrusted, so xmlsec1 still has
        // to build the chain from the signer through it to the root. The document to verify comes
        // last, after the options.
        for (const std::string& option : {std::string("--trusted-der"), root, std::string("--untrusted-der"), ca,
                                          unpacked + "/META-INF/signatures.xml"})
            command.push_back(option);
        EXPECT_EQ(RunProgram(command, &output), 0) << output;
    }

    // unzip -t extracts each entry in memory and compares its CRC, which gives a second opinion on
    // the container from a reader other than libzip.
    void ExpectUnzipClean(const std::string& container) {
        std::string output;
        EXPECT_EQ(RunProgram({"unzip", "-t", container}, &output), 0) << output;
    }

    // The ASiC rule that lets a reader tell the type from the first bytes: "mimetype" is the first
    // local header's name and its content follows at once, uncompressed.
    void ExpectMimetypeFirst(const std::string& container, const std::string& mimetype) {
        const std::string bytes = JurnTest::ReadFileText(container);
        // A local header has 30 fixed bytes and then the name; "mimetype" takes 8, so the content
        // starts at 38 when there is no extra field. The size is asserted first because substr
        // throws when it starts past the end.
        ASSERT_GT(bytes.size(), 38 + mimetype.size());
        EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
        EXPECT_EQ(bytes.substr(30, 8), "mimetype");
        // An extra field in the header would shift the content and compression would change it, so
        // either one fails this comparison.
        EXPECT_EQ(bytes.substr(38, mimetype.size()), mimetype);
    }

    TempFolder folder;
    CScriptedPinDialogs dialogs;
    LoopbackTsa tsa;
    int unpackCount = 0;
};

TEST_F(XadesTest, OneFileMakesAnAsicSContainerThatXmlsecAccepts) {
    APL_EIDCard& card = Card();
    const std::string input = Input("a.pdf", "%PDF-1.4 not really a document\n");
    const std::string container = folder / "out.asics";
    const char* paths[] = {input.c_str()};
    // SignXades returns a reference to an array on the heap that the caller owns, hence the
    // address taken into a unique_ptr. Other tests that need only the container delete it at once.
    std::unique_ptr<CByteArray> signature(&card.SignXades(paths, 1, container.c_str()));

    const std::vector<Entry> entries = EntriesOf(container);
    // A single file gives the simple container type without a manifest, and the signed file comes
    // before the signature that covers it.
    EXPECT_EQ(NamesOf(entries),
              (std::vector<std::string>{"mimetype", "a.pdf", "META-INF/signatures.xml", "META-INF/README.txt"}));
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(entries[0].content, "application/vnd.etsi.asic-s+zip");
    EXPECT_EQ(ContentOf(entries, "a.pdf"), JurnTest::ReadFileText(input));
    // The bytes returned to the caller and the signature entry in the container must be identical,
    // so tests may parse either.
    EXPECT_EQ(ContentOf(entries, "META-INF/signatures.xml"),
              std::string(reinterpret_cast<const char*>(signature->GetBytes()), signature->Size()));
    ExpectMimetypeFirst(container, "application/vnd.etsi.asic-s+zip");
    ExpectUnzipClean(container);
    ExpectXmlsecAccepts(container);

    SignatureDocument doc(ContentOf(entries, "META-INF/signatures.xml"));
    std::vector<xercesc::DOMElement*> references = doc.All(DSIG, "Reference");
    // One reference for the file and one for the signed properties. A further file would add one
    // more in front of the last.
    ASSERT_EQ(references.size(), 2u);
    // Spelled out rather than built with PercentEncoded, so the helper's own output form is pinned
    // down by a literal.
    EXPECT_EQ(SignatureDocument::Attribute(references[0], "URI"), "%61%2e%70%64%66");
    EXPECT_EQ(SignatureDocument::Attribute(references[1], "URI"), "#S0-SignedProperties");
    EXPECT_EQ(SignatureDocument::Attribute(references[1], "Type"), "http://uri.etsi.org/01903#SignedProperties");
    EXPECT_EQ(SignatureDocument::Content(doc.All(DSIG, "DigestValue")[0]), Sha256Base64(JurnTest::ReadFileText(input)));
}

// Counts the PIN entry calls among all recorded dialog calls. The count runs from the start of the
// test and is not reset by a signature, so a second signing that asks again raises it from 1 to 2.
size_t PinRequests(CScriptedPinDialogs& dialogs) {
    size_t asked = 0;
    for (const CScriptedPinDialogs::tCall& call : dialogs.Calls())
        asked += call.function == "AskPin" ? 1 : 0;
    return asked;
}

TEST_F(XadesTest, SeveralFilesMakeAnAsicEContainerWithDistinctEntriesForTheSameName) {
    APL_EIDCard& card = Card();
    // Two folders are needed to have two inputs with the same file name; inside the container they
    // would collide.
    ASSERT_EQ(mkdir((folder / "one").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "two").c_str(), 0700), 0);
    const std::string first = Input("one/doc.pdf", "first document");
    const std::string second = Input("two/doc.pdf", "second document");
    const std::string accented = Input("relatório final (versão 2).txt", "");  // empty, accents and spaces
    const std::string container = folder / "out.asice";
    const char* paths[] = {first.c_str(), second.c_str(), accented.c_str()};
    // The signature bytes are not needed, but the returned array still belongs to the caller and
    // has to be freed.
    delete &card.SignXades(paths, 3, container.c_str());

    const std::vector<Entry> entries = EntriesOf(container);
    // Entries keep the order of the paths given. The second doc.pdf gets its number before the
    // extension and becomes doc_1.pdf, while accents and spaces stay unescaped in entry names.
    EXPECT_EQ(NamesOf(entries), (std::vector<std::string>{"mimetype", "META-INF/manifest.xml", "doc.pdf", "doc_1.pdf",
                                                          "relatório final (versão 2).txt", "META-INF/signatures.xml",
                                                          "META-INF/README.txt"}));
    EXPECT_EQ(entries[0].content, "application/vnd.etsi.asic-e+zip");
    EXPECT_TRUE(entries[0].stored);
    EXPECT_EQ(ContentOf(entries, "META-INF/manifest.xml"), "");
    EXPECT_EQ(ContentOf(entries, "doc.pdf"), "first document");
    EXPECT_EQ(ContentOf(entries, "doc_1.pdf"), "second document");
    ExpectMimetypeFirst(container, "application/vnd.etsi.asic-e+zip");
    ExpectUnzipClean(container);
    ExpectXmlsecAccepts(container);

    SignatureDocument doc(ContentOf(entries, "META-INF/signatures.xml"));
    std::vector<xercesc::DOMElement*> references = doc.All(DSIG, "Reference");
    // Three files and the signed properties. The references use the names of the entries in the
    // container, so the second one must name doc_1.pdf and not the input's own name.
    ASSERT_EQ(references.size(), 4u);
    EXPECT_EQ(SignatureDocument::Attribute(references[0], "URI"), PercentEncoded("doc.pdf"));
    EXPECT_EQ(SignatureDocument::Attribute(references[1], "URI"), PercentEncoded("doc_1.pdf"));
    EXPECT_EQ(SignatureDocument::Attribute(references[2], "URI"), PercentEncoded("relatório final (versão 2).txt"));
    // A file of no bytes is still referenced, with the SHA-256 of empty input as its digest.
    EXPECT_EQ(SignatureDocument::Content(doc.All(DSIG, "DigestValue")[2]), Sha256Base64(""));
    // All three files are covered by a single signature, so one PIN entry is enough.
    EXPECT_EQ(PinRequests(dialogs), 1u);
}

TEST_F(XadesTest, BasicSignaturePropertiesByNamespace) {
    APL_EIDCard& card = Card();
    const std::string input = Input("a.txt", "text");
    const std::string container = folder / "out.asics";
    const char* paths[] = {input.c_str()};
    std::unique_ptr<CByteArray> bytes(&card.SignXades(paths, 1, container.c_str()));
    SignatureDocument doc(std::string(reinterpret_cast<const char*>(bytes->GetBytes()), bytes->Size()));

    xercesc::DOMElement* signature = doc.One(DSIG, "Signature");
    const std::string id = SignatureDocument::Attribute(signature, "Id");
    // The prefix "xades-" is 6 characters and 40 lower-case hex digits follow, 46 in all. The next
    // check starts at position 6 so that the letters of the prefix are not tested as digits.
    EXPECT_EQ(id.size(), 46u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 6), std::string::npos) << id;
    EXPECT_EQ(id.substr(0, 6), "xades-");
    EXPECT_EQ(SignatureDocument::Children(signature),
              (std::vector<std::string>{std::string(DSIG) + " SignedInfo", std::string(DSIG) + " SignatureValue",
                                        std::string(DSIG) + " KeyInfo", std::string(DSIG) + " Object"}));
    xercesc::DOMElement* qualifying = doc.One(XADES, "QualifyingProperties");
    // The qualifying properties point back to the signature by its Id, so this must follow
    // whatever identifier was generated.
    EXPECT_EQ(SignatureDocument::Attribute(qualifying, "Target"), "#" + id);
    xercesc::DOMElement* signedProperties = doc.One(XADES, "SignedProperties");
    EXPECT_EQ(SignatureDocument::Attribute(signedProperties, "Id"), "S0-SignedProperties");
    EXPECT_EQ(
        SignatureDocument::Children(doc.One(XADES, "SignedSignatureProperties")),
        (std::vector<std::string>{std::string(XADES) + " SigningTime", std::string(XADES) + " SigningCertificate"}));
    const std::string signingTime = SignatureDocument::Content(doc.One(XADES, "SigningTime"));
    // UTC in the form YYYY-MM-DDThh:mm:ssZ: 10 characters of date, the T, 8 of time and the Z make
    // 20. A fraction of a second or a numeric offset would change the length or the last
    // character.
    EXPECT_EQ(signingTime.size(), 20u);
    EXPECT_EQ(signingTime.back(), 'Z');

    // The signing certificate is the card's signature certificate, named by digest, issuer and serial.
    const std::string signCert = JurnTest::ReadFileText(JurnTest::CardFilePath(CARD, "3F005F00EF08"));
    const std::vector<xercesc::DOMElement*> keyCerts = doc.All(DSIG, "X509Certificate");
    ASSERT_EQ(keyCerts.size(), 3u) << "signer, citizen CA, root";
    const std::string signerDer = Base64Decode(SignatureDocument::Content(keyCerts[0]));
    // The card's file may go on after the certificate, so only as many bytes as the certificate
    // has are compared.
    EXPECT_EQ(signCert.substr(0, signerDer.size()), signerDer);
    xercesc::DOMElement* cert = doc.One(XADES, "Cert");
    EXPECT_EQ(SignatureDocument::Children(cert),
              (std::vector<std::string>{std::string(XADES) + " CertDigest", std::string(XADES) + " IssuerSerial"}));
    // The signed properties stand in the Object after SignedInfo, so the certificate's digest is
    // the last DigestValue in the document, after those of the references.
    EXPECT_EQ(SignatureDocument::Content(doc.All(DSIG, "DigestValue").back()), Sha256Base64(signerDer));
    // The issuer is written with its most specific part first, from the common name to the
    // country.
    EXPECT_EQ(SignatureDocument::Content(doc.One(DSIG, "X509IssuerName")),
              "CN=Torlanda Test Citizen CA 001,O=Torlanda Test PKI,C=TL");
    // The element is present in a basic signature but has no children. One would throw if it were
    // missing altogether.
    EXPECT_EQ(SignatureDocument::Children(doc.One(XADES, "UnsignedSignatureProperties")), std::vector<std::string>{});
}

TEST_F(XadesTest, FileThatCannotBeReadFailsBeforeTheCardIsAskedAndLeavesNoContainer) {
    APL_EIDCard& card = Card();
    const std::string good = Input("good.txt", "good");
    // A folder exists as a path but cannot be read as a file, which gives a different error from a
    // path that does not exist.
    const std::string directory = folder / "a-folder";
    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    const std::string container = folder / "out.asice";
    // Stands in the output's place so that the end of the test can show that none of the failed
    // calls touched it.
    JurnTest::WriteFileText(container, "an earlier file");

    const char* unreadable[] = {good.c_str(), directory.c_str()};
    ExpectError(VELNA_FILE_NOT_OPENED, [&] { card.SignXades(unreadable, 2, container.c_str()); });
    const std::string missingPath = folder / "missing.txt";
    const char* missing[] = {good.c_str(), missingPath.c_str()};
    ExpectError(VELNA_ERR_CHECK, [&] { card.SignXades(missing, 2, container.c_str()); });
    // The per-file variant refuses the whole batch as well: although good.txt is readable and
    // comes first, the listing below must show no container for it.
    ExpectError(VELNA_ERR_CHECK, [&] { card.SignXadesIndividual(missing, 2, folder.Path().c_str()); });
    ExpectError(VELNA_ERR_CHECK, [&] { card.SignXades(nullptr, 1, container.c_str()); });
    ExpectError(VELNA_ERR_CHECK, [&] { card.SignXades(missing, 0, container.c_str()); });

    EXPECT_EQ(PinRequests(dialogs), 0u) << "the card is never asked";
    EXPECT_EQ(JurnTest::ReadFileText(container), "an earlier file");
    std::string listing;
    // The -A option also lists names that start with a dot, so a hidden temporary file left behind
    // would show up in the comparison.
    RunProgram({"ls", "-A", folder.Path()}, &listing);
    EXPECT_EQ(listing, "a-folder\ngood.txt\nout.asice\n") << "no container and no temporary file";
}

// An output in a folder that may not be written: the permission error, before the card is asked.
TEST_F(XadesTest, FolderThatMayNotBeWrittenFailsBeforeTheCardIsAsked) {
    APL_EIDCard& card = Card();
    const std::string good = Input("good.txt", "good");
    // A folder apart from the fixture's own, which stays writable for the input file.
    TempFolder outside;
    // The super-user writes anywhere but in the kernel's folders.
    const std::string readOnly = geteuid() == 0 ? std::string("/sys") : outside / "read-only";
    if (geteuid() != 0) {
        // Mode 0500 lets the owner list and enter the folder but not create files in it.
        ASSERT_EQ(mkdir(readOnly.c_str(), 0500), 0);
    }
    const char* paths[] = {good.c_str()};
    ExpectError(VELNA_PERMISSION_DENIED, [&] { card.SignXades(paths, 1, (readOnly + "/out.asics").c_str()); });
    ExpectError(VELNA_PERMISSION_DENIED, [&] { card.SignXadesIndividual(paths, 1, readOnly.c_str()); });
    EXPECT_EQ(PinRequests(dialogs), 0u) << "the card is never asked";
    EXPECT_FALSE(std::filesystem::exists(readOnly + "/out.asics"));
    // good_txt.asics is the name the per-file variant would have given its container for good.txt.
    EXPECT_FALSE(std::filesystem::exists(readOnly + "/good_txt.asics"));
}

TEST_F(XadesTest, PerFileBatchAsksThePinOnceAndNamesEachContainer) {
    APL_EIDCard& card = Card();
    ASSERT_EQ(mkdir((folder / "in").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "in2").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "out").c_str(), 0700), 0);
    const std::string x = Input("in/x.pdf", "x");
    const std::string y = Input("in/y.tar.gz", "y");
    // The same file name as the first input, from another folder. All containers go into one
    // output folder, so the third one has to get a different name.
    const std::string x2 = Input("in2/x.pdf", "another x");
    const char* paths[] = {x.c_str(), y.c_str(), x2.c_str()};
    card.SignXadesIndividual(paths, 3, (folder / "out").c_str());

    EXPECT_EQ(PinRequests(dialogs), 1u);
    // The last dot of the input name becomes an underscore and the container's extension follows:
    // y.tar.gz gives y.tar_gz.asics. The repeated x.pdf gets _1 on the container only; the entry
    // inside keeps the name x.pdf.
    const std::map<std::string, std::string> expected{
        {"x_pdf.asics", "x.pdf"}, {"y.tar_gz.asics", "y.tar.gz"}, {"x_pdf_1.asics", "x.pdf"}};
    for (const auto& c : expected) {
        SCOPED_TRACE(c.first);
        const std::string container = folder / ("out/" + c.first);
        const std::vector<Entry> entries = EntriesOf(container);
        EXPECT_EQ(NamesOf(entries),
                  (std::vector<std::string>{"mimetype", c.second, "META-INF/signatures.xml", "META-INF/README.txt"}));
        ExpectUnzipClean(container);
        ExpectXmlsecAccepts(container);
    }
    // Shows that the number went to the later input and that the two containers were not mixed up,
    // which the equal entry names cannot tell.
    EXPECT_EQ(ContentOf(EntriesOf(folder / "out/x_pdf_1.asics"), "x.pdf"), "another x");

    // Single sign-on ended with the batch: the next signature asks again.
    const char* one[] = {x.c_str()};
    card.SignXadesIndividual(one, 1, (folder / "out").c_str());
    EXPECT_EQ(PinRequests(dialogs), 2u);
}

TEST_F(XadesTest, LargeSparseFileIsHashedAndStoredWhole) {
    APL_EIDCard& card = Card();
    const std::string large = folder / "large.bin";
    {
        // The inner block closes the stream, so "start" is on disk before truncate changes the
        // length.
        std::ofstream out(large, std::ios::binary);
        out << "start";
    }
    // Many whole 4 KiB reads and a short last one. (Past 4 GiB, where ZIP64 entries start, the same
    // checks pass but take over a minute: too long for the suite.)
    const off_t size = (off_t(64) << 20) + 4097;
    // Extending with truncate leaves a hole that reads as zeros and takes hardly any disk space.
    // The size of 64 MiB plus 4097 bytes is 67112961, which makes 16385 whole reads of 4096 bytes
    // and a last one of a single byte.
    ASSERT_EQ(truncate(large.c_str(), size), 0);
    const std::string container = folder / "large.asics";
    const char* paths[] = {large.c_str()};
    delete &card.SignXades(paths, 1, container.c_str());

    const std::vector<Entry> entries = EntriesOf(container);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[1].name, "large.bin");
    // The entry is above the limit of EntriesOf, so its content was not loaded. The recorded size
    // is checked here, and the bytes by the CRC test and by xmlsec1 below.
    EXPECT_EQ(entries[1].size, static_cast<uint64_t>(size));
    ExpectUnzipClean(container);
    ExpectXmlsecAccepts(container);
}

// The token verifies with `openssl ts -verify` over the data given, trusting the test root.
void ExpectTokenOver(const TempFolder& folder, const std::string& token, const std::string& data) {
    // Both files are overwritten by each call, so one folder serves for several tokens in turn.
    // The option -token_in says that the input is a bare token and not a whole time-stamp
    // response; openssl hashes the data itself and compares the result with the token's imprint.
    JurnTest::WriteFileText(folder / "token.der", token);
    JurnTest::WriteFileText(folder / "stamped.bin", data);
    std::string output;
    EXPECT_EQ(RunProgram({"openssl", "ts", "-verify", "-token_in", "-in", folder / "token.der", "-data",
                          folder / "stamped.bin", "-CAfile", LoopbackTsa::RootPath()},
                         &output),
              0)
        << output;
}

// Decodes the first encapsulated token among the direct children. Without one the result is empty,
// which openssl then refuses in ExpectTokenOver.
std::string TokenOf(xercesc::DOMElement* timestamp) {
    for (xercesc::DOMElement* child = timestamp->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (Text(child->getLocalName()) == "EncapsulatedTimeStamp")
            return Base64Decode(SignatureDocument::Content(child));
    return std::string();
}

TEST_F(XadesTest, TimestampedSignatureCarriesATokenOverTheSignatureValue) {
    APL_EIDCard& card = Card();
    const std::string input = Input("a.pdf", "stamped");
    const std::string container = folder / "out.asics";
    const char* paths[] = {input.c_str()};
    std::unique_ptr<CByteArray> bytes(&card.SignXadesT(paths, 1, container.c_str()));
    ExpectUnzipClean(container);
    ExpectXmlsecAccepts(container);

    SignatureDocument doc(std::string(reinterpret_cast<const char*>(bytes->GetBytes()), bytes->Size()));
    // Compared with the basic signature, whose list is empty, the time-stamp is the only property
    // added.
    EXPECT_EQ(SignatureDocument::Children(doc.One(XADES, "UnsignedSignatureProperties")),
              std::vector<std::string>{std::string(XADES) + " SignatureTimeStamp"});
    xercesc::DOMElement* timestamp = doc.One(XADES, "SignatureTimeStamp");
    EXPECT_EQ(SignatureDocument::Children(timestamp),
              (std::vector<std::string>{std::string(DSIG) + " CanonicalizationMethod",
                                        std::string(XADES) + " EncapsulatedTimeStamp"}));
    EXPECT_EQ(SignatureDocument::Attribute(timestamp, "Id").substr(0, 6), "xades-");
    // Identifiers must be unique within the document, so the time-stamp and the token inside it
    // may not share one.
    EXPECT_NE(SignatureDocument::Attribute(timestamp, "Id"),
              SignatureDocument::Attribute(doc.One(XADES, "EncapsulatedTimeStamp"), "Id"));
    // The exclusive canonical form of ds:SignatureValue, written out by hand.
    const std::string canonical = std::string("<ds:SignatureValue xmlns:ds=\"") + DSIG + "\">" +
                                  SignatureDocument::Content(doc.One(DSIG, "SignatureValue")) + "</ds:SignatureValue>";
    // The time-stamp covers the whole element with its tags and namespace declaration. A token
    // over the bare base64 text would fail here.
    ExpectTokenOver(folder, TokenOf(timestamp), canonical);
}

TEST_F(XadesTest, TimestampFailureFailsTheSignatureAndWritesNoContainer) {
    APL_EIDCard& card = Card();
    const std::string input = Input("a.pdf", "stamped");
    const std::string container = folder / "out.asics";
    const char* paths[] = {input.c_str()};
    // Each behaviour spoils the authority's answer in another way, and all must end in the same
    // error, both for one container and for the per-file variant.
    for (const JurnTest::TsaBehaviour behaviour :
         {JurnTest::TsaBehaviour::Refuse, JurnTest::TsaBehaviour::WrongImprint, JurnTest::TsaBehaviour::Garbage}) {
        tsa.Behave(behaviour);
        ExpectError(VELNA_TIMESTAMP_ERROR, [&] { card.SignXadesT(paths, 1, container.c_str()); });
        ExpectError(VELNA_TIMESTAMP_ERROR, [&] { card.SignXadesTIndividual(paths, 1, folder.Path().c_str()); });
    }
    // Checked once after the loop, which covers all six attempts: a container left by an earlier
    // one would still be there.
    EXPECT_FALSE(JurnTest::FileExists(container));
    EXPECT_FALSE(JurnTest::FileExists(folder / "a_pdf.asics"));
}

// The exclusive canonical form of the first element named qname in the signature document, made by
// libxml2 (`xmllint --exc-c14n`) from the element's text with its prefix's namespace declared on it.
std::string CanonicalOf(const TempFolder& folder, const std::string& xml, const std::string& qname) {
    // The character after the name must be a space, a slash or the closing bracket. Otherwise the
    // match is only the start of a longer name, as "<etsi:Cert" would be in "<etsi:CertDigest",
    // and the search goes on one character later.
    size_t start = xml.find("<" + qname);
    while (start != std::string::npos && std::string(" />").find(xml[start + 1 + qname.size()]) == std::string::npos)
        start = xml.find("<" + qname, start + 1);
    if (start == std::string::npos)
        throw std::runtime_error("no " + qname);
    const size_t tagEnd = xml.find('>', start);
    // A self-closing tag ends at its own bracket. Otherwise the element runs to its end tag, whose
    // length is the name plus 3 for "</" and ">". The first end tag is taken, so the element must
    // not contain another of the same name.
    const size_t end = xml[tagEnd - 1] == '/' ? tagEnd + 1 : xml.find("</" + qname + ">", start) + qname.size() + 3;
    std::string element = xml.substr(start, end - start);
    const std::string prefix = qname.substr(0, qname.find(':'));
    const std::string ns = prefix == "ds" ? DSIG : XADES;
    // Goes in right after the element's name, in front of any attributes. Cut out of the document,
    // the element has lost the declaration made on an ancestor. It must not declare this prefix
    // itself, or the attribute would occur twice and the text would not be well-formed.
    element.insert(1 + qname.size(), " xmlns:" + prefix + "=\"" + ns + "\"");
    JurnTest::WriteFileText(folder / "element.xml", element);
    std::string canonical;
    if (RunProgram({"xmllint", "--exc-c14n", folder / "element.xml"}, &canonical) != 0)
        throw std::runtime_error("xmllint failed: " + canonical);
    return canonical;
}

// The answers a server gave, as it gave them.
class RecordedAnswers {
public:
    // Passes the response through unchanged, so a handler can record and answer in one expression.
    // The lock lets a handler add an answer while another thread reads the list.
    JurnTest::HttpResponse Record(JurnTest::HttpResponse response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bodies.push_back(response.body);
        return response;
    }
    // Returns a copy made under the lock, so the caller can search it while further answers
    // arrive.
    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bodies;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_bodies;
};

// Adds what an archival signature needs on top of the base fixture: a PKI made for the test and a
// server that answers status requests and hands out the revocation lists.
class XadesArchivalTest : public XadesTest {
protected:
    XadesArchivalTest() {
        // Each answer is made from the request it receives and cannot be known in advance. It is
        // therefore recorded, so that the test can look for the embedded value among the answers
        // given.
        net.Handle("/ocsp", [this](const JurnTest::HttpRequest& request) {
            return ocspAnswers.Record({200, "application/ocsp-response", JurnTest::OcspAnswer(request.body)});
        });
        // The lists are read from the PKI once, here, so a test can compare an embedded list with
        // the same file byte by byte.
        for (const std::string name : {"citizen-ca.crl", "root-ca.crl"})
            net.Serve("/crl/" + name, 200, "application/pkix-crl", JurnTest::ReadFileText(pki.Path("crl/" + name)));
    }

    // The card of this test's PKI, whose certificates name this test's servers.
    APL_EIDCard& ArchivalCard() {
        // The card image belongs to this PKI and not to the shared test data, so containers signed
        // with it have to be verified against the root and CA of the same PKI.
        APL_EIDCard* card = InsertImage(pki.Path("../cards/chip1-vob/image.json")).getEIDCard();
        if (card == nullptr)
            throw std::runtime_error("no national card");
        for (int i = 0; i < 4; i++)
            dialogs.answers.push_back({DLG_OK, p15test::SIGN_PIN, ""});
        return *card;
    }

    JurnTest::LoopbackHttpServer net;
    RecordedAnswers ocspAnswers;
    // Takes its addresses from net, and members are constructed in the order of declaration, so
    // net must stay above it.
    JurnTest::LoopbackPki pki{net.Url(""), net.Url("/ocsp")};
};

TEST_F(XadesArchivalTest, ArchivalSignatureCarriesTheServersRevocationValuesAndThreeTimestamps) {
    APL_EIDCard& card = ArchivalCard();
    const std::string input = Input("contract.pdf", "archived for years");
    const std::string container = folder / "out.asics";
    const char* paths[] = {input.c_str()};
    std::unique_ptr<CByteArray> bytes(&card.SignXadesA(paths, 1, container.c_str()));
    ExpectUnzipClean(container);
    // The default certificates of the helper belong to the other PKI, and the chain would not
    // verify with them.
    ExpectXmlsecAccepts(container, pki.Path("root-ca.der"), pki.Path("citizen-ca.der"));

    SignatureDocument doc(std::string(reinterpret_cast<const char*>(bytes->GetBytes()), bytes->Size()));
    // The space at the end gives the "namespace local" form that Children returns.
    const std::string x = std::string(XADES) + " ";
    EXPECT_EQ(
        SignatureDocument::Children(doc.One(XADES, "UnsignedSignatureProperties")),
        (std::vector<std::string>{x + "SignatureTimeStamp", x + "RevocationValues", x + "CompleteCertificateRefs",
                                  x + "CompleteRevocationRefs", x + "SigAndRefsTimeStamp", x + "ArchiveTimeStamp"}));
    EXPECT_EQ(SignatureDocument::Children(doc.One(XADES, "RevocationValues")),
              (std::vector<std::string>{x + "OCSPValues", x + "CRLValues"}));
    // The element has to be there because the later time-stamps cover it, but it lists nothing.
    EXPECT_EQ(SignatureDocument::Children(doc.One(XADES, "CompleteRevocationRefs")), std::vector<std::string>{});
    // The citizen CA and the root, by digest.
    xercesc::DOMElement* certRefs = doc.One(XADES, "CertRefs");
    EXPECT_EQ(SignatureDocument::Children(certRefs), (std::vector<std::string>{x + "Cert", x + "Cert"}));

    // The signature certificate's status from the responder, the CA's from the root's CRL.
    const std::vector<xercesc::DOMElement*> ocsp = doc.All(XADES, "EncapsulatedOCSPValue");
    ASSERT_EQ(ocsp.size(), 1u);
    const std::vector<std::string> answers = ocspAnswers.Bodies();
    // The responder may be asked more than once, so the embedded value has to equal one of its
    // answers, whichever that was.
    EXPECT_NE(std::find(answers.begin(), answers.end(), Base64Decode(SignatureDocument::Content(ocsp[0]))),
              answers.end());
    const std::vector<xercesc::DOMElement*> crls = doc.All(XADES, "EncapsulatedCRLValue");
    ASSERT_EQ(crls.size(), 1u);
    // The server offers the citizen CA's list too, but the signer's status is covered by the
    // responder's answer, so the only list embedded is the root's.
    EXPECT_EQ(Base64Decode(SignatureDocument::Content(crls[0])), JurnTest::ReadFileText(pki.Path("crl/root-ca.crl")));

    // Each time-stamp is a token of the authority; the first over the canonical signature value.
    const std::string canonical = std::string("<ds:SignatureValue xmlns:ds=\"") + DSIG + "\">" +
                                  SignatureDocument::Content(doc.One(DSIG, "SignatureValue")) + "</ds:SignatureValue>";
    ExpectTokenOver(folder, TokenOf(doc.One(XADES, "SignatureTimeStamp")), canonical);
    // The other two over the canonical forms that libxml2 makes of the elements they cover.
    const std::string xml(reinterpret_cast<const char*>(bytes->GetBytes()), bytes->Size());
    std::string sigAndRefs;
    // The imprint is taken over the forms joined in exactly this order, so a changed order gives
    // another hash. The revocation values are not part of this time-stamp and come in only with
    // the archive one.
    for (const char* qname : {"ds:SignatureValue", "etsi:SignatureTimeStamp", "etsi:CompleteCertificateRefs",
                              "etsi:CompleteRevocationRefs"})
        sigAndRefs += CanonicalOf(folder, xml, qname);
    {
        SCOPED_TRACE("SigAndRefsTimeStamp");
        ExpectTokenOver(folder, TokenOf(doc.One(XADES, "SigAndRefsTimeStamp")), sigAndRefs);
    }
    // The archive time-stamp starts with the raw bytes of the signed file, not with its digest,
    // and the canonical elements follow in the order listed, including the two earlier
    // time-stamps.
    std::string archive = JurnTest::ReadFileText(input);
    for (const char* qname : {"etsi:SignedProperties", "ds:SignedInfo", "ds:SignatureValue", "ds:KeyInfo",
                              "etsi:SignatureTimeStamp", "etsi:RevocationValues", "etsi:CompleteCertificateRefs",
                              "etsi:CompleteRevocationRefs", "etsi:SigAndRefsTimeStamp"})
        archive += CanonicalOf(folder, xml, qname);
    {
        SCOPED_TRACE("ArchiveTimeStamp");
        ExpectTokenOver(folder, TokenOf(doc.One(XADES, "ArchiveTimeStamp")), archive);
    }
}

// The container is written in one pass: the file is stored before the PIN is asked, and what is
// signed is what was stored, whatever happens to the file afterwards.
TEST_F(XadesTest, FileChangedWhileThePinIsTypedLeavesTheStoredBytesSigned) {
    APL_EIDCard& card = Card();
    const std::string input = Input("a.txt", "what the user chose");
    const std::string container = folder / "out.asics";
    // Runs while the PIN dialog is open, which falls between the storing of the file and the
    // signing.
    dialogs.whileAsking = [&] { JurnTest::WriteFileText(input, "what someone wrote meanwhile"); };
    const char* paths[] = {input.c_str()};
    std::unique_ptr<CByteArray> bytes(&card.SignXades(paths, 1, container.c_str()));

    const std::vector<Entry> entries = EntriesOf(container);
    EXPECT_EQ(ContentOf(entries, "a.txt"), "what the user chose");
    SignatureDocument doc(ContentOf(entries, "META-INF/signatures.xml"));
    // The digest must be that of the stored text. A file read again after the PIN would give the
    // digest of the replacement, and xmlsec1 would refuse the container.
    EXPECT_EQ(SignatureDocument::Content(doc.All(DSIG, "DigestValue")[0]), Sha256Base64("what the user chose"));
    ExpectXmlsecAccepts(container);
}

// The size of the largest file in the folder other than those named.
off_t LargestFileBesides(const std::string& folder, const std::set<std::string>& names) {
    // Finds a temporary container without knowing its name. Subfolders are not searched, and the
    // result is 0 when no other file is there.
    off_t largest = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && names.count(entry.path().filename().string()) == 0)
            largest = std::max(largest, static_cast<off_t>(entry.file_size()));
    return largest;
}

// The PIN is asked once the signed file was written into the container: a PIN refused then leaves
// no container, no temporary file and the earlier output as it was, with the card's own error.
TEST_F(XadesTest, PinRefusedAfterTheFileWasStoredLeavesNothing) {
    APL_EIDCard& card = InsertEIDCard(CARD);
    std::string content(1u << 20, '\0');  // random bytes: stored as they are
    // Random bytes do not compress, so a partly written container that holds the file is at least
    // as large as the file. With repetitive content the size check below would prove nothing.
    ASSERT_EQ(RAND_bytes(reinterpret_cast<unsigned char*>(&content[0]), static_cast<int>(content.size())), 1);
    const std::string input = Input("in.bin", content);
    const std::string container = folder / "out.asics";
    JurnTest::WriteFileText(container, "an earlier container");
    const struct {
        const char* name;
        CScriptedPinDialogs::tAnswer answer;
        DlgRet afterBadPin;
        long error;
    } cases[] = {
        {"PIN entry cancelled", {DLG_CANCEL, "", ""}, DLG_CANCEL, VELNA_ERR_PIN_CANCEL},
        {"wrong PIN, then cancelled", {DLG_OK, "999999", ""}, DLG_CANCEL, VELNA_ERR_PIN_CANCEL},
        {"wrong PIN", {DLG_OK, "999999", ""}, DLG_OK, VELNA_ERR_PIN_BAD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with exactly one PIN answer and one choice for the dialog after a wrong
        // PIN, whatever the case before it left in the queues.
        dialogs.answers = {c.answer};
        dialogs.badPinChoices = {c.afterBadPin};
        off_t storedWhileAsking = -1;
        dialogs.whileAsking = [&] { storedWhileAsking = LargestFileBesides(folder.Path(), {"in.bin", "out.asics"}); };
        const char* paths[] = {input.c_str()};
        ExpectError(c.error, [&] { card.SignXades(paths, 1, container.c_str()); });
        // The value is still -1 if the PIN was never asked and 0 if no further file was in the
        // folder; both fall short of the 1048576 bytes expected, so either fails the check.
        EXPECT_GE(storedWhileAsking, static_cast<off_t>(content.size())) << "the file was in the container already";
        EXPECT_EQ(JurnTest::ReadFileText(container), "an earlier container");
        std::string listing;
        RunProgram({"ls", "-A", folder.Path()}, &listing);
        EXPECT_EQ(listing, "in.bin\nout.asics\n") << "no temporary file";
    }
    // The card still signs: the wrong PINs were counted, not the PIN blocked.
    dialogs.answers = {{DLG_OK, p15test::SIGN_PIN, ""}};
    const char* paths[] = {input.c_str()};
    delete &card.SignXades(paths, 1, container.c_str());
    ExpectXmlsecAccepts(container);
}

TEST_F(XadesArchivalTest, ArchiveTimestampCoversEveryReferencedFileInOrder) {
    APL_EIDCard& card = ArchivalCard();
    const std::string first = Input("first.txt", "the first file");
    const std::string second = Input("second.txt", "and the second");
    const std::string container = folder / "out.asice";
    const char* paths[] = {first.c_str(), second.c_str()};
    std::unique_ptr<CByteArray> bytes(&card.SignXadesA(paths, 2, container.c_str()));
    ExpectUnzipClean(container);
    ExpectXmlsecAccepts(container, pki.Path("root-ca.der"), pki.Path("citizen-ca.der"));

    const std::string xml(reinterpret_cast<const char*>(bytes->GetBytes()), bytes->Size());
    SignatureDocument doc(xml);
    // The raw bytes of all files come first, in the order of the paths and with nothing between
    // them. Swapped files or a separator would change the imprint and the token would not verify.
    std::string archive = JurnTest::ReadFileText(first) + JurnTest::ReadFileText(second);
    for (const char* qname : {"etsi:SignedProperties", "ds:SignedInfo", "ds:SignatureValue", "ds:KeyInfo",
                              "etsi:SignatureTimeStamp", "etsi:RevocationValues", "etsi:CompleteCertificateRefs",
                              "etsi:CompleteRevocationRefs", "etsi:SigAndRefsTimeStamp"})
        archive += CanonicalOf(folder, xml, qname);
    ExpectTokenOver(folder, TokenOf(doc.One(XADES, "ArchiveTimeStamp")), archive);
}

}  // namespace
