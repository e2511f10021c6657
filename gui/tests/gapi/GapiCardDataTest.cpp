// Identity data and photo through GAPI from the generated cards of every profile, the photo
// provider and saving the photo, and the card lookup's answers when there is nothing to read.
#include "GapiBench.h"

#include "preview/PhotoImageProvider.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QFileInfo>
#include <QTemporaryDir>

namespace gapitest {
namespace {

struct tField {
    GAPI::IDInfoKey key;
    const char* generated;  // name in identity.tsv
};

// The fields every card shows as the generator wrote them.
const tField COMMON_FIELDS[] = {
    {GAPI::Surname, "surname"},
    {GAPI::Givenname, "given_name"},
    {GAPI::Sex, "gender"},
    {GAPI::Height, "height"},
    {GAPI::Country, "country"},
    {GAPI::Birthdate, "date_of_birth"},
    {GAPI::AccidentalIndications, "accidental_indications"},
    {GAPI::CardType, "document_type"},
    {GAPI::Documentversion, "document_version"},
    {GAPI::Nationality, "nationality"},
    {GAPI::Validityenddate, "validity_end"},
    {GAPI::Validitybegindate, "validity_begin"},
    {GAPI::PlaceOfRequest, "local_of_request"},
    {GAPI::IssuingEntity, "issuing_entity"},
};

// A name the generator did not write gives a null string, which compares equal to an empty one, so
// such a field is expected to be shown empty.
QString Field(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? QString() : QString::fromStdString(it->second);
}

class CardData : public GapiTest, public ::testing::WithParamInterface<const char*> {};

// Follows one card from insertion to display: the reading fills the values GAPI hands out, which
// are compared with the generator's own, and the photo is then fetched through the image provider.
TEST_P(CardData, IdentityAndPhotoAsGenerated) {
    const std::string card = GetParam();
    // The profile's name decides the expectations further down: "chip0-kal" takes the first
    // branch, "chip0-vob" the other.
    const bool kal = card.find("kal") != std::string::npos;
    GAPI& gapi = Gapi();
    ASSERT_TRUE(InsertAndSettle(card));
    ASSERT_TRUE(ReadCard());

    const auto generated = GeneratedFields(card);
    for (const tField& field : COMMON_FIELDS) {
        SCOPED_TRACE(field.generated);
        EXPECT_EQ(gapi.getDataCardIdentifyValue(field.key), Field(generated, field.generated));
    }
    // The parents' names are not single generated fields: GAPI joins given name and surname with
    // one space.
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Father),
              Field(generated, "given_name_father") + " " + Field(generated, "surname_father"));
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Mother),
              Field(generated, "given_name_mother") + " " + Field(generated, "surname_mother"));
    EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::PAN), "") << "never filled";
    if (kal) {
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documenttype), "KALZQ");
        // The two numbers trade places on this kind of card: the document number shown is the
        // generated civil_id, and the civilian number shown is the generated document_number.
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documentnum), Field(generated, "civil_id"));
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::CivilianIdNumber), Field(generated, "document_number"));
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Residence), Field(generated, "residence"));
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::PlaceOfBirth), Field(generated, "place_of_birth"));
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::KindOfTitle), Field(generated, "kind_of_title"));
    } else {
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documenttype), "VOB");
        EXPECT_EQ(gapi.getDataCardIdentifyValue(GAPI::Documentnum), Field(generated, "document_number"));
        // This kind of card shows these four as empty, so a value here would be one that GAPI
        // should not have filled.
        for (GAPI::IDInfoKey key : {GAPI::Residence, GAPI::PlaceOfBirth, GAPI::KindOfTitle, GAPI::CivilianIdNumber})
            EXPECT_EQ(gapi.getDataCardIdentifyValue(key), "") << key;
    }

    PhotoImageProvider* photos = gapi.buildImageProvider();
    // No QML engine takes the provider over in this test, so the pointer frees it at the end of
    // the case.
    std::unique_ptr<PhotoImageProvider> engineOwned(photos);
    QSize size;
    const QPixmap photo = photos->requestPixmap("photo.png", &size, QSize());
    ASSERT_FALSE(photo.isNull());
    // The photo is compared by its dimensions only, not its pixels, with the picture the generator
    // had before compression.
    EXPECT_EQ(photo.size(), GeneratedPhotoSize(card));
    EXPECT_EQ(size, photo.size());
    EXPECT_TRUE(photos->requestPixmap("other.png", &size, QSize()).isNull()) << "any other id";
}

