// GAPI: the object through which the QML interface reaches the card, the signatures and the
// identity service plug-in. The interface sees it as the context property "gapi" and names its
// enums through the QML type GAPI (module "eidguiV2" 1.0).
//
// A slot that touches the card starts a task on Qt's global thread pool and returns at once; the
// task answers through a signal (queued to the GUI thread). The GUI thread never waits for the
// card. Slots that need no card run on the caller's thread. Every card task finds its card anew
// (getCardInstance), so that no task works on an object of a card that has left its reader, and
// reports SDK failures through one shared mapping of exceptions to signals (GapiTasks.cpp).
//
// A PIN call (tries left of a PIN or of its PUK, verify, change, unblock) answers exactly once,
// through its own result signal, which names the PIN (a PinUsage value): with the card's count, or
// with the no-value count TRIES_NO_VALUE when it has none: the call failed (its error was reported
// through the error signals, or the reader choice was asked for) or GAPI refused it (another PIN
// operation runs, the program ends). A page that waits for a PIN call waits for that answer only.
// The PIN operations (verify, change, unblock) run one at a time: each asks for a PIN or gives one
// to the card, and a second one asked for meanwhile (a double click, another page) would ask again
// or give the same PUK again. pinOperationRunning says when one runs, so that a page can tell the
// person so before asking (and keep what was typed) and keep its buttons disabled meanwhile.
//
// Card events are told to the pages (signalCardChanged) only for the reader in use: the reader the
// person chose, else the one whose card the last card task used, else any. A card put in or taken
// out of another reader changes nothing shown, nor does one that fails there as its event is
// handled (signalCardAccessError).
//
// The implementation is split by concern: GAPI.cpp (construction, properties, QML registration),
// GapiTasks.cpp (task model, error mapping), GapiTranslation.cpp, GapiFiles.cpp, GapiReaders.cpp
// (reader list, selection, card lookup), GapiCardEvents.cpp (card-event callbacks, reader-set
// check, the end of the program), GapiCardData.cpp (identity data and photo), GapiPins.cpp,
// GapiNotes.cpp, GapiSigning.cpp, GapiCertificates.cpp, GapiCertStore.cpp, GapiPlugin.cpp;
// ReaderWorker.cpp (the thread of the reader-set jobs) and Completion.cpp (the program's last wait,
// after its event loop, for the card work to end).
#ifndef FASKO_GUI_GAPI_GAPI_H
#define FASKO_GUI_GAPI_GAPI_H

#include <QByteArray>
#include <QImage>
#include <QMetaMethod>
#include <QList>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

class QTimer;
class GUISettings;
class CallbackGate;
enum class CardAtRegistration;
class ReaderWorker;
class PhotoImageProvider;
class PDFPreviewImageProvider;
class SignatureReports;
class SignedBatchOutputs;
struct CardTaskTracker;

namespace Velna {
class QUARN_EIDCard;
class QUARN_Exception;
}  // namespace Velna

// The parameters of one signing task, copied into it.
struct SignParams {
    QList<QString> loadedFileBatchPath;
    QString outputFile;
    int page = 0;
    double coord_x = 0;
    double coord_y = 0;
    QString reason;
    QString location;
    bool isTimestamp = false;
    bool isSmall = false;
};

class GAPI : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString persoData READ getPersoData WRITE setPersoData NOTIFY signalPersoDataLoaded)
    Q_PROPERTY(bool isAddressLoaded READ addressLoaded WRITE setAddressLoaded NOTIFY signalAddressLoadedChanged)
    // An attribute query runs (getHOXANAttributes): another is not started until it has answered.
    Q_PROPERTY(bool attributesQueryRunning READ attributesQueryRunning NOTIFY signalAttributesQueryRunningChanged)
    // A PIN operation (verify, change, unblock) runs: another is refused until its answer comes. On
    // the GUI thread; false again before that answer reaches the pages.
    Q_PROPERTY(bool pinOperationRunning READ pinOperationRunning NOTIFY signalPinOperationRunningChanged)

