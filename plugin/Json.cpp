#include "Json.h"

#include "PluginLog.h"

#include <algorithm>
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

const char ESCAPED_NUL[] = "\\u0000";
const size_t ESCAPED_NUL_LENGTH = sizeof ESCAPED_NUL - 1;

// A byte that no UTF-8 text holds. cJSON copies a text's bytes as they stand and writes its escapes
// as UTF-8, so in an answer that is UTF-8 it can stand for each escaped NUL while cJSON parses.
const char NUL_MARK = '\xFF';

// The text with each escaped NUL inside a JSON text replaced by the mark (an escaped backslash
// followed by "u0000" is no such escape).
std::string WithNulsMarked(const std::string& text, char mark) {
    std::string marked;
    marked.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (inString && c == '\\') {
            if (text.compare(i, ESCAPED_NUL_LENGTH, ESCAPED_NUL) == 0) {
                marked += mark;
                i += ESCAPED_NUL_LENGTH - 1;
                continue;
            }
            marked += c;
            if (++i < text.size())
                marked += text[i];
            continue;
        }
        if (c == '"')
            inString = !inString;
        marked += c;
    }
    return marked;
}

JsonPtr ParseOneValue(const std::string& text) {
    const char* end = nullptr;
    JsonPtr json(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, false));
    if (!json)
        return nullptr;
    // One value and blanks only: bytes after it (a NUL among them) make the answer unusable.
    size_t rest = static_cast<size_t>(end - text.data());
    while (rest < text.size() && IsJsonBlank(text[rest]))
        rest++;
    if (rest != text.size())
        return nullptr;
    return json;
}

}  // namespace

ParsedAnswer::ParsedAnswer(const std::string& body) {
    if (body.size() > MAX_ANSWER_BYTES) {
        PLUGIN_LOG(ERROR, "Answer of %zu bytes refused: more than %zu bytes", body.size(), MAX_ANSWER_BYTES);
        return;
    }
    if (!NestingWithin(body, MAX_ANSWER_DEPTH)) {
        PLUGIN_LOG(ERROR, "Answer refused: JSON nested deeper than %d levels", MAX_ANSWER_DEPTH);
        return;
    }
    // JSON is UTF-8 text, and cJSON passes on whatever bytes a text holds: an answer with other
    // bytes (or a raw NUL) anywhere is no answer of the service's, not only in the members read.
    if (!IsJsonText(body)) {
        PLUGIN_LOG(ERROR, "Answer refused: it is not UTF-8 text");
        return;
    }
    if (body.find(ESCAPED_NUL) == std::string::npos) {
        m_json = ParseOneValue(body);
        return;
    }
    m_nulMark = NUL_MARK;
    m_json = ParseOneValue(WithNulsMarked(body, m_nulMark));
}

std::string ParsedAnswer::Text(const char* parsed) const {
    std::string text = parsed != nullptr ? parsed : "";
    if (m_nulMark != 0)
        std::replace(text.begin(), text.end(), m_nulMark, '\0');
    return text;
}

std::optional<std::string> ParsedAnswer::StringMember(const cJSON* object, const char* name) const {
    if (!cJSON_IsObject(object))
        return std::nullopt;
    const cJSON* member = cJSON_GetObjectItemCaseSensitive(object, name);
    if (!cJSON_IsString(member) || member->valuestring == nullptr)
        return std::nullopt;
    return Text(member->valuestring);
}

bool IsJsonText(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            i++;
            continue;
        }
        // The sequence's length, and the range of its second byte that keeps it the shortest form,
        // below the surrogates and within U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (size_t k = 1; k < length; k++) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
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

}  // namespace jurn_plugin
