// Identity data, photo, version data, security object and the selected-fields export, read through
// the public SDK from the generated cards.
#include "OutsideBench.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Velna;
using namespace outside_test;

namespace {

// The length is passed along with the pointer, so zero bytes inside the data are kept instead of
// ending the string.
std::string Text(const QUARN_ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.GetBytes()), bytes.Size());
}

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error, so a wrong path shows up only in the caller's comparison.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Identity = OutsideTest;

TEST_F(Identity, ReadsTheHolderAndThePhoto) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    QUARN_EId& id = card.getID();
    EXPECT_EQ(&card.getID(), &id);
    EXPECT_STREQ(id.getDocumentType(), "VOB");
    EXPECT_GT(std::strlen(id.getSurname()), 0U);
    EXPECT_GT(std::strlen(id.getCivilianIdNumber()), 0U);
    EXPECT_EQ(std::strlen(id.getMRZ1()), 30U) << "a TD1 line";
    const std::string parents = id.getParents();
    // The expected text puts the father first, for each parent the given name before the surname,
    // and " * " between the two.
    EXPECT_EQ(parents, std::string(id.getGivenNameFather()) + " " + id.getSurnameFather() + " * " +
                           id.getGivenNameMother() + " " + id.getSurnameMother());

    QUARN_Photo& photo = id.getPhotoObj();
    EXPECT_EQ(&id.getPhotoObj(), &photo);
    QUARN_ByteArray& png = photo.getphoto();
    EXPECT_EQ(&photo.getphoto(), &png);
    // Fatal, because the memcmp below reads eight bytes and would run past the end of a shorter
    // array.
    ASSERT_GT(png.Size(), 8UL);
    EXPECT_EQ(std::memcmp(png.GetBytes(), "\x89PNG\r\n\x1a\n", 8), 0);
    const QUARN_ByteArray& jp2 = photo.getphotoRAW();
    ASSERT_GT(jp2.Size(), 12UL);
    // The signature starts with zero bytes, so it is compared by count: a four-byte length of 12,
    // then the type "jP" padded with two spaces.
    EXPECT_EQ(std::memcmp(jp2.GetBytes(), "\x00\x00\x00\x0cjP  ", 8), 0) << "a JPEG 2000 file";
    EXPECT_EQ(photo.getphotoCbeff().Size(), 34UL);
    EXPECT_EQ(photo.getphotoFacialrechdr().Size(), 14UL);
    EXPECT_EQ(photo.getphotoFacialinfo().Size(), 20UL);
    EXPECT_EQ(photo.getphotoImageinfo().Size(), 12UL);
    // The argument is a valid array, so what is refused is changing an array that the SDK handed
    // out.
    EXPECT_THROW(png.Append(png), QUARN_ExBadUsage);

    QUARN_PublicKey& key = id.getCardAuthKeyObj();
    EXPECT_GT(key.getCardAuthKeyModulus().Size(), 0UL);
    EXPECT_EQ(&id.getCardAuthKeyObj(), &key);
}

TEST_F(Identity, VersionDataAndSecurityObject) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-kal");
    QUARN_CardVersionInfo& version = card.getVersionInfo();
    EXPECT_EQ(std::strlen(version.getSerialNumber()), 16U);
    EXPECT_STREQ(card.getID().getDocumentType(), "KAL");

    QUARN_Sod& sod = card.getSod();
    const QUARN_ByteArray& data = sod.getData();
    EXPECT_EQ(&sod.getData(), &data);
    const std::string file = FileBytes(ImageFile("cards/chip1-kal/files/3F005F00EF04.bin"));
    // Without this check an empty array would pass the next line, since comparing zero bytes of
    // the file with an empty text gives 0. The file itself may be longer than the data: only its
    // beginning is compared.
    ASSERT_GT(data.Size(), 0UL);
    EXPECT_EQ(file.compare(0, data.Size(), Text(data)), 0);
    EXPECT_THROW(const_cast<QUARN_ByteArray&>(data).Clear(), QUARN_ExBadUsage);
}

