// GAPI in a program whose folder holds no plug-in, started in the plug-in's folder with that folder
// on the library search path: the plug-in is not found there, the two features report it, and the
// rest of the program works.
#include "GapiPluginBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace gapitest;

namespace {

using GapiWithoutPlugin = GapiPluginTest;

TEST_F(GapiWithoutPlugin, FeaturesReportThePluginAndTheRestWorks) {
    ASSERT_TRUE(QFileInfo::exists(QDir::current().filePath("libjurn-nonfree-plugin.so")))
        << "the plug-in lies in the working folder, where it must not be looked for";
    ASSERT_TRUE(InsertAndSettle("chip1-vob"));
    EXPECT_FALSE(Gapi().isPluginLoaded());

    QueuedSpy activationFailed(&Gapi(), &GAPI::signalCertActivationFail);
    EXPECT_EQ(SignalOf(activationFailed, [&] { Gapi().startActivateCertificate(1); }),
              QVariantList{GAPI::PluginFailed});
    EXPECT_EQ(SignalOf(activationFailed, [&] { Gapi().startActivateCertificate(2); }),
              QVariantList{GAPI::SelectedWrongCert});

    QueuedSpy attributes(&Gapi(), &GAPI::signalGetHOXANAttributesFinishedSuccess);
    QueuedSpy attributesFailed(&Gapi(), &GAPI::signalGetHOXANAttributesFinishedError);
    QueuedSpy accessError(&Gapi(), &GAPI::signalCardAccessError);
    Gapi().getHOXANAttributes();
    EXPECT_TRUE(ReadCard()) << "the card's data is read as without a plug-in";
    // The end waits for every task: the attribute query has ended by then.
    QuitGapi();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(attributes.count(), 0);
    EXPECT_EQ(attributesFailed.count(), 0);
    EXPECT_EQ(accessError.count(), 0);
}

}  // namespace
