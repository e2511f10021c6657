// PDF signing with the card through the real pcscd and the simulated readers: the project's PDF
// fixtures and Debian's documentation PDFs signed and checked from outside (pdfsig, qpdf,
// `openssl cms -verify` with the card's own certificate, `openssl ts -verify`), visible signatures
// rendered with pdftoppm, batches (one PIN, a card pulled in the middle), two cards signing at
// once, and the failures that must leave no file behind.
#include "PcscdAppLayer.h"
#include "support/CertsDirectory.h"
#include "support/CmsParts.h"
#include "support/LoopbackTsa.h"
#include "support/Programs.h"
#include "support/ProxySandbox.h"
#include "support/TestPki.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/util/OpenSslPtr.h"
#include "applayer/signing/PDFSignature.h"
#include "applayer/signing/PdfSignHolder.h"
#include "cardlayer/PinDialogs.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/PageView.h"
#include "pdfsign/tests/Pictures.h"
#include "pdfsign/tests/SigningFlow.h"
#include "pdfsign/tests/support/DamagedDocuments.h"
#include "pdfsign/tests/support/PdfBuilder.h"
#include "pdfsign/tests/support/TestFiles.h"

#include <openssl/pem.h>
#include <openssl/pkcs7.h>

#include <dirent.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <thread>

using namespace Velna;
using namespace applayer_test;
using JurnTest::LoopbackTsa;
using JurnTest::RunProgram;
using JurnTest::TsaBehaviour;
using pdftest::fixture;
using pdftest::readFile;
using pdftest::TempDir;

namespace {

using JurnTest::OnlySigner;
using JurnTest::Pkcs7Ptr;

const char* const SIGN_PIN = quarn_test::SIGN_PIN;

// Answers every PIN request with the signature PIN and counts them; safe from several threads.
class CountingPinDialogs : public CPinDialogs {
public:
    CountingPinDialogs() { CPinDialogs::Install(this); }
    ~CountingPinDialogs() override { CPinDialogs::Install(nullptr); }

    DlgRet AskPin(DlgPinOperation, DlgPinUsage, const wchar_t*, DlgPinInfo, wchar_t* pin, uint32_t pinLength,
                  void*) override {
        ++asked;
        if (cancel)
            return DLG_CANCEL;
        std::swprintf(pin, pinLength, L"%s", SIGN_PIN);
        return DLG_OK;
    }
    DlgRet BadPin(DlgPinUsage, const wchar_t*, uint32_t, void*) override { return DLG_CANCEL; }

