// The settings the card layer reads (each test process has settings stores of its own).
#include "cardlayer/CardLayerSettings.h"
#include "cardlayer/Context.h"
#include "common/Config.h"

#include <gtest/gtest.h>

using namespace Velna;

TEST(CardLayerSettings, BuiltInDefaults) {
    EXPECT_EQ(CardLayerSettings::TransmitDelay(), 3u);
    EXPECT_EQ(CardLayerSettings::ConnectDelay(), 0u);
    EXPECT_EQ(CardLayerSettings::PinpadEnabled(), 1);
}

TEST(CardLayerSettings, StoredValuesAreReadWhenTheContextIsBuilt) {
    // Stored before the context is built, because its constructor takes the delays over. All three
    // values differ from the defaults 3, 0 and 1, so falling back to those would show.
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY, 7);
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY, 40);
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED, 0);
    CContext context;
    EXPECT_EQ(context.m_oPCSC.GetTransmitDelay(), 7u);
    EXPECT_EQ(context.m_ulConnectionDelay, 40u);
    EXPECT_EQ(CardLayerSettings::PinpadEnabled(), 0);
}

TEST(CardLayerSettings, NegativeDelaysMeanNoDelay) {
    // The store is signed and the getters are unsigned: -1 passed on as it is would become an
    // enormous delay. It does not bring back the default of 3 either.
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY, -1);
    CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY, -20);
    EXPECT_EQ(CardLayerSettings::TransmitDelay(), 0u);
    EXPECT_EQ(CardLayerSettings::ConnectDelay(), 0u);
}
