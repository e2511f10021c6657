// The signature pages' tests: the middleware's certificates folder holds the test PKI's roots before
// the SDK starts, as after an installation.
#include "GuiHarness.h"
#include "OutsideBench.h"

int main(int argc, char** argv) {
    // The card events register the card's certificates in NSS, which loads the project's PKCS#11
    // module; that module keeps a few objects for its life, which read as leaks once NSS unloads it.
    qputenv("NSS_DISABLE_UNLOAD", "1");
    if (!qEnvironmentVariableIsEmpty("JURN_CARDSIM_IMAGES"))
        outside_test::InstallCertificates();
    return guitest::GuiTestMain(argc, argv);
}
