// Signing: one PDF or a batch of PDFs (visible or invisible, reason, location, page or each
// document's last page, small format, time-stamp, the user's own signature picture), and XAdES
// signatures in ASiC containers with or without a time-stamp; the page count of a PDF.
//
// The SDK writes every signed file through a temporary file beside it, so a signature that fails
// leaves no half-written output; the error mapping tells the page what failed. A batch also says
// which of its files were signed (signalPdfBatchSigned), since the first failing file ends it.
// A signature's reports reach the page that started it, and its end is told once whatever else
// runs meanwhile (SignatureReports.h).
#include "gapi/GAPI.h"
#include "gapi/GapiQueuedCall.h"
#include "gapi/SignatureReports.h"
#include "gapi/SignedBatchOutputs.h"
#include "preview/SealPicture.h"
#include "settings/GUISettings.h"

#include "common/BatchOutputs.h"
#include "eidErrors.h"
#include "eidlib.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

using namespace Velna;

namespace {

QString CustomPicturePath(const QString& cacheFolder) { return cacheFolder + "/CustomSignPicture.png"; }

// The user's signature picture as the SDK takes it: a JPEG on white (transparent parts become
// white), at the seal's size whatever the file in the cache folder holds. Empty when the picture
// is off, missing, unreadable or too large: the SDK's own picture is used.
QByteArray CustomPictureJpeg(bool useCustomSignature, const QString& cacheFolder) {
    const QImage picture =
        useCustomSignature ? preview::ReadSealPicture(CustomPicturePath(cacheFolder)).image : QImage();
    if (picture.isNull()) {
        qDebug() << "Using default Picture to QV sign";
        return QByteArray();
    }
    qDebug() << "Using Custom Picture to sign a PDF";
    QImage onWhite(picture.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        QPainter painter(&onWhite);
        painter.drawImage(0, 0, picture);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!onWhite.save(&buffer, "JPEG", 100))
        return QByteArray();
    return jpeg;
}

void ApplyOptions(QUARN_PDFSignature& job, const SignParams& params, const QByteArray& picture) {
    if (params.isTimestamp)
        job.enableTimestamp();
    if (params.isSmall)
        job.enableSmallSignatureFormat();
    if (!picture.isEmpty())
        job.setCustomImage(reinterpret_cast<unsigned char*>(const_cast<char*>(picture.constData())),
                           static_cast<unsigned long>(picture.size()));
}

// SignPDF reports a file it did not sign without an exception through a result other than 0.
void ThrowUnlessSigned(int result) {
    if (result != 0)
        throw QUARN_ExUnknown();
}

// The UTF-8 paths of the files, alive as long as this object.
class Utf8Paths {
public:
    explicit Utf8Paths(const QList<QString>& paths) {
        for (const QString& path : paths)
            m_bytes.push_back(path.toUtf8());
        for (const QByteArray& bytes : m_bytes)
            m_pointers.push_back(bytes.constData());
    }
    const char** data() { return m_pointers.data(); }
    unsigned int count() const { return static_cast<unsigned int>(m_pointers.size()); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<const char*> m_pointers;
};

// A signature of no file would report a success with nothing written: refused as a wrong
// parameter, before the card is asked.
void RefuseNoFiles(const QList<QString>& inputs) {
    if (inputs.isEmpty() || (inputs.size() == 1 && inputs.first().isEmpty()))
        throw QUARN_ExParamRange();
}

void SignXadesForm(QUARN_EIDCard& card, bool isTimestamp, const QString& outputFile, const QList<QString>& inputs) {
    Utf8Paths paths(inputs);
    const QByteArray output = outputFile.toUtf8();
    if (isTimestamp)
        card.SignXadesT(output.constData(), paths.data(), paths.count());
    else
        card.SignXades(output.constData(), paths.data(), paths.count());
}

// The folder the signature writes into: a batch's output is that folder, else the file's.
QString OutputFolder(const QString& output, bool isFolder) {
    return isFolder ? output : QFileInfo(output).absolutePath();
}

}  // namespace

SignatureReports* GAPI::signatureReportsOfThisThread() { return SignatureReports::ofThisThread(); }

void GAPI::keepSignatureReport(SignatureReports* reports, const QByteArray& signal, const QVariantList& values,
                               std::function<void()> call) {
    reports->keep(signal, values, std::move(call));
}

int GAPI::runSignature(std::function<void()> work) {
    const int signature = ++m_signatureCount;
    const bool started = runTask([this, signature, work = std::move(work)] {
        SignatureReports reports(*this, signature);
        work();
    });
    return started ? signature : 0;
}

void GAPI::leaveSignature(int signature) {
    if (signature > 0 && signature <= m_signatureCount)
        m_leftSignatures.insert(signature);
}

void GAPI::postSignatureEnd(EndedSignature ended) {
    {
        std::lock_guard<std::mutex> lock(m_endedSignaturesMutex);
        m_endedSignatures.push_back(std::move(ended));
    }
    GAPI_QUEUE_CALL(this, tellSignatureEnds);
}

void GAPI::tellSignatureEnds() {
    std::vector<EndedSignature> ended;
    {
        std::lock_guard<std::mutex> lock(m_endedSignaturesMutex);
        ended.swap(m_endedSignatures);
    }
    for (const EndedSignature& signature : ended)
        tellSignatureEnd(signature.signature, signature.reports, signature.end);
}

void GAPI::tellSignatureEnd(int signature, const std::vector<std::pair<QByteArray, std::function<void()>>>& reports,
                            const QVariantMap& end) {
    const bool left = m_leftSignatures.remove(signature);
    m_reportingSignature = signature;
    for (const auto& report : reports) {
        if (!left || report.first == "signalReaderContext")
            report.second();
    }
    m_reportingSignature = 0;
    emit signalSignatureEnded(signature, end);
}

int GAPI::startSigningPDF(QString loadedFilePath, QString outputFile, int page, double coord_x, double coord_y,
                          QString reason, QString location, bool isTimestamp, bool isSmall) {
    SignParams params{{loadedFilePath}, outputFile, page, coord_x, coord_y, reason, location, isTimestamp, isSmall};
    return runSignature([this, params] { doSignPDF(params); });
}

int GAPI::startSigningBatchPDF(QList<QString> loadedFileBatchPath, QString outputFile, int page, double coord_x,
                               double coord_y, QString reason, QString location, bool isTimestamp, bool isSmall) {
    SignParams params{loadedFileBatchPath, outputFile, page, coord_x, coord_y, reason, location, isTimestamp, isSmall};
    return runSignature([this, params] { doSignBatchPDF(params); });
}

int GAPI::startSigningXADES(QString loadedFilePath, QString outputFile, bool isTimestamp) {
    return runSignature(
        [this, loadedFilePath, outputFile, isTimestamp] { doSignXADES(loadedFilePath, outputFile, isTimestamp); });
}

int GAPI::startSigningBatchXADES(QList<QString> loadedFileBatchPath, QString outputFile, bool isTimestamp) {
    SignParams params{loadedFileBatchPath, outputFile, 0, 0, 0, QString(), QString(), isTimestamp, false};
    return runSignature([this, params] { doSignBatchXADES(params); });
}

// -1 when the SDK cannot read the file as a PDF (missing, not a PDF), -2 when it is encrypted.
int GAPI::getPDFpageCount(QString loadedFilePath) {
    try {
        QUARN_PDFSignature job(loadedFilePath.toUtf8().constData());
        return job.getPageCount();
    } catch (const QUARN_Exception& e) {
        qDebug() << "getPDFpageCount: the SDK cannot read the file" << Qt::hex << static_cast<uint>(e.GetError());
        return -1;
    }
}

bool GAPI::reportUnreadableInputs(const QList<QString>& inputs, QUARN_Exception* cause) {
    const QStringList unreadable = unreadableFiles(inputs);
    if (unreadable.isEmpty())
        return false;
    qDebug() << "Signing stops: input files that cannot be read" << unreadable;
    if (cause != nullptr) {
        // The person hears of the inputs; the library's own error stays in the log, as it may have
        // had another cause.
        QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Signing failed with error %08lx (%s) while an input was unreadable",
                  static_cast<unsigned long>(static_cast<uint32_t>(cause->GetError())), cause->GetMessage());
    }
    tell(&GAPI::signalSignInputsUnreadable, unreadable);
    return true;
}

