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

// The answer's JSON value; null when the text is not one JSON value (trailing bytes included), is
// longer than MAX_ANSWER_BYTES or nests arrays and objects deeper than MAX_ANSWER_DEPTH.
JsonPtr ParseAnswer(const std::string& body);

// The value printed without formatting.
std::string PrintCompact(const cJSON& json);

// A new object, or a member added to one; std::bad_alloc when cJSON runs out of memory.
JsonPtr NewObject();
cJSON& AddString(cJSON& object, const char* name, const std::string& value);
cJSON& AddObject(cJSON& object, const char* name);

// The text of the member with exactly this name (case included), when it is a string.
std::optional<std::string> StringMember(const cJSON* object, const char* name);

}  // namespace jurn_plugin

#endif
