#include "applayer/network/ProxyDiscovery.h"

#include "applayer/network/ConfigAccess.h"
#include "applayer/network/CurlHandle.h"
#include "applayer/network/PacScriptRun.h"
#include "common/Log.h"
#include "common/ProxyServer.h"
#include "common/Util.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>

namespace Velna {

namespace {

// libcurl's own default port for a proxy address that names none.
const unsigned long kCurlDefaultProxyPort = 1080;
const size_t kMaxPacScriptSize = 1024 * 1024;
const long kPacConnectTimeoutSeconds = 10;
const long kPacTimeoutSeconds = 30;

// The first non-empty proxy variable of the environment, in the order libcurl gives them for an
// https address, then for an http one (libcurl ignores an upper-case HTTP_PROXY).
const char* SystemProxyVariable() {
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy"}) {
        const char* text = std::getenv(name);
        if (text && *text)
            return text;
    }
    return nullptr;
}

// Host and port of a proxy variable ("http://[user:password@]host[:port][/]" or "host[:port]").
// Other schemes (socks, https) are not proxies that an HTTP proxy set-up can use.
bool ParseProxyAddress(const char* text, std::wstring& host, unsigned long& port) {
    CurlUrlPtr url(curl_url());
    if (!url ||
        curl_url_set(url.get(), CURLUPART_URL, text, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* hostPart = nullptr;
    char* portPart = nullptr;
    bool ok = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && std::string(scheme) == "http" &&
              curl_url_get(url.get(), CURLUPART_HOST, &hostPart, 0) == CURLUE_OK && *hostPart != '\0';
    if (ok) {
        host = utilStringWiden(hostPart);
        port = kCurlDefaultProxyPort;
        if (curl_url_get(url.get(), CURLUPART_PORT, &portPart, 0) == CURLUE_OK)
            port = std::strtoul(portPart, nullptr, 10);
    }
    curl_free(scheme);
    curl_free(hostPart);
    curl_free(portPart);
    return ok;
}

std::string HostOfUrl(const char* address) {
    CurlUrlPtr url(curl_url());
    char* host = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return std::string();
    std::string result(host);
    curl_free(host);
    return result;
}

size_t AppendLimited(char* data, size_t size, size_t count, void* context) {
    std::string& script = *static_cast<std::string*>(context);
    const size_t length = size * count;
    if (script.size() + length > kMaxPacScriptSize)
        return 0;  // ends the transfer with a write error
    script.append(data, length);
    return length;
}

// Fetches the PAC file directly (a proxy that the PAC file itself chooses cannot carry it); 0 on
// success, else libcurl's error code.
int FetchPacScript(const char* pacUrl, std::string& script) {
    CurlEasyPtr curl = makeCurlEasy();
    if (!curl)
        return CURLE_FAILED_INIT;
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, pacUrl);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, kPacConnectTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, kPacTimeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "QUARN MiddleWare");
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendLimited);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &script);
    return curl_easy_perform(handle);
}

// What the engine said about a script, each message (ended by a NUL) a line of the log. The script's
// own words (what it throws) may be among them: escaped, they can neither break a line nor forge one.
void LogPacEngineMessages(const std::string& messages) {
    size_t begin = 0;
    while (begin < messages.size()) {
        size_t end = messages.find('\0', begin);
        if (end == std::string::npos)
            end = messages.size();
        const std::string message = messages.substr(begin, end - begin);
        if (!message.empty())
            MWLOG(LEV_DEBUG, MOD_APPLAYER, "PAC engine: %s", EscapedForLog(message).c_str());
        begin = end + 1;
    }
}

// The script's answer for targetUrl; false, with the reason logged, when it gave none: a script
// that fails or runs out of time sends the request direct, as browsers do.
bool EvaluatePac(const char* pacUrl, const std::string& script, const char* targetUrl, std::string& answer) {
    const std::string host = HostOfUrl(targetUrl);
    const char* failure = "was not asked";
    std::string why = " (the address names no host)";
    if (!host.empty()) {
        const PacScriptRun run = RunPacScript(script, targetUrl, host);
        LogPacEngineMessages(run.engineMessages);
        switch (run.outcome) {
        case PacScriptRun::Answered:
            answer = run.answer;
            return true;
        case PacScriptRun::Failed:
            failure = "gave no answer";
            why = " (its script failed, or has no FindProxyForURL)";
            break;
        case PacScriptRun::OutOfTime:
            failure = run.overranBefore ? "gives no answer" : "did not answer within the time allowed";
            why = run.overranBefore
                      ? " (its script ran longer than " + std::to_string(kPacScriptSeconds) +
                            " seconds for this host less than a minute ago, and runs again for it only after that "
                            "minute or once the file changes)"
                      : " (its script was stopped after " + std::to_string(kPacScriptSeconds) + " seconds)";
            break;
        case PacScriptRun::TooLong:
            failure = "gave too long an answer";
            why = " (its reply passed " + std::to_string(kPacMaxReplyBytes) + " bytes)";
            break;
        case PacScriptRun::NotStarted:
            failure = "could not be asked";
            why = " (the program " + PacEvaluatorPath() + " is missing or cannot be started)";
            break;
        }
    }
    MWLOG(LEV_ERROR, MOD_APPLAYER, "The PAC file %s %s for %s%s: the request goes direct", pacUrl, failure, targetUrl,
          why.c_str());
    return false;
}