bool GAPI::reportOutputFolderGone(const QString& folder, QUARN_Exception& cause) {
    const QFileInfo info(folder);
    if (info.isDir())
        return false;
    // The library says only that it could not write (or open) a file there.
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Signing failed with error %08lx (%s): its output folder has gone",
              static_cast<unsigned long>(static_cast<uint32_t>(cause.GetError())), cause.GetMessage());
    tell(&GAPI::signalPdfSignFail, static_cast<int>(SignOutputFolderGone));
    return true;
}

bool GAPI::reportRefusedFile(const QList<QString>& inputs, QUARN_Exception& cause) {
    const QString file = QString::fromUtf8(cause.GetFile());
    if (file.isEmpty())
        return false;
    SignMessage reason;
    switch (cause.GetError()) {
    case VELNA_PDF_INVALID_ERROR:
        // A file the preview reads as a PDF that the signature cannot load whole is damaged.
        reason = getPDFpageCount(file) > 0 ? PDFFileDamaged : PDFFileNotPdf;
        break;
    case VELNA_PDF_UNSUPPORTED_ERROR:
        reason = PDFFileUnsupported;
        break;
    case VELNA_PDF_INVALID_PAGE_ERROR:
        reason = PDFPageMissing;
        break;
    case VELNA_PDF_SEAL_DOES_NOT_FIT:
        reason = PDFSealDoesNotFit;
        break;
    case VELNA_PDF_OUTPUT_REPLACES_INPUT:
        reason = inputs.contains(file) ? PDFCopyReplacesInput : PDFCopiesShareAName;
        break;
    default:
        return false;
    }
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "Signing refused with error %08lx (%s)",
              static_cast<unsigned long>(static_cast<uint32_t>(cause.GetError())), cause.GetMessage());
    tell(&GAPI::signalPdfFileRefused, static_cast<int>(reason), file);
    return true;
}