    std::atomic<int> asked{0};
    std::atomic<bool> cancel{false};
};

CByteArray Array(const std::string& bytes) {
    return CByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string DerOf(X509* certificate) {
    unsigned char* der = nullptr;
    const int length = i2d_X509(certificate, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

// A certificate file of a card image, without the file's padding.
std::string CardCertificate(const std::string& card, const char* file) {
    const CByteArray bytes = JurnTest::ReadBytes(JurnTest::CardFilePath(card, file));
    const unsigned char* data = bytes.GetBytes();
    X509Ptr certificate(d2i_X509(nullptr, &data, static_cast<long>(bytes.Size())));
    return certificate ? DerOf(certificate.get()) : std::string();
}

// The last signature of a signed file: its CMS object and the bytes it signs.
struct FileSignature {
    std::string cms;      // DER
    std::string content;  // the file without the /Contents string
};

FileSignature LastSignature(const std::string& path) {
    FileSignature out;
    const std::string file = readFile(path);
    const size_t at = file.rfind("/ByteRange [0 ");
    size_t hole = 0, after = 0, tail = 0;
    if (at == std::string::npos ||
        std::sscanf(file.c_str() + at, "/ByteRange [0 %zu %zu %zu ]", &hole, &after, &tail) != 3 ||
        after + tail != file.size() || after <= hole + 1)
        return out;
    const std::string hex = file.substr(hole + 1, after - hole - 2);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    // The DER is followed by the placeholder's zeros.
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &data, static_cast<long>(bytes.size())));
    if (!p7)
        return out;
    out.cms = bytes.substr(0, static_cast<size_t>(data - reinterpret_cast<const unsigned char*>(bytes.data())));
    out.content = file.substr(0, hole) + file.substr(after);
    return out;
}

// Files whose names start with "tmp" in the folder: what a save left behind.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name).rfind("tmp", 0) == 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class PdfCardSigning : public PcscdAppLayerTest {
protected:
    void SetUp() override {
        // No PIN pad: the PIN comes from the dialogs above, whichever reader the card is in.
        APL_Config(CConfig::VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED).setLong(0, false);
        SetTsaUrl("");
        certificates.Add("root-ca");
    }

    void SetTsaUrl(const std::string& url) {
        APL_Config(CConfig::VELNA_CONFIG_PARAM_XSIGN_TSAURL).setString(url.c_str(), false);
    }

    // Everything that an outside reader checks on a file whose last signature the card made.
    void ExpectSignedByCard(const std::string& path, const std::string& card, bool wholeDocument = true) {
        SCOPED_TRACE(path);
        const std::vector<std::string> reports = pdftest::pdfsigReports(path);
        ASSERT_FALSE(reports.empty()) << "pdfsig finds no signature";
        EXPECT_TRUE(pdftest::signatureValid(reports.back(), wholeDocument));
        EXPECT_TRUE(pdftest::qpdfCheckClean(path));

        const FileSignature signature = LastSignature(path);
        ASSERT_FALSE(signature.cms.empty()) << "no CMS object in the last /Contents";
        pdftest::writeFile(dir.file("signature.der"), signature.cms);
        pdftest::writeFile(dir.file("content.bin"), signature.content);
        std::string output;
        EXPECT_EQ(
            RunProgram({"openssl", "cms", "-verify", "-cades", "-binary", "-inform", "DER", "-in",
                        dir.file("signature.der"), "-content", dir.file("content.bin"), "-CAfile",
                        JurnTest::TestPkiPath("root-ca.pem"), "-signer", dir.file("signer.pem"), "-out", "/dev/null"},
                       &output),
            0)
            << output;
        BioPtr signerFile(BIO_new_file(dir.file("signer.pem").c_str(), "r"));
        X509Ptr signer(signerFile ? PEM_read_bio_X509(signerFile.get(), nullptr, nullptr, nullptr) : nullptr);
        ASSERT_TRUE(signer);
        EXPECT_TRUE(DerOf(signer.get()) == CardCertificate(card, "3F005F00EF08")) << "not the card's certificate";

        // The signer's certificate, then its chain in the store of the card that signed: the
        // card's CA and the root of the certificates directory.
        Pkcs7Ptr p7 = JurnTest::ParsePkcs7(signature.cms);
        ASSERT_TRUE(p7);
        STACK_OF(X509)* embedded = p7->d.sign->cert;
        std::vector<std::string> expected = {CardCertificate(card, "3F005F00EF08")};
        for (const char* file : chainFiles)
            expected.push_back(CardCertificate(card, file));
        ASSERT_EQ(sk_X509_num(embedded), static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(DerOf(sk_X509_value(embedded, static_cast<int>(i))) == expected[i]) << "certificate " << i;
    }

    // The time-stamp token of the last signature, checked over its signature value; false when
    // there is none.
    bool TimestampVerifies(const std::string& path) {
        Pkcs7Ptr p7 = JurnTest::ParsePkcs7(LastSignature(path).cms);
        PKCS7_SIGNER_INFO* signer = p7 ? OnlySigner(p7.get()) : nullptr;
        if (signer == nullptr)
            return false;
        const std::string token = JurnTest::TimestampTokenOf(signer);
        if (token.empty())
            return false;
        pdftest::writeFile(dir.file("token.der"), token);
        pdftest::writeFile(dir.file("value.bin"),
                           std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(signer->enc_digest)),
                                       static_cast<size_t>(ASN1_STRING_length(signer->enc_digest))));
        std::string output;
        const int verified = RunProgram({"openssl", "ts", "-verify", "-token_in", "-in", dir.file("token.der"), "-data",
                                         dir.file("value.bin"), "-CAfile", LoopbackTsa::RootPath()},
                                        &output);
        EXPECT_EQ(verified, 0) << output;
        return verified == 0;
    }

    int SignOne(APL_Card& card, const std::string& input, const std::string& output) {
        PDFSignature job(input.c_str());
        return card.SignPDF(&job, "Lisbon", "Approval", output.c_str());
    }

    JurnTest::ProxySandbox settings;
    // The certificates directory of an installation, which holds the root the cards' chains end in.
    JurnTest::CertsDirectory certificates;
    // The card files of the chain that a signature embeds after the signer's certificate.
    std::vector<const char*> chainFiles = {"3F005F00EF10", "3F005F00EF11"};
    CountingPinDialogs dialogs;
    TempDir dir;
};

// ---- single files -------------------------------------------------------------------------------