public:
    enum IDInfoKey {
        IssuingEntity = 0,
        Country = 1,
        Documenttype = 2,
        Documentnum = 3,
        PAN = 4,
        Documentversion = 5,
        Validitybegindate = 6,
        PlaceOfRequest = 7,
        Validityenddate = 8,
        Surname = 9,
        Givenname = 10,
        Sex = 11,
        Nationality = 12,
        Birthdate = 13,
        Height = 14,
        Father = 15,
        Mother = 16,
        AccidentalIndications = 17,
        Residence = 18,
        PlaceOfBirth = 19,
        KindOfTitle = 20,
        CivilianIdNumber = 21,
        CardType = 22,
    };
    Q_ENUM(IDInfoKey)

    enum CardAccessError {
        NoReaderFound = 0,
        NoCardFound = 1,
        PinBlocked = 2,
        CardReadError = 3,
        SodCardReadError = 4,
        CardUserPinCancel = 5,
        CardUnknownError = 6,
        CardPinTimeout = 7,
        CardActivatePinBlocked = 8,
        CardActivatePinIncorrect = 9,
        // The card left its reader while the work ran (a PIN asked on its PIN pad, a read).
        CardRemoved = 10,
        // Typed on a PIN pad: the new PIN and its confirmation differ; a PIN too short or too long.
        PinConfirmationDiffers = 11,
        PinWrongLength = 12,
        // The card refused the command (conditions of use not satisfied, say: 69 85).
        CardRefused = 13,
    };
    Q_ENUM(CardAccessError)

    enum SignMessage {
        SignMessageOK = 0,
        SignMessageTimestampFailed = 1,
        SignFilePermissionFailed = 2,
        PDFFileUnsupported = 3,
        // The page of a visible signature is smaller than its seal.
        PDFSealDoesNotFit = 4,
        // The folder of the output went (or may no longer be written) while the card signed.
        SignOutputFolderGone = 5,
        // Why the signing library refused a file (signalPdfFileRefused), before the card signed
        // anything: a PDF document that does not load whole (damaged); one that is no PDF document
        // (any more); one that no longer has the page chosen (changed since it was added); a signed
        // copy of a batch that would replace one of its files, or another of its copies.
        PDFFileDamaged = 6,
        PDFFileNotPdf = 7,
        PDFPageMissing = 8,
        PDFCopyReplacesInput = 9,
        PDFCopiesShareAName = 10,
        // A batch ended with every file signed, but copies it saved are no longer in its folder
        // (the folder was removed and made again meanwhile, say).
        SignCopiesGone = 11,
    };
    Q_ENUM(SignMessage)

    enum PrintMessage {
        NoPrinterAvailable = 0,
    };
    Q_ENUM(PrintMessage)

    enum eCustomEventType {
        ET_UNKNOWN = 0,
        ET_CARD_CHANGED = 1,
        ET_CARD_REMOVED = 2,
    };
    Q_ENUM(eCustomEventType)

    enum AutoUpdateMessage {
        GenericError = 0,
        NoUpdatesAvailable = 1,
        DownloadFailed = 2,
        DownloadCancelled = 3,
        LinuxNotSupported = 4,
        UpdatesAvailable = 5,
        UnableSaveFile = 6,
        InstallFailed = 7,
        NetworkError = 8,
    };
    Q_ENUM(AutoUpdateMessage)

    enum PinUsage {
        AuthPin = 0,
        SignPin = 1,
        ActivatePin = 2,
    };
    Q_ENUM(PinUsage)

    // The count of a PIN call's answer that has none (see above).
    static constexpr int TRIES_NO_VALUE = 1000;

    enum CertActivation {
        SelectedWrongCert = 0,
        PluginFailed = 1,
        InternetError = 2,
        ServerCertError = 3,
        ServerError = 4,
        PluginTimeout = 5,
        UserCanceled = 6,
        CardAccessError = 7,
        NoCardHolderData = 8,
        AuthPinBlocked = 9,
        CardCommError = 10,
        ProxyError = 11,          // the proxy of the settings cannot be used: nothing was sent
        NoClientCredential = 12,  // the attribute service's client credential is not set up
    };
    Q_ENUM(CertActivation)

    // Why a picture chosen for the user's own seal was not taken.
    enum SealPictureRefusal {
        SealPictureTooLarge = 0,
        SealPictureUnusable = 1,
    };
    Q_ENUM(SealPictureRefusal)

    enum Notes {
        PublicNotes = 0,
        PrivateNotes = 1,
        ZQGovNotes = 2,
    };
    Q_ENUM(Notes)

    // The key type of the address fields; the national card has no address file, so it has no
    // members.
    enum AddressInfoKey {};

    // Reads its own settings, creates the image providers, registers the card-event callbacks,
    // starts the reader-set check (every 5 s) and loads the plug-in. Needs the SDK initialised.
    explicit GAPI(QObject* parent = nullptr);
    // Waits for the card tasks it started; callbacks still registered (quitApplication stops them)
    // no longer reach it. Deletes the image providers that no engine took. Calls no SDK function:
    // the program has released the SDK by then.
    ~GAPI() override;

    // The card tasks started and not ended yet (the interface tests wait for 0 before they look).
    int runningCardTasks() const;
    // Waits until the card tasks it started and its reader-set jobs have ended, serving the GUI
    // thread's events meanwhile; ends the card events first as quitApplication does, when the loop
    // ended without it. The program calls it after its event loop and before it releases the SDK:
    // a task still running (a card read when the window closed) holds the SDK's card objects, which
    // the release frees. The only wait of the GUI thread for card work, and it comes after the loop.
    void waitForCardTasks();
    // The program has given up its single-instance guard (it is ending): another start may show
    // the card now, with its certificates in the user's NSS store. From now on this program leaves
    // that store alone: no card event, nor the end, registers or removes certificates there.
    void leaveCertificateStore() { m_certificateStoreLeft = true; }

    // The QML type GAPI in the module "eidguiV2" 1.0 (not creatable: QML names its enums).
    static void declareQMLTypes();
    // The providers GAPI made; the engine that receives them owns them from then on.
    PhotoImageProvider* buildImageProvider();
    PDFPreviewImageProvider* buildPdfImageProvider();
    QObject* image_provider_pdf();
    void setShortcutFlag(int value);
    void setShortcutPDFPath(const QString& path);

    QString getPersoData();
    void setPersoData(const QString& text);
    bool addressLoaded() const { return m_addressLoaded.load(); }
    bool attributesQueryRunning() const { return m_attributesQueryRunning; }
    bool pinOperationRunning() const { return m_pinOperationRunning; }

    // The number of card-event callbacks running at this moment, in every GAPI of the process.
    static int runningEventCallbacks();
    // How long the end of the program waits for running card-event callbacks before it lets them
    // go (they then never reach this object again).
    void setEventCallbackStopTimeout(int milliseconds) { m_callbackStopTimeoutMs = milliseconds; }

