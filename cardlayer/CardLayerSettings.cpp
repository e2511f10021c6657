#include "cardlayer/CardLayerSettings.h"

namespace Velna {
namespace CardLayerSettings {

// SEAM: built-in defaults until CConfig exists (see the header).
unsigned long TransmitDelay() { return 3; }
unsigned long ConnectDelay() { return 0; }
long PinpadEnabled() { return 1; }

}  // namespace CardLayerSettings
}  // namespace Velna
