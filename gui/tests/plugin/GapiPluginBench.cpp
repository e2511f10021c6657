#include "GapiPluginBench.h"

#include <cstdlib>

namespace gapitest {

void GapiPluginTest::SetUp() {
    setenv("JURN_CARDSIM_IMAGES", JURN_CARDSIM_IMAGES_DIR, 1);
    GapiTest::SetUp();
    plugin_test::SetPluginSettings();
}

void GapiPluginTest::TearDown() {
    GapiTest::TearDown();
    m_standIn.reset();
}

JurnTest::AgencyStandIn& GapiPluginTest::StartStandIn() {
    m_standIn = plugin_test::StartAgencyStandIn();
    return *m_standIn;
}

void GapiPluginTest::Keypad(const std::vector<std::string>& entries) {
    Control(plugin_test::PIN_PAD).request("keypad clear");
    Control(plugin_test::PIN_PAD).keypad(entries);
}

QList<QVariant> GapiPluginTest::SignalOf(QSignalSpy& spy, const std::function<void()>& slot) {
    // What a task says instead when the card failed it.
    QSignalSpy accessError(&Gapi(), &GAPI::signalCardAccessError);
    QSignalSpy genericError(&Gapi(), &GAPI::signalGenericError);
    spy.clear();
    slot();
    if (!WaitUntil([&] { return spy.count() > 0 || accessError.count() > 0 || genericError.count() > 0; }))
        return {QStringLiteral("no signal")};
    if (spy.count() == 0)
        return {QStringLiteral("card access error %1, generic error %2")
                    .arg(accessError.value(0).value(0).toString(), genericError.value(0).value(0).toString())};
    return spy.takeFirst();
}

}  // namespace gapitest
