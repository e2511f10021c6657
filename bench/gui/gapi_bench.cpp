// GAPI's own cost, measured where a user feels it.
//
//   fasko-gui-gapi-bench preview PDF
//     The preview of the first and second page of one document at 120 dpi through
//     PDFPreviewImageProvider, beside `pdftoppm -r 120` of the same page (median of 5 runs each;
//     the provider's first page includes opening the document, its second page must open none,
//     which the run shows by moving the file away before asking for it).
//   fasko-gui-gapi-bench preview-large
//     The preview of a one-page document whose page is 13000 × 13000 points (a file of a few
//     hundred bytes), at the size the signature pages ask for: its time (median of 5 runs, each
//     opening the document) and how much it raised the process's peak memory, each beside its goal.
//   fasko-gui-gapi-bench seal-picture FILE taken|refused
//     The user's own seal picture read from FILE as the signature settings page takes it: the time
//     and how much it raised the process's peak memory, each beside its goal, and whether it was
//     taken or refused as expected (run each file in a process of its own).
//   fasko-gui-gapi-bench identity sdk|gapi IMAGE CERTS_DIR
//     Identity data and photo of the card in the bench's first reader, cold (a new SDK over an
//     empty card-file cache: run each mode in a fresh HOME; the card seen and its kind known, as
//     GAPI's card events leave it once the program is up) and warm (the same reading again):
//     "sdk" times the SDK's own calls (the card's time), "gapi" the same through GAPI, from
//     startCardReading to signalCardDataChanged. CERTS_DIR: the test PKI's certificates (root and
//     security-object CA), put where an installation puts them. Needs a running bench
//     (bench/gui/run-gapi.sh).
#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"
#include "preview/PDFPreviewImageProvider.h"
#include "preview/SealPicture.h"

#include "control/bench.h"
#include "eidlib.h"
#include "pdfsign/tests/support/PdfBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velna;

namespace {

constexpr int RUNS = 5;

double MillisecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

const char* Verdict(bool met) { return met ? "met" : "missed"; }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString RequestId(const QString& path, int page) {
    return QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) + "?page=" + QString::number(page);
}

double PdftoppmMs(const QString& pdf, int page, const QString& folder) {
    // PPM, its cheapest output: no compression on its side of the comparison.
    const std::string command = "pdftoppm -r 120 -singlefile -f " + std::to_string(page) + " -l " +
                                std::to_string(page) + " '" + pdf.toStdString() + "' '" + folder.toStdString() +
                                "/page'";
    double ms = 0;
    ms = MillisecondsOf([&] {
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("pdftoppm failed: " + command);
    });
    return ms;
}

int Preview(const QString& source) {
    QTemporaryDir folder;
    // A copy per run, so that every first page opens its document anew.
    std::vector<double> first, second, toolFirst, toolSecond;
    bool secondOpenedNothing = true;
    for (int run = 0; run < RUNS; run++) {
        const QString pdf = folder.filePath(QString("run%1.pdf").arg(run));
        QFile::copy(source, pdf);
        PDFPreviewImageProvider provider;
        QSize size;
        QPixmap page;
        first.push_back(MillisecondsOf([&] { page = provider.requestPixmap(RequestId(pdf, 1), &size, QSize()); }));
        if (page.isNull())
            throw std::runtime_error("the provider rendered nothing");
        QFile::rename(pdf, pdf + ".away");
        second.push_back(MillisecondsOf([&] { page = provider.requestPixmap(RequestId(pdf, 2), &size, QSize()); }));
        secondOpenedNothing = secondOpenedNothing && !page.isNull();
        QFile::rename(pdf + ".away", pdf);
        toolFirst.push_back(PdftoppmMs(pdf, 1, folder.path()));
        toolSecond.push_back(PdftoppmMs(pdf, 2, folder.path()));
    }
    const double f = Median(first), s = Median(second), tf = Median(toolFirst), ts = Median(toolSecond);
    std::printf("PDF preview at 120 dpi of %s (median of %d runs)\n", source.toUtf8().constData(), RUNS);
    std::printf("  page 1 (opens the document): %7.1f ms beside pdftoppm %7.1f ms: %.2fx (goal <= 1.10x): %s\n", f, tf,
                f / tf, Verdict(f / tf <= 1.10));
    std::printf("  page 2 (document kept open): %7.1f ms beside pdftoppm %7.1f ms: %.2fx (goal <= 1.10x): %s\n", s, ts,
                s / ts, Verdict(s / ts <= 1.10));
    std::printf("  page 2 rendered with its file moved away, so from the open document: %s (goal: yes): %s\n",
                secondOpenedNothing ? "yes" : "no", Verdict(secondOpenedNothing));
    return 0;
}

