#include "cardlayer/CardLayerSettings.h"

#include "common/Config.h"

namespace Velna {
namespace CardLayerSettings {

namespace {

// A delay is a count of milliseconds: a stored negative number would otherwise become a wait of
// 49 days.
unsigned long Delay(const CConfig::Param_Num& param) {
    long value = CConfig::GetLong(param);
    return value < 0 ? 0 : static_cast<unsigned long>(value);
}

}  // namespace

unsigned long TransmitDelay() { return Delay(CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDTXDELAY); }
unsigned long ConnectDelay() { return Delay(CConfig::VELNA_CONFIG_PARAM_GENERAL_CARDCONNDELAY); }
long PinpadEnabled() { return CConfig::GetLong(CConfig::VELNA_CONFIG_PARAM_GENERAL_PINPAD_ENABLED); }

}  // namespace CardLayerSettings
}  // namespace Velna
