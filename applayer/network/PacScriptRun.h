#pragma once
// A PAC file's script, run in a process of its own: the script engine keeps global state, is not
// thread-safe and cannot be stopped from outside once a script loops, so each script runs in the
// program jurn-pac-evaluator beside this library, which is killed when it overruns its time. Many
// scripts run at once, each in its own process, and none waits for another.
#include <chrono>
#include <cstddef>
#include <string>

namespace Velna {

// How long a script may take for one answer, from the start of its process to its answer.
constexpr int kPacScriptSeconds = 5;
// How long a script that ran out of time for a host is not run again for that host: the same text
// asked for the same host gives OutOfTime at once.
constexpr std::chrono::seconds kPacOverrunRemembered(60);
constexpr const char* kPacEvaluatorProgramName = "jurn-pac-evaluator";
// The longest reply the evaluator may give (its answer with what the engine said): a longer one is
// no answer.
constexpr size_t kPacMaxReplyBytes = 1024 * 1024;

struct PacScriptRun {
    enum Outcome {
        Answered,    // the script returned (answer holds what it returned, as text)
        Failed,      // it would not load, threw, or has no FindProxyForURL
        OutOfTime,   // it ran past kPacScriptSeconds and was stopped
        TooLong,     // its reply ran past kPacMaxReplyBytes and was cut off
        NotStarted,  // the evaluator program is missing or could not be started
    };
    Outcome outcome = NotStarted;
    // UTF-8, each character as the script wrote it; a NUL it holds is kept (a character of the
    // answer, not its end). A character that no UTF-8 holds (half of a surrogate pair) is U+FFFD.
    std::string answer;
    std::string engineMessages;  // what the engine said about the script, one line each
    // OutOfTime: the same script ran out of time for this host lately in this process, and was not
    // started again.
    bool overranBefore = false;
};

// Runs script's FindProxyForURL(targetUrl, host). Returns within about kPacScriptSeconds. A script
// that ran out of time for a host is not run again for that host by this process for
// kPacOverrunRemembered: the same text asked for the same host gives OutOfTime at once (a changed
// file is a new script); another host's request runs it. The evaluator starts clean: none of the
// process's descriptors but its own three, the default signal mask and dispositions.
PacScriptRun RunPacScript(const std::string& script, const std::string& targetUrl, const std::string& host);

// The evaluator program's full path (beside this library), or empty when it cannot be told.
std::string PacEvaluatorPath();

}  // namespace Velna
