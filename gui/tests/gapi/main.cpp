// The GAPI tests run inside a QApplication (pixmaps, windows, the PIN dialogs' GUI thread) on the
// offscreen platform unless the environment names another one.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The card events register the card's certificates in NSS, which loads the project's PKCS#11
    // module; that module keeps a few objects for its life, which read as leaks once NSS unloads it.
    qputenv("NSS_DISABLE_UNLOAD", "1");
    // Listing the tests (at build time) needs no application.
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
