// Quit while the attributes request waits for a service that never answers: the window goes at once
// and the request ends with it, long before the service's time-out, so that the program ends
// within moments rather than holding the service's connection until then.
#include "PagesCardBench.h"

#include "PluginBench.h"
#include "common/Config.h"
#include "gapi/GAPI.h"

#include <QQuickWindow>

using namespace guitest;
using namespace pagestest;
using Velna::CConfig;

namespace {

// A service limit far beyond the wait below: only the quit can end the request in time.
const long kServiceTimeOutSeconds = 300;
const int kQuitEndsWithinMs = 60000;

class AttributesQuit : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        plugin_test::SetPluginSettings();
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT, kServiceTimeOutSeconds);
        m_standIn = plugin_test::StartAgencyStandIn();
    }
    void TearDown() override {
        PageTest::TearDown();
        m_standIn.reset();
        CConfig::DelLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_SERVICE_TIMEOUT);
    }

    std::unique_ptr<JurnTest::AgencyStandIn> m_standIn;
};

TEST_F(AttributesQuit, EndsTheRequestThatWaitsForASilentService) {
    JurnTest::HttpResponse silent = plugin_test::JsonAnswer(200, "{}");
    silent.untilClientLeaves = true;
    m_standIn->AttributesAnswer(silent);
    Insert("chip1-vob", plugin_test::PIN_PAD);
    GuiProgram& program = Start();
    Open(1, 0, "PageHOXANAttributes");
    Control(plugin_test::PIN_PAD).request("keypad clear");
    Control(plugin_test::PIN_PAD).keypad({outside_test::AUTH_PIN});
    // The card-event thread's first look may re-read the card and disable the button for a moment
    // after it was enabled: pressed again, as a person does, until the request starts.
    for (int press = 0; press < 5 && program.find("textConnecting") == nullptr; ++press) {
        ASSERT_TRUE(program.waitFor([&] { return program.property("loadAttributesButton", "enabled").toBool(); }));
        program.click("loadAttributesButton");
    }
    ASSERT_TRUE(program.waitFor([&] { return m_standIn->Requests().size() == 2; })) << "token and query";
    ASSERT_EQ(m_standIn->Requests().back().target, plugin_test::ENDPOINT);
    GAPI& gapi = program.program().gapi();
    ASSERT_GE(gapi.runningCardTasks(), 1) << "the query waits for the service";

    program.click("titleBarQuit");
    EXPECT_TRUE(program.waitFor([&] { return !program.window()->isVisible(); })) << "the window goes at once";
    EXPECT_TRUE(program.waitFor([&] { return gapi.runningCardTasks() == 0; }, kQuitEndsWithinMs))
        << "the query still waits for the service after the quit";
    EXPECT_EQ(m_standIn->Requests().size(), 2U) << "nothing asked after the quit";
}

}  // namespace
