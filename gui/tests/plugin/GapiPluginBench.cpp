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

QVariantList GapiPluginTest::SignalOf(QueuedSpy& spy, const std::function<void()>& slot) {
    // What a task says instead when the card failed it.
    QueuedSpy accessError(&Gapi(), &GAPI::signalCardAccessError);
    QueuedSpy genericError(&Gapi(), &GAPI::signalGenericError);
    // A spy may serve several calls in one test: with two signals already recorded, only a third
    // ends the wait, and at(2) returns it.
    const int before = spy.count();
    slot();
    if (!WaitUntil([&] { return spy.count() > before || !accessError.isEmpty() || !genericError.isEmpty(); }))
        return {QStringLiteral("no signal")};
    if (spy.count() == before)
        return {QStringLiteral("card access error %1, generic error %2")
                    .arg(accessError.isEmpty() ? QString() : accessError.at(0).value(0).toString(),
                         genericError.isEmpty() ? QString() : genericError.at(0).value(0).toString())};
    return spy.at(before);
}

}  // namespace gapitest
