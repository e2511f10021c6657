// PKCS#15 files of the national card for the tests, built element by element so that every length
// is right by construction, and the records the card layer must read from them.
#ifndef JURN_CARDLAYER_TESTS_P15TESTFILES_H
#define JURN_CARDLAYER_TESTS_P15TESTFILES_H

#include "cardlayer/P15Objects.h"
#include "common/ByteArray.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Velna {
namespace p15test {

using Bytes = std::vector<unsigned char>;

// Adds no tag or length of its own. The directory files are such bare runs of objects, with no
// element around them.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// One element with a DER length (short form, or long form with as few bytes as needed).
inline Bytes Tlv(std::initializer_list<unsigned char> tag, const Bytes& value) {
    Bytes out(tag);
    const size_t len = value.size();
    if (len < 0x80) {
        out.push_back(static_cast<unsigned char>(len));
    } else if (len <= 0xFF) {
        // 200 bytes get the length 81 C8.
        out.insert(out.end(), {0x81, static_cast<unsigned char>(len)});
    } else {
        // 300 bytes get 82 01 2C. Two length bytes reach up to 65535.
        out.insert(out.end(), {0x82, static_cast<unsigned char>(len >> 8), static_cast<unsigned char>(len)});
    }
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

inline Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv({0x30}, Cat(parts)); }
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes Hex(const std::string& hex) {
    CByteArray a(hex, true);
    return Bytes(a.GetBytes(), a.GetBytes() + a.Size());
}
inline Bytes Utf8(const std::string& s) { return Tlv({0x0C}, Text(s)); }
inline Bytes Octets(const std::string& hex) { return Tlv({0x04}, Hex(hex)); }
// Big-endian with as few bytes as the value needs: 0 gives 02 01 00 and 2048 gives 02 02 08 00.
inline Bytes Int(uint32_t v) {
    Bytes value;
    for (int shift = 24; shift > 0; shift -= 8) {
        if (!value.empty() || (v >> shift) != 0)
            value.push_back(static_cast<unsigned char>(v >> shift));
    }
    value.push_back(static_cast<unsigned char>(v));
    // INTEGER is signed, so a set top bit would read as negative; 0x81 therefore becomes 02 02 00
    // 81.
    if (value[0] & 0x80)
        value.insert(value.begin(), 0);
    return Tlv({0x02}, value);
}
// A named-bit BIT STRING: bit n of flags is named bit n; trailing zero bits are left out.
inline Bytes Bits(uint32_t flags) {
    Bytes value;
    int highest = -1;
    for (int n = 0; n < 32; ++n)
        if (flags & (1u << n))
            highest = n;
    const int bytes = highest < 0 ? 0 : highest / 8 + 1;
    // The first content byte says how many low bits of the last byte are unused. For 0x230 the
    // highest bit is 9, which makes 2 bytes with 7 - 1 = 6 unused; no flags at all give just 03 01
    // 00.
    value.push_back(static_cast<unsigned char>(bytes == 0 ? 0 : 7 - highest % 8));
    for (int k = 0; k < bytes; ++k) {
        unsigned char b = 0;
        for (int i = 0; i < 8; ++i)
            if (flags & (1u << (8 * k + i)))
                b |= 0x80 >> i;
        // Bit 0 of the flags lands in the top bit of the first byte, so each byte is mirrored:
        // 0x230 (bits 4, 5 and 9) ends up as 0C 40, the whole element as 03 03 06 0C 40.
        value.push_back(b);
    }
    return Tlv({0x03}, value);
}
// "3F00" becomes 30 04 04 02 3F 00: the path bytes in an OCTET STRING inside a SEQUENCE.
inline Bytes Path(const std::string& hex) { return Seq({Octets(hex)}); }
// Upper-case hexadecimal text of all the bytes, without blanks.
inline std::string HexText(const CByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned long i = 0; i < bytes.Size(); i++) {
        text += digits[bytes.GetByte(i) >> 4];
        text += digits[bytes.GetByte(i) & 0x0F];
    }
    return text;
}
inline CByteArray ToArray(const Bytes& b) { return CByteArray(b.data(), static_cast<unsigned long>(b.size())); }

