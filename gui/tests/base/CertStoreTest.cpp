// Registration of the card's certificates in the user's NSS database, with the simulated card
// through pcscd, checked after each step with Debian's certutil and modutil as another NSS program
// of the user would see the database.
#include "certstore/CERTIFICATES.h"
#include "certstore/NssDatabase.h"
#include "certstore/NssHeaders.h"

#include "NssCheck.h"
#include "OutsideBench.h"
#include "Programs.h"
#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Velna;
using namespace guitest;
namespace fs = std::filesystem;

namespace {

// Ana's two cards: the current one and an earlier one, the same subject names with other serials.
const char* const kOwner = "Ana Lu\xC3\xADsa Concei\xC3\xA7\xC3\xA3o Vaz Brand\xC3\xA3o";
const char* const kCitizenCa = "Torlanda Test Citizen CA 001 - Torlanda Test PKI";
const std::vector<std::string> kCurrentSerials = {"E2F5C0DFA792E746052461D630CD65", "F8E09F98C27D881450A44101411C13"};

std::string SerialOf(const std::string& pem) {
    std::string output;
    JurnTest::RunProgram({"openssl", "x509", "-in", pem, "-noout", "-serial"}, &output);
    const size_t equals = output.find('=');
    std::string serial = equals == std::string::npos ? "" : output.substr(equals + 1);
    serial.erase(std::remove(serial.begin(), serial.end(), '\n'), serial.end());
    return serial;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        count++;
    return count;
}

class CertStore : public outside_test::OutsideTest {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        database = Env("HOME") + "/nss databases/user's db";
        setenv("JURN_NSS_DB_DIR", database.c_str(), 1);
    }
    void TearDown() override {
        for (const std::string& name : readersUsed)
            CERTIFICATES::ForgetCertificates(name.c_str());
        OutsideTest::TearDown();
    }

    std::string InsertCard(const std::string& card) {
        Insert(card);
        const std::string name = Reader().getName();
        readersUsed.push_back(name);
        return name;
    }

    std::vector<NssListed> Listed() { return CertutilList(database); }
    std::vector<NssListed> ListedAs(const std::string& nickname) {
        std::vector<NssListed> found;
        for (const NssListed& entry : Listed())
            if (entry.nickname == nickname)
                found.push_back(entry);
        return found;
    }
    // The serial numbers of the owner's certificates: the name, and the name with " #2" for the
    // second subject (NSS keeps one subject per nickname).
    std::vector<std::string> OwnerSerials() {
        std::vector<std::string> nicknames;
        for (const NssListed& entry : Listed())
            if (entry.nickname.rfind(kOwner, 0) == 0 &&
                std::find(nicknames.begin(), nicknames.end(), entry.nickname) == nicknames.end())
                nicknames.push_back(entry.nickname);
        std::vector<std::string> serials;
        for (const std::string& nickname : nicknames)
            for (const std::string& serial : CertutilSerials(database, nickname))
                serials.push_back(serial);
        std::sort(serials.begin(), serials.end());
        return serials;
    }
    void ExpectNoTrustAnywhere() {
        for (const NssListed& entry : Listed())
            EXPECT_EQ(entry.trust, ",,") << entry.nickname << ": never a trust anchor";
    }

    std::string database;
    std::vector<std::string> readersUsed;
};

