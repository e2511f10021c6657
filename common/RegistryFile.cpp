/*
 * Holds a settings file as a list of lines, each with its text and, for keys and values, the
 * parsed meaning. Parse builds that list, lookups scan it ignoring ASCII case, changes replace,
 * insert or erase single lines, and Serialize joins the texts again, so comments, blank lines and
 * order survive an edit. A line's text and its parsed fields must agree, which is why new lines
 * come from MakeKeyLine and MakeValueLine. Set and CreateKey check nothing: callers must first
 * pass paths and names through IsValidKeyPath and IsValidName, or the result may not parse again.
 */
#include "common/RegistryFile.h"

#include "common/Util.h"

namespace Velna {

namespace {

const char kTextPrefix[] = "sz:";
const char kNumberPrefix[] = "dword:";
const char kByteOrderMark[] = "\xEF\xBB\xBF";
const char kHeader[] = "# JURN settings. [key path] opens a key; name=sz:text or name=dword:number are its values.";

// Bytes from 0x80 up are not control characters, so UTF-8 text passes unescaped. The parameter
// must stay unsigned, or those bytes would compare as negative.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Only A to Z change, whatever the locale, so the bytes of a UTF-8 sequence are compared exactly.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Keeps a text value on one line: a line feed becomes \x0A and a backslash is doubled, so
// UnescapeText can restore the exact bytes.
std::string EscapeText(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (IsControl(c)) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses EscapeText and accepts hex digits of either case. An unknown or cut-off escape fails,
// and `out` then holds only the part read so far.
bool UnescapeText(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (IsControl(static_cast<unsigned char>(in[i])))
            return false;  // control characters are always written escaped
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < in.size() && in[i + 1] == 'x' && HexDigit(in[i + 2]) >= 0 && HexDigit(in[i + 3]) >= 0) {
            // For \x41 this gives 4 * 16 + 1 = 65, the letter A. The loop's own step covers the
            // fourth character.
            out += static_cast<char>(HexDigit(in[i + 2]) * 16 + HexDigit(in[i + 3]));
            i += 3;
        } else {
            return false;
        }
    }
    return true;
}

// Reads a decimal number with an optional minus sign; a plus sign or blank fails. `number` is set
// only on success.
bool ParseNumber(const std::string& text, uint32_t& number) {
    size_t digitsAt = (!text.empty() && text[0] == '-') ? 1 : 0;
    // A lone "-" has no digits. The limit of ten, leading zeros included, keeps the sum below from
    // overflowing.
    if (text.size() == digitsAt || text.size() - digitsAt > 10)
        return false;
    long long magnitude = 0;
    for (size_t i = digitsAt; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    // Both the signed and the unsigned reading of a 32-bit value are accepted.
    if (digitsAt == 1) {
        // One more than the largest positive int32, because -2147483648 is a valid signed value.
        if (magnitude > 2147483648LL)
            return false;
        // The conversion wraps modulo 2^32, so "-1" gives 4294967295, the same value as the
        // unsigned spelling.
        number = static_cast<uint32_t>(-magnitude);
    } else {
        if (magnitude > 4294967295LL)
            return false;
        number = static_cast<uint32_t>(magnitude);
    }
    return true;
}

// What a line says, without the byte-order mark an editor may put at the start of the file and
// without the blanks that indent it.
std::string Content(const std::string& line, bool first) {
    // sizeof counts the terminating zero, so one is taken off to skip just the mark's three bytes.
    size_t at = first && StartsWith(line, kByteOrderMark) ? sizeof kByteOrderMark - 1 : 0;
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : line.substr(at);
}

}  // namespace

RegistryValue RegistryValue::Text(std::string value) {
    RegistryValue v;
    v.type = tRegType::TEXT;
    v.text = std::move(value);
    return v;
}

RegistryValue RegistryValue::Number(uint32_t value) {
    RegistryValue v;
    v.type = tRegType::NUMBER;
    v.number = value;
    return v;
}

// Only the field that belongs to the type is compared; the other carries no meaning.
bool RegistryValue::operator==(const RegistryValue& other) const {
    if (type != other.type)
        return false;
    return type == tRegType::TEXT ? text == other.text : number == other.number;
}

bool RegistryFile::SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// A new file starts with the explanatory header. Parse replaces the whole list, so empty content
// parses to no lines at all, without this header.
RegistryFile::RegistryFile() {
    Line header;
    header.text = kHeader;
    m_lines.push_back(header);
}

// No part of a path may be empty, so a backslash at either end or two in a row is refused. Control
// characters would break the one-line form of a key.
bool RegistryFile::IsValidKeyPath(const std::string& keyPath) {
    if (keyPath.empty() || keyPath.front() == '\\' || keyPath.back() == '\\' ||
        keyPath.find("\\\\") != std::string::npos)
        return false;
    for (unsigned char c : keyPath)
        if (IsControl(c))
            return false;
    return true;
}

// These rules let a name be read back as written: a leading '#' or '[' would turn the line into a
// comment or a key, a leading blank would be stripped, and '=' would end the name early. The empty
// name is valid and gives a line that starts with '='.
bool RegistryFile::IsValidName(const std::string& name) {
    if (!name.empty() && (name[0] == '#' || name[0] == '[' || name[0] == ' ' || name[0] == '\t'))
        return false;
    for (unsigned char c : name)
        if (IsControl(c) || c == '=')
            return false;
    return true;
}

std::string RegistryParseError::Describe() const {
    // Indexed by tFault, so the texts must follow the enumerators' order; the assertion below
    // checks only their number.
    static const char* const kFaults[] = {
        "a value before the first key",
        "neither a key, a value nor a comment",
        "a key line does not end with ']'",
        "invalid key path",
        "the key appears twice",
        "invalid value name",
        "the value appears twice in its key",
        "unknown value type (expected sz: or dword:)",
        "invalid escape or control character in a text value",
        "invalid number",
    };
    static_assert(sizeof kFaults / sizeof kFaults[0] == RegistryParseError::FAULT_COUNT, "a text for every fault");
    return "line " + std::to_string(line) + ": " + kFaults[fault];
}

bool RegistryFile::Parse(const std::string& content, std::string& error) {
    RegistryParseError parseError;
    if (Parse(content, parseError))
        return true;
    error = parseError.Describe();
    return false;
}

// Works on a local list, so a failure leaves the current lines as they were and reports the first
// bad line, counted from 1.
bool RegistryFile::Parse(const std::string& content, RegistryParseError& error) {
    std::vector<Line> lines;
    std::string currentKey;
    size_t start = 0;
    size_t number = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string text = content.substr(start, end - start);
        // For a last line without a line feed this passes the end of the content and stops the
        // loop.
        start = end + 1;
        ++number;
        // CRLF endings are accepted, but Serialize writes plain line feeds.
        while (!text.empty() && text.back() == '\r')
            text.pop_back();

        auto fail = [&](RegistryParseError::tFault fault) {
            error.line = number;
            error.fault = fault;
            return false;
        };
        Line line;
        // Stored before Content strips it, so indentation and a byte-order mark are written back.
        line.text = text;
        text = Content(text, number == 1);
        if (text.empty() || text[0] == '#') {
            line.kind = tLineKind::OTHER;
        } else if (text[0] == '[') {
            // The bracket must be the very last character: even a blank after it fails. "[" alone
            // fails here, "[]" fails as an invalid path.
            if (text.back() != ']')
                return fail(RegistryParseError::KEY_NOT_CLOSED);
            line.kind = tLineKind::KEY;
            line.key = text.substr(1, text.size() - 2);
            if (!IsValidKeyPath(line.key))
                return fail(RegistryParseError::INVALID_KEY_PATH);
            for (const Line& earlier : lines)
                if (earlier.kind == tLineKind::KEY && SameName(earlier.key, line.key))
                    return fail(RegistryParseError::KEY_TWICE);
            currentKey = line.key;
        } else {
            // An empty currentKey means that no key was opened, since a valid path is never empty.
            if (currentKey.empty())
                return fail(RegistryParseError::VALUE_BEFORE_KEY);
            // The first '=' splits the line, so the text may contain more: "a=sz:b=c" is the value
            // "b=c" named "a".
            size_t eq = text.find('=');
            if (eq == std::string::npos)
                return fail(RegistryParseError::NOT_A_LINE);
            line.kind = tLineKind::VALUE;
            line.key = currentKey;
            line.name = text.substr(0, eq);
            if (!IsValidName(line.name))
                return fail(RegistryParseError::INVALID_VALUE_NAME);
            std::string rest = text.substr(eq + 1);
            if (StartsWith(rest, kTextPrefix)) {
                line.value.type = tRegType::TEXT;
                if (!UnescapeText(rest.substr(sizeof kTextPrefix - 1), line.value.text))
                    return fail(RegistryParseError::INVALID_TEXT);
            } else if (StartsWith(rest, kNumberPrefix)) {
                line.value.type = tRegType::NUMBER;
                if (!ParseNumber(rest.substr(sizeof kNumberPrefix - 1), line.value.number))
                    return fail(RegistryParseError::INVALID_NUMBER);
            } else {
                return fail(RegistryParseError::UNKNOWN_TYPE);
            }
            // Two values that differ only in ASCII case would be ambiguous, since the lookups
            // return the first match.
            for (const Line& earlier : lines)
                if (earlier.kind == tLineKind::VALUE && SameName(earlier.key, currentKey) &&
                    SameName(earlier.name, line.name))
                    return fail(RegistryParseError::VALUE_TWICE);
        }
        lines.push_back(std::move(line));
    }
    m_lines = std::move(lines);
    return true;
}