// The PKCS#15 files of one national card and the records they describe.
struct tCardP15 {
    // The records stand in the same order as their objects in the files, so a test can compare
    // them index by index.
    std::string name;
    Bytes efDir, odf, tokenInfo, aodf, cdf, prkdf;
    std::string appPath, serial, label;
    std::vector<tPin> pins;
    std::vector<tCert> certs;
    std::vector<tPrivKey> keys;
};

const std::string kAodfPath = "3F004F004401";
const std::string kCdfPath = "3F004F004402";
const std::string kPrkdfPath = "3F005F00EF0D";

// Fills in what the card's PINs have in common. PinObject writes neither ulAuthID nor encoding, so
// changing one of these here changes the expected record but not a byte of the file.
inline tPin MakePin(const std::string& label, unsigned long id, unsigned long ref, const std::string& path) {
    tPin pin;
    pin.bValid = true;
    pin.csLabel = label;
    pin.ulObjectFlags = 0x3;  // private, modifiable
    pin.ulAuthID = 0;
    pin.ulID = id;
    pin.ulPinFlags = 0x230;  // needs-padding, local, initialized
    pin.ulPinType = 1;       // ascii-numeric
    pin.ulMinLen = 4;
    pin.ulStoredLen = 8;
    pin.ulMaxLen = 8;
    pin.ulPinRef = ref;
    pin.ucPadChar = 0xFF;
    pin.encoding = PIN_ENCODING_ASCII;
    pin.csPath = path;
    return pin;
}

// Common attributes, then the ID, then the PIN's own attributes under A1. ID, type and reference
// are written as single bytes, so values above 0xFF would be cut.
inline Bytes PinObject(const tPin& pin) {
    return Seq(
        {Seq({Utf8(pin.csLabel), Bits(pin.ulObjectFlags)}), Seq({Tlv({0x04}, {static_cast<unsigned char>(pin.ulID)})}),
         Tlv({0xA1},
             Seq({Bits(pin.ulPinFlags), Tlv({0x0A}, {static_cast<unsigned char>(pin.ulPinType)}), Int(pin.ulMinLen),
                  Int(pin.ulStoredLen), Int(pin.ulMaxLen), Tlv({0x80}, {static_cast<unsigned char>(pin.ulPinRef)}),
                  Tlv({0x04}, {pin.ucPadChar}), Path(pin.csPath)}))});
}

// An authority is also implicitly trusted, so one argument decides two fields and, in CertObject,
// both the flag and the trust element.
inline tCert MakeCert(const std::string& label, unsigned long id, bool authority, const std::string& path) {
    tCert cert;
    cert.bValid = true;
    cert.csLabel = label;
    cert.ulID = id;
    cert.bAuthority = authority;
    cert.bImplicitTrust = authority;
    cert.csPath = path;
    return cert;
}

inline Bytes CertObject(const tCert& cert) {
    // The authority flag is written even when false, as 01 01 00; the trust element A3 03 01 01 FF
    // appears only for a trusted certificate.
    Bytes classAttributes = Cat({Tlv({0x04}, {static_cast<unsigned char>(cert.ulID)}),
                                 Tlv({0x01}, {static_cast<unsigned char>(cert.bAuthority ? 0xFF : 0x00)})});
    if (cert.bImplicitTrust)
        classAttributes = Cat({classAttributes, Tlv({0xA3}, Tlv({0x01}, {0xFF}))});
    return Seq({Seq({Utf8(cert.csLabel)}), Tlv({0x30}, classAttributes), Tlv({0xA1}, Seq({Path(cert.csPath)}))});
}

inline tPrivKey MakeKey(const std::string& label, unsigned long authId, unsigned long id, unsigned long usage,
                        unsigned long keyRef, const std::string& path) {
    tPrivKey key;
    key.bValid = true;
    key.csLabel = label;
    key.ulObjectFlags = 0x1;  // private
    key.ulAuthID = authId;
    key.ulID = id;
    key.ulKeyUsageFlags = usage;
    key.ulKeyAccessFlags = 0x1D;
    key.ulKeyRef = keyRef;
    key.csPath = path;
    // Held in bytes here but written in bits by KeyObject: 256 * 8 = 2048.
    key.ulKeyLenBytes = 256;
    key.bNative = true;
    return key;
}