TEST_F(CertStore, CardCertificatesGoInWithTheOwnersNameAndOutAgain) {
    unsetenv("JURN_NSS_DB_DIR");  // the user's own database, made when missing
    database = Env("HOME") + "/.pki/nssdb";
    ASSERT_FALSE(fs::exists(database));
    const std::string reader = InsertCard("chip1-vob");

    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_EQ(fs::status(database).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(OwnerSerials(), kCurrentSerials);
    EXPECT_EQ(ListedAs(kOwner).size(), 1U);
    EXPECT_EQ(ListedAs(std::string(kOwner) + " #2").size(), 1U);
    ExpectNoTrustAnywhere();
    // The card's CA as an intermediate; the self-signed roots of the card and of the certificates
    // folder (the national root, the security-object CA) left out.
    const std::vector<NssListed> listed = Listed();
    EXPECT_EQ(listed.size(), 3U);
    EXPECT_EQ(ListedAs(kCitizenCa).size(), 1U);

    // The module is registered once, and NSS programs list it with its library beside the program.
    std::string modules = ModutilList(database);
    EXPECT_EQ(CountOf(modules, "library name: "), 1U) << modules;
    EXPECT_NE(modules.find("library name: " + fasko::Pkcs11ModulePath().toStdString()), std::string::npos) << modules;
    // Through it NSS finds the private keys of the owner's certificates on the card: "u" marks a
    // certificate whose key NSS can use.
    size_t withKey = 0;
    for (const NssListed& entry : CertutilList(database, true))
        if (entry.nickname.rfind(kOwner, 0) == 0) {
            EXPECT_EQ(entry.trust, "u,u,u") << entry.nickname;
            withKey++;
        }
    EXPECT_EQ(withKey, 2U);

    // Again for the same card: found, nothing added twice.
    EXPECT_TRUE(CERTIFICATES::ImportCertificates(QString::fromStdString(reader)));
    EXPECT_EQ(Listed().size(), 3U);
    modules = ModutilList(database);
    EXPECT_EQ(CountOf(modules, "library name: "), 1U) << modules;

    // Removal takes the card's own certificates out; the CA certificates stay.
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str()));
    EXPECT_TRUE(OwnerSerials().empty());
    EXPECT_EQ(ListedAs(kCitizenCa).size(), 1U);
    EXPECT_EQ(Listed().size(), 1U);
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str())) << "nothing left to remove";
    EXPECT_EQ(Listed().size(), 1U);
}

TEST_F(CertStore, AnEarlierCardOfTheSameHolderIsReplaced) {
    const std::string reader = InsertCard("chip1-vob-expired-certs");
    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    const std::vector<std::string> earlier = OwnerSerials();
    ASSERT_EQ(earlier.size(), 2U);
    EXPECT_EQ(earlier[0], SerialOf(outside_test::ImageFile("cards/chip1-vob-expired-certs/auth.crt.pem")));
    // The program ends without removing them: the next run records nothing of them.
    CERTIFICATES::ForgetCertificates(reader.c_str());

    Remove();
    InsertCard("chip1-vob");
    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_EQ(OwnerSerials(), kCurrentSerials) << "the earlier card's are gone";
    ExpectNoTrustAnywhere();

    // Registered by an earlier run and found again: recorded, so that a removal deletes them.
    CERTIFICATES::ForgetCertificates(reader.c_str());
    EXPECT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_EQ(OwnerSerials(), kCurrentSerials);
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str()));
    EXPECT_TRUE(OwnerSerials().empty());
}

TEST_F(CertStore, ForgottenRecordsAndEmptyOrCardlessReadersDeleteNothing) {
    EXPECT_FALSE(CERTIFICATES::ImportCertificates(""));
    EXPECT_FALSE(CERTIFICATES::RemoveCertificates(""));
    const std::string emptyReader = Reader().getName();
    EXPECT_FALSE(CERTIFICATES::ImportCertificates(emptyReader.c_str())) << "no card";
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(emptyReader.c_str())) << "no record";
    EXPECT_FALSE(fs::exists(database)) << "nothing opened the database";

    const std::string reader = InsertCard("chip0-vob");
    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    const size_t registered = Listed().size();
    CERTIFICATES::ForgetCertificates(QString::fromStdString(reader));
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str()));
    EXPECT_EQ(Listed().size(), registered) << "forgotten, so not removed";
}