bool GAPI::reportCopiesGone(SignedBatchOutputs& outputs, const QStringList& signedInputs, const QString& folder) {
    const QStringList gone = outputs.copiesGone(signedInputs);
    if (gone.isEmpty())
        return false;
    qDebug() << "The batch is signed, but these inputs' copies are no longer in" << folder << gone;
    QUARN_LOG(QUARN_LOG_LEVEL_ERROR, "eidgui", "A PDF batch was signed, but %d of its copies are no longer there",
              static_cast<int>(gone.size()));
    tell(&GAPI::signalPdfSignFail, static_cast<int>(QFileInfo(folder).isDir() ? SignCopiesGone : SignOutputFolderGone));
    return true;
}

QString GAPI::fileReplacedByBatch(QStringList inputs, QStringList outputs) {
    std::vector<std::string> in, out;
    for (const QString& input : inputs)
        in.push_back(QFile::encodeName(input).toStdString());
    for (const QString& output : outputs)
        out.push_back(QFile::encodeName(output).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(Velna::FileReplacedByBatch(in, out)));
}

void GAPI::withSignInputs(const QList<QString>& inputs, const QString& outputFolder,
                          const std::function<void()>& sign) {
    withCardErrors([&] {
        RefuseNoFiles(inputs);
        if (reportUnreadableInputs(inputs))
            return;
        try {
            sign();
        } catch (QUARN_Exception& e) {
            // The library reads an input only when it comes to it: one deleted meanwhile fails there
            // as a document it cannot load; and it writes where it was told, wherever that went.
            if (reportUnreadableInputs(inputs, &e) || reportOutputFolderGone(outputFolder, e) ||
                reportRefusedFile(inputs, e))
                return;
            throw;
        }
    });
}

