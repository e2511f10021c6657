// The security pages' tests: the middleware's certificates folder holds the test PKI's roots before
// the SDK starts, as after an installation.
#include "GuiHarness.h"
#include "OutsideBench.h"

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("JURN_CARDSIM_IMAGES"))
        outside_test::InstallCertificates();
    return guitest::GuiTestMain(argc, argv);
}