TEST_F(CertStore, CertificateFilesAreIntermediatesAndBadFilesAreSkipped) {
    const fs::path folder = fs::path(Env("XDG_DATA_HOME")) / "eidstore" / "certs";
    const fs::path pki = fs::path(outside_test::ImageFile("pki"));
    WriteText((folder / "0-not-a-certificate.der").string(), "no certificate here");
    fs::copy_file(pki / "tsa.pem", folder / "tsa-as-pem.der");            // PEM is taken too
    fs::create_symlink(pki / "tls-server.der", folder / "linked.der");    // links are not followed
    fs::copy_file(pki / "ocsp-responder.der", folder / "responder.cer");  // not "*.der"
    const std::string reader = InsertCard("chip1-kal");

    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    ExpectNoTrustAnywhere();
    std::string nicknames;
    for (const NssListed& entry : Listed())
        nicknames += entry.nickname + "\n";
    EXPECT_NE(nicknames.find("Time-Stamping"), std::string::npos) << nicknames;
    EXPECT_EQ(nicknames.find("TLS"), std::string::npos) << nicknames;
    EXPECT_EQ(nicknames.find("OCSP"), std::string::npos) << nicknames;
    EXPECT_EQ(nicknames.find("Root"), std::string::npos) << nicknames;
    const std::string log = LogText();
    EXPECT_NE(log.find("ImportCertFromDisk: CERT_DecodeCertFromPackage returned error"), std::string::npos) << log;

    // CA certificates stay when the card's own go.
    const size_t before = Listed().size();
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str()));
    EXPECT_EQ(Listed().size(), before - 2);
}

// Another part of the program has NSS open on a database of its own: the registration still goes
// to the user's database and leaves the other one alone; only the module waits for a later run.
TEST_F(CertStore, NssOpenedElsewhereInTheProcess) {
    const std::string other = Env("HOME") + "/other-db";
    fs::create_directories(other);
    NSSInitContext* elsewhere = NSS_InitContext(("sql:" + other).c_str(), "", "", "", nullptr, 0);
    ASSERT_NE(elsewhere, nullptr);

    const std::string reader = InsertCard("chip1-vob");
    EXPECT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_TRUE(CERTIFICATES::RemoveCertificates(reader.c_str()));
    EXPECT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_EQ(OwnerSerials(), kCurrentSerials);
    EXPECT_TRUE(CertutilList(other).empty());
    EXPECT_EQ(ModutilList(database).find("library name: "), std::string::npos);
    EXPECT_EQ(NSS_ShutdownContext(elsewhere), SECSuccess);

    // The next registration adds the module.
    EXPECT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    EXPECT_NE(ModutilList(database).find("library name: "), std::string::npos);
}

TEST_F(CertStore, AModuleRegisteredFromAnotherPlaceIsReplaced) {
    // An earlier installation's module (a library of that name elsewhere; OpenSC's stands in).
    const std::string oldModule = Env("HOME") + "/old-install/libjurn-pkcs11.so";
    fs::create_directories(fs::path(oldModule).parent_path());
    fs::copy_file("/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so", oldModule);
    fs::create_directories(database);
    std::string output;
    ASSERT_EQ(JurnTest::RunProgram({"certutil", "-N", "--empty-password", "-d", "sql:" + database}, &output), 0)
        << output;
    ASSERT_EQ(
        JurnTest::RunProgram(
            {"modutil", "-force", "-dbdir", "sql:" + database, "-add", "Torlanda eID", "-libfile", oldModule}, &output),
        0)
        << output;

    const std::string reader = InsertCard("chip1-vob");
    ASSERT_TRUE(CERTIFICATES::ImportCertificates(reader.c_str()));
    const std::string modules = ModutilList(database);
    EXPECT_EQ(CountOf(modules, "library name: "), 1U) << modules;
    EXPECT_EQ(modules.find(oldModule), std::string::npos) << modules;
    EXPECT_NE(modules.find("library name: " + fasko::Pkcs11ModulePath().toStdString()), std::string::npos) << modules;
}

}  // namespace