TEST_F(PdfCardSigning, EveryFixtureAndDocumentationPdfIsSignedByTheCard) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    std::vector<std::string> names = pdftest::signableFixtures();
    for (const std::string& name : pdftest::realWorldFixtures())
        names.push_back(name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string input = fixture(name);
        const std::string output = dir.file(name + "-signed.pdf");
        ASSERT_EQ(SignOne(card, input, output), 0);
        ExpectSignedByCard(output, "chip1-vob");
        // Signed and usage-rights documents get an incremental update: the original stays intact.
        const std::string in = readFile(input), out = readFile(output);
        const bool incremental = name == "already-signed" || name == "usage-rights";
        EXPECT_EQ(out.compare(0, in.size(), in) == 0, incremental);
    }
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

TEST_F(PdfCardSigning, TimestampTokenStampsTheSignatureValue) {
    LoopbackTsa tsa;
    SetTsaUrl(tsa.Url());
    APL_EIDCard& card = InsertEIDCard("chip0-vob");
    PDFSignature job(fixture("classic").c_str());
    job.enableTimestamp();
    const std::string output = dir.file("stamped.pdf");
    ASSERT_EQ(card.SignPDF(&job, "Porto", "Approval", output.c_str()), 0);
    EXPECT_EQ(tsa.Failure(), "");
    ExpectSignedByCard(output, "chip0-vob");
    EXPECT_TRUE(TimestampVerifies(output));
}

TEST_F(PdfCardSigning, FailingTimestampAuthorityLeavesTheFileSignedWithoutAToken) {
    LoopbackTsa tsa;
    JurnTest::RefusingLoopbackPort refusing;
    struct Case {
        const char* name;
        std::string url;
        TsaBehaviour behaviour;
    };
    const Case cases[] = {
        {"no authority configured", "", TsaBehaviour::Grant},
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/tsa", TsaBehaviour::Grant},
        {"request refused", tsa.Url(), TsaBehaviour::Refuse},
        {"answer for another imprint", tsa.Url(), TsaBehaviour::WrongImprint},
        {"garbage", tsa.Url(), TsaBehaviour::Garbage},
        {"HTTP 500", tsa.Url(), TsaBehaviour::ServerError},
        // Last: the answer comes only after the client's time-out has ended the request.
        {"answer later than the time-out", tsa.Url(), TsaBehaviour::Stall},
    };
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTsaUrl(c.url);
        tsa.Behave(c.behaviour);
        PDFSignature job(fixture("classic").c_str());
        job.enableTimestamp();
        const std::string output = dir.file(std::string(c.name) + ".pdf");
        ExpectError(VELNA_TIMESTAMP_ERROR, [&] { card.SignPDF(&job, "Porto", "Approval", output.c_str()); });
        if (c.behaviour == TsaBehaviour::Stall)
            tsa.Release();
        ExpectSignedByCard(output, "chip1-vob");
        EXPECT_FALSE(TimestampVerifies(output));
    }
    EXPECT_TRUE(Leftovers(dir.path()).empty());
}

// A failure writes nothing under the output name and leaves no temporary file; an existing file
// under that name stays as it was.
TEST_F(PdfCardSigning, FailuresLeaveNoFileBehind) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string notJpeg = "GIF89a not a picture";
    struct Case {
        const char* name;
        std::string input;
        unsigned int page;
        bool badPicture;
        bool cancelPin;
        tErrorCode error;
    };
    const Case cases[] = {
        {"missing input", dir.file("nothing-here.pdf"), 1, false, false, VELNA_PDF_INVALID_ERROR},
        {"damaged input", fixture("damaged"), 1, false, false, VELNA_PDF_INVALID_ERROR},
        {"encrypted input", fixture("encrypted"), 1, false, false, VELNA_PDF_UNSUPPORTED_ERROR},
        {"page beyond the document", fixture("classic"), 9, false, false, VELNA_PDF_INVALID_PAGE_ERROR},
        {"page 0", fixture("classic"), 0, false, false, VELNA_PDF_INVALID_PAGE_ERROR},
        {"picture jurn-poppler refuses", fixture("classic"), 1, true, false, VELNA_ERR_PARAM_BAD},
        {"PIN cancelled", fixture("classic"), 1, false, true, VELNA_ERR_PIN_CANCEL},
    };
    const std::string output = dir.file("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFSignature job(c.input.c_str());
        job.setVisible(c.page, 1);
        if (c.badPicture)
            job.setCustomImage(reinterpret_cast<unsigned char*>(const_cast<char*>(notJpeg.data())), notJpeg.size());
        dialogs.cancel = c.cancelPin;
        ExpectError(c.error, [&] { card.SignPDF(&job, "Lisbon", "Approval", output.c_str()); });
        EXPECT_FALSE(pdftest::fileExists(output));
        EXPECT_TRUE(Leftovers(dir.path()).empty());
    }
    dialogs.cancel = false;

    // Where the signed file cannot take its name (a folder is there), the folder stays; refused
    // before the card is asked.
    const std::string folder = dir.file("taken");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ExpectError(VELNA_INVALID_PATH, [&] { SignOne(card, fixture("classic"), folder); });
    EXPECT_TRUE(Leftovers(dir.path()).empty());
    // No such folder: nothing can be written at all.
    ExpectError(VELNA_INVALID_PATH, [&] { SignOne(card, fixture("classic"), dir.file("no/such/folder.pdf")); });
    // A folder where not even root may create a file.
    ExpectError(VELNA_PERMISSION_DENIED, [&] { SignOne(card, fixture("classic"), "/sys/signed.pdf"); });
}