INSTANTIATE_TEST_SUITE_P(Profiles, CardData, ::testing::Values("chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "chip0-vob" becomes "chip0vob". Only the first hyphen is erased,
                             // and a value without one would make erase throw, so a new profile
                             // needs exactly one.
                             std::string name = info.param;
                             name.erase(name.find('-'), 1);
                             return name;
                         });

using CardDataErrors = GapiTest;

TEST_F(CardDataErrors, NoPhotoBeforeAnyReading) {
    std::unique_ptr<PhotoImageProvider> photos(Gapi().buildImageProvider());
    // Starts from a size that is not zero, so that the check below proves the provider wrote 0 by
    // 0 and did not just leave the argument alone.
    QSize size(7, 7);
    EXPECT_TRUE(photos->requestPixmap("photo.png", &size, QSize()).isNull());
    EXPECT_EQ(size, QSize(0, 0));
}

// The lookup answers for every card task; reading is the one tried here.
TEST_F(CardDataErrors, NothingToReadSaysWhy) {
    struct tCase {
        const char* what;
        const char* card;  // null: the readers stay empty
        int error;
    };
    const tCase cases[] = {
        {"no card", nullptr, GAPI::NoCardFound},
        {"a card of no known kind", "blank", GAPI::CardUnknownError},
        {"identity data that does not match the security object", "chip1-vob-sod-bad-id", GAPI::SodCardReadError},
        {"a photo that does not match the security object", "chip1-vob-sod-bad-photo", GAPI::SodCardReadError},
        {"a security object whose signer no known CA issued", "chip1-vob-sod-rogue-signer", GAPI::SodCardReadError},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row gets a new GAPI, since the previous row ended its own; the readers are empty at
        // this point, so the card's insertion arrives as an event.
        GAPI& gapi = Gapi();
        if (row.card != nullptr) {
            ASSERT_TRUE(InsertAndSettle(row.card));
        }
        // Connected after the insertion has settled, so the first error recorded belongs to the
        // reading and not to the card event.
        QueuedSpy errors(&gapi, &GAPI::signalCardAccessError);
        QueuedSpy read(&gapi, &GAPI::signalCardDataChanged);
        gapi.startCardReading();
        ASSERT_TRUE(errors.wait());
        EXPECT_EQ(errors.at(0).at(0).toInt(), row.error);
        EXPECT_EQ(read.count(), 0);
        // A failed lookup leaves no reader chosen; -1 stands for none.
        EXPECT_EQ(gapi.returnReaderSelected(), -1);
        // GAPI goes before the card does, so the removal raises no event in this row and the next
        // one starts with empty readers.
        QuitGapi();
        if (row.card != nullptr)
            Remove();
    }
}

TEST_F(CardDataErrors, SavingThePhoto) {
    GAPI& gapi = Gapi();
    // No ReadCard follows: saving has to work from an inserted card whose data was not read first.
    ASSERT_TRUE(InsertAndSettle("chip1-kal"));
    QTemporaryDir folder;
    struct tCase {
        const char* file;
        bool saved;
    };
    const tCase cases[] = {
        {"photo.png", true},
        {"photo.jpg", true},
        {"photo.bmp", true},
        {"photo.unknownformat", false},
        {"missing-folder/photo.png", false},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.file);
        const QString path = folder.filePath(row.file);
        // A new spy for each row, so that at(0) is the answer to this file and not to an earlier
        // one.
        QueuedSpy finished(&gapi, &GAPI::signalSaveCardPhotoFinished);
        gapi.startSavingCardPhoto(path);
        ASSERT_TRUE(finished.wait());
        EXPECT_EQ(finished.at(0).at(0).toBool(), row.saved);
        if (row.saved) {
            // Opens the saved file again and takes the dimensions from it, which fails if it is
            // missing or is no image Qt can read.
            QImageReader reader(path);
            EXPECT_EQ(reader.size(), GeneratedPhotoSize("chip1-kal"));
        } else {
            EXPECT_FALSE(QFileInfo::exists(path)) << "nothing half-written";
        }
    }
}

}  // namespace
}  // namespace gapitest
