// The identity data and the photo of the card, and saving the photo to a file.
#include "gapi/GAPI.h"
#include "gapi/SdkText.h"
#include "preview/PhotoImageProvider.h"

#include "eidlib.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageWriter>
#include <mutex>
#include <QSaveFile>

using namespace Velna;
using gapitext::Utf8;

namespace {

// The kind of document as the pages name it: a national card or a residence permit.
QString CardKindText(QUARN_CardType type) { return type == QUARN_CARDTYPE_VOB ? "VOB" : "KALZQ"; }

// Fills a local map and leaves m_data alone, so an SDK exception partway through loses only this
// map.
QMap<GAPI::IDInfoKey, QString> IdentityFields(QUARN_EIDCard& card, QUARN_EId& id) {
    QMap<GAPI::IDInfoKey, QString> data;
    data[GAPI::Surname] = Utf8(id.getSurname());
    data[GAPI::Givenname] = Utf8(id.getGivenName());
    data[GAPI::Sex] = Utf8(id.getGender());
    data[GAPI::Height] = Utf8(id.getHeight());
    data[GAPI::Country] = Utf8(id.getCountry());
    data[GAPI::Birthdate] = Utf8(id.getDateOfBirth());
    data[GAPI::Father] = Utf8(id.getGivenNameFather()) + " " + Utf8(id.getSurnameFather());
    data[GAPI::Mother] = Utf8(id.getGivenNameMother()) + " " + Utf8(id.getSurnameMother());
    data[GAPI::AccidentalIndications] = Utf8(id.getAccidentalIndications());
    const QUARN_CardType type = card.getType();
    data[GAPI::Documenttype] = CardKindText(type);
    data[GAPI::CardType] = Utf8(id.getDocumentType());
    data[GAPI::Documentnum] = Utf8(id.getDocumentNumber());
    data[GAPI::Documentversion] = Utf8(id.getDocumentVersion());
    data[GAPI::Nationality] = Utf8(id.getNationality());
    data[GAPI::Validityenddate] = Utf8(id.getValidityEndDate());
    data[GAPI::Validitybegindate] = Utf8(id.getValidityBeginDate());
    data[GAPI::PlaceOfRequest] = Utf8(id.getLocalofRequest());
    data[GAPI::IssuingEntity] = Utf8(id.getIssuingEntity());
    // Only this type gets the residence, birthplace and title keys; for others they stay absent
    // from the map and are looked up as an empty string.
    if (type == QUARN_CARDTYPE_KAL) {
        data[GAPI::Residence] = Utf8(id.getResidence());
        data[GAPI::PlaceOfBirth] = Utf8(id.getPlaceOfBirth());
        data[GAPI::KindOfTitle] = Utf8(id.getKindOfTitle());
        data[GAPI::CivilianIdNumber] = Utf8(id.getDocumentNumber());
        data[GAPI::Documentnum] = Utf8(id.getCivilianIdNumber());
    }
    return data;
}

// Gives a null image when the bytes are not a readable PNG; SaveImage turns that into false, while
// connectToCard passes it on to the image provider.
QImage PhotoOf(QUARN_EId& id) {
    const QUARN_ByteArray& png = id.getPhotoObj().getphoto();
    QImage image;
    if (!image.loadFromData(png.GetBytes(), static_cast<int>(png.Size()), "PNG"))
        qDebug() << "The card's photo does not decode";
    return image;
}

// Writes the picture whole or not at all, in the format of the file name's suffix.
bool SaveImage(const QImage& image, const QString& outputFile) {
    // Checked before the file is opened, so a photo that did not decode never touches the disk.
    if (image.isNull())
        return false;
    // QSaveFile writes to a temporary file, and an existing target keeps its content until
    // commit() replaces it.
    QSaveFile file(outputFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The writer is given a device, not a name, so the format is passed explicitly: "card.v2.png"
    // gives "png".
    QImageWriter writer(&file, QFileInfo(outputFile).suffix().toLatin1());
    if (!writer.write(image)) {
        qDebug() << "Saving the photo failed:" << writer.errorString();
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

void GAPI::startCardReading() {
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "StartCardReading connectToCard");
    runTask([this] { connectToCard(); });
}

void GAPI::connectToCard() {
    QUARN_LOG(QUARN_LOG_LEVEL_DEBUG, "eidgui", "GetCardInstance connectToCard");
    withCardErrors([this] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        // Set before getID(), so that the fields and the photo are read with the check on.
        card->doSODCheck(true);
        QUARN_EId& id = card->getID();
        qDebug() << "C++: loading Card Data";
        QMap<IDInfoKey, QString> data = IdentityFields(*card, id);
        const QImage photo = PhotoOf(id);
        qDebug() << "C++: setDataCardIdentify ";
        // The photo and the data are both in place before the signal, so a page that reacts to it
        // finds the new card's values.
        m_imageProvider->setPhoto(photo);
        {
            // The lock ends before the signal: a directly connected slot calling
            // getDataCardIdentifyValue would otherwise wait on a mutex its own thread holds.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_data = std::move(data);
        }
        emit signalCardDataChanged();
    });
}

void GAPI::keepCardKind(QUARN_EIDCard& card) {
    // Asks the card before taking the lock, so readers of m_data do not wait for the card.
    const QString kind = CardKindText(card.getType());
    std::lock_guard<std::mutex> lock(m_mutex);
    // Data of a card of the other kind describes a card that has gone: none is better.
    if (m_data.value(Documenttype) != kind)
        m_data.clear();
    m_data[Documenttype] = kind;
}

QString GAPI::getDataCardIdentifyValue(GAPI::IDInfoKey key) {
    qDebug() << "C++: getDataCardIdentifyValue ";
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] inserts an empty string for a missing key, so even this lookup changes the map
    // and needs the lock.
    return m_data[key];
}

void GAPI::startSavingCardPhoto(QString outputFile) {
    // The path is captured by value because the task may outlive this call.
    runTask([this, outputFile] { savePhoto(outputFile); });
}

void GAPI::savePhoto(const QString& outputFile) {
    // Separates a failure in finding the card, which sends no finished signal from here, from one
    // after it, which reports false below.
    bool lookedUp = false;
    const bool read = withCardErrors([&] {
        QUARN_EIDCard* card = getCardInstance();
        if (card == nullptr)
            return;
        lookedUp = true;
        const QImage photo = PhotoOf(card->getID());
        // Comes last in the task, so an SDK failure while reading the photo skips it and the page
        // hears one result, not two.
        emit signalSaveCardPhotoFinished(SaveImage(photo, outputFile));
    });
    // An SDK failure while the photo was read: the error signal said why; the page still hears
    // that nothing was saved.
    if (!read && lookedUp)
        emit signalSaveCardPhotoFinished(false);
}