TEST_F(PdfCardSigning, ExternalCertificateIsPreparedHereAndSignedByTheCaller) {
    const std::string card = "chip1-kal";
    PDFSignature job(fixture("indirect-annots").c_str());
    const std::string signer = CardCertificate(card, "3F005F00EF08");
    job.setExternCertificate(Array(signer));
    std::vector<CByteArray> chain;
    for (const char* file : {"3F005F00EF10", "3F005F00EF11"})
        chain.push_back(Array(CardCertificate(card, file)));
    job.setExternCertificateCA(chain);
    job.setVisible(1, 2);
    const std::string output = dir.file("external.pdf");
    ASSERT_EQ(job.signFiles("Lisbon", "Approval", output.c_str(), false), 0);
    EXPECT_FALSE(pdftest::fileExists(output)) << "nothing is saved before the signature";
    std::string name, number;
    ASSERT_TRUE(certificateHolder(Array(signer), name, number));
    EXPECT_EQ(job.getCitizenCertificateName(), name);
    EXPECT_EQ(job.getCitizenCertificateID(), number);

    const std::string value = JurnTest::SignHashLikeTheCard(card, job.getHash());
    const CByteArray signature = Array(value);
    ASSERT_EQ(job.signClose(signature), 0);
    ExpectSignedByCard(output, card);
    EXPECT_EQ(job.signClose(signature), -1) << "no signature is started any more";
}

// The chain goes up the card's certificate store: the card does not list its root, so without the
// root in the certificates directory the built-in root ends the chain.
TEST_F(PdfCardSigning, WithoutItsRootInTheCertificatesDirectoryTheChainEndsAtTheBuiltInRoot) {
    JurnTest::CertsDirectory empty;
    APL_EIDCard& card = InsertEIDCard("chip0-vob");
    const std::string output = dir.file("no-root.pdf");
    ASSERT_EQ(SignOne(card, fixture("classic"), output), 0);
    ExpectSignedByCard(output, "chip0-vob");
}

TEST_F(PdfCardSigning, JobCanBeRetriedAfterTheCardFailedItAndReplacesAnOutputKeepingItsMode) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string output = dir.file("retried.pdf");
    pdftest::writeFile(output, "an older file");
    ASSERT_EQ(chmod(output.c_str(), 0640), 0);

    PDFSignature job(fixture("classic").c_str());
    dialogs.cancel = true;
    ExpectError(VELNA_ERR_PIN_CANCEL, [&] { card.SignPDF(&job, "Lisbon", "Approval", output.c_str()); });
    EXPECT_EQ(readFile(output), "an older file");
    dialogs.cancel = false;
    ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", output.c_str()), 0);
    ExpectSignedByCard(output, "chip1-vob");
    EXPECT_EQ(pdftest::pdfsigReports(output).size(), 1u) << "the failed attempt added nothing";
    struct stat status {};
    ASSERT_EQ(stat(output.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// ---- visible signatures -------------------------------------------------------------------------

// Two pages of the classic fixture; the second one turned by 90 degrees.
std::string TurnedDocument(const TempDir& dir) {
    const std::string path = dir.file("turned.pdf");
    const std::string classic = pdftest::quoted(fixture("classic"));
    const pdftest::CommandResult run = pdftest::runCommand("qpdf --empty --pages " + classic + " 1 " + classic +
                                                           " 1 -- --rotate=90:2 " + pdftest::quoted(path));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return path;
}

struct PixelCount {
    int changedInside = 0, changedOutside = 0, redInside = 0, redOutside = 0;
};

// Pixels of the rendered page that the signature changed, inside and outside the box (as shown).
PixelCount CompareRendered(const pdftest::Raster& before, const pdftest::Raster& after, const pdftest::ShownBox& box) {
    PixelCount count;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const unsigned char *a = after.pixel(x, y), *b = before.pixel(x, y);
            const bool inside = x >= box.xMin - 1 && x <= box.xMax + 1 && y >= box.yMin - 1 && y <= box.yMax + 1;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) >= 24)
                (inside ? count.changedInside : count.changedOutside)++;
            if (a[0] > 200 && a[1] < 60 && a[2] < 60)
                (inside ? count.redInside : count.redOutside)++;
        }
    return count;
}