signals:
    void signalReaderContext();
    void signalSetReaderComboIndex(long selected_reader);
    void signalCardDataChanged();
    void signalAddressLoaded(bool m_foreign);
    void signalCardAccessError(int error_code);
    void signalGenericError(const QString& error_code);
    void signalSaveCardPhotoFinished(bool success);
    void signalPersoDataLoaded(const QString& persoNotes);
    void signalAddressLoadedChanged();
    void signalPdfSignSucess(int error_code);
    void signalPdfSignFail(int error_code);
    void signalUpdateProgressBar(int value);
    void signalUpdateProgressStatus(const QString& statusMessage);
    void addressChangeFinished(long return_code);
    void signalCardChanged(int error_code);
    void signalSetPersoDataFile(const QString& titleMessage, const QString& statusMessage, bool success);
    void signalCertificatesChanged(const QVariantMap& certificatesMap);
    void signalCertificatesFail();
    void signalCertStatusChanged(int certStatus, int certType);
    void signalCertActivationFail(int error_code);
    void signalCertActivationSuccess();
    void signalShowCardActivation(const QString& statusMessage);
    void signalTestPinFinished(int triesLeft, int pin);
    void signalModifyPinFinished(int triesLeft, int pin);
    void signalTriesLeftPinFinished(int triesLeft, int pin);
    void signalTriesLeftPukFinished(int triesLeft, int pin);
    void signalPdfPrintSucess();
    void signalPrinterPrintSucess();
    void signalPdfPrintSignSucess();
    void signalPdfPrintFail();
    void signalPrinterPrintFail();
    void signalPrinterPrintFail(int error_code);
    void signalLanguageChangedError();
    void signalCacheNotWritable();
    void signalCacheFolderNotCreated();
    void signalActivateCardError(int error_code);
    void signalActivateCardSucess();
    // The unblock's answer, naming the PIN (a PinUsage value; -1 for a reference that names no PIN
    // of the card): unblocked, or not with the PUK's tries left (TRIES_NO_VALUE when the card gave
    // no count: see above).
    void signalActivatePINSuccess(int pin);
    void signalActivatePINError(int triesLeft, int pin);
    void signalGetHOXANAttributesFinishedSuccess(const QVariantMap& attributes);
    // A service that refused the query adds its HTTP status (else 0) and the text of its answer,
    // when short and printable (else empty): outside input, shown as plain text. A query that failed
    // at the proxy or could not reach the service names the proxy of its requests in proxy (see
    // gapi_proxy::ProxyOfRequestsTo; empty when none), with "proxyRefusal", the HTTP status with
    // which the proxy refused the tunnel to the service, when it did.
    void signalGetHOXANAttributesFinishedError(int error_code, int httpStatus, const QString& answerText,
                                               const QVariantMap& proxy);
    void signalAttributesQueryRunningChanged();
    void signalPinOperationRunningChanged();
    void signalImportCertificatesFail();
    void signalRemoveCertificatesFail();
    void signalPluginNotLoadedError();
    // The answers to startTakingSealPicture: the picture is kept in the cache folder as the user's
    // own seal picture; or it was refused (SealPictureRefusal) and the earlier one stays.
    void signalSealPictureTaken();
    void signalSealPictureRefused(int reason);
    // After a PDF batch, before its result signal: the input files that were signed (the first
    // file that fails ends a batch; the files signed before it stay).
    void signalPdfBatchSigned(const QStringList& signedFiles);
    // A signature stopped because these of its input files can no longer be read (gone, or not to
    // be opened): before the card was asked, or when the signing failed after they went.
    void signalSignInputsUnreadable(const QStringList& files);
    // The signing library refused the signature because of this file (a SignMessage reason: the
    // file, or the file a signed copy would replace), before the card signed anything.
    void signalPdfFileRefused(int reason, const QString& file);
    // A signature (the number its start slot gave) has ended, after the reports of its page. `end`:
    // "report", the name of the signal that said how it ended ("" when none did: a failure
    // outside the SDK), "value", that signal's value (the list of its values when it has several),
    // and "signed", for a PDF batch, the inputs it signed. Once per signature, however its task
    // ended.
    void signalSignatureEnded(int signature, const QVariantMap& end);
    // The program has begun to end (quitApplication, or its event loop ended): the window goes at
    // once, and the program gives up its single-instance guard, while the card work that runs
    // (a batch of signatures) finishes before the loop ends.
    void signalProgramEnding();

