// The identity card's files and documents through the simulated card: every field against what the
// generator wrote, the checks against the security object on good and wrong-on-purpose cards (and
// that nothing that failed is shown later), and the exports against expected files.
#include "PcscdAppLayer.h"

#include "applayer/identity/CardDocuments.h"
#include "applayer/identity/IdentityDocument.h"
#include "applayer/identity/PhotoQuarn.h"
#include "applayer/card/PublicKey.h"
#include "applayer/identity/SelectedFields.h"
#include "common/TLVBuffer.h"
#include "support/CardImageFiles.h"
#include "support/TestPki.h"
#include "support/CertsDirectory.h"
#include "control/generated_identity.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

using namespace Velna;
using namespace applayer_test;
using namespace quarn_test;

namespace {

// Cards from the simulated reader go in through InsertEIDCard, and what APL_EIDCard and its
// identity, photo, security object and version objects return is compared with bytes read straight
// from the card image. The library reports failures as CMWException, so the tests compare error
// codes, with 0 standing for no exception. IdentityTest sets up the certificates before a test
// body runs, and the parameterised suites on top of it walk through tables of cards, expected
// errors and expected export files. Tests that call doSODCheck depend on call order: they load
// data with the check off, switch it on, and then look for anything left over.
const char ID_PATH[] = "3F005F00EF02";
const char PHOTO_PATH[] = "3F005F00EF01";

// What the generator wrote into the identity file, by its field names (identity.tsv).
std::map<std::string, std::string> GeneratedFields(const std::string& card) {
    return cardsim::GeneratedIdentityFields(CardDir(card));
}

// The card's SOD CA and the citizen chain in the certificates directory.
class IdentityTest : public PcscdAppLayerTest {
protected:
    void SetUp() override {
        for (const char* ca : {"root-ca", "citizen-ca", "sod-ca"})
            m_certs.Add(ca);
    }
    // A member of the fixture, so a test gets its own directory object, filled in SetUp before any
    // card is inserted.
    JurnTest::CertsDirectory m_certs;
};

// Pairs a generator field name with a pointer to the getter, so that one loop can call all of them
// through (id->*getter.get)().
struct tGetter {
    const char* field;  // name in identity.tsv
    const char* (APL_DocEId::*get)();
};

// The order of the rows has no meaning, as the values are looked up by name. A name that the
// generator did not write is expected to read as empty, so a misspelt name fails as soon as its
// getter returns text.
const tGetter GETTERS[] = {
    {"issuing_entity", &APL_DocEId::getIssuingEntity},
    {"country", &APL_DocEId::getCountry},
    {"document_type", &APL_DocEId::getDocumentType},
    {"document_number", &APL_DocEId::getDocumentNumber},
    {"civil_id", &APL_DocEId::getCivilianIdNumber},
    {"pan", &APL_DocEId::getDocumentPAN},
    {"document_version", &APL_DocEId::getDocumentVersion},
    {"kind_of_title", &APL_DocEId::getKindOfTitle},
    {"validity_begin", &APL_DocEId::getValidityBeginDate},
    {"local_of_request", &APL_DocEId::getLocalofRequest},
    {"validity_end", &APL_DocEId::getValidityEndDate},
    {"surname", &APL_DocEId::getSurname},
    {"given_name", &APL_DocEId::getGivenName},
    {"gender", &APL_DocEId::getGender},
    {"nationality", &APL_DocEId::getNationality},
    {"place_of_birth", &APL_DocEId::getPlaceOfBirth},
    {"date_of_birth", &APL_DocEId::getDateOfBirth},
    {"height", &APL_DocEId::getHeight},
    {"surname_mother", &APL_DocEId::getSurnameMother},
    {"surname_father", &APL_DocEId::getSurnameFather},
    {"given_name_mother", &APL_DocEId::getGivenNameMother},
    {"given_name_father", &APL_DocEId::getGivenNameFather},
    {"residence", &APL_DocEId::getResidence},
    {"accidental_indications", &APL_DocEId::getAccidentalIndications},
    {"mrz1", &APL_DocEId::getMRZ1},
    {"mrz2", &APL_DocEId::getMRZ2},
    {"mrz3", &APL_DocEId::getMRZ3},
};

// Modulus and exponent of the card authentication key the generator made, as the file holds them.
std::pair<CByteArray, CByteArray> CardAuthKey(const std::string& card) {
    FILE* file = std::fopen((CardDir(card) + "/keys/card-auth.key.pem").c_str(), "r");
    EXPECT_NE(file, nullptr);
    // PEM_read_PrivateKey hands over ownership of the key; the deleter releases it when the
    // function returns.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr),
                                                            EVP_PKEY_free);
    std::fclose(file);
    // Left null so that EVP_PKEY_get_bn_param allocates the numbers itself; they then belong to
    // this function, hence the BN_free calls below.
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &e);
    // The sizes are the field widths in the identity file: 128 bytes hold a 1024-bit modulus, and
    // 3 bytes hold an exponent such as 65537, as 01 00 01.
    unsigned char modulus[128];
    unsigned char exponent[3];
    // BN_bn2binpad fills the whole buffer and pads with zeros on the left. Plain BN_bn2bin would
    // drop leading zeros and shift the value against the fixed-width field.
    BN_bn2binpad(n, modulus, sizeof modulus);
    BN_bn2binpad(e, exponent, sizeof exponent);
    BN_free(n);
    BN_free(e);
    return {CByteArray(modulus, sizeof modulus), CByteArray(exponent, sizeof exponent)};
}

