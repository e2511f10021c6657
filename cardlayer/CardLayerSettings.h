// The settings that the card layer reads, from the settings store (CConfig): user store, then
// machine store, then the built-in default. Negative stored values count as 0.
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