std::string RegistryFile::Serialize() const {
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += '\n';
    }
    return out;
}

size_t RegistryFile::FindKeyLine(const std::string& keyPath) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == tLineKind::KEY && SameName(m_lines[i].key, keyPath))
            return i;
    return std::string::npos;
}

size_t RegistryFile::FindValueLine(const std::string& keyPath, const std::string& name) const {
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == tLineKind::VALUE && SameName(m_lines[i].key, keyPath) && SameName(m_lines[i].name, name))
            return i;
    return std::string::npos;
}

// A key also exists through a deeper one: with only "[A\B\C]" present, "A\B" is found. Requiring a
// backslash right after the prefix keeps "A\B" from matching "A\Bx".
bool RegistryFile::HasKey(const std::string& keyPath) const {
    for (const Line& line : m_lines) {
        if (line.kind != tLineKind::KEY)
            continue;
        if (SameName(line.key, keyPath))
            return true;
        if (line.key.size() > keyPath.size() && line.key[keyPath.size()] == '\\' &&
            SameName(line.key.substr(0, keyPath.size()), keyPath))
            return true;
    }
    return false;
}

// The pointer leads into m_lines, so it must not be used after a change to the file or another
// Parse.
const RegistryValue* RegistryFile::Find(const std::string& keyPath, const std::string& name) const {
    size_t at = FindValueLine(keyPath, name);
    return at == std::string::npos ? nullptr : &m_lines[at].value;
}