// The process's peak resident memory so far (VmHWM), in KiB.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:" && status >> value)
            return value;
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

int PreviewLarge() {
    constexpr int SIDE = 13000;  // points
    const QSize requested(400, 560);
    constexpr double GOAL_MS = 100;
    constexpr long GOAL_MIB = 64;
    QTemporaryDir folder;
    const QString pdf = folder.filePath("large.pdf");
    const std::string bytes = Velna::pdftest::halfBluePage(SIDE, SIDE);
    std::ofstream(pdf.toStdString(), std::ios::binary) << bytes;

    const long peakBefore = PeakKiB();
    std::vector<double> times;
    for (int run = 0; run < RUNS; run++) {
        PDFPreviewImageProvider provider;
        QSize size;
        QPixmap page;
        times.push_back(MillisecondsOf([&] { page = provider.requestPixmap(RequestId(pdf, 1), &size, requested); }));
        if (page.isNull() || page.width() < 2)
            throw std::runtime_error("the provider drew no page");
    }
    const double ms = Median(times);
    const long grownMiB = (PeakKiB() - peakBefore) / 1024;
    std::printf("PDF preview of a %d x %d point page (a file of %zu bytes) at %d x %d (median of %d runs)\n", SIDE,
                SIDE, bytes.size(), requested.width(), requested.height(), RUNS);
    std::printf("  time: %7.1f ms (goal < %.0f ms): %s\n", ms, GOAL_MS, Verdict(ms < GOAL_MS));
    std::printf("  peak memory grown by %ld MiB (goal < %ld MiB): %s\n", grownMiB, GOAL_MIB,
                Verdict(grownMiB < GOAL_MIB));
    return 0;
}

int SealPictureOf(const QString& file, const std::string& expected) {
    constexpr double GOAL_MS = 1000;
    constexpr long GOAL_MIB = 16;
    const long peakBefore = PeakKiB();
    preview::SealPicture picture;
    const double ms = MillisecondsOf([&] { picture = preview::ReadSealPicture(file); });
    const long grownMiB = (PeakKiB() - peakBefore) / 1024;
    const bool taken = picture.outcome == preview::SealPictureOutcome::Taken;
    const bool asExpected =
        taken == (expected == "taken") && (taken || picture.outcome == preview::SealPictureOutcome::TooLarge);
    std::printf("Seal picture from %s (%lld bytes): %s\n", qPrintable(QFileInfo(file).fileName()),
                static_cast<long long>(QFileInfo(file).size()),
                taken ? "taken"
                      : (picture.outcome == preview::SealPictureOutcome::TooLarge ? "refused: too large"
                                                                                  : "refused: unusable"));
    std::printf("  %s as expected: %s\n", expected.c_str(), Verdict(asExpected));
    std::printf("  time: %7.1f ms (goal < %.0f ms): %s\n", ms, GOAL_MS, Verdict(ms < GOAL_MS));
    std::printf("  peak memory grown by %ld MiB (goal < %ld MiB): %s\n", grownMiB, GOAL_MIB,
                Verdict(grownMiB < GOAL_MIB));
    return 0;
}

QUARN_ReaderContext& FirstBenchReader() {
    const cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
    for (const char* const* name = readers.readerList(); name != nullptr && *name != nullptr; name++) {
        if (std::string(*name).rfind(bench.readers().front().name, 0) == 0)
            return readers.getReaderByName(*name);
    }
    throw std::runtime_error("the SDK lists no reader " + bench.readers().front().name);
}

