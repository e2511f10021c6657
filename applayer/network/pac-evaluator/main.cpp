// jurn-pac-evaluator: runs one PAC file's script for one address, for the library beside it. It
// reads the target address, its host and the script from descriptor 0 (the first two each ended
// by a zero byte, the script up to the end) and writes to descriptor 1 'A' and the script's answer,
// or 'F' when the script would not load or failed, then a zero byte and what the engine said
// about the script. The answer is printable ASCII: every other character, and the backslash, is
// written as \uXXXX, one UTF-16 unit each, as JavaScript writes them. A script that does not end
// is the caller's to stop; the alarm ends this process too should the caller be gone.
#include "applayer/network/PacScriptRun.h"
#include "applayer/network/pac-evaluator/JsText.h"

#include <pacparser.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string g_engineMessages;

int CollectEngineMessage(const char* format, va_list args) {
    char line[1024];
    const int length = std::vsnprintf(line, sizeof line, format, args);
    if (length <= 0)
        return length;
    // One message may span lines (a script's thrown text): each ends with a NUL instead, so that the
    // caller logs it as one line.
    std::string message(line);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    g_engineMessages += message;
    g_engineMessages += '\0';
    return length;
}

bool ReadAll(int fd, std::string& text) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (got > 0)
            text.append(buffer, static_cast<size_t>(got));
    }
}

void WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t done = ::write(fd, text.data() + written, text.size() - written);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        written += static_cast<size_t>(done);
    }
}

// The engine hands out a string's characters by their low byte alone. The script's
// FindProxyForURL, which the engine calls, is wrapped so that its answer comes out in escapes that
// keep every character whole. Its answer is made a string as the engine would make it ("null" for
// null); a script without the function is left as it is, for the engine to say so.
const char kAnswerInEscapes[] =
    "(function (global) {\n"
    "    var find = global.FindProxyForURL;\n"
    "    if (typeof find != 'function')\n"
    "        return;\n"
    "    global.FindProxyForURL = function (url, host) {\n"
    "        return String(find(url, host)).replace(/[^\\x20-\\x5B\\x5D-\\x7E]/g, function (c) {\n"
    "            return '\\\\u' + (0x10000 + c.charCodeAt(0)).toString(16).substring(1);\n"
    "        });\n"
    "    };\n"
    "})(this);\n";

}  // namespace

int main() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::alarm(Velna::kPacScriptSeconds + 1);
    std::string input;
    if (!ReadAll(0, input))
        return 1;
    const size_t urlEnd = input.find('\0');
    const size_t hostEnd = urlEnd == std::string::npos ? urlEnd : input.find('\0', urlEnd + 1);
    if (hostEnd == std::string::npos)
        return 1;
    // The engine writes the address and the host into a script of its own, between quotes.
    const std::string url = pac_evaluator::QuotableText(input.substr(0, urlEnd));
    const std::string host = pac_evaluator::QuotableText(input.substr(urlEnd + 1, hostEnd - urlEnd - 1));
    const std::string script = pac_evaluator::ScriptForTheEngine(input.substr(hostEnd + 1));

    pacparser_set_error_printer(CollectEngineMessage);
    std::string reply = "F";
    const bool started = pacparser_init() != 0;
    if (started && pacparser_parse_pac_string(script.c_str()) != 0 &&
        pacparser_parse_pac_string(kAnswerInEscapes) != 0) {
        const char* answer = pacparser_find_proxy(url.c_str(), host.c_str());
        if (answer != nullptr)
            reply = std::string("A") + answer;
    }
    reply += '\0';
    reply += g_engineMessages;
    WriteAll(1, reply);
    // The reply is out and nothing the engine would tidy up matters to anyone: the process ends at
    // once, its descriptors 0 and 1 (the one socket) closed with it, which the caller sees as the
    // reply's end and then waits a little for the process's end.
    ::_exit(0);
}
