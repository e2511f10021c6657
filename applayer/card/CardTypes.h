// The application layer's card kinds and the card files that a card object hands out raw; the
// public SDK maps both to enums of its own.
#ifndef JURN_APPLAYER_CARDTYPES_H
#define JURN_APPLAYER_CARDTYPES_H

namespace Velna {

enum APL_CardType {
    APL_CARDTYPE_UNKNOWN = 0,  // no card object, or a card of no known kind
    APL_CARDTYPE_VOB = 1,      // national identity card
    APL_CARDTYPE_KAL = 2,      // residence permit
};

// Value 2 has no member: it is refused like any unknown value.
enum APL_RawDataType {
    APL_RAWDATA_ID = 0,          // identity file 3F005F00EF02
    APL_RAWDATA_TRACE = 1,       // trace file 3F000003
    APL_RAWDATA_SOD = 3,         // security object 3F005F00EF04
    APL_RAWDATA_CARD_INFO = 4,   // card-information record
    APL_RAWDATA_TOKEN_INFO = 5,  // PKCS#15 token information 3F004F005032
    APL_RAWDATA_PERSO_DATA = 6,  // public personal-notes file 3F005F00EF05
};

}  // namespace Velna

#endif