// The ID of the PIN object goes into the common attributes, the key's own ID into the next
// SEQUENCE. The key reference is an INTEGER, so chip 1's 0x81 takes two content bytes where chip
// 0's 0x01 takes one.
inline Bytes KeyObject(const tPrivKey& key) {
    return Seq(
        {Seq({Utf8(key.csLabel), Bits(key.ulObjectFlags), Tlv({0x04}, {static_cast<unsigned char>(key.ulAuthID)})}),
         Seq({Tlv({0x04}, {static_cast<unsigned char>(key.ulID)}), Bits(key.ulKeyUsageFlags),
              Bits(key.ulKeyAccessFlags), Int(key.ulKeyRef)}),
         Tlv({0xA1}, Seq({Path(key.csPath), Int(key.ulKeyLenBytes * 8)}))});
}

// The files of a card of chip version 0 or 1. Chip 1 keeps its keys under references with 0x80 set,
// its PINs in the application folder, and has its directory files padded with zero bytes to the
// size of the file on the card.
inline tCardP15 NationalCardP15(int chipVersion) {
    tCardP15 card;
    // A version other than 1 gives the chip 0 card.
    const bool chip1 = chipVersion == 1;
    card.name = chip1 ? "chip1" : "chip0";
    card.appPath = "3F004F00";
    card.serial = chip1 ? "10000042" : "00012345";
    card.label = chip1 ? "TORLANDA VOB" : "TORLANDA KAL";
    const std::string pinPath = chip1 ? "3F005F00" : "3F00";
    // The records come first and the directory files are encoded from them below, so a changed
    // value reaches both the file and the expected result.
    card.pins = {MakePin("Authentication PIN", 1, 0x81, pinPath), MakePin("Signature PIN", 2, 0x82, pinPath)};
    card.certs = {MakeCert("Authentication Certificate", 0x45, false, "3F005F00EF09"),
                  MakeCert("Signature Certificate", 0x46, false, "3F005F00EF08"),
                  MakeCert("Citizen CA", 0x52, true, "3F005F00EF10"), MakeCert("Root CA", 0x51, true, "3F005F00EF11")};
    // Each key shares its ID with its certificate, 0x45 for authentication and 0x46 for signature;
    // the two CA certificates have no key.
    card.keys = {MakeKey("Authentication Key", 0x81, 0x45, 0x22, chip1 ? 0x81 : 0x01, "3F005F00"),
                 MakeKey("Signature Key", 0x82, 0x46, 0x204, chip1 ? 0x82 : 0x02, "3F005F00")};

    // The application path stands bare under tag 51, unlike the paths in the other files, which
    // Path wraps.
    card.efDir = Tlv({0x61}, Cat({Tlv({0x4F}, Hex("A000000063504B43532D3135")), Tlv({0x50}, Text("Torlanda eID")),
                                  Tlv({0x51}, Hex(card.appPath))}));
    card.odf = Cat({Tlv({0xA1}, Path(kPrkdfPath)), Tlv({0xA5}, Path(kCdfPath)), Tlv({0xA8}, Path(kAodfPath))});
    // The serial is stored as its ASCII characters, not as packed digits: 00012345 takes eight
    // bytes, 30 30 30 31 32 33 34 35.
    card.tokenInfo = Seq({Int(0), Tlv({0x04}, Text(card.serial)), Utf8("Torlanda Mint"), Tlv({0x80}, Text(card.label)),
                          Bits(0x3), Tlv({0x9E}, {0x01})});
    for (const tPin& pin : card.pins)
        card.aodf = Cat({card.aodf, PinObject(pin)});
    for (const tCert& cert : card.certs)
        card.cdf = Cat({card.cdf, CertObject(cert)});
    for (const tPrivKey& key : card.keys)
        card.prkdf = Cat({card.prkdf, KeyObject(key)});
    if (chip1) {
        // Padding has to follow the loops above, since an object appended later would land behind
        // the zeros. Each of these four files grows by 64 bytes whatever its length; efDir and
        // tokenInfo stay unpadded.
        for (Bytes* file : {&card.odf, &card.aodf, &card.cdf, &card.prkdf})
            file->resize(file->size() + 64, 0x00);
    }
    return card;
}

}  // namespace p15test
}  // namespace Velna

#endif
