#pragma once
// A PAC file's script, run in a process of its own: the script engine keeps global state, is not
// thread-safe and cannot be stopped from outside once a script loops, so each script runs in the
// program jurn-pac-evaluator beside this library, which is killed when it overruns its time. Many
// scripts run at once, each in its own process, and none waits for another.
#include <chrono>
#include <string>

namespace Velna {

// How long a script may take for one answer, from the start of its process to its answer.
constexpr int kPacScriptSeconds = 5;
// How long a script that ran out of time is not run again: the same text gives OutOfTime at once.
constexpr std::chrono::seconds kPacOverrunRemembered(60);
constexpr const char* kPacEvaluatorProgramName = "jurn-pac-evaluator";

struct PacScriptRun {
    enum Outcome {
        Answered,    // the script returned (answer holds what it returned, as text)
        Failed,      // it would not load, threw, or has no FindProxyForURL
        OutOfTime,   // it ran past kPacScriptSeconds and was stopped
        NotStarted,  // the evaluator program is missing or could not be started
    };
    Outcome outcome = NotStarted;
    std::string answer;
    std::string engineMessages;  // what the engine said about the script, one line each
    // OutOfTime: the same script ran out of time lately in this process, and was not started again.
    bool overranBefore = false;
};

// Runs script's FindProxyForURL(targetUrl, host). Returns within about kPacScriptSeconds. A script
// that ran out of time is not run again by this process for kPacOverrunRemembered: the same text
// gives OutOfTime at once (a changed file is a new script).
PacScriptRun RunPacScript(const std::string& script, const std::string& targetUrl, const std::string& host);

// The evaluator program's full path (beside this library), or empty when it cannot be told.
std::string PacEvaluatorPath();

}  // namespace Velna
