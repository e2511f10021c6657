/*
 * Converts a card image between its JSON text and the CardImage structure. CardImage::load reads a
 * file and passes its text to fromJson, which works section by section through small parsing
 * helpers; these throw ordinary exceptions, and the named wrapper turns them into ImageError with
 * the section or array entry in front. The checks look at one entry at a time: relations between
 * entries, such as a parent directory standing before its children, are tested when the FileSystem
 * constructor builds the tree. toJson writes the same keys that fromJson reads and spells out
 * values that were defaulted.
 */
#include "engine/card_image.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <type_traits>
#include <sstream>

#include <nlohmann/json.hpp>

namespace cardsim {

using nlohmann::json;

namespace {

const char kFormat[] = "jurn-cardsim-image/1";

// The length test after decoding keeps a reference to one byte: "81" gives 0x81, while "8182"
// decodes to two bytes and is refused.
std::uint8_t parseRef(const std::string& text) {
    Bytes b = fromHex(text);
    if (b.size() != 1)
        throw std::invalid_argument("a reference is one byte in hexadecimal: '" + text + "'");
    return b[0];
}

std::string refText(std::uint8_t ref) { return toHex(Bytes{ref}); }

std::vector<std::uint16_t> parsePath(const std::string& text) {
    std::string digits;
    // Slashes are dropped wherever they stand, so "3F00/2F00" and "3F002F00" give the same path.
    // Only the total length is checked afterwards.
    for (char c : text)
        if (c != '/')
            digits.push_back(c);
    Bytes b = fromHex(digits);
    if (b.empty() || b.size() % 2 != 0)
        throw std::invalid_argument("a path is whole file identifiers: '" + text + "'");
    std::vector<std::uint16_t> path;
    // Identifiers are two bytes, high byte first: 3F 00 becomes 0x3F00. The even length tested
    // above keeps b[i + 1] in range.
    for (std::size_t i = 0; i < b.size(); i += 2)
        path.push_back(static_cast<std::uint16_t>(b[i] << 8 | b[i + 1]));
    return path;
}

std::string pathText(const std::vector<std::uint16_t>& path) {
    std::string out;
    for (std::uint16_t fid : path) {
        if (!out.empty())
            out += '/';
        out += toHex(Bytes{static_cast<std::uint8_t>(fid >> 8), static_cast<std::uint8_t>(fid & 0xFF)});
    }
    return out;
}

// Setting values are kept as text whatever their JSON type, so 256 and "256" in an image give the
// same string for the code that applies them later. Null, arrays and objects are refused.
std::string scalarText(const json& value) {
    // Strings must be taken before any use of dump, which would put quotes around them.
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number())
        return value.dump();
    throw std::invalid_argument("expected a string, number or boolean");
}

std::map<std::string, std::string> settings(const json& object) {
    std::map<std::string, std::string> out;
    // Callers pass a null value for an absent section, which therefore means no settings and not
    // an error.
    if (object.is_null())
        return out;
    if (!object.is_object())
        throw std::invalid_argument("expected an object");
    for (const auto& [name, value] : object.items())
        out[name] = scalarText(value);
    return out;
}

// A whole number that fits T; json's own conversion of a float or an out-of-range number is
// undefined behaviour, and images are outside input.
template <typename T>
T wholeNumber(const json& value) {
    // The unsigned test comes first because is_number_integer is also true for unsigned values.
    // The parser stores numbers without a minus sign as unsigned, so a parsed -1 takes the second
    // branch. A value too large for T falls through to the throw at the end.
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return static_cast<T>(v);
    } else if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        // The upper limit is compared as unsigned because the maximum of a 64-bit unsigned T does
        // not fit std::int64_t. For an unsigned T the lower limit is 0, so -1 fails at the first
        // comparison.
        if (v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
            (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())))
            return static_cast<T>(v);
    }
    throw std::invalid_argument("expected a whole number in range, got " + value.dump());
}

template <typename T>
T get(const json& object, const char* name, T fallback) {
    // Only a missing key yields the fallback. A key that is present with null or a wrong type
    // throws, so a mistyped entry does not silently turn into the default.
    auto it = object.find(name);
    if (it == object.end())
        return fallback;
    // bool counts as an integral type, so it is excluded here; otherwise true and false would be
    // sent to wholeNumber and refused.
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        return wholeNumber<T>(*it);
    else
        return it->template get<T>();
}

