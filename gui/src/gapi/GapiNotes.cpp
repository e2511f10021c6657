// The personal notes. Reading and writing are not built yet: they answer with the generic error
// of the error mapping (the SDK's "not supported" code).
#include "gapi/GAPI.h"

int GAPI::getStringByteLength(QString text) { return text.toUtf8().size() + 1; }

void GAPI::startReadingPersoNotes(int notesType) {
    runTask([this, notesType] { getPersoDataFile(notesType); });
}

void GAPI::startWritingPersoNotes(QString text, int notesType) {
    runTask([this, text, notesType] { writePersoDataFile(text, notesType); });
}

void GAPI::getPersoDataFile(int) { reportNotAvailable("getPersoDataFile"); }

void GAPI::writePersoDataFile(const QString&, int) { reportNotAvailable("writePersoDataFile"); }