class IdentityFields : public IdentityTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IdentityFields, EachFieldAsGeneratedAndTheRawFilesAsOnTheCard) {
    const std::string cardName = GetParam();
    APL_EIDCard& card = InsertEIDCard(cardName);
    APL_DocEId* id = card.getID();
    const std::map<std::string, std::string> generated = GeneratedFields(cardName);
    const bool kal = card.getType() == APL_CARDTYPE_KAL;
    for (const tGetter& getter : GETTERS) {
        SCOPED_TRACE(getter.field);
        // Three outcomes: a field the generator wrote must match exactly; a missing civil_id must
        // repeat the document number; any other missing field must be an empty string, not null.
        const auto found = generated.find(getter.field);
        if (found != generated.end())
            EXPECT_EQ(std::string((id->*getter.get)()), found->second);
        else if (std::string(getter.field) == "civil_id")
            EXPECT_STREQ(id->getCivilianIdNumber(), id->getDocumentNumber());
        else
            EXPECT_STREQ((id->*getter.get)(), "") << "not in the layout";
    }
    // Ties the residence to the card type. Without this, a KAL card generated without a residence
    // would pass the loop through its empty-string branch.
    EXPECT_EQ(generated.count("residence"), kal ? 1U : 0U);
    // The father comes first, given name before surname, and " * " separates the parents: "A" "B"
    // and "C" "D" give "A B * C D". at() throws if the generator left one of them out.
    EXPECT_EQ(std::string(id->getParents()), generated.at("given_name_father") + " " + generated.at("surname_father") +
                                                 " * " + generated.at("given_name_mother") + " " +
                                                 generated.at("surname_mother"));

    const auto key = CardAuthKey(cardName);
    // ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(id->getCardAuthKeyObj(), nullptr);
    EXPECT_TRUE(id->getCardAuthKeyObj()->getModulus()->Equals(key.first));
    EXPECT_TRUE(id->getCardAuthKeyObj()->getExponent()->Equals(key.second));

    // The text and isActive() are two views of the activation state and have to agree; the
    // not-activated card below covers the other pair.
    EXPECT_STREQ(id->getValidation(), "O documento de identificação encontra-se ativo");
    EXPECT_TRUE(card.isActive());

    // The raw files as the card holds them; the card-information record has no source.
    const std::pair<APL_RawDataType, const char*> raw[] = {{APL_RAWDATA_ID, ID_PATH},
                                                           {APL_RAWDATA_TRACE, "3F000003"},
                                                           {APL_RAWDATA_SOD, "3F005F00EF04"},
                                                           {APL_RAWDATA_TOKEN_INFO, "3F004F005032"},
                                                           {APL_RAWDATA_PERSO_DATA, "3F005F00EF05"}};
    for (const auto& file : raw)
        EXPECT_TRUE(card.getRawData(file.first).Equals(CardFile(cardName, file.second))) << file.second;
    EXPECT_EQ(card.getRawData(APL_RAWDATA_CARD_INFO).Size(), 0U);
    // The casts pass numbers the call must refuse. That differs from APL_RAWDATA_CARD_INFO just
    // above, which is accepted and gives an empty array.
    ExpectError(VELNA_ERR_CHECK, [&] { card.getRawData(static_cast<APL_RawDataType>(2)); });
    ExpectError(VELNA_ERR_CHECK, [&] { card.getRawData(static_cast<APL_RawDataType>(7)); });
    EXPECT_TRUE(card.getSod()->getData().Equals(CardFile(cardName, "3F005F00EF04")));