RegistryFile::Line RegistryFile::MakeKeyLine(const std::string& keyPath) {
    Line line;
    line.kind = tLineKind::KEY;
    line.key = keyPath;
    line.text = "[" + keyPath + "]";
    return line;
}

RegistryFile::Line RegistryFile::MakeValueLine(const std::string& keyPath, const std::string& name,
                                               const RegistryValue& value) {
    Line line;
    line.kind = tLineKind::VALUE;
    line.key = keyPath;
    line.name = name;
    line.value = value;
    if (value.type == tRegType::TEXT)
        line.text = name + "=" + kTextPrefix + EscapeText(value.text);
    else
        line.text = name + "=" + kNumberPrefix + std::to_string(static_cast<int32_t>(value.number));
    return line;
}

void RegistryFile::CreateKey(const std::string& keyPath) {
    // A second line for the same key would make Parse refuse the file.
    if (FindKeyLine(keyPath) != std::string::npos)
        return;
    m_lines.push_back(MakeKeyLine(keyPath));
}

void RegistryFile::Set(const std::string& keyPath, const std::string& name, const RegistryValue& value) {
    size_t existing = FindValueLine(keyPath, name);
    if (existing != std::string::npos) {
        // The name keeps the spelling it was first written with, as in the registry.
        m_lines[existing] = MakeValueLine(m_lines[existing].key, m_lines[existing].name, value);
        return;
    }
    size_t keyLine = FindKeyLine(keyPath);
    // FindKeyLine needs the key's own line, so a key that HasKey knows only through a deeper one
    // gets a line here.
    if (keyLine == std::string::npos) {
        m_lines.push_back(MakeKeyLine(keyPath));
        keyLine = m_lines.size() - 1;
    }
    // After the key's last value, so that comments placed before the next key stay with it.
    size_t insertAt = keyLine + 1;
    // With a key at 0, a value at 1, a comment at 2 and the next key at 3, insertAt becomes 2,
    // ahead of the comment. A key without values gets its first one directly below its line.
    for (size_t i = keyLine + 1; i < m_lines.size() && m_lines[i].kind != tLineKind::KEY; ++i)
        if (m_lines[i].kind == tLineKind::VALUE)
            insertAt = i + 1;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   MakeValueLine(m_lines[keyLine].key, name, value));
}

// Only the value's line goes. The key line stays, so HasKey still finds a key whose last value was
// removed.
bool RegistryFile::Remove(const std::string& keyPath, const std::string& name) {
    size_t at = FindValueLine(keyPath, name);
    if (at == std::string::npos)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

}  // namespace Velna
