#pragma once
// A settings store file (its format is described in RegistryStore.h), parsed into lines and
// written back with every comment and blank line kept.
#include <cstdint>
#include <string>
#include <vector>

namespace Velna {

enum class tRegType { TEXT, NUMBER };

struct RegistryValue {
    tRegType type = tRegType::TEXT;
    std::string text;     // UTF-8, for TEXT
    uint32_t number = 0;  // for NUMBER

    static RegistryValue Text(std::string value);
    static RegistryValue Number(uint32_t value);
    bool operator==(const RegistryValue& other) const;
};

// What makes a store file unreadable, and where: the first faulty line (counted from 1).
struct RegistryParseError {
    enum tFault {
        VALUE_BEFORE_KEY,
        NOT_A_LINE,  // neither a key, a value nor a comment
        KEY_NOT_CLOSED,
        INVALID_KEY_PATH,
        KEY_TWICE,
        INVALID_VALUE_NAME,
        VALUE_TWICE,
        UNKNOWN_TYPE,
        INVALID_TEXT,
        INVALID_NUMBER,
        FAULT_COUNT  // not a fault: how many there are (each one has its text)
    };
    size_t line = 0;
    tFault fault = NOT_A_LINE;

    // "line 3: the key appears twice"
    std::string Describe() const;
};

class RegistryFile {
public:
    // A new, empty store file (it only holds the explanatory comment on top).
    RegistryFile();

    // Parses a store file; on a syntax error returns false and tells the first faulty line.
    bool Parse(const std::string& content, RegistryParseError& error);
    bool Parse(const std::string& content, std::string& error);
    std::string Serialize() const;

    // True when the key exists, also implicitly as the parent of an existing key.
    bool HasKey(const std::string& keyPath) const;
    const RegistryValue* Find(const std::string& keyPath, const std::string& name) const;

    // How key paths and value names are matched: without regard to ASCII letter case, as in the
    // registry. Every reader of the settings compares names this way.
    static bool SameName(const std::string& a, const std::string& b);

    // Names that the file format cannot hold are refused (the callers check before changing).
    static bool IsValidKeyPath(const std::string& keyPath);
    static bool IsValidName(const std::string& name);

    void CreateKey(const std::string& keyPath);
    // Creates the key when it is missing.
    void Set(const std::string& keyPath, const std::string& name, const RegistryValue& value);
    // False when the value does not exist.
    bool Remove(const std::string& keyPath, const std::string& name);

private:
    enum class tLineKind { OTHER, KEY, VALUE };
    struct Line {
        tLineKind kind = tLineKind::OTHER;
        std::string text;  // the line as written in the file
        std::string key;   // KEY: the key path; VALUE: the key path it belongs to
        std::string name;  // VALUE
        RegistryValue value;
    };

    size_t FindKeyLine(const std::string& keyPath) const;
    size_t FindValueLine(const std::string& keyPath, const std::string& name) const;
    static Line MakeKeyLine(const std::string& keyPath);
    static Line MakeValueLine(const std::string& keyPath, const std::string& name, const RegistryValue& value);

    std::vector<Line> m_lines;
};

}  // namespace Velna
