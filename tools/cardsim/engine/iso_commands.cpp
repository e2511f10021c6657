// The ISO 7816-4 instructions every simulated card starts with.
#include <optional>

#include "engine/card.h"

namespace cardsim {

namespace {

using std::uint8_t;

std::optional<std::uint16_t> fidOf(const Bytes& data) {
    if (data.size() != 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(data[0] << 8 | data[1]);
}

// Two bytes make one identifier, high byte first. Empty or odd-length data gives no path, which
// select answers with a wrong length status.
std::optional<std::vector<std::uint16_t>> pathOf(const Bytes& data) {
    if (data.empty() || data.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint16_t> path;
    for (std::size_t i = 0; i < data.size(); i += 2)
        path.push_back(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));
    return path;
}

Response select(Card& card, const CommandApdu& c) {
    // Only bits 0x0C may be set, so P2 is 00, 04, 08 or 0C. They choose the kind of answer and are
    // evaluated at the end.
    if (c.p2 & 0xF3)
        return Response::status(sw::kIncorrectP1P2);  // only the first occurrence
    FileSystem& fs = card.files();
    FileNode* node = nullptr;
    switch (c.p1) {
    case 0x00:
        if (c.data.empty()) {
            node = &fs.mf();
        } else {
            auto fid = fidOf(c.data);
            if (!fid)
                return Response::status(sw::kWrongLength);
            node = fs.byFid(*fid);
        }
        break;
    case 0x01:
    case 0x02: {
        auto fid = fidOf(c.data);
        if (!fid)
            return Response::status(sw::kWrongLength);
        node = fs.currentDf()->child(*fid);
        // P1 01 asks for a child DF and 02 for a child EF. A child of the other kind counts as not
        // found.
        if (node && node->isDf != (c.p1 == 0x01))
            node = nullptr;
        break;
    }
    case 0x03:
        if (!c.data.empty())
            return Response::status(sw::kWrongLength);
        // The MF has no parent, so this gives null there and the command ends with file not found.
        node = fs.currentDf()->parent;
        break;
    case 0x04:
        if (c.data.empty() || c.data.size() > 16)
            return Response::status(sw::kWrongLength);
        node = fs.byAid(c.data);
        break;
    case 0x08:
    case 0x09: {
        auto path = pathOf(c.data);
        if (!path)
            return Response::status(sw::kWrongLength);
        // Paths from the MF are given without 3F00: byPath starts among the children of the MF,
        // and none of them can have that identifier.
        node = fs.byPath(*path, c.p1 == 0x08 ? fs.mf() : *fs.currentDf());
        break;
    }
    default:
        return Response::status(sw::kIncorrectP1P2);
    }
    // The selection is changed only after a successful lookup, so a failed SELECT leaves the
    // previous files current.
    if (!node)
        return Response::status(sw::kFileNotFound);
    fs.select(*node);
    // P2 00 and 04 both get the FCP; 08 and 0C get the status word alone.
    const bool wantsFcp = (c.p2 & 0x0C) == 0x00 || (c.p2 & 0x0C) == 0x04;
    if (!wantsFcp || !card.behaviour().selectReturnsFcp)
        return Response::ok();
    return Response::ok(node->fcp());
}

// The EF a READ/UPDATE BINARY works on and the offset into it; the status word when there is none.
struct Target {
    FileNode* ef = nullptr;
    std::size_t offset = 0;
    std::uint16_t error = 0;
};

Target binaryTarget(Card& card, const CommandApdu& c) {
    FileSystem& fs = card.files();
    // With the top bit set, P1 holds a short identifier and P2 alone the offset: P1 81 with P2 10
    // means identifier 1, offset 16.
    if (c.p1 & 0x80) {
        if (c.p1 & 0x60)
            return {nullptr, 0, sw::kIncorrectP1P2};
        FileNode* ef = fs.childEfBySfi(c.p1 & 0x1F);
        if (!ef)
            return {nullptr, 0, sw::kFileNotFound};
        // Addressing by short identifier makes the EF current before access is checked, so it
        // stays selected even if the command is then denied.
        fs.select(*ef);
        return {ef, c.p2, 0};
    }
    if (!fs.currentEf())
        return {nullptr, 0, sw::kCommandNotAllowed};
    // P1 01 with P2 2C gives offset 300.
    return {fs.currentEf(), static_cast<std::size_t>(c.p1 << 8 | c.p2), 0};
}

// Returns 0 when access is granted, so callers can test the result directly. A rule of Never has
// its own status because no PIN could help.
std::uint16_t accessStatus(const Card& card, const AccessRule& rule) {
    if (rule.kind == AccessRule::Kind::Never)
        return sw::kCommandNotAllowed;
    return card.allows(rule) ? 0 : sw::kSecurityNotSatisfied;
}

Response finalStatus(std::uint16_t status) { return Response{{}, status, true}; }

Response readBinary(Card& card, const CommandApdu& c) {
    if (!c.data.empty() || !c.le)
        return finalStatus(sw::kWrongLength);
    Target t = binaryTarget(card, c);
    if (t.error)
        return finalStatus(t.error);
    if (std::uint16_t denied = accessStatus(card, t.ef->read))
        return finalStatus(denied);
    const Bytes& data = t.ef->data;
    // An offset equal to the size is refused too, so at least one byte remains below, and an empty
    // file cannot be read.
    if (t.offset >= data.size())
        return finalStatus(sw::kWrongP1P2);
    const IsoBehaviour& b = card.behaviour();
    const std::size_t rest = data.size() - t.offset;
    std::size_t want = *c.le;
    if (want > b.readMax) {
        // The low byte carries the length to ask for: a readMax of 128 gives 6C 80, and 256
        // becomes 6C 00, which stands for 256.
        if (b.readLeTooLong == IsoBehaviour::LeTooLong::WrongLength)
            return finalStatus(static_cast<std::uint16_t>(0x6C00 | (b.readMax & 0xFF)));
        want = b.readMax;
    }
    std::uint16_t status = sw::kOk;
    if (want > rest) {
        // The remainder is smaller than want, which is at most 256 here, so it fits the low byte.
        // With 100 bytes in the file, offset 90 and Le 20, the answer is 6C 0A; the other settings
        // send the 10 bytes.
        if (b.readShortEof == IsoBehaviour::ShortEof::WrongLength)
            return finalStatus(static_cast<std::uint16_t>(0x6C00 | rest));
        if (b.readShortEof == IsoBehaviour::ShortEof::Warning)
            status = sw::kEndOfFile;
        want = rest;
    }
    auto from = data.begin() + static_cast<std::ptrdiff_t>(t.offset);
    return Response{Bytes(from, from + static_cast<std::ptrdiff_t>(want)), status, true};
}

Response updateBinary(Card& card, const CommandApdu& c) {
    if (c.data.empty())
        return Response::status(sw::kWrongLength);
    Target t = binaryTarget(card, c);
    if (t.error)
        return Response::status(t.error);
    if (std::uint16_t denied = accessStatus(card, t.ef->update))
        return Response::status(denied);
    Bytes& data = t.ef->data;
    // A write cannot make the file grow. Testing the offset first keeps the subtraction from
    // wrapping, and an update that does not fit changes nothing.
    if (t.offset >= data.size() || c.data.size() > data.size() - t.offset)
        return Response::status(sw::kWrongP1P2);
    std::copy(c.data.begin(), c.data.end(), data.begin() + static_cast<std::ptrdiff_t>(t.offset));
    return Response::ok();
}

// Checks a presented block against a PIN object and answers as VERIFY does. Only VERIFY leaves the
// PIN verified; a PUK given inside RESET RETRY COUNTER opens nothing beyond that command.
std::uint16_t presentPin(Card& card, PinObject& pin, const Bytes& block, bool verifies) {
    if (pin.blocked())
        return sw::kAuthBlocked;
    // A block of the wrong length is turned away before check sees it.
    if (block.size() != pin.spec().storedLength)
        return sw::kWrongLength;
    if (pin.check(block)) {
        if (verifies)
            card.setVerified(pin.ref(), true);
        return sw::kOk;
    }
    // A wrong block also withdraws an earlier verification, even when the caller did not ask for
    // verifying.
    card.setVerified(pin.ref(), false);
    return sw::triesLeft(pin.triesLeft());
}

Response verify(Card& card, const CommandApdu& c) {
    if (c.p1 != 0x00)
        return Response::status(sw::kIncorrectP1P2);
    PinObject* pin = card.pin(c.p2);
    if (!pin)
        return Response::status(sw::kReferenceNotFound);
    // Without data VERIFY only asks for the state. A verified PIN answers ok before the blocked
    // state is looked at.
    if (c.data.empty()) {
        if (card.verified(pin->ref()))
            return Response::ok();
        if (pin->blocked())
            return Response::status(card.behaviour().blockedPinStatus);
        return Response::status(sw::triesLeft(pin->triesLeft()));
    }
    return Response::status(presentPin(card, *pin, c.data, true));
}

Response changeReferenceData(Card& card, const CommandApdu& c) {
    PinObject* pin = card.pin(c.p2);
    if (!pin)
        return Response::status(sw::kReferenceNotFound);
    const std::size_t block = pin->spec().storedLength;
    Bytes newBlock;
    if (c.p1 == 0x00) {
        // P1 00 carries the old block followed by the new one, so a stored length of 8 requires 16
        // bytes.
        if (c.data.size() != 2 * block)
            return Response::status(sw::kWrongLength);
        newBlock.assign(c.data.begin() + static_cast<std::ptrdiff_t>(block), c.data.end());
    } else if (c.p1 == 0x01) {
        if (c.data.size() != block)
            return Response::status(sw::kWrongLength);
        if (!card.verified(pin->ref()))
            return Response::status(sw::kSecurityNotSatisfied);
        newBlock = c.data;
    } else {
        return Response::status(sw::kIncorrectP1P2);
    }
    // The P1 01 form never reaches presentPin, so the blocked state has to be tested here as well.
    if (pin->blocked())
        return Response::status(sw::kAuthBlocked);
    // The new block is decoded before the old one is presented, so a malformed new value is
    // refused without presenting the old PIN.
    std::optional<std::string> digits = pin->decode(newBlock);
    if (!digits)
        return Response::status(sw::kWrongData);
    if (c.p1 == 0x00) {
        std::uint16_t status =
            presentPin(card, *pin, Bytes(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(block)), false);
        if (status != sw::kOk)
            return Response::status(status);
    }
    pin->setValue(*digits);
    card.setVerified(pin->ref(), true);
    return Response::ok();
}

Response resetRetryCounter(Card& card, const CommandApdu& c) {
    PinObject* pin = card.pin(c.p2);
    if (!pin)
        return Response::status(sw::kReferenceNotFound);
    // The PIN names its own unblocking object. Without one the command cannot work for this PIN,
    // whatever P1 says.
    PinObject* puk = pin->spec().puk ? card.pin(*pin->spec().puk) : nullptr;
    if (!puk)
        return Response::status(sw::kConditionsNotSatisfied);
    const std::size_t pukLength = puk->spec().storedLength;
    const std::size_t pinLength = pin->spec().storedLength;

    Bytes pukBlock, newBlock;
    switch (c.p1) {
    case 0x00:
        // Each part has the stored length of its own object, so the split point is the PUK's
        // length, not half the data.
        if (c.data.size() != pukLength + pinLength)
            return Response::status(sw::kWrongLength);
        pukBlock.assign(c.data.begin(), c.data.begin() + static_cast<std::ptrdiff_t>(pukLength));
        newBlock.assign(c.data.begin() + static_cast<std::ptrdiff_t>(pukLength), c.data.end());
        break;
    case 0x01:
        if (c.data.size() != pukLength)
            return Response::status(sw::kWrongLength);
        pukBlock = c.data;
        break;
    case 0x02:
        if (c.data.size() != pinLength)
            return Response::status(sw::kWrongLength);
        newBlock = c.data;
        break;
    case 0x03:
        if (!c.data.empty())
            return Response::status(sw::kWrongLength);
        break;
    default:
        return Response::status(sw::kIncorrectP1P2);
    }
    std::optional<std::string> digits;
    // A stored length is at least 1 in a parsed image, so an empty block means that P1 01 or 03
    // was given, which set no new value. Decoding comes before the PUK check, so a bad new PIN is
    // refused without presenting the PUK.
    if (!newBlock.empty()) {
        digits = pin->decode(newBlock);
        if (!digits)
            return Response::status(sw::kWrongData);
    }
    if (!pukBlock.empty()) {
        std::uint16_t status = presentPin(card, *puk, pukBlock, false);
        if (status != sw::kOk)
            return Response::status(status);
    } else if (!card.verified(puk->ref())) {
        // P1 02 and 03 carry no PUK, so it must have been verified by an earlier command.
        return Response::status(sw::kSecurityNotSatisfied);
    }
    // Neither branch marks the PIN as verified; the holder still has to present it with VERIFY.
    if (digits)
        pin->setValue(*digits);
    else
        pin->resetCounter();
    return Response::ok();
}

Response getChallenge(Card& card, const CommandApdu& c) {
    if (c.p1 || c.p2)
        return Response::status(sw::kIncorrectP1P2);
    if (!c.le || !c.data.empty())
        return Response::status(sw::kWrongLength);
    return Response{card.random(*c.le), sw::kOk, true};
}

Response getResponse(Card& card, const CommandApdu& c) {
    if (c.p1 || c.p2)
        return finalStatus(sw::kIncorrectP1P2);
    Bytes pending = card.takePendingResponse();
    if (pending.empty())
        return finalStatus(sw::kConditionsNotSatisfied);
    if (!c.le || !c.data.empty()) {
        // The response was taken out above, so it is put back here; a refused request does not
        // lose it and can be repeated.
        card.setPendingResponse(std::move(pending));
        return finalStatus(sw::kWrongLength);
    }
    const std::size_t le = *c.le;
    if (le > pending.size()) {
        if (card.protocol() == Protocol::T0) {
            // Under T=0 the exact length is reported and the data kept for a second try: 20
            // pending bytes and Le 256 give 6C 14. Under T=1 the shorter data is simply sent.
            std::uint16_t status = static_cast<std::uint16_t>(0x6C00 | pending.size());
            card.setPendingResponse(std::move(pending));
            return finalStatus(status);
        }
        return Response{std::move(pending), sw::kOk, true};
    }
    // The tail must be copied before the resize cuts it off. With 300 bytes pending and Le 256, 44
    // remain and the status is 61 2C; 256 or more remaining bytes are shown as 61 00.
    Bytes rest(pending.begin() + static_cast<std::ptrdiff_t>(le), pending.end());
    pending.resize(le);
    std::uint16_t status =
        rest.empty() ? sw::kOk : static_cast<std::uint16_t>(0x6100 | (rest.size() >= 256 ? 0 : rest.size()));
    card.setPendingResponse(std::move(rest));
    return Response{std::move(pending), status, true};
}

}  // namespace

// Registers the handlers under class 00 with their ISO 7816-4 instruction codes. They live in an
// unnamed namespace, so other source files reach them only through this function.
void installIsoInstructions(Card& card) {
    card.setInstruction(0x00, 0xA4, select);
    card.setInstruction(0x00, 0xB0, readBinary);
    card.setInstruction(0x00, 0xD6, updateBinary);
    card.setInstruction(0x00, 0x20, verify);
    card.setInstruction(0x00, 0x24, changeReferenceData);
    card.setInstruction(0x00, 0x2C, resetRetryCounter);
    card.setInstruction(0x00, 0x84, getChallenge);
    card.setInstruction(0x00, 0xC0, getResponse);
}

}  // namespace cardsim