void GAPI::doSignPDF(const SignParams& params) {
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance doSignPDF");
    withSignInputs(params.loadedFileBatchPath, OutputFolder(params.outputFile, false), [&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        QUARN_PDFSignature job(params.loadedFileBatchPath.value(0).toUtf8().constData());
        ApplyOptions(job, params, CustomPictureJpeg(getUseCustomSignature(), getCachePath()));
        ThrowUnlessSigned(card->SignPDF(job, params.page, params.coord_x, params.coord_y,
                                        params.location.toUtf8().constData(), params.reason.toUtf8().constData(),
                                        params.outputFile.toUtf8().constData()));
        tell(&GAPI::signalPdfSignSucess, static_cast<int>(SignMessageOK));
    });
}

void GAPI::doSignBatchPDF(const SignParams& params) {
    qDebug() << "doSignBatchPDF! loadedFilePath = " << params.loadedFileBatchPath
             << " outputFile = " << params.outputFile << "page = " << params.page << "coord_x" << params.coord_x
             << "coord_y" << params.coord_y << "reason = " << params.reason << "location = " << params.location;
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance doSignBatchPDF");
    SignedBatchOutputs outputs(params.loadedFileBatchPath, params.outputFile);
    withSignInputs(params.loadedFileBatchPath, OutputFolder(params.outputFile, true), [&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        QUARN_PDFSignature job;
        for (const QString& path : params.loadedFileBatchPath) {
            qDebug() << path;
            job.addToBatchSigning(path.toUtf8().constData(), params.page == 0);
        }
        ApplyOptions(job, params, CustomPictureJpeg(getUseCustomSignature(), getCachePath()));
        try {
            ThrowUnlessSigned(card->SignPDF(job, params.page, params.coord_x, params.coord_y,
                                            params.location.toUtf8().constData(), params.reason.toUtf8().constData(),
                                            params.outputFile.toUtf8().constData()));
        } catch (const QUARN_Exception& e) {
            // The files signed before the failing one stay: the page hears which they are first.
            const QStringList signedInputs = outputs.signedInputs();
            tell(&GAPI::signalPdfBatchSigned, signedInputs);
            // A time-stamp that failed ends the batch as signed: its copies are checked first.
            if (e.GetError() == VELNA_TIMESTAMP_ERROR && reportCopiesGone(outputs, signedInputs, params.outputFile))
                return;
            throw;
        }
        // "Signed" only while every copy the batch saved is still there.
        const QStringList signedInputs = outputs.signedInputs();
        tell(&GAPI::signalPdfBatchSigned, signedInputs);
        if (reportCopiesGone(outputs, signedInputs, params.outputFile))
            return;
        tell(&GAPI::signalPdfSignSucess, static_cast<int>(SignMessageOK));
    });
}

void GAPI::doSignXADES(const QString& loadedFilePath, const QString& outputFile, bool isTimestamp) {
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance doSignXADES");
    withSignInputs({loadedFilePath}, OutputFolder(outputFile, false), [&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        SignXadesForm(*card, isTimestamp, outputFile, {loadedFilePath});
        tell(&GAPI::signalPdfSignSucess, static_cast<int>(SignMessageOK));
    });
}

void GAPI::doSignBatchXADES(const SignParams& params) {
    qDebug() << "doSignBatchXADES! loadedFilePath = " << params.loadedFileBatchPath
             << " outputFile = " << params.outputFile << "page = " << params.page << "coord_x" << params.coord_x
             << "coord_y" << params.coord_y << "reason = " << params.reason << "location = " << params.location
             << "isTimestamp = " << params.isTimestamp;
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance doSignBatchXADES");
    withSignInputs(params.loadedFileBatchPath, OutputFolder(params.outputFile, false), [&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        SignXadesForm(*card, params.isTimestamp, params.outputFile, params.loadedFileBatchPath);
        tell(&GAPI::signalPdfSignSucess, static_cast<int>(SignMessageOK));
    });
}

bool GAPI::customSignImageExist() { return QFile::exists(CustomPicturePath(getCachePath())); }

void GAPI::customSignRemove() { QFile::remove(CustomPicturePath(getCachePath())); }

void GAPI::setUseCustomSignature(bool UseCustomSignature) { m_settings->setUseCustomSignature(UseCustomSignature); }

bool GAPI::getUseCustomSignature() { return m_settings->getUseCustomSignature(); }
