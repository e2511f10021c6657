// The card's certificates follow the card events: registered in the user's NSS database when the
// card comes, removed when it goes (with the settings that ask for it), and removed at the end of
// the program.
#include "GapiBench.h"
#include "NssCheck.h"

#include <cstdlib>
#include <string>

namespace gapitest {
namespace {

using guitest::CertutilList;

const char* const OWNER = "Ana Lu\xC3\xADsa Concei\xC3\xA7\xC3\xA3o Vaz Brand\xC3\xA3o";

class CertificateEvents : public GapiTest {
protected:
    // The user's own database, as the program uses it.
    std::string Database() const { return std::string(std::getenv("HOME")) + "/.pki/nssdb"; }
    int OwnerCertificates() const {
        int count = 0;
        for (const auto& entry : CertutilList(Database()))
            count += entry.nickname.rfind(OWNER, 0) == 0 ? 1 : 0;
        return count;
    }
};

TEST_F(CertificateEvents, InWithTheCardOutWithItAndAtTheEnd) {
    GAPI& gapi = Gapi();
    ASSERT_TRUE(gapi.getRegCertValue()) << "registration is on by default";
    gapi.setRemoveCertValue(true);
    QueuedSpy importFailed(&gapi, &GAPI::signalImportCertificatesFail);
    QueuedSpy removeFailed(&gapi, &GAPI::signalRemoveCertificatesFail);

    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    EXPECT_EQ(OwnerCertificates(), 2) << "authentication and signature";

    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    Remove();
    ASSERT_TRUE(changed.wait());
    ASSERT_TRUE(CallbacksSettled());
    EXPECT_EQ(OwnerCertificates(), 0);

    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    EXPECT_EQ(OwnerCertificates(), 2);
    QuitGapi();
    EXPECT_EQ(OwnerCertificates(), 0) << "removed when the program ends";
    EXPECT_EQ(importFailed.count(), 0);
    EXPECT_EQ(removeFailed.count(), 0);
}

TEST_F(CertificateEvents, KeptWhenRemovalIsOff) {
    GAPI& gapi = Gapi();
    gapi.setRemoveCertValue(false);
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    QueuedSpy changed(&gapi, &GAPI::signalCardChanged);
    Remove();
    ASSERT_TRUE(changed.wait());
    ASSERT_TRUE(CallbacksSettled());
    QuitGapi();
    EXPECT_EQ(OwnerCertificates(), 2);
}

}  // namespace
}  // namespace gapitest
