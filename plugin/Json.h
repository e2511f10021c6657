// cJSON with ownership, and the limits every service answer is read under.
#ifndef JURN_PLUGIN_JSON_H
#define JURN_PLUGIN_JSON_H

#include <cjson/cJSON.h>

#include <memory>
#include <optional>
#include <string>

namespace jurn_plugin {

struct JsonDeleter {
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// No answer of the services comes near these: a bigger or deeper one is refused unread.
const size_t MAX_ANSWER_BYTES = 1024 * 1024;
const int MAX_ANSWER_DEPTH = 16;

// A service's answer as JSON, with its texts read back whole: cJSON ends a text at an escaped NUL
// (\u0000), which would make "OK\u0000..." read as "OK" and cut an attribute's value.
class ParsedAnswer {
public:
    // No value when the text is not one JSON value (trailing bytes included), is not UTF-8 text
    // (IsJsonText), is longer than MAX_ANSWER_BYTES or nests arrays and objects deeper than
    // MAX_ANSWER_DEPTH.
    explicit ParsedAnswer(const std::string& body);

    explicit operator bool() const { return m_json != nullptr; }
    const cJSON* get() const { return m_json.get(); }

    // A string value or a member's name of this answer, with its NULs.
    std::string Text(const char* parsed) const;
    // The text of the member with exactly this name (case included), when it is a string.
    std::optional<std::string> StringMember(const cJSON* object, const char* name) const;

private:
    JsonPtr m_json;
    // The byte that stood for each escaped NUL while cJSON parsed; 0 when there was none.
    char m_nulMark = 0;
};

// The value printed without formatting.
std::string PrintCompact(const cJSON& json);

// True when the bytes are UTF-8 text without a NUL: what a request's JSON text carries as it stands
// (cJSON checks neither: other bytes would make the request no JSON, a NUL would end the text).
bool IsJsonText(const std::string& bytes);

// A new object, or a member added to one; std::bad_alloc when cJSON runs out of memory.
JsonPtr NewObject();
cJSON& AddString(cJSON& object, const char* name, const std::string& value);
cJSON& AddObject(cJSON& object, const char* name);

}  // namespace jurn_plugin

#endif