    // The photo: the picture from byte 80 without trailing zeros, turned into a PNG.
    CByteArray picture = CardFile(cardName, PHOTO_PATH).GetBytes(80);
    picture.TrimRight(0);
    PhotoQuarn* photo = id->getPhotoObj();
    // While the check passes, a second request returns the same object, so a pointer handed out
    // earlier stays usable.
    EXPECT_EQ(id->getPhotoObj(), photo);
    EXPECT_TRUE(photo->getPhotoRaw()->Equals(picture));
    EXPECT_TRUE(photo->getCbeff()->Equals(CardFile(cardName, PHOTO_PATH).GetBytes(0, 34)));
    // A PNG starts with an 8-byte signature whose second byte is 'P'. The size is asserted first
    // so that GetByte reads inside the data and a bare signature does not count as a picture.
    ASSERT_GT(photo->getPhotoPNG()->Size(), 8U);
    EXPECT_EQ(photo->getPhotoPNG()->GetByte(1), 'P');

    // Token information bytes 37 to 39; the card-information fields have no value.
    const CByteArray tokenInfo = CardFile(cardName, "3F004F005032");
    APL_DocVersionInfo* info = card.getDocInfo();
    // Two hex digits and the terminating zero: a byte of 0x0A gives "0A".
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", tokenInfo.GetByte(38));
    EXPECT_STREQ(info->getElectricalPersonalisation(), hex);
    // A version field without a value is a null pointer, unlike the identity getters, which give
    // an empty string.
    EXPECT_EQ(info->getAppletVersion(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothKindsBothChips, IdentityFields,
                         ::testing::Values("chip0-vob", "chip0-kal", "chip1-vob", "chip1-kal", "chip0-vob-marks"),
                         CardCaseName);

// Turns success and failure into one comparable value, so a table can hold the expected result of
// either. Just CMWException is caught; another exception type escapes to the test framework and
// fails the test.
tErrorCode ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CMWException& e) {
        return e.GetError();
    }
    return 0;
}

// Identity and photo have separate columns because each is compared with its own hash: a wrong
// identity hash must leave the photo readable and the other way round, while a bad signature fails
// both.
struct tCheckCase {
    const char* card;
    tErrorCode identity;  // with the check on; 0: passes
    tErrorCode photo;
    // Stays non-zero where the file itself cannot be mapped, since that failure does not come from
    // the security object.
    tErrorCode identityUnchecked;  // with the check off
};
// Found by the test framework through the argument's namespace; a failing case then prints the
// card name instead of the raw bytes of the struct.
void PrintTo(const tCheckCase& c, std::ostream* os) { *os << c.card; }

// The public key is stored in the identity file, so a wrong key hash shows up in the identity
// column. The truncated identity file gives VELNA_ERR_PARAM_RANGE with and without the check, and
// its photo still passes because it is a file of its own.
const tCheckCase CHECK_CASES[] = {
    {"chip0-vob", 0, 0, 0},
    {"chip0-kal", 0, 0, 0},
    {"chip1-vob", 0, 0, 0},
    {"chip1-kal", 0, 0, 0},
    {"gemsafe", 0, 0, 0},
    {"chip1-vob-sod-bad-id", VELNA_SOD_ERR_HASH_NO_MATCH_ID, 0, 0},
    {"chip1-vob-sod-bad-photo", 0, VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE, 0},
    {"chip1-vob-sod-bad-key", VELNA_SOD_ERR_HASH_NO_MATCH_PUBLIC_KEY, 0, 0},
    {"chip1-vob-sod-expired-signer", VELNA_SOD_ERR_VERIFY_SOD_SIGN, VELNA_SOD_ERR_VERIFY_SOD_SIGN, 0},
    {"chip1-vob-sod-rogue-signer", VELNA_SOD_ERR_SIGNER_NO_ISSUER, VELNA_SOD_ERR_SIGNER_NO_ISSUER, 0},
    {"chip1-vob-sod-truncated", VELNA_SOD_ERR_VERIFY_SOD_SIGN, VELNA_SOD_ERR_VERIFY_SOD_SIGN, 0},
    {"chip1-vob-id-truncated", VELNA_ERR_PARAM_RANGE, 0, VELNA_ERR_PARAM_RANGE},
};

