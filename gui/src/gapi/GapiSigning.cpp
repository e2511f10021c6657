// Signing. The signatures are not built yet: they answer with the generic error of the error
// mapping (the SDK's "not supported" code). The custom-picture switches work.
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include "eidlib.h"

#include <QFile>

using namespace Velna;

namespace {
QString CustomPicturePath(const QString& cacheFolder) { return cacheFolder + "/CustomSignPicture.png"; }
}  // namespace

void GAPI::startSigningPDF(QString loadedFilePath, QString outputFile, int page, double coord_x, double coord_y,
                           QString reason, QString location, bool isTimestamp, bool isSmall) {
    SignParams params{{loadedFilePath}, outputFile, page, coord_x, coord_y, reason, location, isTimestamp, isSmall};
    runTask([this, params] { doSignPDF(params); });
}

void GAPI::startSigningBatchPDF(QList<QString> loadedFileBatchPath, QString outputFile, int page, double coord_x,
                                double coord_y, QString reason, QString location, bool isTimestamp, bool isSmall) {
    SignParams params{loadedFileBatchPath, outputFile, page, coord_x, coord_y, reason, location, isTimestamp, isSmall};
    runTask([this, params] { doSignBatchPDF(params); });
}

void GAPI::startSigningXADES(QString loadedFilePath, QString outputFile, bool isTimestamp) {
    runTask([this, loadedFilePath, outputFile, isTimestamp] { doSignXADES(loadedFilePath, outputFile, isTimestamp); });
}

void GAPI::startSigningBatchXADES(QList<QString> loadedFileBatchPath, QString outputFile, bool isTimestamp) {
    SignParams params{loadedFileBatchPath, outputFile, 0, 0, 0, QString(), QString(), isTimestamp, false};
    runTask([this, params] { doSignBatchXADES(params); });
}

int GAPI::getPDFpageCount(QString) {
    reportNotAvailable("getPDFpageCount");
    return -1;
}

void GAPI::doSignPDF(const SignParams&) { reportNotAvailable("doSignPDF"); }
void GAPI::doSignBatchPDF(const SignParams&) { reportNotAvailable("doSignBatchPDF"); }
void GAPI::doSignXADES(const QString&, const QString&, bool) { reportNotAvailable("doSignXADES"); }
void GAPI::doSignBatchXADES(const SignParams&) { reportNotAvailable("doSignBatchXADES"); }

bool GAPI::customSignImageExist() { return QFile::exists(CustomPicturePath(getCachePath())); }

void GAPI::customSignRemove() { QFile::remove(CustomPicturePath(getCachePath())); }

void GAPI::setUseCustomSignature(bool UseCustomSignature) { m_settings->setUseCustomSignature(UseCustomSignature); }

bool GAPI::getUseCustomSignature() { return m_settings->getUseCustomSignature(); }