PinEncoding parseEncoding(const std::string& text) {
    if (text == "ascii")
        return PinEncoding::Ascii;
    if (text == "bcd")
        return PinEncoding::Bcd;
    if (text == "format2")
        return PinEncoding::Format2;
    throw std::invalid_argument("unknown PIN encoding '" + text + "'");
}

// These words must stay the ones parseEncoding accepts, or an image written by toJson could not be
// read back.
const char* encodingText(PinEncoding e) {
    switch (e) {
    case PinEncoding::Bcd:
        return "bcd";
    case PinEncoding::Format2:
        return "format2";
    case PinEncoding::Ascii:
        break;
    }
    return "ascii";
}

std::vector<std::uint8_t> refList(const json& list) {
    std::vector<std::uint8_t> out;
    // The json iterators treat a single string as a range of one, so "81" works like ["81"]. An
    // element that is not a string throws.
    for (const auto& r : list)
        out.push_back(parseRef(r.get<std::string>()));
    return out;
}

FileSpec parseFile(const json& f) {
    FileSpec spec;
    spec.path = parsePath(f.at("path").get<std::string>());
    // Without a type, a path of one identifier is taken for the MF and so a DF; longer paths
    // default to an EF. A DF below the MF must therefore say "df" itself.
    std::string type = get<std::string>(f, "type", spec.path.size() == 1 ? "df" : "ef");
    if (type != "df" && type != "ef")
        throw std::invalid_argument("type is \"df\" or \"ef\"");
    spec.isDf = type == "df";
    if (f.contains("aid"))
        spec.aid = fromHex(f.at("aid").get<std::string>());
    if (f.contains("sfi")) {
        int sfi = wholeNumber<int>(f.at("sfi"));
        // READ and UPDATE BINARY carry the short identifier in five bits of P1. The values 0 and
        // 31 are excluded, which leaves 1 to 30.
        if (sfi < 1 || sfi > 30)
            throw std::invalid_argument("sfi lies between 1 and 30");
        spec.sfi = static_cast<std::uint8_t>(sfi);
    }
    spec.read = AccessRule::parse(get<std::string>(f, "read", "always"));
    spec.update = AccessRule::parse(get<std::string>(f, "update", "never"));
    if (spec.isDf) {
        // The mere presence of either key is refused, even with an empty string or 0, which is why
        // toJson leaves both out for a DF.
        if (f.contains("data") || f.contains("size"))
            throw std::invalid_argument("a DF has no data or size");
        return spec;
    }
    spec.data = fromHex(get<std::string>(f, "data", ""));
    // The size defaults to the data length. Data "0102" with size 4 becomes 01 02 00 00 through
    // the resize below.
    spec.size = get<std::size_t>(f, "size", spec.data.size());
    if (spec.size < spec.data.size())
        throw std::invalid_argument("size is smaller than the data");
    // An offset without a short identifier has 15 bits, because the top bit of P1 marks the other
    // form. Testing this before the resize also stops a huge size from being allocated.
    if (spec.size > 0x7FFF)
        throw std::invalid_argument("size is larger than READ BINARY can address");
    spec.data.resize(spec.size, 0x00);
    return spec;
}

PinSpec parsePin(const json& p) {
    PinSpec spec;
    spec.ref = parseRef(p.at("ref").get<std::string>());
    spec.label = get<std::string>(p, "label", "");
    spec.value = p.at("value").get<std::string>();
    spec.encoding = parseEncoding(get<std::string>(p, "encoding", "ascii"));
    spec.pad = parseRef(get<std::string>(p, "pad", "FF"));
    spec.storedLength = get<std::size_t>(p, "stored_length", 8);
    spec.minLength = get<std::size_t>(p, "min_length", 4);
    spec.maxLength = get<std::size_t>(p, "max_length", 8);
    spec.maxTries = get<unsigned>(p, "max_tries", 3);
    // The fallback uses maxTries, so that field has to be read first: max_tries 5 without
    // tries_left gives 5 tries. A tries_left of 0 passes the check below.
    spec.triesLeft = get<unsigned>(p, "tries_left", spec.maxTries);
    if (p.contains("puk"))
        spec.puk = parseRef(p.at("puk").get<std::string>());
    // The upper limit of 15 lets the remaining tries fit the single hexadecimal digit that the ISO
    // status word 63 CX has for them.
    if (spec.maxTries == 0 || spec.maxTries > 15 || spec.triesLeft > spec.maxTries)
        throw std::invalid_argument("tries: 1 <= max_tries <= 15 and tries_left <= max_tries");
    if (spec.minLength == 0 || spec.minLength > spec.maxLength || spec.maxLength > 32 || spec.storedLength == 0 ||
        spec.storedLength > 64)
        throw std::invalid_argument("lengths: 0 < min_length <= max_length <= 32, 0 < stored_length <= 64");
    for (char c : spec.value)
        if (c < '0' || c > '9')
            throw std::invalid_argument("a PIN value is decimal digits");
    // minLength is at least 1 by now, so this also refuses an empty value. With the default limits
    // "1234" passes and "123" does not.
    if (spec.value.size() < spec.minLength || spec.value.size() > spec.maxLength)
        throw std::invalid_argument("the value's length lies outside min_length..max_length");
    return spec;
}