class SecurityObjectCheck : public IdentityTest, public ::testing::WithParamInterface<tCheckCase> {};

TEST_P(SecurityObjectCheck, FailsWithTheRightErrorEveryTimeAndShowsNothingThatFailed) {
    const tCheckCase& c = GetParam();
    APL_EIDCard& card = InsertEIDCard(c.card);
    APL_DocEId* id = card.getID();
    // The second round would catch data that the first, failed load had kept and then returned as
    // if it had passed.
    for (int attempt = 0; attempt < 2; attempt++) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(ErrorOf([&] { id->getSurname(); }), c.identity);
        EXPECT_EQ(ErrorOf([&] { card.getRawData(APL_RAWDATA_ID); }), c.identity);
        EXPECT_EQ(ErrorOf([&] { id->getCSV(); }), c.identity);
        EXPECT_EQ(ErrorOf([&] { id->getPhotoObj(); }), c.photo);
    }
    // Without the check the security object is not consulted.
    card.doSODCheck(false);
    EXPECT_EQ(ErrorOf([&] { id->getSurname(); }), c.identityUnchecked);
    // The photo is expected to load unchecked for all the cards in the table, including the one
    // with the truncated identity file.
    EXPECT_EQ(ErrorOf([&] { id->getPhotoObj(); }), 0);
    // Skipped for the truncated file, which has no surname to give. For the others it shows that
    // an earlier failed check does not block the unchecked data.
    if (c.identityUnchecked == 0) {
        EXPECT_GT(std::string(id->getSurname()).size(), 0U);
    }
    // Switched on again: checked again.
    card.doSODCheck(true);
    // The surname and photo were just read unchecked, so these lines fail if that result is reused
    // instead of being checked.
    EXPECT_EQ(ErrorOf([&] { id->getSurname(); }), c.identity);
    EXPECT_EQ(ErrorOf([&] { id->getPhotoObj(); }), c.photo);
}

INSTANTIATE_TEST_SUITE_P(Cards, SecurityObjectCheck, ::testing::ValuesIn(CHECK_CASES),
                         [](const ::testing::TestParamInfo<tCheckCase>& info) { return CaseNameOf(info.param.card); });

TEST_F(IdentityTest, TheCheckSwitchReachesFilesMadeAfterIt) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob-sod-rogue-signer");
    // Called before getID() and getPhotoObj(), so the identity and photo files are first made
    // while the switch is already off.
    card.doSODCheck(false);
    EXPECT_STREQ(card.getID()->getSurname(), "Conceição Vaz Brandão");
    EXPECT_GT(card.getID()->getPhotoObj()->getPhotoRaw()->Size(), 0U);
    card.doSODCheck(true);
    ExpectError(VELNA_SOD_ERR_SIGNER_NO_ISSUER, [&] { card.getID()->getSurname(); });
    // With an untrusted signer the security object's own bytes are withheld as well, not just the
    // files it vouches for.
    ExpectError(VELNA_SOD_ERR_SIGNER_NO_ISSUER, [&] { card.getSod()->getData(); });
}

