// Whatever a host sends to the national card gets an answer of at most 256 bytes and a status
// word, never a crash. The first byte picks the card (chip version 0 or 1), the protocol and
// whether both PINs are verified first (so that the signing paths are reached); then APDUs follow,
// each preceded by its length byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/card.h"
#include "fuzz/apdu_stream.h"

namespace {

const cardsim::CardImage& image(int chip) {
    static const cardsim::CardImage chip0 = cardsim::CardImage::load(JURN_CARDSIM_IMAGES "/cards/chip0-vob/image.json");
    static const cardsim::CardImage chip1 = cardsim::CardImage::load(JURN_CARDSIM_IMAGES "/cards/chip1-kal/image.json");
    return chip == 0 ? chip0 : chip1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    cardsim::Card card(image(data[0] & 1));
    card.reset();
    card.setProtocol(data[0] & 2 ? cardsim::Protocol::T1 : cardsim::Protocol::T0);
    if (data[0] & 4) {
        card.transmit(cardsim::fromHex("002000810831323334FFFFFFFF"));
        card.transmit(cardsim::fromHex("0020008208313233343536FFFF"));
    }
    cardsim::sendApduStream(card, data + 1, size - 1);
    return 0;
}