// Only ref is required. The algorithm name and the PKCS#8 bytes are stored without being
// interpreted, so a wrong key shows up only where it is used.
KeySpec parseKey(const json& k) {
    KeySpec spec;
    spec.ref = parseRef(k.at("ref").get<std::string>());
    spec.algorithm = get<std::string>(k, "algorithm", "rsa");
    spec.privateKey = fromHex(get<std::string>(k, "pkcs8", ""));
    if (k.contains("pins"))
        spec.pins = refList(k.at("pins"));
    spec.attributes = settings(k.value("attributes", json()));
    return spec;
}

// Runs one parsing step and names the entry in any error it raises.
template <typename F>
auto named(const std::string& where, F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const ImageError&) {
        // This handler has to stand before the one for std::exception, from which ImageError
        // derives. An error that already names its entry keeps its message.
        throw;
    } catch (const std::exception& e) {
        // For the third file a bad short identifier reads "files[2]: sfi lies between 1 and 30".
        throw ImageError(where + ": " + e.what());
    }
}

}  // namespace

AccessRule AccessRule::parse(const std::string& text) {
    if (text == "always")
        return AccessRule{};
    if (text == "never")
        return AccessRule{Kind::Never, {}};
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (text.rfind("pin:", 0) == 0) {
        AccessRule rule{Kind::Pin, {}};
        std::stringstream list(text.substr(4));
        std::string ref;
        // "pin:81,82" yields 0x81 and 0x82 in that order. A bad reference throws from parseRef,
        // and "pin:" alone yields nothing and is caught below.
        while (std::getline(list, ref, ','))
            rule.pins.push_back(parseRef(ref));
        if (rule.pins.empty())
            throw std::invalid_argument("pin: names no PIN");
        return rule;
    }
    throw std::invalid_argument("access is \"always\", \"never\" or \"pin:81[,82...]\", not '" + text + "'");
}

// Writes the notation that parse reads, without spaces, so a rule with two PINs comes out in the
// form "pin:81,82".
std::string AccessRule::str() const {
    switch (kind) {
    case Kind::Always:
        return "always";
    case Kind::Never:
        return "never";
    case Kind::Pin:
        break;
    }
    std::string out = "pin:";
    for (std::size_t i = 0; i < pins.size(); ++i)
        out += (i ? "," : "") + refText(pins[i]);
    return out;
}

