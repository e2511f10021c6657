/*
 * Turns requests, answers and close messages into bytes and back, and moves them over a socket. A
 * payload is one type byte followed by fields in a fixed order, without names or tags, so each
 * encoder and its decoder must change together. On the wire a four-byte length goes before the
 * payload. Decoders work on a local object and touch the caller's only when the whole payload has
 * been accepted.
 */
#include "dialogs/helperprotocol.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace Velna::Dlg {
namespace {

// Strings longer than this are refused on decode; every text of a dialog is far shorter.
constexpr uint32_t kMaxStringChars = 16 * 1024;

// Appends fields to a payload whose first byte is the message type. Numbers go out lowest byte
// first whatever the machine's byte order: 280 (0x118) becomes 18 01 00 00.
class Writer {
public:
    explicit Writer(MessageType type) { m_bytes.push_back(static_cast<uint8_t>(type)); }

    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void U64(uint64_t value) {
        U32(static_cast<uint32_t>(value));
        U32(static_cast<uint32_t>(value >> 32));
    }
    // A count of characters, then four bytes for each one: "12" takes 4 + 2 * 4 = 12 bytes.
    void Chars(const wchar_t* text, size_t length) {
        U32(static_cast<uint32_t>(length));
        for (size_t i = 0; i < length; ++i)
            U32(static_cast<uint32_t>(text[i]));
    }
    void Text(const std::wstring& text) { Chars(text.data(), text.size()); }
    void Pin(const PinBuffer& pin) { Chars(pin.data(), pin.size()); }

    // Moves the bytes out, so it has to be the last call on a Writer.
    SecureBytes Take() { return std::move(m_bytes); }

private:
    SecureBytes m_bytes;
};

// Reads fields back in the order Writer put them. The first failure clears m_ok and every later
// read fails too, so a decoder may call the reads in a row, ignore their results and ask Finished
// once at the end.
class Reader {
public:
    Reader(const SecureBytes& bytes, MessageType type) : m_bytes(bytes) {
        m_ok = !bytes.empty() && bytes[0] == static_cast<uint8_t>(type);
        // The type byte is already checked. For empty input this lies past the end, but m_ok is
        // false then and Need refuses before using it.
        m_pos = 1;
    }

    bool U8(uint8_t& value) {
        if (!Need(1))
            return false;
        value = m_bytes[m_pos++];
        return true;
    }
    bool Flag(bool& value) {
        uint8_t byte = 0;
        // Only 0 and 1 are accepted. Any other byte read as true would encode back as 1 and no
        // longer match the input.
        if (!U8(byte) || byte > 1)
            return m_ok = false;
        value = byte == 1;
        return true;
    }
    bool U32(uint32_t& value) {
        if (!Need(4))
            return false;
        value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(m_bytes[m_pos++]) << shift;
        return true;
    }
    bool I32(int32_t& value) {
        uint32_t raw = 0;
        if (!U32(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }
    bool U64(uint64_t& value) {
        uint32_t low = 0, high = 0;
        if (!U32(low) || !U32(high))
            return false;
        value = (static_cast<uint64_t>(high) << 32) | low;
        return true;
    }
    bool Text(std::wstring& text) {
        uint32_t length = 0;
        // The length is checked against the limit and the bytes really present before reserve, so
        // a false length cannot cause a large allocation. It also means that the U32 calls in the
        // loop cannot run short.
        if (!U32(length) || length > kMaxStringChars || !Need(size_t(length) * 4))
            return m_ok = false;
        text.clear();
        text.reserve(length);
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t ch = 0;
            U32(ch);
            if (!ValidChar(ch))
                return m_ok = false;
            text.push_back(static_cast<wchar_t>(ch));
        }
        return true;
    }
    bool Pin(PinBuffer& pin) {
        uint32_t length = 0;
        // The capacity check also keeps the loop inside the chars array.
        if (!U32(length) || length > PinBuffer::kCapacity || !Need(size_t(length) * 4))
            return m_ok = false;
        wchar_t chars[PinBuffer::kCapacity] = {};
        bool valid = true;
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t ch = 0;
            U32(ch);
            // A bad character is only noted and the loop goes on, so that every path from here
            // reaches the wipe of chars below. Unlike Text, a PIN may not contain a zero
            // character.
            valid = valid && ValidChar(ch) && ch != 0;
            chars[i] = static_cast<wchar_t>(ch);
        }
        valid = valid && pin.Assign(chars, length);
        WipeMemory(chars, sizeof(chars));
        return valid || (m_ok = false);
    }
    // True when everything read so far was well-formed and nothing is left over.
    bool Finished() const { return m_ok && m_pos == m_bytes.size(); }

private:
    // Accepts Unicode code points up to 0x10FFFF except the surrogates 0xD800 to 0xDFFF, which are
    // not characters in themselves.
    static bool ValidChar(uint32_t ch) { return ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF); }

    bool Need(size_t count) {
        // Subtracting cannot wrap: while m_ok holds, m_pos never exceeds the size. Testing m_pos +
        // count instead could overflow for a large count.
        if (!m_ok || m_bytes.size() - m_pos < count)
            return m_ok = false;
        return true;
    }

    // A reference, so the payload must outlive the Reader.
    const SecureBytes& m_bytes;
    size_t m_pos = 0;
    bool m_ok = false;
};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return; otherwise SIGPIPE could end the process.
        ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Frame when all bytes came, EndOfStream when the peer closed before the first one.
