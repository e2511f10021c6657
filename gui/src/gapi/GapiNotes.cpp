// The personal notes: the public notes (no PIN) and the private notes (after the authentication
// PIN), read and written in pool tasks. The card holds 1000 bytes of notes: the text in UTF-8 and
// its terminating zero byte must fit, which is checked before the card is touched, so that a text
// that cannot be written never makes the user type a PIN.
#include "gapi/GAPI.h"

#include "eidlib.h"

#include <QCoreApplication>
#include <QDebug>

using namespace Velna;

namespace {

constexpr int NOTES_FILE_SIZE = 1000;

}  // namespace

int GAPI::getStringByteLength(QString text) { return text.toUtf8().size() + 1; }

void GAPI::startReadingPersoNotes(int notesType) {
    runTask([this, notesType] { getPersoDataFile(notesType); });
}

void GAPI::startWritingPersoNotes(QString text, int notesType) {
    runTask([this, text, notesType] { writePersoDataFile(text, notesType); });
}

void GAPI::getPersoDataFile(int notesType) {
    withCardErrors([this, notesType] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance getPersoDataFile");
        // The notes pages show the card's kind and build the card menu from it: after a card
        // change they learn it here, without a reading of the identity.
        keepCardKind(*card);
        const char* notes = card->readPersonalNotes(static_cast<QUARN_Notes>(notesType));
        emit signalPersoDataLoaded(QString::fromUtf8(notes != nullptr ? notes : ""));
    });
}

void GAPI::writePersoDataFile(const QString& text, int notesType) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\0');
    bool written = false;
    if (bytes.size() > NOTES_FILE_SIZE) {
        qDebug() << "The notes are longer than the card holds:" << bytes.size() << "bytes";
    } else {
        try {
            // The card of the reader the user chose, when there is a choice; else the SDK's choice
            // (the first reader with a card), so that the notes never go to a card the pages do
            // not show.
            QUARN_ReaderSet& readers = QUARN_ReaderSet::instance();
            const int selected = m_selectedReaderIndex.load();
            QUARN_ReaderContext& reader =
                selected >= 0 ? readers.getReaderByNum(static_cast<unsigned long>(selected)) : readers.getReader();
            const QUARN_ByteArray out(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                      static_cast<unsigned long>(bytes.size()));
            reader.getEIDCard().writePersonalNotes(out, static_cast<QUARN_Notes>(notesType));
            written = true;
        } catch (const QUARN_Exception& e) {
            qDebug() << "Error writing personal notes!" << Qt::hex << static_cast<uint>(e.GetError());
        }
    }
    if (written) {
        qDebug() << "Personal notes successfully written!";
        emit signalSetPersoDataFile(QCoreApplication::translate("GAPI", "STR_POPUP_SUCESS"),
                                    QCoreApplication::translate("GAPI", "STR_PERSONAL_NOTES_SUCESS"), true);
    } else {
        emit signalSetPersoDataFile(QCoreApplication::translate("GAPI", "STR_POPUP_ERROR"),
                                    QCoreApplication::translate("GAPI", "STR_PERSONAL_NOTES_ERROR"), false);
    }
}