TEST_F(PdfCardSigning, VisibleSignatureOnATurnedPageRendersInsideItsSector) {
    const std::string input = TurnedDocument(dir);
    PDFRectangle shown;
    int rotation = 0;
    {
        PDFDoc doc(input.c_str());
        ASSERT_TRUE(doc.getPageCropBox(2, shown));
        rotation = doc.getPageRotate(2);
    }
    ASSERT_EQ(rotation, 90);
    APL_EIDCard& card = InsertEIDCard("chip1-kal");
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small ? "small" : "full size");
        const std::string output = dir.file(small ? "turned-small.pdf" : "turned-full.pdf");
        PDFSignature job(input.c_str());
        job.setVisible(2, 1);
        if (small)
            job.enableSmallSignature();
        ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", output.c_str()), 0);
        ExpectSignedByCard(output, "chip1-kal");

        // Shown turned, the page is wider than high: four columns, sector 1 at the top left.
        const double shownWidth = shown.y2, shownHeight = shown.x2, height = small ? 45 : 90;
        const int rows = small ? 10 : 5;
        const double columnWidth = (shownWidth - 60) / 4, offset = (rows - 1) * (shownHeight - 80) / rows;
        const pdftest::ShownBox box{30, shownHeight - (offset + 56 + height), 30 + columnWidth,
                                    shownHeight - (offset + 56)};
        const PixelCount count = CompareRendered(pdftest::renderPage(input, 2), pdftest::renderPage(output, 2), box);
        EXPECT_EQ(count.changedOutside, 0);
        EXPECT_GT(count.changedInside, small ? 300 : 800);
    }
}

TEST_F(PdfCardSigning, CustomPictureRendersInsideTheSignatureBox) {
    const std::string picture = pdftest::magickJpeg("-size 300x120 xc:red");
    ASSERT_FALSE(picture.empty());
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string input = fixture("classic"), output = dir.file("picture.pdf");
    PDFRectangle shown;
    {
        PDFDoc doc(input.c_str());
        ASSERT_TRUE(doc.getPageCropBox(1, shown));
    }
    PDFSignature job(input.c_str());
    job.setVisibleCoordinates(1, 0.2, 0.5);
    job.setCustomImage(reinterpret_cast<unsigned char*>(const_cast<char*>(picture.data())), picture.size());
    ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", output.c_str()), 0);
    ExpectSignedByCard(output, "chip1-vob");

    // The box's top left corner is at 20 % of the width and half the height, as the page is shown.
    const double left = 0.2 * shown.x2, top = 0.5 * shown.y2 - 90;
    const pdftest::ShownBox box{left, top, left + 178, top + 90};
    const PixelCount count = CompareRendered(pdftest::renderPage(input, 1), pdftest::renderPage(output, 1), box);
    EXPECT_EQ(count.changedOutside, 0);
    EXPECT_GT(count.redInside, 1000) << "the picture is shown";
    EXPECT_EQ(count.redOutside, 0);
}

TEST_F(PdfCardSigning, SignerNameFromTheCardAndFrenchLabelsAreShown) {
    APL_Config(CConfig::VELNA_CONFIG_PARAM_GENERAL_LANGUAGE).setString("fr", false);
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string output = dir.file("french.pdf");
    PDFSignature job(fixture("classic").c_str());
    job.setVisible(1, 18);
    ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", output.c_str()), 0);

    std::string name, number;
    ASSERT_TRUE(
        certificateHolder(JurnTest::ReadBytes(JurnTest::CardFilePath("chip1-vob", "3F005F00EF08")), name, number));
    EXPECT_EQ(job.getCitizenCertificateName(), name);
    EXPECT_EQ(job.getCitizenCertificateID(), number);
    const pdftest::CommandResult text = pdftest::runCommand("pdftotext " + pdftest::quoted(output) + " -");
    const std::string firstName = name.substr(0, name.find(' '));
    EXPECT_NE(text.output.find(firstName), std::string::npos) << text.output;
    EXPECT_NE(text.output.find("Emplacement"), std::string::npos) << text.output;
}

