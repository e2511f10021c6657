/*
 * Shows the PIN-pad prompt by spawning a helper program and keeping a thread waiting on it. open()
 * clears the close request and starts run(), which picks the texts, spawns the helper with a pipe
 * as its standard input and stays until it has exited. close() closes the pipe, sends SIGTERM and
 * joins the thread. The mutex covers the process id, the pipe's write end and the spawn itself, so
 * a close comes either before the spawn and prevents it, or after it and ends the helper.
 */
#include "pinpad_window.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "log.h"

extern char** environ;

namespace mdrv {
namespace {

struct WindowTexts {
    const char* title;
    const char* instruction;
    const char* content;
    const char* instructionAfterCancel;
    const char* contentAfterCancel;
};

WindowTexts textsFor(Language language) {
    switch (language) {
    case Language::English:
        return {"External PIN pad entry", "Enter your PIN code on the PIN pad",
                "Confirm your PIN with the OK button on the external PIN pad.", "Press cancel on the PIN pad",
                "To cancel the operation, press the Cancel button on the PIN pad."};
    case Language::French:
        return {"Clavier PIN externe", "Inserez votre code PIN sur le clavier PIN",
                "Confirmez votre code PIN avec le bouton OK du clavier PIN externe.",
                "Appuyez sur Annuler sur le clavier PIN",
                "Pour annuler l'op\xC3\xA9ration, appuyez sur Annuler sur le clavier PIN."};
    case Language::Portuguese:
        break;
    }
    // Portuguese and values without a case of their own end here. A hex escape takes in each hex
    // digit that follows it, so the literal is split before "digo", whose d would otherwise become
    // part of the escape.
    return {"PIN pad externo",
            "Insira o seu c\xC3\xB3"
            "digo PIN no PIN pad",
            "Insira o seu PIN e confirme no bot\xC3\xA3o OK do seu PIN pad externo.", "Pressione cancelar no PIN pad",
            "Para cancelar a opera\xC3\xA7\xC3\xA3o, pressione o bot\xC3\xA3o Cancel no PIN pad."};
}

}  // namespace

std::string pinPadHelperPath() {
    // dladdr finds the module that holds this function's own address, so the folder is the
    // library's and not the host program's: /usr/lib/a.so gives /usr/lib/jurn-mdrv-pinpad.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&pinPadHelperPath), &info) == 0 || !info.dli_fname)
        return "";
    std::string library = info.dli_fname;
    const auto slash = library.rfind('/');
    return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/jurn-mdrv-pinpad";
}

void PinPadWindow::open() {
    closeRequested_ = false;
    // Assigning to a thread that is still joinable terminates the process, so close() must come
    // between two calls of open().
    thread_ = std::thread([this] { run(); });
}

void PinPadWindow::run() {
    const WindowTexts texts = textsFor(getLanguage());
    logTrace(LOG_INFO, "PinPadWindow", "PIN pad window: %s", texts.title);
    const std::string program = pinPadHelperPath();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closeRequested_)
            return;
        int fds[2];
        // Without O_CLOEXEC the helper would inherit the write end too, and its own copy would
        // keep its input from ever ending.
        if (pipe2(fds, O_CLOEXEC) != 0) {
            logTrace(LOG_ERROR, "PinPadWindow", "Cannot open the window: pipe errno=%d", errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        std::vector<std::string> args = {program,
                                         texts.title,
                                         texts.instruction,
                                         texts.content,
                                         texts.instructionAfterCancel,
                                         texts.contentAfterCancel};
        // argv points into the strings of args, so args must stay unchanged until the spawn
        // returns.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[0]);
        if (rc != 0) {
            ::close(fds[1]);
            logTrace(LOG_ERROR, "PinPadWindow", "Cannot start %s: error %d", program.c_str(), rc);
            return;
        }
        helper_ = pid;
        toHelper_ = fds[1];
        logTrace(LOG_INFO, "PinPadWindow", "PIN pad window shown [%d]", static_cast<int>(pid));
    }
    // Wait for the helper's end without reaping it, so that close() never signals a process id
    // that was handed out again; then forget and reap it.
    const pid_t pid = helper_;
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the lock lets a close() that is just signalling finish first; later ones see -1
        // and send nothing.
        helper_ = -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    logTrace(LOG_INFO, "PinPadWindow", "PIN pad window closed [%d]", static_cast<int>(pid));
}

void PinPadWindow::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closeRequested_ = true;
        if (toHelper_ >= 0) {
            ::close(toHelper_);
            toHelper_ = -1;
        }
        if (helper_ > 0)
            kill(helper_, SIGTERM);  // not yet reaped: the window's thread waits for it
    }
    // Joined after the lock is released, because run() needs the mutex to clear helper_ before it
    // can end.
    if (thread_.joinable())
        thread_.join();
}

}  // namespace mdrv