TEST_F(Identity, DataThatDoesNotMatchTheSecurityObject) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob-sod-bad-id");
    try {
        card.getID().getSurname();
        ADD_FAILURE() << "no exception";
    } catch (QUARN_ExSOD& e) {
        // The literal is too large for int32_t and so is unsigned; the cast gives the negative
        // number with the same 32 bits, -506455036.
        EXPECT_EQ(e.GetError(), static_cast<int32_t>(0xE1D01C04));
        EXPECT_STREQ(e.GetMessage(), "SOD Error: inconsistent identity data");
    }
}

TEST_F(Identity, SelectedFieldsExport) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    struct tCase {
        const char* what;
        QUARN_XmlUserRequestedInfo* selection;
        const char* present;
        const char* absent;
    };
    QUARN_XmlUserRequestedInfo empty;
    // The null third argument is what the "serveraddress" check of the second row is about: the
    // attribute must be left out.
    QUARN_XmlUserRequestedInfo surnameTwice("2026-12-14", "server", nullptr);
    surnameTwice.add(XML_SURNAME);
    surnameTwice.add(XML_SURNAME);
    QUARN_XmlUserRequestedInfo nicOnly;
    nicOnly.add(XML_NIC);
    // "<fasko>" with its closing bracket matches only an element without attributes, whereas
    // "<basicInformation" and "<nic" are left open so that they would be found with attributes
    // too.
    const tCase cases[] = {
        {"empty", &empty, "<fasko>", "<basicInformation"},
        {"surname twice", &surnameTwice, "<fasko timestamp=\"2026-12-14\" servername=\"server\"", "serveraddress"},
        {"nothing that produces output", &nicOnly, "<fasko>", "<nic"},
    };
    for (const tCase& row : cases) {
        SCOPED_TRACE(row.what);
        QUARN_QVXML_Doc& doc = card.getXmlQVDoc(*row.selection);
        // Copied into a string, so that the second getQVXML call below is compared with the first
        // text even if both return the same buffer.
        const std::string xml = doc.getQVXML();
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the text begins with the declaration.
        EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 0), 0U);
        EXPECT_NE(xml.find(row.present), std::string::npos) << xml;
        EXPECT_EQ(xml.find(row.absent), std::string::npos) << xml;
        EXPECT_EQ(xml, doc.getQVXML());
    }
    const std::string surname = card.getXmlQVDoc(surnameTwice).getQVXML();
    const std::string element = std::string("<") + XML_SURNAME_ELEMENT + ">";
    // Fatal, because find and rfind both return npos for a missing element, and the comparison
    // below would then pass with no surname at all.
    ASSERT_NE(surname.find(element), std::string::npos);
    EXPECT_EQ(surname.find(element), surname.rfind(element)) << "one surname element";
}

// Every document of the card exports its XML, and writes the same bytes to a file that xmllint
// reads as well-formed XML.
TEST_F(Identity, EveryDocumentExportsItsXml) {
    QUARN_EIDCard& card = InsertEIDCard("chip1-vob");
    struct tDocument {
        const char* what;
        QUARN_XMLDoc* doc;
        std::string holds;
    } documents[] = {
        {"identity", &card.getID(), std::string("<surname>") + card.getID().getSurname() + "</surname>"},
        {"version data", &card.getVersionInfo(), "<scard>"},
        {"security object", &card.getSod(), "<biometric>"},
        {"PINs", &card.getPins(), "<pins"},
        {"certificates", &card.getCertificates(), "<certificates"},
    };
    // All documents share this one path, so each write must replace the former content completely:
    // bytes left over from a longer document would break the comparison with the XML.
    const std::string path = ::testing::TempDir() + "jurn-document.xml";
    for (const tDocument& row : documents) {
        SCOPED_TRACE(row.what);
        const std::string xml = Text(row.doc->getXML());
        EXPECT_NE(xml.find(row.holds), std::string::npos) << xml.substr(0, 400);
        ASSERT_TRUE(row.doc->writeXmlToFile(path.c_str()));
        EXPECT_EQ(FileBytes(path), xml);
        // The exit status is 0 only if xmllint could be run and parsed the file, so a machine
        // without it fails here. The quotes keep a path with spaces in one piece.
        EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    }
}

}  // namespace