CardImage CardImage::fromJson(const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw ImageError(std::string("not JSON: ") + e.what());
    }
    if (!doc.is_object())
        throw ImageError("the image is no JSON object");
    CardImage image;
    named("format", [&] {
        // The format is checked before other fields, so a document of another layout fails here
        // and not on some missing key.
        if (doc.at("format").get<std::string>() != kFormat)
            throw std::invalid_argument(std::string("expected \"") + kFormat + "\"");
    });
    named("header", [&] {
        image.profile = get<std::string>(doc, "profile", "iso");
        image.label = get<std::string>(doc, "label", "");
        image.atr = fromHex(doc.at("atr").get<std::string>());
        // An ATR has at least the initial character TS and the format byte T0, and ISO 7816-3
        // limits it to 33 characters in all.
        if (image.atr.size() < 2 || image.atr.size() > 33)
            throw std::invalid_argument("an ATR has 2 to 33 bytes");
    });
    named("protocols", [&] {
        // Leaving here keeps the default of CardImage, which is T=0 alone.
        if (!doc.contains("protocols"))
            return;
        // Without this the default T=0 would stay in front of the listed protocols, and ["T=1"]
        // would give both.
        image.protocols.clear();
        for (const auto& p : doc.at("protocols")) {
            std::string name = p.get<std::string>();
            if (name == "T=0")
                image.protocols.push_back(Protocol::T0);
            else if (name == "T=1")
                image.protocols.push_back(Protocol::T1);
            else
                throw std::invalid_argument("protocols are \"T=0\" and \"T=1\"");
        }
        if (image.protocols.empty())
            throw std::invalid_argument("no protocol");
    });
    // Names and values are only collected here. Whether a behaviour name exists or its value fits
    // is decided by IsoBehaviour::set.
    named("behaviour", [&] { image.behaviour = settings(doc.value("behaviour", json())); });
    named("options", [&] { image.options = settings(doc.value("options", json())); });
    const json files = doc.value("files", json::array());
    // The order of the array is kept because the FileSystem constructor needs parents before their
    // children.
    for (std::size_t i = 0; i < files.size(); ++i)
        image.files.push_back(named("files[" + std::to_string(i) + "]", [&] { return parseFile(files[i]); }));
    const json pins = doc.value("pins", json::array());
    for (std::size_t i = 0; i < pins.size(); ++i)
        image.pins.push_back(named("pins[" + std::to_string(i) + "]", [&] { return parsePin(pins[i]); }));
    const json keys = doc.value("keys", json::array());
    for (std::size_t i = 0; i < keys.size(); ++i)
        image.keys.push_back(named("keys[" + std::to_string(i) + "]", [&] { return parseKey(keys[i]); }));
    return image;
}

CardImage CardImage::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ImageError("cannot open card image " + path);
    std::stringstream text;
    // An empty file leaves the text empty, and fromJson then reports it as not being JSON.
    text << in.rdbuf();
    if (in.bad())
        throw ImageError("cannot read card image " + path);
    return fromJson(text.str());
}

std::string CardImage::toJson() const {
    json doc;
    doc["format"] = kFormat;
    doc["profile"] = profile;
    doc["label"] = label;
    doc["atr"] = toHex(atr);
    json protos = json::array();
    for (Protocol p : protocols)
        protos.push_back(p == Protocol::T0 ? "T=0" : "T=1");
    doc["protocols"] = protos;
    doc["behaviour"] = behaviour;
    doc["options"] = options;
    doc["files"] = json::array();
    for (const FileSpec& f : files) {
        json e;
        e["path"] = pathText(f.path);
        e["type"] = f.isDf ? "df" : "ef";
        // Absent optional fields are left out and not written as null, because parseFile tests for
        // the key and would throw on a null value.
        if (!f.aid.empty())
            e["aid"] = toHex(f.aid);
        if (f.sfi)
            e["sfi"] = *f.sfi;
        e["read"] = f.read.str();
        e["update"] = f.update.str();
        if (!f.isDf) {
            // For a parsed image the data already includes its zero padding, so size and data
            // agree when the file is read back.
            e["size"] = f.size;
            e["data"] = toHex(f.data);
        }
        doc["files"].push_back(e);
    }
    doc["pins"] = json::array();
    for (const PinSpec& p : pins) {
        json e{{"ref", refText(p.ref)},     {"label", p.label},
               {"value", p.value},          {"encoding", encodingText(p.encoding)},
               {"pad", refText(p.pad)},     {"stored_length", p.storedLength},
               {"min_length", p.minLength}, {"max_length", p.maxLength},
               {"max_tries", p.maxTries},   {"tries_left", p.triesLeft}};
        // Left out when there is none, since parsePin takes the presence of the key as the sign
        // that an unblocking PIN exists.
        if (p.puk)
            e["puk"] = refText(*p.puk);
        doc["pins"].push_back(e);
    }
    doc["keys"] = json::array();
    for (const KeySpec& k : keys) {
        json refs = json::array();
        for (std::uint8_t r : k.pins)
            refs.push_back(refText(r));
        doc["keys"].push_back(json{{"ref", refText(k.ref)},
                                   {"algorithm", k.algorithm},
                                   {"pkcs8", toHex(k.privateKey)},
                                   {"pins", refs},
                                   {"attributes", k.attributes}});
    }
    // dump throws a json exception, not an ImageError, if a string such as a label is not valid
    // UTF-8.
    return doc.dump(1);
}

}  // namespace cardsim