void ReadWithSdk() {
    QUARN_EIDCard& card = FirstBenchReader().getEIDCard();
    card.doSODCheck(true);
    QUARN_EId& id = card.getID();
    if (id.getSurname() == nullptr || id.getPhotoObj().getphoto().Size() == 0)
        throw std::runtime_error("nothing read");
}

double ReadWithGapi(GAPI& gapi) {
    bool done = false;
    bool failed = false;
    auto ok = QObject::connect(&gapi, &GAPI::signalCardDataChanged, [&] { done = true; });
    auto bad = QObject::connect(&gapi, &GAPI::signalCardAccessError, [&] { failed = done = true; });
    QElapsedTimer timer;
    timer.start();
    gapi.startCardReading();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(ok);
    QObject::disconnect(bad);
    if (failed)
        throw std::runtime_error("GAPI could not read the card");
    return ms;
}

// The middleware finds the root CA and the security object's CA in its certificates folder.
void InstallCertificates(const QString& certs) {
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + "/eidstore/certs";
    QDir().mkpath(folder);
    for (const char* name : {"root-ca.der", "sod-ca.der"})
        QFile::copy(certs + "/" + name, folder + "/" + name);
}

int Identity(const std::string& mode, const std::string& image, const QString& certs) {
    InstallCertificates(certs);
    cardsim::Bench bench = cardsim::Bench::fromEnvironment();
    bench.reset();
    bench.control(bench.readers().front()).insert(image);
    QUARN_InitSDK();
    // The card's certificates are not registered in NSS here: that is the certificate store's
    // work, not the reading's.
    QUARN_Config(QUARN_PARAM_GUITOOL_REGCERTIF).setLong(0);
    double cold = 0;
    double warm = 0;
    if (mode == "sdk") {
        // As GAPI's card-event callback left it: the card seen and its kind known, nothing read.
        QUARN_ReaderContext& reader = FirstBenchReader();
        if (!reader.isCardPresent() || reader.getCardType() == QUARN_CARDTYPE_UNKNOWN)
            throw std::runtime_error("no national card in the reader");
        cold = MillisecondsOf(ReadWithSdk);
        std::vector<double> runs;
        for (int run = 0; run < RUNS; run++)
            runs.push_back(MillisecondsOf(ReadWithSdk));
        warm = Median(runs);
    } else {
        // The reading a user starts comes after the program is up: its card-event callbacks have
        // reported every reader once.
        const long endedBefore = CallBackRegistry::ended();
        GAPI gapi;
        const long readers = gapi.getRetReaderList().size();
        while (CallBackRegistry::ended() < endedBefore + readers || CallBackRegistry::running() != 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        cold = ReadWithGapi(gapi);
        std::vector<double> runs;
        for (int run = 0; run < RUNS; run++)
            runs.push_back(ReadWithGapi(gapi));
        warm = Median(runs);
        gapi.quitApplication();
        gapi.waitForCardTasks();
    }
    QUARN_ReleaseSDK();
    bench.reset();
    std::printf("%s cold %.1f warm %.1f\n", mode.c_str(), cold, warm);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    try {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "preview" && argc == 3)
            return Preview(QString::fromLocal8Bit(argv[2]));
        if (what == "preview-large" && argc == 2)
            return PreviewLarge();
        if (what == "seal-picture" && argc == 4)
            return SealPictureOf(QString::fromLocal8Bit(argv[2]), argv[3]);
        if (what == "identity" && argc == 5)
            return Identity(argv[2], argv[3], QString::fromLocal8Bit(argv[4]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fasko-gui-gapi-bench: %s\n", e.what());
        return 1;
    } catch (const QUARN_Exception& e) {
        std::fprintf(stderr, "fasko-gui-gapi-bench: SDK error %08lx\n", static_cast<unsigned long>(e.GetError()));
        return 1;
    }
    std::fprintf(stderr,
                 "usage: fasko-gui-gapi-bench preview PDF | preview-large | seal-picture FILE taken|refused | "
                 "identity sdk|gapi IMAGE CERTS_DIR\n");
    return 2;
}
