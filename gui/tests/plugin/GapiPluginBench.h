// What the tests of GAPI's plug-in binding share: the GAPI tests' bench with the plug-in's
// settings, the agency stand-in, and the simulated PIN pad for the card's PINs.
#ifndef FASKO_GUI_TESTS_PLUGIN_GAPIPLUGINBENCH_H
#define FASKO_GUI_TESTS_PLUGIN_GAPIPLUGINBENCH_H

#include "GapiBench.h"
#include "PluginBench.h"

#include <memory>
#include <string>
#include <vector>

namespace gapitest {

class GapiPluginTest : public GapiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    JurnTest::AgencyStandIn& StartStandIn();
    // Queues keypad entries on the PIN pad (what an earlier call left is cleared first).
    void Keypad(const std::vector<std::string>& entries);
    // Runs the slot and waits for the spy's next signal; its arguments (or what the card said instead).
    QVariantList SignalOf(QueuedSpy& spy, const std::function<void()>& slot);

    std::unique_ptr<JurnTest::AgencyStandIn> m_standIn;
};

}  // namespace gapitest

#endif
