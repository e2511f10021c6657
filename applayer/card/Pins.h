// APL_Pins: the PINs of a card, one APL_Pin per index below the card's PIN count, made when the
// card object first hands the list out and kept for the card's life. APL_Pin is one PIN: the card
// layer's description of it (read once), and the operations verify, change, unblock and tries
// left, each on the card under the reader lock.
//
// PIN and PUK values go to the card layer only: they are never logged, exported or put into an
// exception, and the copies made here are wiped after use.
#ifndef JURN_APPLAYER_PINS_H
#define JURN_APPLAYER_PINS_H

#include "applayer/card/XMLDoc.h"
#include "cardlayer/CardLayerConst.h"
#include "cardlayer/P15Objects.h"

#include <cstdint>
#include <map>

namespace Velna {

class APL_Pin;
class APL_SmartCard;

class APL_Pins : public APL_Crypto {
public:
    // Made by APL_SmartCard::getPins only.
    explicit APL_Pins(APL_SmartCard* card);
    ~APL_Pins() override;

    // With bFromCard the card's PIN count, else the number of PINs in the list.
    unsigned long count(bool bFromCard);
    // VELNA_ERR_PARAM_RANGE when no PIN has that index, or that card reference.
    APL_Pin* getPinByNumber(unsigned long ulIndex);
    APL_Pin* getPinByPinRef(unsigned long ulPinRef);

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    CByteArray getTLV() override;

private:
    APL_Pin* addPin(unsigned long ulIndex);

    APL_SmartCard* m_card;                     // lent by the card, which owns the list
    std::map<unsigned long, APL_Pin*> m_pins;  // by index; owned
};

class APL_Pin : public APL_Crypto {
public:
    APL_Pin(APL_SmartCard* card, unsigned long ulIndex, const tPin& pin);
    ~APL_Pin() override;

    unsigned long getIndex() const { return m_index; }
    unsigned long getPinRef() const { return m_pin.ulPinRef; }
    unsigned long getType() const { return m_pin.ulPinType; }
    unsigned long getId() const { return m_pin.ulID; }
    unsigned long getFlags() const { return m_pin.ulPinFlags; }
    const char* getLabel() const { return m_pin.csLabel.c_str(); }

    // Asked from the card layer at each call.
    PinUsage getUsageCode();
    // From the card at each call; -1 when the card cannot tell.
    long getTriesLeft();
    // An empty or null PIN is asked by dialog or on the PIN pad; false when the card refused it,
    // with the tries left in ulRemaining.
    bool verifyPin(const char* csPin, unsigned long& ulRemaining, bool bShowDlg = true, void* wndGeometry = nullptr);
    // csPinName is not used.
    bool changePin(const char* csOldPin, const char* csNewPin, unsigned long& ulRemaining, const char* csPinName,
                   bool bShowDlg = true, void* wndGeometry = nullptr);
    unsigned long getTriesLeftPuk();
    // Unblocks with the PUK; the unblock flags say whether and how the PIN is set anew.
    bool unlockPin(const char* csPuk, const char* csNewPin, unsigned long& ulRemaining, unsigned long ulFlags);

    CByteArray getXML(bool bNoHeader = false) override;
    CByteArray getCSV() override;
    CByteArray getTLV() override;

    APL_SmartCard* getSmartCard() const { return m_card; }
    const tPin& getPinInfo() const { return m_pin; }

private:
    APL_SmartCard* m_card;  // lent
    const tPin m_pin;
    const unsigned long m_index;
    PinUsage m_usageCode = PIN_USG_UNKNOWN;  // last read
    int32_t m_triesLeft = -1;                // last read
};

}  // namespace Velna

#endif
