// The security pages' tests: the middleware's certificates folder holds the test PKI's roots before
// the SDK starts, as after an installation.
#include "GuiHarness.h"
#include "OutsideBench.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // The generated cards, also for a program started in another folder with an environment of its own.
    setenv("JURN_CARDSIM_IMAGES", JURN_CARDSIM_IMAGES_DIR, 0);
    // Not when the cases are only listed (outside the tests' sandbox).
    if (!qEnvironmentVariableIsEmpty("XDG_DATA_HOME"))
        outside_test::InstallCertificates();
    return guitest::GuiTestMain(argc, argv);
}