// ---- batches ------------------------------------------------------------------------------------

TEST_F(PdfCardSigning, BatchAsksThePinOnceAndNamesEveryOutput) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string in1 = dir.file("in1"), in2 = dir.file("in2"), out = dir.file("out");
    for (const std::string& folder : {in1, in2, out})
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    pdftest::writeFile(in1 + "/report.pdf", readFile(fixture("classic")));
    pdftest::writeFile(in2 + "/report.pdf", readFile(fixture("already-signed")));
    pdftest::writeFile(in2 + "/relatório.v2.pdf", readFile(TurnedDocument(dir)));

    PDFSignature job;
    job.batchAddFile((in1 + "/report.pdf").c_str(), false);
    job.batchAddFile((in2 + "/report.pdf").c_str(), false);
    job.batchAddFile((in2 + "/relatório.v2.pdf").c_str(), true);
    job.setVisible(1, 3);
    ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", out.c_str()), 0);
    EXPECT_EQ(dialogs.asked, 1) << "one PIN for the batch";
    for (const char* name : {"report_signed.pdf", "report_1_signed.pdf", "relatório.v2_signed.pdf"})
        ExpectSignedByCard(out + "/" + name, "chip1-vob");
    PDFDoc last((out + "/relatório.v2_signed.pdf").c_str());
    EXPECT_EQ(last.getOccupiedSectors(2).value_or("?"), "3") << "signed on its last page";
    EXPECT_TRUE(Leftovers(out).empty());

    // The batch over, the PIN is asked again.
    ASSERT_EQ(SignOne(card, fixture("classic"), dir.file("after.pdf")), 0);
    EXPECT_EQ(dialogs.asked, 2);
}

// Whatever the signature of a document would refuse refuses the batch before its first PIN: each
// document that jurn-poppler's signing refuses (one that does not open; one that loads only in
// part; a signed one whose cross-reference table must be rebuilt, which an update cannot chain to)
// after a good one, the error naming it; nothing is written.
TEST_F(PdfCardSigning, ABatchIsRefusedBeforeThePinForAnyDocumentItsSigningWouldRefuse) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string shifted = dir.file("already-signed, shifted.pdf");
    pdftest::writeFile(shifted, pdftest::withBytesAfterHeader(readFile(fixture("already-signed"))));
    std::vector<std::string> refused = {shifted};
    for (const char* name : {"damaged", "half-linearized", "missing-page", "cut-before-info", "cut-in-metadata"})
        refused.push_back(fixture(name));
    for (size_t i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i]);
        const std::string out = dir.file("batch " + std::to_string(i));
        ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
        PDFSignature job;
        job.batchAddFile(fixture("classic").c_str(), false);
        job.batchAddFile(refused[i].c_str(), false);
        job.setVisible(1, 1);
        try {
            card.SignPDF(&job, "Lisbon", "Approval", out.c_str());
            ADD_FAILURE() << "signed";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.GetError(), VELNA_PDF_INVALID_ERROR);
            EXPECT_EQ(e.GetPath(), refused[i]);
        } catch (const CMWException& e) {
            ADD_FAILURE() << "no file named, error " << std::hex << static_cast<uint32_t>(e.GetError());
        }
        EXPECT_EQ(pdftest::runCommand("ls -A " + pdftest::quoted(out)).output, "") << "a file was written";
    }
    EXPECT_EQ(dialogs.asked, 0) << "a PIN was asked";
}

TEST_F(PdfCardSigning, CardPulledInTheMiddleOfABatchEndsIt) {
    // The authority holds back its answer for the first file, which is signed by then; the card
    // is taken out meanwhile.
    LoopbackTsa tsa;
    SetTsaUrl(tsa.Url());
    tsa.Behave(TsaBehaviour::Stall);
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);

    PDFSignature job;
    for (const char* name : {"classic", "xref-stream", "linearized"})
        job.batchAddFile(fixture(name).c_str(), false);
    job.enableTimestamp();
    tErrorCode error = 0;
    std::thread signing([&] {
        try {
            card.SignPDF(&job, "Lisbon", "Approval", out.c_str());
        } catch (const CMWException& e) {
            error = e.GetError();
        }
    });
    tsa.Server().WaitForRequests(1);
    Remove("Reader A");
    tsa.Release();
    signing.join();

    EXPECT_EQ(error, VELNA_ERR_NO_CARD);
    ExpectSignedByCard(out + "/classic_signed.pdf", "chip1-vob");
    EXPECT_TRUE(TimestampVerifies(out + "/classic_signed.pdf"));
    EXPECT_FALSE(pdftest::fileExists(out + "/xref-stream_signed.pdf"));
    EXPECT_FALSE(pdftest::fileExists(out + "/linearized_signed.pdf"));
    EXPECT_TRUE(Leftovers(out).empty());
    EXPECT_EQ(tsa.Server().Requests().size(), 1u);
}

