/*
 * Turns the bodies of the services' answers into plain structs and strings. Each reader parses its
 * body into a ParsedAnswer that lives for that call alone, copies out what it needs and shows a
 * bad answer through empty members, an empty string or an unset usable flag. The status text is
 * passed on unjudged, so the caller decides what counts as success. The readers share no state and
 * can run in any order.
 */
#include "ServiceAnswers.h"

#include "Json.h"
#include "PluginLog.h"

#include <cmath>
#include <cstdio>

namespace jurn_plugin {

namespace {

// A member that is missing or no string leaves no log line. The value goes out through c_str(), so
// one holding a NUL shows only up to it.
void LogMember(const char* format, const std::optional<std::string>& value) {
    if (value)
        PLUGIN_LOG(DEBUG, format, value->c_str());
}

// The decimal text of the number's integer part, without the range limit of an int.
std::string IntegerText(double value) {
    double integer = std::trunc(value);
    if (integer == 0)
        integer = 0;  // no "-0"
    // The largest double has 309 digits, so with a sign and the ending NUL it still fits. 12.9
    // gives "12", and -0.5 truncates to -0, which the step above turns into "0".
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", integer);
    return text;
}

}  // namespace

CertificateActivationResponse ReadActivationAnswer(const std::string& body) {
    CertificateActivationResponse answer;
    const ParsedAnswer parsed(body);
    if (!parsed) {
        PLUGIN_LOG(ERROR, "Failed to parse JSON for CertificateActivationResponse!");
        return answer;
    }
    answer.status = parsed.StringMember(parsed.get(), "status");
    answer.challenge = parsed.StringMember(parsed.get(), "challenge");
    answer.uuid = parsed.StringMember(parsed.get(), "uuid");
    LogMember("CertificateActivationResponse->status: %s", answer.status);
    LogMember("CertificateActivationResponse->challenge: %s", answer.challenge);
    LogMember("CertificateActivationResponse->uuid: %s", answer.uuid);
    return answer;
}

ValidateResponse ReadValidateAnswer(const std::string& body) {
    ValidateResponse answer;
    const ParsedAnswer parsed(body);
    if (!parsed) {
        PLUGIN_LOG(ERROR, "Failed to parse JSON for ValidateRequest!");
        return answer;
    }
    answer.status = parsed.StringMember(parsed.get(), "status");
    LogMember("ValidateResponse->status: %s", answer.status);
    return answer;
}

// Passes the bytes 0x21 to 0x7E, which shuts out space, CR, LF and DEL as well as UTF-8 beyond
// ASCII. An empty text passes too.
bool FitsInHeaderLine(const std::string& text) {
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F)
            return false;
    }
    return true;
}

std::string ReadAccessToken(const std::string& body) {
    const ParsedAnswer parsed(body);
    if (!parsed) {
        PLUGIN_LOG(ERROR, "Failed to parse JSON - token!");
        return std::string();
    }
    const std::optional<std::string> token = parsed.StringMember(parsed.get(), "access_token");
    if (!token) {
        PLUGIN_LOG(ERROR, "Failed to parse JSON - access_token not found or has bad type");
        return std::string();
    }
    if (!FitsInHeaderLine(*token)) {
        PLUGIN_LOG(ERROR, "access_token refused: characters that do not belong in a header line");
        return std::string();
    }
    return *token;
}

CardHolderHOXANServiceResponse ReadAttributesAnswer(const std::string& body) {
    CardHolderHOXANServiceResponse answer;
    const ParsedAnswer parsed(body);
    if (!parsed) {
        PLUGIN_LOG(ERROR, "Failed to parse JSON for CardHolderHOXANServiceResponse!");
        return answer;
    }
    const cJSON* entries =
        cJSON_IsObject(parsed.get()) ? cJSON_GetObjectItemCaseSensitive(parsed.get(), "Entries") : nullptr;
    // A null 'Entries' is a usable answer with no attributes, while a missing one leaves entries
    // as nullptr, fails this test and ends as unusable below.
    if (cJSON_IsNull(entries)) {
        PLUGIN_LOG(ERROR, "CardHolderHOXANServiceResponse: 'Entries' is null, no card holder data");
        answer.usable = true;
        return answer;
    }
    const cJSON* entry = cJSON_IsObject(entries) ? cJSON_GetObjectItemCaseSensitive(entries, "Entry") : nullptr;
    if (!cJSON_IsObject(entry)) {
        PLUGIN_LOG(ERROR,
                   "Failed to parse JSON for CardHolderHOXANServiceResponse: 'Entry' was not found or has "
                   "bad type");
        return answer;
    }
    // Strings are copied whole, numbers lose their fraction and a null becomes an empty value. A
    // boolean, array or object makes the whole answer unusable, and the attributes gathered so far
    // are dropped so that no partial set gets out.
    for (const cJSON* member = entry->child; member != nullptr; member = member->next) {
        std::string value;
        if (cJSON_IsString(member)) {
            value = parsed.Text(member->valuestring);
        } else if (cJSON_IsNumber(member)) {
            value = IntegerText(member->valuedouble);
        } else if (!cJSON_IsNull(member)) {
            PLUGIN_LOG(ERROR, "Failed to parse JSON for CardHolderHOXANServiceResponse: unexpected json object type");
            answer.attributes.clear();
            return answer;
        }
        // A name given twice keeps its first value.
        answer.attributes.emplace(parsed.Text(member->string), std::move(value));
    }
    answer.usable = true;
    return answer;
}

}  // namespace jurn_plugin
