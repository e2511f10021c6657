// Card files made from given bytes: the card-information record's mapping and the certificate file,
// which keeps exactly the DER object of padded bytes and refuses bytes that hold no certificate.
#include "applayer/card/AppLayer.h"
#include "applayer/card/CardFile.h"
#include "applayer/certificates/CertifFile.h"

#include "support/ProxySandbox.h"
#include "support/TestPki.h"

#include <gtest/gtest.h>

using namespace Velna;
using JurnTest::CardFilePath;
using JurnTest::ReadBytes;
using JurnTest::TestPkiPath;

namespace {

class CardFileTest : public ::testing::Test {
protected:
    void TearDown() override { CAppLayer::release(); }
    JurnTest::ProxySandbox sandbox;
};

// A record of the given size whose byte i is i, with byte 21 (the applet version) set.
CByteArray InfoRecord(unsigned long size, unsigned char appletVersion) {
    CByteArray record;
    for (unsigned long i = 0; i < size; i++)
        record.Append(static_cast<unsigned char>(i));
    if (size > 21)
        record.SetByte(appletVersion, 21);
    return record;
}

struct tInfoCase {
    const char* name;
    unsigned long size;
    unsigned char appletVersion;
    tCardFileStatus status;
    const char* appletText;
};

TEST_F(CardFileTest, CardInformationRecord) {
    const tInfoCase cases[] = {
        {"empty", 0, 0, CARDFILESTATUS_MAPPING_ERROR, ""},
        {"one byte short", 27, 0x23, CARDFILESTATUS_MAPPING_ERROR, ""},
        {"complete", 28, 0x23, CARDFILESTATUS_OK, "2.3"},
        {"version 01 reads as 1.0", 28, 0x01, CARDFILESTATUS_OK, "1.0"},
        {"longer than the layout", 40, 0x1F, CARDFILESTATUS_OK, "1.F"},
    };
    for (const tInfoCase& c : cases) {
        const CByteArray record = InfoRecord(c.size, c.appletVersion);
        APL_CardFile_Info file(nullptr, "", &record);
        EXPECT_EQ(file.getStatus(), c.status) << c.name;
        EXPECT_EQ(std::string(file.getAppletVersion()), c.appletText) << c.name;
        EXPECT_EQ(file.getData().Size(), c.status == CARDFILESTATUS_OK ? c.size : 0) << c.name;
    }

    const CByteArray record = InfoRecord(28, 0x01);
    APL_CardFile_Info file(nullptr, nullptr, &record);
    ASSERT_EQ(file.getStatus(), CARDFILESTATUS_OK);
    EXPECT_EQ(file.getPath(), "");
    const std::string fields[] = {
        file.getComponentCode(),          file.getOsNumber(),        file.getOsVersion(),
        file.getSoftmaskNumber(),         file.getSoftmaskVersion(), file.getGlobalOsVersion(),
        file.getAppletInterfaceVersion(), file.getPKCS1Support(),    file.getKeyExchangeVersion(),
        file.getAppletLifeCicle()};
    const std::string expected[] = {"10", "11", "12", "13", "14", "1617", "18", "19", "1A", "1B"};
    for (size_t i = 0; i < std::size(fields); i++)
        EXPECT_EQ(fields[i], expected[i]) << i;
}

// The bytes of a certificate with something after it, or cut short.
CByteArray With(const CByteArray& bytes, const std::string& hexTail) {
    CByteArray out = bytes;
    out.Append(CByteArray(hexTail, true));
    return out;
}

struct tCertFileCase {
    const char* name;
    CByteArray bytes;
    tCardFileStatus status;
    bool isRoot;  // the data is then exactly the root's DER file
};

TEST_F(CardFileTest, CertificateFileKeepsTheDerObjectOnly) {
    const CByteArray root = ReadBytes(TestPkiPath("root-ca.der"));
    const CByteArray padded = ReadBytes(CardFilePath("chip1-vob", "3F005F00EF11"));
    ASSERT_GT(padded.Size(), root.Size());
    const tCertFileCase cases[] = {
        {"as the card holds it (zero padding)", padded, CARDFILESTATUS_OK, true},
        {"bare DER", root, CARDFILESTATUS_OK, true},
        {"other bytes after it", With(root, "FFFF3082"), CARDFILESTATUS_OK, true},
        {"cut short", root.GetBytes(0, root.Size() - 1), CARDFILESTATUS_MAPPING_ERROR, false},
        {"length reaching past the buffer", CByteArray("3082FFFF0102", true), CARDFILESTATUS_MAPPING_ERROR, false},
        {"zero bytes only", CByteArray(std::string(2000, '\0'), false), CARDFILESTATUS_MAPPING_ERROR, false},
        {"empty", CByteArray(), CARDFILESTATUS_MAPPING_ERROR, false},
    };
    for (const tCertFileCase& c : cases) {
        APL_CardFile_Certificate file(nullptr, "3F005F00EF11", &c.bytes);
        EXPECT_EQ(file.getStatus(), c.status) << c.name;
        if (c.isRoot) {
            EXPECT_TRUE(file.getData().Equals(root)) << c.name;
            // The status cache files have always keyed the test root by this value.
            EXPECT_EQ(file.getUniqueId(), 1796460962u) << c.name;
        } else {
            EXPECT_EQ(file.getData().Size(), 0u) << c.name;
            EXPECT_EQ(file.getUniqueId(), 0u) << c.name;
        }
        // Given bytes are never read from a card: a reload changes nothing.
        EXPECT_EQ(file.getStatus(true), c.status) << c.name;
    }
}

}  // namespace