public slots:
    // Plug-in (GapiPlugin.cpp).
    void loadPlugin();
    bool isPluginLoaded();
    // PINs (GapiPins.cpp). The unblock of the PIN of that reference (QUARN_Pin::AUTH_PIN or
    // SIGN_PIN) with the PUK, as a card task; a PIN operation (see above).
    void unlockPIN(QString activationPuk, QString activationPin, ulong pinType, bool newPin);
    // Readers (GapiReaders.cpp).
    QVariantList getRetReaderList();
    // The readers that hold a card, as the card events and the card tasks last saw them, in the
    // readers' order: each a map of its "name" and its "index" in getRetReaderList.
    QVariantList getReadersWithCard();
    int getReaderIndex();
    void setReaderByUser(ulong setReaderIndex);
    void resetReaderSelected();
    int returnReaderSelected();
    void setAddressLoaded(bool addressLoaded);
    // Card data (GapiCardData.cpp).
    void startCardReading();
    void startSavingCardPhoto(QString outputFile);
    // Notes (GapiNotes.cpp).
    int getStringByteLength(QString text);
    void startReadingPersoNotes(int notesType);
    void startWritingPersoNotes(QString text, int notesType);
    int getShortcutFlag();
    QString getShortcutInputPDF();
    // Signing (GapiSigning.cpp). Each start gives the signature's number (0 when none starts: the
    // program ends), which its end names (signalSignatureEnded).
    int startSigningPDF(QString loadedFilePath, QString outputFile, int page, double coord_x, double coord_y,
                        QString reason, QString location, bool isTimestamp, bool isSmall);
    int startSigningBatchPDF(QList<QString> loadedFileBatchPath, QString outputFile, int page, double coord_x,
                             double coord_y, QString reason, QString location, bool isTimestamp, bool isSmall);
    int getPDFpageCount(QString loadedFilePath);
    // PDF preview (GAPI.cpp, through the provider).
    void closePdfPreview(QString filePath);
    void closeAllPdfPreviews();
    int startSigningXADES(QString loadedFilePath, QString outputFile, bool isTimestamp);
    int startSigningBatchXADES(QList<QString> loadedFileBatchPath, QString outputFile, bool isTimestamp);
    // The page that started the signature has gone: its reports reach no page (a reader choice it
    // asks for still shows); its end alone says how it ended.
    void leaveSignature(int signature);
    // The signature whose reports are being told now (0 when none): a page's report of it is the
    // page's own.
    int reportingSignature() const { return m_reportingSignature; }
    QSize getPageSize(int page);
    // PINs (GapiPins.cpp). Verify and change are PIN operations (see above); the tries left are
    // asked at any time.
    void verifyAuthPin(QString pin);
    void getTriesLeftAuthPin();
    void verifySignPin(QString pin);
    void getTriesLeftSignPin();
    void getTriesLeftAuthPuk();
    void getTriesLeftSignPuk();
    void changeAuthPin(QString currentPin, QString newPin);
    void changeSignPin(QString currentPin, QString newPin);
    // Card data (GapiCardData.cpp).
    QString getDataCardIdentifyValue(GAPI::IDInfoKey key);
    // Card events (GapiCardEvents.cpp).
    void setEventCallbacks();
    // Certificates (GapiCertificates.cpp).
    void startfillCertificateList();
    void startGetCertStatus(int certType);
    // Plug-in (GapiPlugin.cpp).
    void startActivateCertificate(int certType);
    void getHOXANAttributes();
    // Translation (GapiTranslation.cpp).
    void initTranslation();
    QString getCachePath();
    // Signing (GapiSigning.cpp).
    bool customSignImageExist();
    void customSignRemove();
    // The user's own seal picture from a file of the person's (GapiSealPicture.cpp): read and
    // scaled beside the GUI thread, answered by signalSealPictureTaken or signalSealPictureRefused.
    void startTakingSealPicture(QUrl file);
    // The largest picture taken, in pixels on each side.
    int getSealPictureMaxSide();
    // Card events (GapiCardEvents.cpp).
    void updateReaderList();
    // Signing and certificates settings.
    void setUseCustomSignature(bool UseCustomSignature);
    bool getUseCustomSignature();
    void setRegCertValue(bool bRegCert);
    void setRemoveCertValue(bool bRemoveCert);
    bool getRegCertValue();
    bool getRemoveCertValue();
    // The end of the program (GapiCardEvents.cpp).
    void quitApplication();
    // Certificate stores (GapiCertStore.cpp).
    void forgetAllCertificates();
    void forgetCertificates(QString reader);
    // PIN dialogs' parent (GapiPins.cpp).
    void setAppAsDlgParent();
    // Files (GapiFiles.cpp).
    bool isDirectory(QString path);
    bool isFile(QString path);
    bool fileExists(QString path);
    // The paths that are no file that can be opened for reading now (gone since they were chosen,
    // say), in the order given.
    QStringList unreadableFiles(QStringList paths);
    QList<QString> getFilesFromDirectory(QString path);
    // The seal's rule (GapiSealFit.cpp), the signing library's own: whether a page of that size
    // (points, as viewers show it) holds the seal, full or small...
    bool sealFitsPage(qreal width, qreal height, bool small);
    // ...and the first of the PDFs whose page (counted from 1; 0: each one's last page) does not
    // hold it; empty when every page does. A file without that page, or that cannot be read as a
    // PDF, is left to the signature, which says why.
    QString sealDoesNotFitIn(QStringList paths, int page, bool small);
    // The signing library's rule for the copies a batch writes (outputs, in the inputs' order):
    // the file one of them would replace, an input (also through a link or another spelling of its
    // path) or an earlier copy; empty when none.
    QString fileReplacedByBatch(QStringList inputs, QStringList outputs);

