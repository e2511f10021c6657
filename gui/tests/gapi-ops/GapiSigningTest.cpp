// Signing through GAPI with the simulated card, the signature PIN typed on the PIN pad: single
// PDFs visible and invisible with reason, location and a time-stamp from the loopback authority,
// a batch on each document's last page, failures that leave no output and say what failed, and
// XAdES containers with and without a time-stamp; each result checked by pdfsig and qpdf --check,
// or xmlsec1.
#include "GapiOpsBench.h"

#include "LoopbackTsa.h"
#include "pdfsign/tests/Fixtures.h"
#include "pdfsign/tests/support/TestFiles.h"

#include "eidlib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace gapitest {
namespace {

using JurnTest::LoopbackTsa;
using JurnTest::TsaBehaviour;
using Velna::QUARN_Config;
using Velna::pdftest::fixture;
using Velna::pdftest::quoted;
using Velna::pdftest::runCommand;

// XML namespace of the XAdES SignedProperties element; ExpectXmlsecAccepts() joins it to the
// element name so that xmlsec1 knows which element's Id attribute to index.
const std::string XADES_NS = "http://uri.etsi.org/01903/v1.3.2#";

// An NSS database of pdfsig's own: the user's one is where GAPI registers the card's module and
// certificates, which other test programs change at the same time.
const std::string& PdfsigNssDir() {
    // Both statics are set up on the first call, in this order because certutil needs the folder's
    // path. Later calls reuse the same database, but EXPECT_TRUE runs on each call, so if certutil
    // failed, every test that relies on the database reports it.
    static Velna::pdftest::TempDir folder;
    static const bool made = runCommand("certutil -N --empty-password -d sql:" + quoted(folder.path())).exitCode == 0;
    EXPECT_TRUE(made);
    return folder.path();
}

// pdfsig's verdict on every signature of the file, in order.
std::vector<std::string> PdfsigVerdicts(const std::string& path) {
    // Only the printed text is used, not the exit code: a file that pdfsig cannot read or that has
    // no signature gives an empty list, so callers have to check for that.
    const std::string output =
        runCommand("pdfsig -nssdir " + quoted("sql:" + PdfsigNssDir()) + " " + quoted(path)).output;
    std::vector<std::string> verdicts;
    const std::string label = "Signature Validation: ";
    // Each verdict runs from the end of the label to the end of its line: "Signature Validation:
    // Signature is Valid." gives "Signature is Valid.". If the last line has no newline, substr()
    // stops at the end of the text.
    for (size_t at = output.find(label); at != std::string::npos; at = output.find(label, at + 1))
        verdicts.push_back(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
    return verdicts;
}

// The exit code and the text must both be in order: output that contains "WARNING" counts as a
// fault even when the exit code is 0.
bool QpdfFindsNoFault(const std::string& path) {
    const Velna::pdftest::CommandResult check = runCommand("qpdf --check " + quoted(path));
    return check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
}

// The pages (1-based) that carry annotations, the signature's widget among them: qpdf's QDF form
// marks each page object with a "%% Page n" comment.
std::vector<int> PagesWithAnnotations(const std::string& path) {
    // Object streams are disabled so that page dictionaries appear as plain text, where a search
    // can find "/Annots".
    const std::string qdf = runCommand("qpdf --qdf --object-streams=disable " + quoted(path) + " -").output;
    std::vector<int> pages;
    const std::string marker = "%% Page ";
    for (size_t at = qdf.find(marker); at != std::string::npos; at = qdf.find(marker, at + 1)) {
        // The text from the marker to the next "endobj" is the page's own dictionary, so an
        // "/Annots" belonging to a later page is not counted for this one.
        const size_t end = qdf.find("endobj", at);
        if (qdf.substr(at, end - at).find("/Annots") != std::string::npos)
            pages.push_back(std::atoi(qdf.c_str() + at + marker.size()));
    }
    return pages;
}

// Fixture for the signing tests: a test types on the keypad, starts a task through Answer(), then
// checks the file with the external tools. GoogleTest builds a new object for each test, so the
// folder, the unpack counter and the kept XML start afresh.
class Signing : public GapiOpsTest {
protected:
    // The base class sets up first, as the card is inserted through its bench. The time-stamp
    // address is emptied so that a test which needs an authority has to name it with UseTsa().
    void SetUp() override {
        GapiOpsTest::SetUp();
        InsertInPinpad("chip1-vob");
        UseTsa("");
    }
    void UseTsa(const std::string& url) { QUARN_Config(Velna::QUARN_PARAM_XSIGN_TSAURL).setString(url.c_str()); }
    QString Out(const std::string& name) { return QString::fromStdString(dir.file(name)); }
    static QString Q(const std::string& text) { return QString::fromStdString(text); }

    // The one answer of a signing task: the signal's name and its value (and the file a refusal
    // names).
    struct tAnswer {
        // One of "success", "fail", "refused", "access", "generic", or "none" when no signal came
        // before the wait ended.
        std::string signal;
        // The signal's first argument, to be compared with the GAPI constants; 0 for "generic",
        // whose arguments are not read, and -1 for "none".
        int value;
        QString file;
    };
    // Runs start() and waits for the first of five signals. The spies are made before start() so
    // that a signal emitted while it runs is counted too. What the keypad needs must be typed
    // beforehand, because this call blocks until an answer comes or the wait ends.
    tAnswer Answer(const std::function<void()>& start) {
        QueuedSpy ok(&Gapi(), &GAPI::signalPdfSignSucess);
        QueuedSpy failed(&Gapi(), &GAPI::signalPdfSignFail);
        QueuedSpy refused(&Gapi(), &GAPI::signalPdfFileRefused);
        QueuedSpy access(&Gapi(), &GAPI::signalCardAccessError);
        QueuedSpy generic(&Gapi(), &GAPI::signalGenericError);
        start();
        if (!WaitUntil(
                [&] { return ok.count() + failed.count() + refused.count() + access.count() + generic.count() > 0; }))
            return {"none", -1, QString()};
        // Delivers what is already queued for this thread, so that other signals posted along with
        // the first, such as the batch report a test watches with its own spy, are counted before
        // the caller looks.
        QCoreApplication::sendPostedEvents();
        // The order of these checks decides when several signals came: success is reported first
        // and "generic" last, so "generic" means that none of the other four arrived.
        if (ok.count() > 0)
            return {"success", ok.last().at(0).toInt(), QString()};
        if (failed.count() > 0)
            return {"fail", failed.last().at(0).toInt(), QString()};
        if (refused.count() > 0)
            return {"refused", refused.last().at(0).toInt(), refused.last().at(1).toString()};
        if (access.count() > 0)
            return {"access", access.last().at(0).toInt(), QString()};
        return {"generic", 0, QString()};
    }

    // Comparing the whole list demands exactly one signature: an unsigned file gives an empty list
    // and a twice signed one gives two entries. It therefore suits only inputs that had no
    // signature before.
    void ExpectSignedOnce(const std::string& path) {
        SCOPED_TRACE(path);
        EXPECT_EQ(PdfsigVerdicts(path), std::vector<std::string>{"Signature is Valid."});
        EXPECT_TRUE(QpdfFindsNoFault(path));
    }

    // Unpacks the container; xmlsec1 verifies its signature against the test PKI.
    void ExpectXmlsecAccepts(const std::string& container, const std::vector<std::string>& names) {
        // The counter gives each container a folder of its own ("unpacked-0", "unpacked-1"), so a
        // test can check several without files of one mixing with those of another.
        const std::string unpacked = dir.file("unpacked-" + std::to_string(unpackCount++));
        const auto unzip = runCommand("unzip -q -d " + quoted(unpacked) + " " + quoted(container));
        ASSERT_EQ(unzip.exitCode, 0) << unzip.output;
        // xmlsec1 has no schema to tell it that Id is an identifier; without this option the
        // signature's reference to its SignedProperties cannot be resolved.
        std::string command = "xmlsec1 --verify --id-attr:Id " + quoted(XADES_NS + ":SignedProperties");
        // Each signed file is referenced by its name in the container; the map points that name at
        // the unpacked copy. The names passed must match the references in the signature exactly.
        for (const std::string& name : names)
            command += " --url-map:" + quoted(name) + " " + quoted(unpacked + "/" + name);
        // The root is the only trust anchor; the citizen CA is given as untrusted, merely to
        // complete the chain from the signer's certificate to the root.
        command += " --trusted-der " + quoted(ImageFile("pki/root-ca.der")) + " --untrusted-der " +
                   quoted(ImageFile("pki/citizen-ca.der")) + " " + quoted(unpacked + "/META-INF/signatures.xml");
        const auto verify = runCommand(command);
        EXPECT_EQ(verify.exitCode, 0) << verify.output;
        // Kept for the caller, which searches it for a time-stamp element after this check.
        signatureDocument = Velna::pdftest::readFile(unpacked + "/META-INF/signatures.xml");
    }

    // Holds the outputs and the unpacked containers of one test.
    Velna::pdftest::TempDir dir;
    int unpackCount = 0;
    std::string signatureDocument;
};

// Each row signs another fixture, so the output names, built from the fixture's name, do not
// collide within the shared folder.
TEST_F(Signing, OnePdfVisibleOrInvisibleWithAndWithoutTimestamp) {
    LoopbackTsa tsa;
    struct tCase {
        const char* name;
        const char* fixture;
        int page;
        double x, y;
        bool timestamp;
        bool small;
    };
    // A position of -1, -1 asks for an invisible signature. The "already-signed" row covers a file
    // that carries a signature before the test adds its own.
    const tCase cases[] = {
        {"invisible", "classic", 1, -1, -1, false, false},
        {"visible on page 1 with a time-stamp", "xref-stream", 1, 0.1, 0.2, true, false},
        {"small visible, incremental on a signed document", "already-signed", 1, 0.5, 0.5, false, true},
        {"visible on a real document", "debian-zlib-crc-doc", 2, 0.3, 0.6, true, false},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The address is set for each row, and emptied for rows without a time-stamp, so the
        // previous row's address does not carry over.
        UseTsa(row.timestamp ? tsa.Url() : "");
        const std::string out = dir.file(std::string(row.fixture) + "-signed.pdf");
        Type({SIGN_PIN});
        const tAnswer answer = Answer([&] {
            Gapi().startSigningPDF(Q(fixture(row.fixture)), Q(out), row.page, row.x, row.y, "Contrato", "Lisboa",
                                   row.timestamp, row.small);
        });
        EXPECT_EQ(answer.signal, "success");
        EXPECT_EQ(answer.value, GAPI::SignMessageOK);
        const std::vector<std::string> verdicts = PdfsigVerdicts(out);
        // back() on an empty vector is undefined, so an unsigned result must end the test here.
        // Only the last verdict is compared, because the "already-signed" input brings an earlier
        // signature with it.
        ASSERT_FALSE(verdicts.empty());
        EXPECT_EQ(verdicts.back(), "Signature is Valid.");
        EXPECT_TRUE(QpdfFindsNoFault(out));
        // The signature dictionary carries the reason and the location.
        const std::string objects = runCommand("qpdf --qdf --object-streams=disable " + quoted(out) + " -").output;
        // The QDF form writes the dictionary uncompressed, so the strings can be searched as text.
        // The invisible row must carry them as well.
        EXPECT_NE(objects.find("/Reason (Contrato)"), std::string::npos);
        EXPECT_NE(objects.find("/Location (Lisboa)"), std::string::npos);
        // Entries left on the keypad would otherwise be taken by the next row's PIN request.
        ClearKeypad();
    }
    // Checked once after all rows: the authority's own account of what went wrong while serving
    // the requests, empty when nothing did.
    EXPECT_TRUE(tsa.Failure().empty()) << tsa.Failure();
}

// A refused time-stamp does not undo the signature: the signal is still success, and only its
// value, SignMessageTimestampFailed instead of SignMessageOK, tells the caller that the time-stamp
// is absent.
TEST_F(Signing, ATimestampThatFailsStillSigns) {
    LoopbackTsa tsa;
    tsa.Behave(TsaBehaviour::Refuse);
    UseTsa(tsa.Url());
    const std::string out = dir.file("signed.pdf");
    Type({SIGN_PIN});
    const tAnswer answer =
        Answer([&] { Gapi().startSigningPDF(Q(fixture("classic")), Q(out), 1, -1, -1, "", "", true, false); });
    EXPECT_EQ(answer.signal, "success");
    EXPECT_EQ(answer.value, GAPI::SignMessageTimestampFailed);
    ExpectSignedOnce(out);
}

TEST_F(Signing, FailuresLeaveNoOutputAndSayWhat) {
    const std::string readOnly = dir.file("read-only");
    // Mode 0500 lets the owner list and enter the folder but not create files in it; listing must
    // keep working for the search for leftovers below.
    ASSERT_EQ(mkdir(readOnly.c_str(), 0500), 0);
    struct tCase {
        const char* name;
        std::string input;
        std::string output;
        const char* keypad;
        std::string signal;
        int value;
    };
    const tCase cases[] = {
        {"PIN entry cancelled", fixture("classic"), dir.file("cancelled.pdf"), "cancel", "access",
         GAPI::CardUserPinCancel},
        {"encrypted document", fixture("encrypted"), dir.file("encrypted-signed.pdf"), SIGN_PIN, "refused",
         GAPI::PDFFileUnsupported},
        {"a folder that may not be written", fixture("classic"), readOnly + "/signed.pdf", SIGN_PIN, "fail",
         GAPI::SignFilePermissionFailed},
        {"not a PDF", ImageFile("pki/root-ca.der"), dir.file("not-a-pdf-signed.pdf"), SIGN_PIN, "refused",
         GAPI::PDFFileNotPdf},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.name);
        // rfind() with position 0 matches only at the start, so this asks whether the output lies
        // in the read-only folder.
        if (row.output.rfind(readOnly, 0) == 0 && geteuid() == 0)
            continue;  // the super-user writes anywhere
        Type({row.keypad});
        const tAnswer answer =
            Answer([&] { Gapi().startSigningPDF(Q(row.input), Q(row.output), 1, -1, -1, "", "", false, false); });
        EXPECT_EQ(answer.signal, row.signal);
        EXPECT_EQ(answer.value, row.value);
        if (row.signal == "refused") {
            EXPECT_EQ(answer.file, Q(row.input)) << "the file refused is named";
        }
        EXPECT_FALSE(Velna::pdftest::fileExists(row.output)) << "nothing half-written";
        // Looks beyond the output itself for temporary files beside it, hidden ones included. A
        // leftover such as "encrypted-signed.pdf.tmp" would be caught by the "signed" in its name.
        const QStringList left = QDir(QFileInfo(Q(row.output)).path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : left)
            EXPECT_FALSE(name.contains("signed") && name != "already-signed.pdf") << name.toStdString();
        // A refused document may leave its PIN unused; it must not answer the next row's request.
        ClearKeypad();
    }
}

TEST_F(Signing, ABatchSignsEachLastPageAndSaysWhichFiles) {
    const QString folder = Out("batch");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QList<QString> inputs = {Q(fixture("classic")), Q(fixture("debian-zlib-crc-doc")),
                                   Q(fixture("debian-texgyre-heros"))};
    // Answer() does not watch this signal, so the test needs its own spy, made before the batch
    // starts.
    QueuedSpy reported(&Gapi(), &GAPI::signalPdfBatchSigned);
    // A PIN typed on a PIN pad is not kept for the next file: one entry per file.
    Type({SIGN_PIN, SIGN_PIN, SIGN_PIN});
    // Page 0 stands for the last page of each document, whatever its length; the page check below
    // relies on it.
    const tAnswer answer =
        Answer([&] { Gapi().startSigningBatchPDF(inputs, folder, 0, 0.1, 0.1, "Lote", "Porto", false, false); });
    EXPECT_EQ(answer.signal, "success");
    // One report for the whole batch, not one per file, listing the input paths in the order
    // given.
    ASSERT_EQ(reported.count(), 1);
    EXPECT_EQ(reported.at(0).at(0).toStringList(), QStringList(inputs));
    for (const QString& input : inputs) {
        // The batch names its outputs itself: the input's name without its last extension,
        // followed by "_signed.pdf", in the given folder.
        const std::string out = (folder + "/" + QFileInfo(input).completeBaseName() + "_signed.pdf").toStdString();
        ExpectSignedOnce(out);
        // Pages count from 1, so the page count is also the last page's number. Comparing with a
        // one-element list also shows that no other page got a widget; it holds only for inputs
        // without annotations of their own.
        EXPECT_EQ(PagesWithAnnotations(out), std::vector<int>{Gapi().getPDFpageCount(input)}) << "the last page";
    }
    ClearKeypad();

    // The second file cannot be signed: the batch is refused before the PIN is asked, nothing is
    // signed or named as signed (the PIN waiting on the keypad is never taken).
    const QString second = Out("second batch");
    ASSERT_TRUE(QDir().mkpath(second));
    const QList<QString> broken = {Q(fixture("classic")), Q(fixture("encrypted")), Q(fixture("xref-stream"))};
    // A new spy starts at zero, whereas the first one already holds the report of the successful
    // batch.
    QueuedSpy reportedAgain(&Gapi(), &GAPI::signalPdfBatchSigned);
    Type({SIGN_PIN, SIGN_PIN});
    const tAnswer failed =
        Answer([&] { Gapi().startSigningBatchPDF(broken, second, 0, -1, -1, "", "", false, false); });
    EXPECT_EQ(failed.signal, "refused");
    EXPECT_EQ(failed.value, GAPI::PDFFileUnsupported);
    EXPECT_EQ(failed.file, Q(fixture("encrypted")));
    // The report comes on refusal too, once and with an empty list, so a listener can tell that no
    // file was signed. The first file, which could have been signed alone, must leave no output
    // either.
    ASSERT_EQ(reportedAgain.count(), 1);
    EXPECT_EQ(reportedAgain.at(0).at(0).toStringList(), QStringList{});
    EXPECT_EQ(QDir(second).entryList(QDir::Files), QStringList{});
    ClearKeypad();
}

// A signature of no file is refused with an error before the card is asked, and nothing is said
// to be signed (a page could ask for it after its files were removed).
TEST_F(Signing, NoFilesIsRefused) {
    const QString folder = Out("no-files");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The lambdas capture the folder by reference and run only inside the loop below, while it
    // still exists.
    const struct {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"PDF batch", [&] { Gapi().startSigningBatchPDF({}, folder, 0, -1, -1, "", "", false, false); }},
        {"XAdES batch", [&] { Gapi().startSigningBatchXADES({}, folder + "/x.asice", false); }},
        {"one PDF without a path",
         [&] { Gapi().startSigningPDF("", folder + "/x.pdf", 1, -1, -1, "", "", false, false); }},
        {"one file without a path", [&] { Gapi().startSigningXADES("", folder + "/x.asics", false); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QueuedSpy batch(&Gapi(), &GAPI::signalPdfBatchSigned);
        // No PIN is typed in this test, so the error has to come without a PIN entry.
        const tAnswer answer = Answer(row.start);
        EXPECT_EQ(answer.signal, "generic");
        EXPECT_EQ(batch.count(), 0);
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing written";
    }
}

TEST_F(Signing, TheCustomPictureOnWhite) {
    // A picture with a transparent background in the cache folder, the setting on.
    QImage picture(120, 40, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill makes the whole picture transparent before the
    // rectangle is drawn.
    picture.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is saved; an image should not be used
        // elsewhere while a painter is still active on it.
        QPainter painter(&picture);
        painter.fillRect(10, 10, 30, 20, Qt::blue);
    }
    ASSERT_TRUE(QDir().mkpath(Gapi().getCachePath()));
    ASSERT_TRUE(picture.save(Gapi().getCachePath() + "/CustomSignPicture.png"));
    EXPECT_TRUE(Gapi().customSignImageExist());
    // Having a picture and using it are separate: the file alone changes nothing until this
    // setting is on, and the last part of the test has the setting without the file.
    Gapi().setUseCustomSignature(true);
    EXPECT_TRUE(Gapi().getUseCustomSignature());

    const std::string out = dir.file("custom.pdf");
    Type({SIGN_PIN});
    EXPECT_EQ(Answer([&] {
                  Gapi().startSigningPDF(Q(fixture("classic")), Q(out), 1, 0.1, 0.1, "", "", false, false);
              }).signal,
              "success");
    ExpectSignedOnce(out);
    // The picture went in as a JPEG of the seal's picture size (185 × 41), the picture fitted in its
    // middle (123 × 41 from x = 31), whose transparent parts are white.
    const std::string images = dir.file("images");
    // With -all, pdfimages writes JPEG images in their own format, so the sizes and pixels read
    // below are those stored in the document.
    ASSERT_EQ(runCommand("mkdir " + quoted(images) + " && pdfimages -all " + quoted(out) + " " + quoted(images + "/i"))
                  .exitCode,
              0);
    bool found = false;
    for (const QString& name : QDir(Q(images)).entryList({"*.jpg"}, QDir::Files)) {
        const QImage image(Q(images) + "/" + name);
        // The size picks out the seal's picture; other JPEGs in the document are passed over, and
        // `found` makes sure that at least one was checked.
        if (image.size() != QSize(185, 41))
            continue;
        found = true;
        // This corner lies left of x = 31, in the margin beside the fitted picture.
        EXPECT_GT(qGray(image.pixel(0, 0)), 245) << "white where the picture was transparent";
        // Inside the picture but outside the rectangle: scaled by 41/40, the rectangle starts near
        // x = 31 + 10.25 = 41 and y = 10. Transparent pixels flattened without a white ground
        // would come out dark here.
        EXPECT_GT(qGray(image.pixel(40, 5)), 245) << "white where the picture was transparent";
        // The scaled rectangle spans about x 41 to 72 and y 10 to 31, so this point is well within
        // it. Pure blue has a qGray of 39, which leaves room for JPEG losses below 100.
        EXPECT_LT(qGray(image.pixel(52, 20)), 100) << "the drawing itself";
    }
    EXPECT_TRUE(found) << "no JPEG of the seal picture's size in the signed file";
    ClearKeypad();

    // Removes the picture but leaves the setting on, which is the state the second signature
    // needs.
    Gapi().customSignRemove();
    EXPECT_FALSE(Gapi().customSignImageExist());
    // The setting on without a picture: the default picture, and the signature is made.
    const std::string fallback = dir.file("fallback.pdf");
    Type({SIGN_PIN});
    EXPECT_EQ(Answer([&] {
                  Gapi().startSigningPDF(Q(fixture("classic")), Q(fallback), 1, 0.1, 0.1, "", "", false, false);
              }).signal,
              "success");
    ExpectSignedOnce(fallback);
    // Turned off again so that the setting does not stay on for whatever uses GAPI next.
    Gapi().setUseCustomSignature(false);
}

// Negative results are error codes, not counts: -2 for an encrypted document, -1 for a file that
// is missing or is not a PDF. Callers must test for them before using the number as a page.
TEST_F(Signing, PageCounts) {
    EXPECT_EQ(Gapi().getPDFpageCount(Q(fixture("classic"))), 1);
    const int pages = Gapi().getPDFpageCount(Q(fixture("debian-zlib-crc-doc")));
    const std::string info = runCommand("pdfinfo " + quoted(fixture("debian-zlib-crc-doc"))).output;
    const size_t label = info.find("Pages:");
    // Must stop here if the label is absent: npos + 6 wraps round to 5, and the number would be
    // read from an unrelated place.
    ASSERT_NE(label, std::string::npos) << info;
    // 6 is the length of "Pages:"; stoi() skips the spaces before the number.
    EXPECT_EQ(pages, std::stoi(info.substr(label + 6))) << "as pdfinfo counts";
    EXPECT_EQ(Gapi().getPDFpageCount(Q(fixture("encrypted"))), -2);
    EXPECT_EQ(Gapi().getPDFpageCount(Out("missing.pdf")), -1);
    EXPECT_EQ(Gapi().getPDFpageCount(Q(ImageFile("pki/root-ca.der"))), -1) << "not a PDF";
}

TEST_F(Signing, XadesContainersWithAndWithoutTimestamp) {
    LoopbackTsa tsa;
    // The address stays set for the whole test, so the first container, signed with the flag off,
    // shows that the flag and not the address decides whether a time-stamp is made.
    UseTsa(tsa.Url());
    const std::string first = dir.file("contrato.txt");
    const std::string second = dir.file("anexo.pdf");
    Velna::pdftest::writeFile(first, "Contrato de arrendamento\n");
    Velna::pdftest::writeFile(second, Velna::pdftest::readFile(fixture("classic")));

    const std::string single = dir.file("single.asics");
    Type({SIGN_PIN});
    EXPECT_EQ(Answer([&] { Gapi().startSigningXADES(Q(first), Q(single), false); }).signal, "success");
    // The container holds the bare file name, without the folder it was signed from.
    ExpectXmlsecAccepts(single, {"contrato.txt"});
    EXPECT_EQ(signatureDocument.find("SignatureTimeStamp"), std::string::npos);
    ClearKeypad();

    const std::string both = dir.file("both.asice");
    Type({SIGN_PIN});
    EXPECT_EQ(Answer([&] { Gapi().startSigningBatchXADES({Q(first), Q(second)}, Q(both), true); }).signal, "success");
    // Both files must be covered by the one signature: each reference is resolved through its own
    // mapping.
    ExpectXmlsecAccepts(both, {"contrato.txt", "anexo.pdf"});
    EXPECT_NE(signatureDocument.find("SignatureTimeStamp"), std::string::npos);
    ClearKeypad();

    // Cancelled: no container.
    const std::string cancelled = dir.file("cancelled.asics");
    Type({"cancel"});
    // A time-stamp is asked for here too, yet the cancelled PIN decides the answer and no
    // container may be left.
    const tAnswer answer = Answer([&] { Gapi().startSigningXADES(Q(first), Q(cancelled), true); });
    EXPECT_EQ(answer.signal, "access");
    EXPECT_EQ(answer.value, GAPI::CardUserPinCancel);
    EXPECT_FALSE(Velna::pdftest::fileExists(cancelled));
}

}  // namespace
}  // namespace gapitest
