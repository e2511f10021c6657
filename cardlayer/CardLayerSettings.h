// The settings that the card layer reads.
//
// SEAM: the settings store (CConfig) is not part of jurn-common yet. Until it is, each function gives
// the parameter's built-in default; once it lands, CardLayerSettings.cpp reads the parameter named
// beside each function through CConfig::GetLong, and no call site changes.
#ifndef JURN_CARDLAYER_CARDLAYERSETTINGS_H
#define JURN_CARDLAYER_CARDLAYERSETTINGS_H

namespace Velna {
namespace CardLayerSettings {

// VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY ("general"/"card_transmit_delay", default 3): ms before every command.
unsigned long TransmitDelay();
// VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY ("general"/"card_connect_delay", default 0): ms before every connection.
unsigned long ConnectDelay();
// VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED ("general"/"use_pinpad", default 1).
long PinpadEnabled();

}  // namespace CardLayerSettings
}  // namespace Velna

#endif
