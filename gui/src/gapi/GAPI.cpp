#include "gapi/GAPI.h"

#include "gapi/CallBackData.h"
#include "gapi/CardTaskTracker.h"
#include "gapi/Completion.h"
#include "gapi/ReaderWorker.h"
#include "preview/PDFPreviewImageProvider.h"
#include "preview/PhotoImageProvider.h"
#include "settings/GUISettings.h"

#include <mutex>
#include <QTimer>
#include <QtQml>

namespace {
// The interval of the reader-set check.
constexpr int READER_CHECK_INTERVAL_MS = 5000;
}  // namespace

GAPI::GAPI(QObject* parent)
    : QObject(parent),
      m_settings(std::make_unique<GUISettings>()),
      m_tasks(std::make_unique<CardTaskTracker>()),
      m_gate(std::make_shared<CallbackGate>(this)),
      m_readerWorker(std::make_unique<ReaderWorker>()) {
    m_imageProvider = new PhotoImageProvider;
    m_pdfPreviewProvider = new PDFPreviewImageProvider;

    // No card task runs yet, nor a reader-set job: the callbacks are registered here. A card
    // already in a reader is no news to the pages, which read it when they open.
    registerEventCallbacks(CardAtRegistration::Quiet);

    m_readerTimer = new QTimer(this);
    connect(m_readerTimer, &QTimer::timeout, this, &GAPI::scheduleReaderSetCheck);
    m_readerTimer->start(READER_CHECK_INTERVAL_MS);

    watchTopLevelWindow();
    loadPlugin();
}

GAPI::~GAPI() {
    // quitApplication stopped the callbacks; the program waits for the card tasks and releases the
    // SDK before it destroys GAPI, so nothing here calls the SDK. Callbacks still registered (an end without
    // quitApplication) find nothing from now on, and one still running never gets through the closed gate.
    // The reader worker ends first, before the callbacks' table that its jobs use is changed here; a
    // reader-set job still queued is dropped: the SDK is gone.
    m_readerWorker.reset();
    for (const auto& entry : m_callbackContexts)
        CallBackRegistry::remove(entry.second);
    m_gate->close();
    m_tasks->waitUntilIdle();
    if (!m_imageProviderHandedOver)
        delete m_imageProvider;
    if (!m_pdfProviderHandedOver)
        delete m_pdfPreviewProvider;
}

int GAPI::runningCardTasks() const {
    std::lock_guard<std::mutex> lock(m_tasks->mutex);
    return m_tasks->running;
}

void GAPI::waitForCardTasks() {
    // The loop can end without quitApplication (the last window closed, the session's end): the
    // card events end here then, as they do there.
    if (!m_quitting)
        endCardWork();
    // A task may still need the GUI thread (a PIN dialog to show, the PIN-pad prompt to close): the
    // wait serves its events. The worker's job comes after every reader-set job queued before it.
    CardTaskTracker* tracker = m_tasks.get();
    auto completion = std::make_shared<Completion>();
    m_readerWorker->post([tracker, completion] {
        const Completion::Mark ended(*completion);
        tracker->waitUntilIdle();
    });
    completion->wait();
}

void GAPI::declareQMLTypes() {
    qmlRegisterUncreatableType<GAPI>("eidguiV2", 1, 0, "GAPI",
                                     "GAPI is the context property \"gapi\"; the type only names its enums");
}

PhotoImageProvider* GAPI::buildImageProvider() {
    m_imageProviderHandedOver = true;
    return m_imageProvider;
}

PDFPreviewImageProvider* GAPI::buildPdfImageProvider() {
    m_pdfProviderHandedOver = true;
    return m_pdfPreviewProvider;
}

QObject* GAPI::image_provider_pdf() { return m_pdfPreviewProvider; }

void GAPI::setShortcutFlag(int value) { m_shortcutFlag = value; }

void GAPI::setShortcutPDFPath(const QString& path) { m_shortcutInputPDF = path; }

int GAPI::getShortcutFlag() { return m_shortcutFlag; }

QString GAPI::getShortcutInputPDF() {
    QString path = m_shortcutInputPDF;
    return path.replace('\\', '/');
}

QString GAPI::getPersoData() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_persoData;
}

void GAPI::setPersoData(const QString& text) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_persoData == text)
            return;
        m_persoData = text;
    }
    emit signalPersoDataLoaded(text);
}

void GAPI::setAddressLoaded(bool addressLoaded) { m_addressLoaded.store(addressLoaded); }

void GAPI::closePdfPreview(QString filePath) { m_pdfPreviewProvider->closePdfPreview(filePath); }

void GAPI::closeAllPdfPreviews() { m_pdfPreviewProvider->closeAllPdfPreviews(); }

QSize GAPI::getPageSize(int page) { return m_pdfPreviewProvider->getPageSize(page); }

int GAPI::runningEventCallbacks() { return CallBackRegistry::running(); }