// The white space of an answer: the ASCII kinds alone, whatever the process's locale, so that every
// program reads one answer alike.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r'; }

// The text without the white space of any kind around it (spaces, tabs, line ends): a script's
// answer is often written with some.
std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The host and port of "host:port" or "[IPv6 address]:port" (the host without brackets); port 0
// when none follows, or when it is not a decimal number of 1 to 65535. An address with more than
// one colon and no brackets is an IPv6 host without a port.
void SplitProxyAddress(const std::wstring& text, std::wstring& host, long& port) {
    host.clear();
    port = 0;
    size_t portAt = std::wstring::npos;
    if (!text.empty() && text[0] == L'[') {
        const size_t close = text.find(L']');
        if (close == std::wstring::npos) {
            host = text;
            return;
        }
        host = Trimmed(text.substr(1, close - 1));
        const auto colon = std::find_if_not(text.begin() + close + 1, text.end(), IsSpace);
        if (colon != text.end() && *colon == L':')
            portAt = colon - text.begin() + 1;
    } else {
        const size_t colon = text.find(L':');
        // An IPv6 address without brackets has no room for a port.
        const bool oneColon = colon != std::wstring::npos && text.find(L':', colon + 1) == std::wstring::npos;
        host = Trimmed(oneColon ? text.substr(0, colon) : text);
        if (oneColon)
            portAt = colon + 1;
    }
    if (portAt == std::wstring::npos)
        return;
    const std::wstring digits = Trimmed(text.substr(portAt));
    // Digits alone: wcstol would also take a sign or white space before them.
    if (digits.empty() || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
        return;
    // The port is its value ("003128" is 3128): only the digits after the leading zeros say
    // whether it is too long to be one.
    const std::wstring value = digits.substr(std::min(digits.find_first_not_of(L'0'), digits.size()));
    if (value.size() > 5)
        return;
    const long number = value.empty() ? 0 : std::wcstol(value.c_str(), nullptr, 10);
    if (IsProxyPort(number))
        port = number;
}

// A proxy's host as an address can hold it: a name of ASCII letters, digits, hyphens, dots and
// underscores, or an IPv6 address (hexadecimal digits, colons, dots, and a zone after "%"). Any
// other character (a space, a control character, one beyond ASCII, "@" or "/", which an address
// reads as a user name or a path) makes it no host.
bool IsHostName(const std::wstring& host) {
    const bool ipv6 = host.find(L':') != std::wstring::npos;
    bool zone = false;
    for (const wchar_t c : host) {
        const bool alphanumeric = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        const bool allowed =
            alphanumeric || c == L'.' ||
            (ipv6 ? c == L':' || (c == L'%' && !zone) || (zone && (c == L'-' || c == L'_')) : c == L'-' || c == L'_');
        if (!allowed)
            return false;
        zone = zone || c == L'%';
    }
    return true;
}

// Keywords are ASCII and compared in ASCII case only: the locale's case rules would make other
// letters ("\u017F", a long s) stand for "S" in one program and not in another.
bool SameKeyword(const std::wstring& word, const wchar_t* keyword) {
    if (word.size() != std::wcslen(keyword))
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const wchar_t c = word[i] >= L'a' && word[i] <= L'z' ? word[i] - L'a' + L'A' : word[i];
        if (c != keyword[i])
            return false;
    }
    return true;
}

// The first entry of a PAC answer that is not empty: a script's list ("PROXY a:1; SOCKS b:2; DIRECT")
// is an order of fallbacks, and the first is the one it wants used. Empty entries (";PROXY a:1")
// name nothing and are passed over, as browsers do; an answer of none names nothing: direct.
std::wstring FirstNonEmptyEntry(const std::wstring& answer) {
    size_t begin = 0;
    for (;;) {
        const size_t end = answer.find(L';', begin);
        const std::wstring entry = Trimmed(answer.substr(begin, end == std::wstring::npos ? end : end - begin));
        if (!entry.empty() || end == std::wstring::npos)
            return entry;
        begin = end + 1;
    }
}

