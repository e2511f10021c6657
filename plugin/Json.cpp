#include "Json.h"

#include "PluginLog.h"

#include <new>

namespace jurn_plugin {

namespace {

// The deepest nesting of arrays and objects in the text, counted outside strings; stops counting
// once past the limit. Unbalanced text is left for the parser to refuse.
bool NestingWithin(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                i++;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            depth--;
        }
    }
    return true;
}

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

JsonPtr ParseAnswer(const std::string& body) {
    if (body.size() > MAX_ANSWER_BYTES) {
        PLUGIN_LOG(ERROR, "Answer of %zu bytes refused: more than %zu bytes", body.size(), MAX_ANSWER_BYTES);
        return nullptr;
    }
    if (!NestingWithin(body, MAX_ANSWER_DEPTH)) {
        PLUGIN_LOG(ERROR, "Answer refused: JSON nested deeper than %d levels", MAX_ANSWER_DEPTH);
        return nullptr;
    }
    const char* end = nullptr;
    JsonPtr json(cJSON_ParseWithLengthOpts(body.data(), body.size(), &end, false));
    if (!json)
        return nullptr;
    // One value and blanks only: bytes after it (a NUL among them) make the answer unusable.
    size_t rest = static_cast<size_t>(end - body.data());
    while (rest < body.size() && IsJsonBlank(body[rest]))
        rest++;
    if (rest != body.size())
        return nullptr;
    return json;
}

std::string PrintCompact(const cJSON& json) {
    std::unique_ptr<char, decltype(&cJSON_free)> text(cJSON_PrintUnformatted(&json), cJSON_free);
    if (!text)
        throw std::bad_alloc();
    return text.get();
}

JsonPtr NewObject() {
    JsonPtr object(cJSON_CreateObject());
    if (!object)
        throw std::bad_alloc();
    return object;
}

cJSON& AddString(cJSON& object, const char* name, const std::string& value) {
    cJSON* member = cJSON_AddStringToObject(&object, name, value.c_str());
    if (member == nullptr)
        throw std::bad_alloc();
    return *member;
}

cJSON& AddObject(cJSON& object, const char* name) {
    cJSON* member = cJSON_AddObjectToObject(&object, name);
    if (member == nullptr)
        throw std::bad_alloc();
    return *member;
}

std::optional<std::string> StringMember(const cJSON* object, const char* name) {
    if (!cJSON_IsObject(object))
        return std::nullopt;
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsString(member) || member->valuestring == nullptr)
        return std::nullopt;
    return std::string(member->valuestring);
}

}  // namespace jurn_plugin