// ---- where the seal lands ----------------------------------------------------------------------

// The /Rect of the last signature widget written into the file; all 0 when there is none.
PDFRectangle LastSignatureRect(const std::string& path) {
    const pdftest::SignatureRect rect = pdftest::lastSignatureRect(path);
    return PDFRectangle{rect.x1, rect.y1, rect.x2, rect.y2};
}

// The seal is placed on the page as viewers show it (its crop box, turned by its rotation), from
// that box's corner, whatever its page-space numbers: the /Rect written lies where it was asked on
// that page, inside it, and the page rendered from outside (pdftoppm) changes there and nowhere else.
TEST_F(PdfCardSigning, TheSealLandsWhereAskedOnPagesWhoseBoxDoesNotStartAtTheOrigin) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string imposed = "/MediaBox [100 200 695.28 1041.89]";
    const std::string cropped = "/MediaBox [0 0 595 842] /CropBox [150 250 550 800]";
    // Wide enough for a sector to hold the seal: 600 x 850 shown.
    const std::string croppedA3 = "/MediaBox [0 0 842 1191] /CropBox [100 150 700 1000]";
    struct Case {
        const char* name;
        std::string boxes;
        double x, y;  // the seal's bottom-left corner, as fractions from the shown top left; x -1: sector
        int sector;
        bool small;
        pdftest::ShownBox expected;  // in points from the shown page's top left
    };
    const Case cases[] = {
        {"offset media box, its bottom-left corner", imposed, 0, 1, 0, false, {0, 751.89, 178, 841.89}},
        {"offset media box, its middle", imposed, 0.5, 0.5, 0, false, {297.64, 330.945, 475.64, 420.945}},
        {"offset media box, sector 1", imposed, -1, -1, 1, false, {30, 60.982, 208.427, 150.982}},
        {"offset media box turned 90, the shown bottom-left corner",
         imposed + " /Rotate 90",
         0,
         1,
         0,
         false,
         {0, 505.28, 178, 595.28}},
        {"crop box, a quarter across and half down", cropped, 0.25, 0.5, 0, false, {100, 185, 278, 275}},
        {"crop box, off its right and top edges: moved in", cropped, 0.9, 0.05, 0, true, {222, 0, 400, 45}},
        {"crop box, sector 18", croppedA3, -1, -1, 18, false, {390, 704, 570, 794}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.file("boxed.pdf"), output = dir.file("boxed-signed.pdf");
        pdftest::writeFile(input, pdftest::pageWithBoxes(c.boxes));
        PDFRectangle shownBox;
        int rotation = 0;
        {
            PDFDoc doc(input.c_str());
            ASSERT_TRUE(doc.getPageCropBox(1, shownBox));
            rotation = doc.getPageRotate(1);
        }
        PDFSignature job(input.c_str());
        if (c.x < 0)
            job.setVisible(1, c.sector);
        else
            job.setVisibleCoordinates(1, c.x, c.y);
        if (c.small)
            job.enableSmallSignature();
        ASSERT_EQ(card.SignPDF(&job, "Lisbon", "Approval", output.c_str()), 0);
        ExpectSignedByCard(output, "chip1-vob");

        const pdftest::ShownBox landed = pdftest::shownBox(LastSignatureRect(output), shownBox, rotation);
        EXPECT_NEAR(landed.xMin, c.expected.xMin, 0.01);
        EXPECT_NEAR(landed.yMin, c.expected.yMin, 0.01);
        EXPECT_NEAR(landed.xMax, c.expected.xMax, 0.01);
        EXPECT_NEAR(landed.yMax, c.expected.yMax, 0.01);
        const PixelCount count =
            CompareRendered(pdftest::renderPage(input, 1), pdftest::renderPage(output, 1), c.expected);
        EXPECT_EQ(count.changedOutside, 0);
        EXPECT_GT(count.changedInside, c.small ? 300 : 800) << "the seal shows on the page";
    }
}