PacAnswer FirstEntry(const std::wstring& answer) {
    PacAnswer result;
    const std::wstring entry = FirstNonEmptyEntry(answer);
    result.entry = utilStringNarrow(entry);
    if (entry.empty())
        return result;
    const size_t space = std::find_if(entry.begin(), entry.end(), IsSpace) - entry.begin();
    const std::wstring keyword = entry.substr(0, space);
    const std::wstring address = Trimmed(entry.substr(space));
    struct Keyword {
        const wchar_t* word;
        PacAnswer::Scheme scheme;
    };
    static const Keyword kProxyKeywords[] = {
        {L"PROXY", PacAnswer::Http},   {L"HTTP", PacAnswer::Http},     {L"HTTPS", PacAnswer::Https},
        {L"SOCKS", PacAnswer::Socks4}, {L"SOCKS4", PacAnswer::Socks4}, {L"SOCKS5", PacAnswer::Socks5},
    };
    if (SameKeyword(keyword, L"DIRECT"))
        return result;
    result.kind = PacAnswer::Unknown;
    for (const Keyword& known : kProxyKeywords) {
        if (SameKeyword(keyword, known.word)) {
            result.kind = PacAnswer::Proxy;
            result.scheme = known.scheme;
        }
    }
    if (result.kind != PacAnswer::Proxy)
        return result;
    std::wstring host;
    SplitProxyAddress(address, host, result.port);
    if (IsHostName(host))
        result.host = utilStringNarrow(host);
    else
        result.hostIsNoName = true;
    return result;
}

// The answer as wide text, a NUL it holds kept: a character of the entry, not its end.
std::wstring WideAnswer(const std::string& answer) {
    std::wstring wide;
    for (size_t begin = 0;;) {
        const size_t nul = answer.find('\0', begin);
        wide += utilStringWiden(answer.substr(begin, nul == std::string::npos ? nul : nul - begin));
        if (nul == std::string::npos)
            return wide;
        wide += L'\0';
        begin = nul + 1;
    }
}

}  // namespace

void getProxySystemWide(const std::wstring& defaultHost, long defaultPort, const std::wstring& defaultPacUrl,
                        std::wstring* host, unsigned long* port, std::wstring* pacUrl) {
    if (host)
        *host = defaultHost;
    if (port)
        *port = static_cast<unsigned long>(defaultPort);
    if (pacUrl)
        *pacUrl = defaultPacUrl;

    APL_Config useSystem(CConfig::VELNA_CONFIG_PARAM_PROXY_USE_SYSTEM);
    if (useSystem.getLong() != 1) {
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "getProxySystemWide(): Skipping because config flag is OFF");
        return;
    }
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "getProxySystemWide() was called for %s", pacUrl ? "pacfile" : "host/port");
    if (!host && !port)
        return;
    const char* variable = SystemProxyVariable();
    std::wstring foundHost;
    unsigned long foundPort = 0;
    if (variable == nullptr || !ParseProxyAddress(variable, foundHost, foundPort))
        return;
    if (host)
        *host = foundHost;
    if (port)
        *port = foundPort;
}

bool FindPacProxy(const char* pacUrl, const char* targetUrl, PacAnswer& found) {
    found = PacAnswer();
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "The PAC file %s is asked for the proxy of %s", pacUrl ? pacUrl : "",
          targetUrl ? targetUrl : "");
    if (pacUrl == nullptr || targetUrl == nullptr || *pacUrl == '\0') {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "No PAC file, or no address to ask it for, was given: no proxy is named");
        return false;
    }

    // As browsers do, a PAC file that cannot be used names no proxy: the requests go direct.
    std::string script;
    std::string answer;
    const int error = FetchPacScript(pacUrl, script);
    if (error != 0) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The PAC file %s could not be loaded (%s): the request for %s goes direct",
              pacUrl, curl_easy_strerror(static_cast<CURLcode>(error)), targetUrl);
        return false;
    }
    if (!EvaluatePac(pacUrl, script, targetUrl, answer))
        return false;

    // The engine writes a script's undefined or null as these words: the script gave no answer.
    if (answer == "undefined" || answer == "null")
        answer.clear();
    found = FirstEntry(WideAnswer(answer));
    // A proxy that no request can use is still a proxy: nothing may go direct behind it.
    const char* fault = found.kind == PacAnswer::Unknown ? "a kind of proxy that no request can use"
                        : found.kind != PacAnswer::Proxy ? nullptr
                        : found.hostIsNoName             ? "a proxy whose host is no host name"
                        : found.host.empty()             ? "a proxy without a host"
                        : found.port == 0                ? "a proxy without a usable port"
                                                         : nullptr;
    if (fault != nullptr)
        MWLOG(LEV_ERROR, MOD_APPLAYER, "The PAC file (%s) names %s for %s: \"%s\" (its answer: \"%s\")", pacUrl, fault,
              targetUrl, EscapedForLog(found.entry).c_str(), EscapedForLog(answer).c_str());
    return true;
}

bool GetProxyFromPac(const char* pacUrl, const char* targetUrl, std::string* host, std::string* port) {
    if (host)
        host->clear();
    if (port)
        port->clear();
    PacAnswer found;
    if (!FindPacProxy(pacUrl, targetUrl, found))
        return false;
    if (found.kind != PacAnswer::Proxy || found.host.empty())
        return true;
    if (host)
        *host = found.host;
    if (port && found.port != 0)
        *port = std::to_string(found.port);
    return true;
}

}  // namespace Velna
