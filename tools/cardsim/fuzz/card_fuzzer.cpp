// Whatever a host or an image generator sends must get an answer or a clear error, never a crash:
// the first byte picks the target (card image JSON, APDUs to the ISO test card, PIN-pad structures).
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/pinpad.h"
#include "engine/card.h"
#include "fuzz/apdu_stream.h"

namespace {

void image(const std::uint8_t* data, std::size_t size) {
    try {
        cardsim::Card card(cardsim::CardImage::fromJson(std::string(reinterpret_cast<const char*>(data), size)));
        card.reset();
        card.transmit({0x00, 0xA4, 0x00, 0x00});
    } catch (const cardsim::ImageError&) {
    }
}

// APDUs, each preceded by its length byte, to the ISO test card under T=0 or T=1.
void apdus(const std::uint8_t* data, std::size_t size) {
    static const cardsim::CardImage testCard = cardsim::CardImage::load(CARDSIM_CARDS_DIR "/iso-test-card.json");
    if (size < 1)
        return;
    cardsim::Card card(testCard);
    card.reset();
    card.setProtocol(data[0] & 1 ? cardsim::Protocol::T1 : cardsim::Protocol::T0);
    cardsim::sendApduStream(card, data + 1, size - 1);
}

void pinStructure(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return;
    auto op = cardsim::parsePinOperation(data[0] & 1, cardsim::Bytes(data + 1, data + size));
    if (!op)
        return;
    cardsim::Bytes apdu = op->apdu;
    const std::string digits(op->format.maxDigits, '7');
    // Every structure the reader accepts takes its largest PIN at both offsets.
    if (!cardsim::insertPin(apdu, op->format, op->offsetNew, digits) || apdu.size() != op->apdu.size())
        __builtin_trap();
    if (op->askCurrent && !cardsim::insertPin(apdu, op->format, op->offsetOld, digits))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
    case 0:
        image(data + 1, size - 1);
        break;
    case 1:
        apdus(data + 1, size - 1);
        break;
    default:
        pinStructure(data + 1, size - 1);
        break;
    }
    return 0;
}