private:
    friend struct CardEventDispatch;
    friend class SignatureReports;

    // Emits the signal; in a signature's task keeps it for the signature's end (SignatureReports).
    template <typename... Args>
    void tell(void (GAPI::*signal)(Args...), const std::decay_t<Args>&... values) {
        if (SignatureReports* reports = signatureReportsOfThisThread()) {
            keepSignatureReport(reports, QMetaMethod::fromSignal(signal).name(), {QVariant::fromValue(values)...},
                                [this, signal, values...] { (this->*signal)(values...); });
            return;
        }
        (this->*signal)(values...);
    }
    static SignatureReports* signatureReportsOfThisThread();
    static void keepSignatureReport(SignatureReports* reports, const QByteArray& signal, const QVariantList& values,
                                    std::function<void()> call);
    // A signature's work as a card task, with its reports kept (SignatureReports): its number, or 0.
    int runSignature(std::function<void()> work);
    // On the GUI thread, once a signature's task has ended: its reports to the pages (only the reader
    // choice when its page has gone), then its end.
    void tellSignatureEnd(int signature, const std::vector<std::pair<QByteArray, std::function<void()>>>& reports,
                          const QVariantMap& end);
    // A signature's task hands its reports and end over here, under a lock of ours, and queues
    // tellSignatureEnds by name, so that nothing of ours crosses threads through Qt's queue.
    struct EndedSignature {
        int signature;
        std::vector<std::pair<QByteArray, std::function<void()>>> reports;
        QVariantMap end;
    };
    void postSignatureEnd(EndedSignature ended);
    Q_INVOKABLE void tellSignatureEnds();

    // Task model (GapiTasks.cpp): runs work on the global pool, tracked so that the destructor
    // waits for it. Once the program ends (quitApplication) no task starts: false then.
    bool runTask(std::function<void()> work);
    // A PIN call's work as a card task; a call that is refused (the program ends) answers at once,
    // queued as the task's answer would be, with the no-value count through its result signal.
    void runPinTask(std::function<void()> work, void (GAPI::*answer)(int, int), int usage);
    // The same for a PIN operation, which is also refused while another runs. On the GUI thread.
    void runPinOperation(std::function<void()> work, void (GAPI::*answer)(int, int), int usage);
    // From the PIN operation's task, as its answer goes: the next one may start. The end reaches the
    // GUI thread (pinOperationEnded) before the answer does.
    void endPinOperation();
    Q_INVOKABLE void pinOperationEnded();
    void answerRefused(void (GAPI::*answer)(int, int), int usage);
    // Queues the reader-set job on the reader worker (ReaderWorker.h), where it runs with the
    // readers' gate taken alone, so after every card task that holds a reader; returns at once.
    void postReaderJob(std::function<void()> job);
    // Runs a card operation inside the shared mapping of SDK exceptions to signals; false when an
    // SDK exception ended it.
    bool withCardErrors(const std::function<void()>& work);
    void emitErrorFor(const Velna::QUARN_Exception& e);

    // Card lookup (GapiReaders.cpp): the card of the reader in use (the chosen one, else the one
    // used last while it holds a card, else the only one with a card), or null after it has said why.
    Velna::QUARN_EIDCard* getCardInstance();
    // The reader in use and the readers that hold a card, as the card events and the lookups see
    // them (GapiReaders.cpp); any thread.
    void noteCardPresence(const QString& reader, bool present);
    void useReader(const QString& reader);
    void forgetReaderInUse();
    QString readerInUse() const;
    // Whether a card event of the reader concerns what the pages show: it is the chosen reader, or
    // with none chosen the reader in use, or no reader is in use, or the one in use holds no card.
    bool concernsReaderInUse(const QString& reader) const;
    // The reader names as the last reader-set job found them (GapiReaders.cpp). The GUI thread reads
    // this copy: the SDK's list may be read only under the readers' gate, which a reader-set job can
    // hold for as long as running callbacks take to stop.
    void keepReaderNames(QStringList names);
    QStringList readerNames() const;
    // Card events (GapiCardEvents.cpp). On the reader worker, except at construction.
    void registerEventCallbacks(CardAtRegistration cardFound);
    void stopAllEventCallbacks();
    void checkReaderSet();
    void endCardEvents();
    // The start of the program's end, once: no card task starts from now on, the reader-set check
    // stops, signalProgramEnding goes out, and endCardEvents is queued as a reader-set job (it
    // runs once the card tasks still running have ended); then the loop ends if quitApplication
    // asked for it.
    void endCardWork();
    // On the GUI thread, once endCardWork's job has run: ends the loop if a quit was asked for.
    Q_INVOKABLE void cardWorkEnded();
    // On the GUI thread, after the attribute query's answer: another may start.
    Q_INVOKABLE void attributesQueryEnded();
    // The timer's tick: queues a reader-set check unless one is queued.
    void scheduleReaderSetCheck();
    bool autoCardReading() const;
    // PIN dialogs' parent (GapiDialogParent.cpp): keeps the program window's id current, and hands
    // it to the dialogs from any thread.
    void watchTopLevelWindow();
    void parentPinDialogs();

    // Workers of the tasks.
    // PINs (GapiPins.cpp), on PINs already taken out of their texts; usage is a PinUsage value.
    // Each gives its call's one answer.
    void verifyPinOf(int usage, const char* pin);
    void changePinOf(int usage, const char* currentPin, const char* newPin);
    void triesLeftOf(int usage);
    void pukTriesLeftOf(int usage);
    void unlockPinOf(ulong pinType, bool newPin, const char* puk, const char* pin);
    void connectToCard();
    // Keeps the card's kind (GAPI::Documenttype) for the pages; the identity data kept for a card
    // of the other kind goes (GapiCardData.cpp).
    void keepCardKind(Velna::QUARN_EIDCard& card);
    void savePhoto(const QString& outputFile);
    void getPersoDataFile(int notesType);
    void writePersoDataFile(const QString& text, int notesType);
    void doSignPDF(const SignParams& params);
    void doSignBatchPDF(const SignParams& params);
    void doSignXADES(const QString& loadedFilePath, const QString& outputFile, bool isTimestamp);
    void doSignBatchXADES(const SignParams& params);
    // Runs a signature of the inputs with the card errors mapped (withCardErrors): inputs that
    // cannot be read stop it before the card is asked, and a failure of the signing while one of
    // them has gone since is told as that (signalSignInputsUnreadable), not as the signing
    // library's failure to read it.
    // The same for an output folder that has gone (SignOutputFolderGone), met by the library's
    // failure to write there.
    void withSignInputs(const QList<QString>& inputs, const QString& outputFolder, const std::function<void()>& sign);
    // Emits signalSignInputsUnreadable when some of the inputs cannot be read; true then. The
    // signing library's error that met them (`cause`, when there was one) is logged.
    bool reportUnreadableInputs(const QList<QString>& inputs, Velna::QUARN_Exception* cause = nullptr);
    // Emits signalPdfSignFail with SignOutputFolderGone when the folder is no longer there; true then.
    bool reportOutputFolderGone(const QString& folder, Velna::QUARN_Exception& cause);
    // Emits signalPdfFileRefused when the signing library's error names a file it refused; true then.
    bool reportRefusedFile(const QList<QString>& inputs, Velna::QUARN_Exception& cause);
    // After a PDF batch the library reports as signed: when copies it saved are no longer in the
    // folder, emits signalPdfSignFail (SignCopiesGone, or SignOutputFolderGone when the folder is
    // gone too); true then.
    bool reportCopiesGone(SignedBatchOutputs& outputs, const QStringList& signedInputs, const QString& folder);
    void fillCertificateList();
    void doGetCertStatus(int certType);
    void activateCertificate(int certType);
    void doGetHOXANAttributes();
    // Issue-33 and plug-in work not built on this branch yet: says so through the generic error.
    void reportNotAvailable(const char* operation);

    bool LoadTranslationFile(const QString& language);

    std::unique_ptr<GUISettings> m_settings;
    QMap<IDInfoKey, QString> m_data;
    PhotoImageProvider* m_imageProvider = nullptr;
    bool m_imageProviderHandedOver = false;
    QString m_persoData;
    std::atomic<bool> m_addressLoaded{false};
    bool m_pluginLoaded = false;
    int m_shortcutFlag = 0;
    QString m_shortcutInputPDF;
    std::atomic<int> m_selectedReaderIndex{-1};
    // The callbacks' handles and references: used by the reader worker's jobs, and by the
    // constructor and the destructor while it has none.
    std::map<QString, unsigned long> m_callbackHandles;
    // Reader name to the callback's reference in the process-wide table (CallBackData.h).
    std::map<QString, void*> m_callbackContexts;
    QImage m_customSignImage;
    QByteArray m_customSignBytes;
    void* m_activateCertificateEntry = nullptr;
    void* m_attributesEntry = nullptr;
    QTranslator m_translator;
    QTimer* m_readerTimer = nullptr;
    PDFPreviewImageProvider* m_pdfPreviewProvider = nullptr;
    bool m_pdfProviderHandedOver = false;

    // Guards m_data, m_persoData and the custom picture: held only to copy in or out. (A standard
    // mutex: ThreadSanitizer sees its ordering, not that of the uninstrumented QMutex.)
    mutable std::mutex m_mutex;
    std::unique_ptr<CardTaskTracker> m_tasks;
    // The callbacks' way to this object; closed by the destructor.
    std::shared_ptr<CallbackGate> m_gate;
    std::atomic<uintptr_t> m_dialogParent{0};
    int m_callbackStopTimeoutMs = 10000;
    std::atomic<bool> m_readerCheckQueued{false};
    std::atomic<bool> m_certificateStoreLeft{false};  // leaveCertificateStore was called
    // On the GUI thread: the end has begun; quitApplication asked for it; its card work has ended.
    bool m_quitting = false;
    bool m_quitAsked = false;
    bool m_cardWorkEnded = false;
    // On the GUI thread: a PIN operation has started and its task has not reported its end.
    bool m_pinOperationRunning = false;
    // On the GUI thread: an attribute query has started and its task has not reported its end.
    bool m_attributesQueryRunning = false;
    // A query was asked for while one ran: it starts when that one has ended.
    bool m_attributesQueryAgain = false;
    // Guards the reader names, the reader in use and the readers with a card.
    mutable std::mutex m_readerNamesMutex;
    QStringList m_readerNames;
    QString m_readerInUse;
    QSet<QString> m_readersWithCard;
    // On the GUI thread: the last signature's number; those whose page has gone; the one whose
    // reports are being told.
    int m_signatureCount = 0;
    QSet<int> m_leftSignatures;
    int m_reportingSignature = 0;
    // The ends of signature tasks not yet told on the GUI thread, in the order they ended.
    std::mutex m_endedSignaturesMutex;
    std::vector<EndedSignature> m_endedSignatures;
    // Ended by the destructor before it touches what the jobs use.
    std::unique_ptr<ReaderWorker> m_readerWorker;
};

#endif
