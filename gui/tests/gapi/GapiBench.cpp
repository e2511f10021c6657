/*
 * Runs each test case against simulated readers, with the SDK started before it and released after
 * it. The case moves cards through the bench's control clients, and GAPI learns of them through
 * callbacks whose signals reach the test thread through its event queue. The wait helpers
 * therefore combine the registry's count of ended callbacks, the number still running and the
 * delivery of posted events. GAPI is made on demand and must end before the SDK is released.
 */
#include "GapiBench.h"

#include "eidlib.h"
#include "gapi/CallBackData.h"

#include "control/generated_identity.h"

#include <QCoreApplication>
#include <QTimer>

#include <fstream>
#include <stdexcept>

using namespace Velna;
using outside_test::ImageFile;
using outside_test::InstallCertificates;

namespace gapitest {

std::map<std::string, std::string> GeneratedFields(const std::string& card) {
    return cardsim::GeneratedIdentityFields(ImageFile("cards/" + card));
}

QSize GeneratedPhotoSize(const std::string& card) {
    std::ifstream in(ImageFile("cards/" + card + "/photo.ppm"), std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    in >> magic >> width >> height;
    // A missing file or another format gives the invalid QSize(), which differs from the size of a
    // loaded photo.
    return magic == "P6" ? QSize(width, height) : QSize();
}

void GapiTest::SetUp() {
    m_bench.reset();
    InstallCertificates();
    QUARN_InitSDK();
}

void GapiTest::TearDown() {
    // GAPI ends while the SDK is still up, since quitApplication has callbacks to stop; it does
    // nothing if the case made none or has already quit.
    QuitGapi();
    QUARN_ReleaseSDK();
    m_bench.reset();
}

GAPI& GapiTest::Gapi() {
    if (!m_gapi) {
        // Counted before the constructor runs, because callbacks may end during it and would
        // otherwise be missed.
        const long endedBefore = CallBackRegistry::ended();
        m_gapi = std::make_unique<GAPI>();
        // Each reader's callback first reports the reader as it is; the case starts after those
        // (and their signals, queued to this thread, have been delivered).
        EXPECT_TRUE(FirstReportsCame(endedBefore)) << "the first card events of the readers";
    }
    return *m_gapi;
}

void GapiTest::QuitGapi() {
    if (!m_gapi)
        return;
    // Inside the loop, as the program quits: a quit outside a running loop would end every later
    // wait of this process at once.
    QTimer::singleShot(0, m_gapi.get(), &GAPI::quitApplication);
    QCoreApplication::exec();
    m_gapi.reset();
}

cardsim::ControlClient GapiTest::Control(const std::string& readerPart) {
    return m_bench.control(m_bench.reader(readerPart));
}

void GapiTest::Insert(const std::string& card, const std::string& readerPart) {
    Control(readerPart).insert(ImageFile("cards/" + card + "/image.json"));
}

void GapiTest::Remove(const std::string& readerPart) { Control(readerPart).remove(); }

int GapiTest::ReaderIndex(const std::string& readerPart) {
    const QVariantList readers = Gapi().getRetReaderList();
    for (int i = 0; i < readers.size(); i++) {
        if (readers[i].toString().contains(QString::fromStdString(readerPart)))
            return i;
    }
    throw std::runtime_error("no reader named like " + readerPart);
}

bool GapiTest::CallbacksSettled() {
    return WaitUntil([] { return GAPI::runningEventCallbacks() == 0; });
}

bool GapiTest::FirstReportsCame(long endedBefore) {
    // Gapi() itself calls this method, but only once m_gapi is set, so the call here returns that
    // object and does not recurse.
    const long readers = Gapi().getRetReaderList().size();
    // With two readers and a count of 5 before, this waits for 7; with no readers it holds at
    // once.
    const bool came =
        WaitUntil([&] { return CallBackRegistry::ended() >= endedBefore + readers; }) && CallbacksSettled();
    QCoreApplication::sendPostedEvents();
    return came;
}

std::unique_ptr<cardsim::ServiceOutage> GapiTest::StopService() {
    return std::make_unique<cardsim::ServiceOutage>(m_bench);
}

bool GapiTest::InsertAndSettle(const std::string& card, const std::string& readerPart) {
    // The spy is connected before the card goes in, so that a quick event is not lost.
    QueuedSpy changed(&Gapi(), &GAPI::signalCardChanged);
    Insert(card, readerPart);
    return changed.wait() && CallbacksSettled();
}

bool GapiTest::ReadCard() {
    QueuedSpy read(&Gapi(), &GAPI::signalCardDataChanged);
    Gapi().startCardReading();
    return read.wait();
}

}  // namespace gapitest
