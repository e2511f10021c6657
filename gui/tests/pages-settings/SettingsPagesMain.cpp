#include "GuiHarness.h"

#include <QByteArray>

int main(int argc, char** argv) {
    // A card event registers the card's certificates in NSS, which loads the project's PKCS#11
    // module; that module keeps a few objects for its life, which read as leaks once NSS unloads it.
    qputenv("NSS_DISABLE_UNLOAD", "1");
    return guitest::GuiTestMain(argc, argv);
}