TEST_F(IdentityTest, APhotoHandedOutUncheckedIsEmptiedWhenItsCheckFails) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob-sod-bad-photo");
    card.doSODCheck(false);
    // Kept across the switch on purpose: the object must outlive the failed check and be emptied
    // in place, because a caller may still hold this pointer.
    PhotoQuarn* photo = card.getID()->getPhotoObj();
    ASSERT_GT(photo->getPhotoRaw()->Size(), 0U);

    card.doSODCheck(true);
    ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE, [&] { card.getID()->getPhotoObj(); });
    EXPECT_EQ(photo->getPhotoRaw()->Size(), 0U);
    // The PNG was not requested before the check failed, so a late conversion from leftover bytes
    // would show up here.
    EXPECT_EQ(photo->getPhotoPNG()->Size(), 0U);
    // Never made again from the bytes that failed: each request loads and checks anew.
    ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_PICTURE, [&] { card.getID()->getPhotoObj(); });
    EXPECT_EQ(photo->getPhotoRaw()->Size(), 0U);
}

TEST_F(IdentityTest, IdentityDataThatFailedIsNotShownOnLaterCalls) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob-sod-bad-id");
    card.doSODCheck(false);
    // Loads the data unchecked first; without this there would be nothing in memory that later
    // calls could wrongly show.
    EXPECT_STREQ(card.getID()->getGivenName(), "Ana Lúcia");
    card.doSODCheck(true);
    // Goes through three separate ways to the same file: a text field, the key object and the raw
    // bytes. Repeating them proves that the first refusal did not clear the failed state.
    for (int attempt = 0; attempt < 2; attempt++) {
        ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_ID, [&] { card.getID()->getGivenName(); });
        ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_ID, [&] { card.getID()->getCardAuthKeyObj(); });
        ExpectError(VELNA_SOD_ERR_HASH_NO_MATCH_ID, [&] { card.getRawData_Id(); });
    }
}

TEST_F(IdentityTest, NotActivatedCardAndNotesFiles) {
    APL_EIDCard& card = InsertEIDCard("chip1-vob-not-activated");
    EXPECT_FALSE(card.isActive());
    EXPECT_STREQ(card.getID()->getValidation(), "O documento de identificação encontra-se inativo");
    EXPECT_EQ(card.getPersonalNotes("3F005F00EF06"), card.getPersonalNotes("3F005F00EF06"));
    ExpectError(VELNA_ERR_CHECK, [&] { card.getPersonalNotes("3F005F00EF08"); });
    // One hex digit short of a full path: 11 characters where the others have 12.
    ExpectError(VELNA_ERR_CHECK, [&] { card.getFilePersoData("3F005F00EF0"); });
}

// The exports against expected files.
struct tExportCase {
    const char* card;
    const char* expected;  // file in tests/expected
    // Run in the test body after the card is inserted, so a case can build its own selection and
    // pick any export.
    std::function<CByteArray(APL_EIDCard&)> render;
};
void PrintTo(const tExportCase& c, std::ostream* os) { *os << c.expected; }

// The caller builds the selection because the constructor arguments differ between cases; it is
// passed by reference and keeps the added fields.
CByteArray Selected(APL_EIDCard& card, APL_XmlUserRequestedInfo& selection, std::initializer_list<XMLUserData> fields) {
    for (XMLUserData field : fields)
        selection.add(field);
    return card.getXmlQVDoc(selection)->getXML();
}

const tExportCase EXPORT_CASES[] = {
    {"chip0-vob-marks", "id-chip0-vob-marks.csv", [](APL_EIDCard& c) { return c.getID()->getCSV(); }},
    {"chip1-kal", "id-chip1-kal.csv", [](APL_EIDCard& c) { return c.getID()->getCSV(); }},
    {"chip0-vob-marks", "selected-all-chip0-vob-marks.xml",
     [](APL_EIDCard& c) {
         // The texts contain quotes, an ampersand, angle brackets and an apostrophe, so the
         // expected file also pins how markup characters are written.
         APL_XmlUserRequestedInfo selection("2026-12-14T18:00:00Z", "Serviço \"A\" & <B>", "10.0.0.1", "tok'1");
         // Relies on the values from XML_NAME to XML_PERSONAL_NOTES being consecutive. A value
         // added between them joins this case and may change the expected file.
         for (int field = XML_NAME; field <= XML_PERSONAL_NOTES; field++)
             selection.add(static_cast<XMLUserData>(field));
         return c.getXmlQVDoc(selection)->getXML();
     }},
    {"chip1-vob", "selected-nic-chip1-vob.xml",
     [](APL_EIDCard& c) {
         APL_XmlUserRequestedInfo selection;
         return Selected(c, selection, {XML_NIC});
     }},
    {"chip1-vob", "selected-surname-height-chip1-vob.xml",
     [](APL_EIDCard& c) {
         // Two texts given and two null, between the case with all four and those with a
         // default-constructed selection.
         APL_XmlUserRequestedInfo selection("ts", "server", nullptr, nullptr);
         return Selected(c, selection, {XML_SURNAME, XML_HEIGHT});
     }},
    {"chip1-vob", "selected-version-notes-mrz-chip1-vob.xml",
     [](APL_EIDCard& c) {
         APL_XmlUserRequestedInfo selection;
         return Selected(c, selection, {XML_VERSION, XML_PERSONAL_NOTES, XML_MRZ1, XML_MRZ3});
     }},
    {"chip0-kal", "sod-chip0-kal.xml", [](APL_EIDCard& c) { return c.getSod()->getXML(); }},
    {"chip0-kal", "sod-chip0-kal.csv", [](APL_EIDCard& c) { return c.getSod()->getCSV(); }},
    {"chip1-vob", "version-chip1-vob.xml", [](APL_EIDCard& c) { return c.getDocInfo()->getXML(); }},
    {"chip1-vob", "version-chip1-vob.csv", [](APL_EIDCard& c) { return c.getDocInfo()->getCSV(); }},
};