ReadStatus ReadAll(int fd, uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadStatus::Broken;
        // A close after 2 of the 4 header bytes is Broken, since a frame was cut short.
        if (got == 0)
            return done == 0 ? ReadStatus::EndOfStream : ReadStatus::Broken;
        done += static_cast<size_t>(got);
    }
    return ReadStatus::Frame;
}

}  // namespace

SecureBytes EncodeRequest(const DialogRequest& request) {
    Writer out(MessageType::Request);
    out.U8(static_cast<uint8_t>(request.kind));
    out.U8(static_cast<uint8_t>(request.language));
    out.U64(request.parentWindow);
    out.U32(static_cast<uint32_t>(request.operation));
    out.U8(request.digitsOnly1);
    out.U8(request.digitsOnly2);
    out.U8(request.unblockMode);
    out.U8(request.noPuk);
    out.U32(request.triesLeft);
    // The strings carry no labels, so this order has to match the list in DecodeRequest.
    for (const std::wstring* text : {&request.title, &request.prompt, &request.pinName, &request.firstLine,
                                     &request.secondLine, &request.nameLine, &request.message})
        out.Text(*text);
    return out.Take();
}

SecureBytes EncodeClose() { return Writer(MessageType::Close).Take(); }

SecureBytes EncodeAnswer(const DialogAnswer& answer) {
    Writer out(MessageType::Answer);
    out.U8(static_cast<uint8_t>(answer.outcome));
    out.U32(static_cast<uint32_t>(answer.result));
    out.Pin(answer.pin1);
    out.Pin(answer.pin2);
    return out.Take();
}

// Looks at the first byte only; the rest of the payload may still be malformed. An unknown type
// leaves the caller's variable as it was.
bool PeekMessageType(const SecureBytes& payload, MessageType& type) {
    if (payload.empty())
        return false;
    switch (static_cast<MessageType>(payload[0])) {
    case MessageType::Request:
    case MessageType::Close:
    case MessageType::Answer:
        type = static_cast<MessageType>(payload[0]);
        return true;
    }
    return false;
}

bool DecodeRequest(const SecureBytes& payload, DialogRequest& request) {
    Reader in(payload, MessageType::Request);
    uint8_t kind = 0, language = 0;
    uint32_t operation = 0;
    DialogRequest decoded;
    in.U8(kind);
    in.U8(language);
    in.U64(decoded.parentWindow);
    in.U32(operation);
    in.Flag(decoded.digitsOnly1);
    in.Flag(decoded.digitsOnly2);
    in.Flag(decoded.unblockMode);
    in.Flag(decoded.noPuk);
    in.U32(decoded.triesLeft);
    for (std::wstring* text : {&decoded.title, &decoded.prompt, &decoded.pinName, &decoded.firstLine,
                               &decoded.secondLine, &decoded.nameLine, &decoded.message})
        in.Text(*text);
    // The numbers are checked before they are cast to enums. A kind added after PinpadInfo or a
    // language after LANG_FR is refused until these bounds are moved.
    if (!in.Finished() || kind < static_cast<uint8_t>(DialogKind::AskPin) ||
        kind > static_cast<uint8_t>(DialogKind::PinpadInfo) || language > LANG_FR)
        return false;
    decoded.kind = static_cast<DialogKind>(kind);
    decoded.language = static_cast<DlgLanguage>(language);
    decoded.operation = static_cast<int32_t>(operation);
    request = std::move(decoded);
    return true;
}

bool DecodeAnswer(const SecureBytes& payload, DialogAnswer& answer) {
    Reader in(payload, MessageType::Answer);
    uint8_t outcome = 0;
    DialogAnswer decoded;
    in.U8(outcome);
    in.I32(decoded.result);
    in.Pin(decoded.pin1);
    in.Pin(decoded.pin2);
    // result is signed, so both ends of its range are tested, while outcome is unsigned and needs
    // only the upper one.
    if (!in.Finished() || outcome > static_cast<uint8_t>(DialogAnswer::Outcome::Failed) || decoded.result < RESULT_OK ||
        decoded.result > RESULT_RETRY)
        return false;
    decoded.outcome = static_cast<DialogAnswer::Outcome>(outcome);
    answer = decoded;
    return true;
}

// An oversized payload is refused before any byte is sent, so the stream stays at a frame
// boundary.
bool WriteFrame(int fd, const SecureBytes& payload) {
    if (payload.size() > kMaxFramePayload)
        return false;
    const uint32_t size = static_cast<uint32_t>(payload.size());
    const uint8_t header[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24)};
    return WriteAll(fd, header, sizeof(header)) && WriteAll(fd, payload.data(), payload.size());
}

ReadStatus ReadFrame(int fd, SecureBytes& payload) {
    uint8_t header[4];
    ReadStatus status = ReadAll(fd, header, sizeof(header));
    if (status != ReadStatus::Frame)
        return status;
    // Lowest byte first, as WriteFrame sends it: 00 01 00 00 is 256. The top byte is widened to
    // unsigned before its shift because it could otherwise reach the sign bit of an int.
    const uint32_t size = header[0] | (header[1] << 8) | (header[2] << 16) | (uint32_t(header[3]) << 24);
    // Tested before the buffer is sized, so the peer cannot make it grow beyond the limit.
    if (size > kMaxFramePayload)
        return ReadStatus::Broken;
    payload.assign(size, 0);
    status = ReadAll(fd, payload.data(), size);
    // ReadAll reports EndOfStream if the peer closes right after the header. The frame had begun
    // by then, so the caller gets Broken.
    return status == ReadStatus::Frame ? status : ReadStatus::Broken;
}

}  // namespace Velna::Dlg