// A page smaller than the seal cannot hold it: the signature is refused before the PIN is asked,
// for a single file and for any file of a batch (before the batch's first file is signed), and
// nothing is written. Without a seal the same page is signed.
TEST_F(PdfCardSigning, APageSmallerThanTheSealIsRefusedBeforeThePin) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob");
    const std::string ticket = dir.file("ticket.pdf"), strip = dir.file("strip.pdf");
    pdftest::writeFile(ticket, pdftest::halfBluePage(150, 80));
    pdftest::writeFile(strip, pdftest::halfBluePage(400, 60));
    struct Case {
        const char* name;
        std::string input;
        double x;  // -1: sector 1
        bool small;
    };
    const Case cases[] = {
        {"150 x 80, at its bottom-left corner", ticket, 0, false},
        {"150 x 80, the small seal", ticket, 0, true},
        {"150 x 80, sector 1", ticket, -1, false},
        {"400 x 60, the full seal", strip, 0.2, false},
    };
    const std::string output = dir.file("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDFSignature job(c.input.c_str());
        if (c.x < 0)
            job.setVisible(1, 1);
        else
            job.setVisibleCoordinates(1, c.x, 1);
        if (c.small)
            job.enableSmallSignature();
        ExpectError(VELNA_PDF_SEAL_DOES_NOT_FIT, [&] { card.SignPDF(&job, "Lisbon", "Approval", output.c_str()); });
        EXPECT_FALSE(pdftest::fileExists(output));
    }
    EXPECT_EQ(dialogs.asked, 0) << "no PIN for a seal that cannot be placed";

    // A batch whose second document's page is too small: nothing signed, no PIN.
    const std::string folder = dir.file("batch");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    PDFSignature batch;
    batch.batchAddFile(fixture("classic").c_str(), false);
    batch.batchAddFile(ticket.c_str(), false);
    batch.setVisibleCoordinates(1, 0.1, 0.5);
    ExpectError(VELNA_PDF_SEAL_DOES_NOT_FIT, [&] { card.SignPDF(&batch, "Lisbon", "Approval", folder.c_str()); });
    EXPECT_EQ(dialogs.asked, 0);
    EXPECT_FALSE(pdftest::fileExists(folder + "/classic_signed.pdf"));

    // The small seal fits the strip; no seal fits anywhere.
    PDFSignature small(strip.c_str());
    small.setVisibleCoordinates(1, 0.2, 1);
    small.enableSmallSignature();
    ASSERT_EQ(card.SignPDF(&small, "Lisbon", "Approval", output.c_str()), 0);
    ExpectSignedByCard(output, "chip1-vob");
    const PDFRectangle rect = LastSignatureRect(output);
    EXPECT_NEAR(rect.x1, 80, 0.01);
    EXPECT_NEAR(rect.y1, 0, 0.01);
    EXPECT_NEAR(rect.x2, 258, 0.01);
    EXPECT_NEAR(rect.y2, 45, 0.01);
    EXPECT_EQ(SignOne(card, ticket, dir.file("invisible.pdf")), 0);
    ExpectSignedByCard(dir.file("invisible.pdf"), "chip1-vob");
}

// ---- two cards ----------------------------------------------------------------------------------

TEST_F(PdfCardSigning, TwoCardsInTwoReadersSignAtOnceEachWithItsOwnCertificates) {
    APL_EIDCard& first = InsertEIDCard("chip1-vob", "Reader A");
    APL_EIDCard& second = InsertEIDCard("chip0-kal", "PinPad B");
    const std::string firstOut = dir.file("first.pdf"), secondOut = dir.file("second.pdf");
    // The fixtures are made here: "xref-stream" is made from "classic", which must not be half
    // written by the other thread when it is read.
    const std::string firstIn = fixture("classic"), secondIn = fixture("xref-stream");
    int firstResult = -1, secondResult = -1;
    std::thread a([&] {
        try {
            firstResult = SignOne(first, firstIn, firstOut);
        } catch (const CMWException& e) {
            ADD_FAILURE() << "first card: " << std::hex << e.GetError();
        }
    });
    std::thread b([&] {
        try {
            secondResult = SignOne(second, secondIn, secondOut);
        } catch (const CMWException& e) {
            ADD_FAILURE() << "second card: " << std::hex << e.GetError();
        }
    });
    a.join();
    b.join();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);
    ExpectSignedByCard(firstOut, "chip1-vob");
    ExpectSignedByCard(secondOut, "chip0-kal");
}

}  // namespace