class Exports : public IdentityTest, public ::testing::WithParamInterface<tExportCase> {};

TEST_P(Exports, AsExpected) {
    const tExportCase& c = GetParam();
    APL_EIDCard& card = InsertEIDCard(c.card);
    const CByteArray rendered = c.render(card);
    const std::string expectedPath = std::string(JURN_APPLAYER_EXPECTED_DIR) + "/" + c.expected;
    const CByteArray expected = JurnTest::ReadBytes(expectedPath);
    // Compared as strings built with explicit lengths, so zero bytes count and a mismatch prints
    // both texts rather than just false.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rendered.GetBytes()), rendered.Size()),
              std::string(reinterpret_cast<const char*>(expected.GetBytes()), expected.Size()));
}

INSTANTIATE_TEST_SUITE_P(Files, Exports, ::testing::ValuesIn(EXPORT_CASES),
                         [](const ::testing::TestParamInfo<tExportCase>& info) {
                             // Test names may hold letters, digits and underscores, so
                             // "id-chip1-kal.csv" becomes "id_chip1_kal_csv". The file name is
                             // used rather than the card, because several cases share a card and
                             // names must be unique.
                             std::string name = info.param.expected;
                             for (char& ch : name)
                                 ch = ch == '-' || ch == '.' ? '_' : ch;
                             return name;
                         });

TEST_F(IdentityTest, TlvExportsHoldTheFilesAndWriteFailsInAMissingFolder) {
    APL_EIDCard& card = InsertEIDCard("chip0-vob");
    // Each entry holds an export and the card files it must contain, keyed by tag.
    const std::pair<CByteArray, std::map<unsigned char, const char*>> cases[] = {
        {card.getID()->getTLV(), {{1, ID_PATH}}},
        {card.getSod()->getTLV(), {{5, "3F005F00EF04"}}},
        {card.getDocInfo()->getTLV(), {{7, "3F004F005032"}}},
    };
    for (const auto& c : cases) {
        // Read back with the card-file form of the TLV reader, which wants tag 0 first.
        CByteArray framed(std::string("\x00\x00", 2), false);
        // The two zero bytes in front form an empty record: tag 0, length 0. Their length is given
        // explicitly because a string built from the literal alone would end at its first zero.
        framed.Append(c.first);
        CTLVBuffer tlv;
        ASSERT_TRUE(tlv.ParseFileTLV(framed.GetBytes(), framed.Size()));
        for (const auto& tag : c.second) {
            CTLV* record = tlv.GetTagData(tag.first);
            ASSERT_NE(record, nullptr) << tag.second;
            EXPECT_TRUE(CByteArray(record->GetData(), record->GetLength()).Equals(CardFile("chip0-vob", tag.second)));
        }
    }
    // A folder that does not exist is reported through the return value, not by an exception.
    EXPECT_FALSE(card.getID()->writeCsvToFile("/nonexistent-folder/id.csv"));
}

}  // namespace
