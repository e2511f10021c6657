/*
 * Finds a bench folder, loads its reader table and drives the bench from it: single readers over
 * their control sockets, the whole card service through an external script. The table is read
 * once, in the constructor, and readers are afterwards known by their position in it.
 * ServiceOutage uses that position to tell the script which reader gets which card, and it keeps a
 * reference to the Bench, so the Bench must outlive it.
 */
#include "control/bench.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace cardsim {

Bench Bench::fromEnvironment() {
    const char* dir = std::getenv("CARDSIM_DIR");
    if (dir && *dir)
        return Bench(dir);
    // A bench's pcscd socket lies in the bench folder.
    const char* socket = std::getenv("PCSCLITE_CSOCK_NAME");
    const std::string path = socket ? socket : "";
    const std::size_t slash = path.rfind('/');
    // A slash at position 0 would leave an empty folder name, so it is refused like a missing one;
    // "/tmp/b/sock" has its last slash at 6 and gives "/tmp/b".
    if (slash == std::string::npos || slash == 0)
        throw std::runtime_error("neither CARDSIM_DIR nor PCSCLITE_CSOCK_NAME names a simulated reader bench");
    return Bench(path.substr(0, slash));
}

Bench::Bench(std::string dir) : dir_(std::move(dir)) {
    std::ifstream in(dir_ + "/readers.tsv");
    if (!in)
        throw std::runtime_error("no readers.tsv in " + dir_ + ": is the bench started?");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        BenchReader r;
        std::string index;
        // The leading index is read and dropped: a reader's number is its position among the
        // accepted lines. The last field runs to the end of the line and fails when empty, so a
        // reader without a control path is refused.
        if (!std::getline(fields, index, '\t') || !std::getline(fields, r.name, '\t') ||
            !std::getline(fields, r.pinpad, '\t') || !std::getline(fields, r.control))
            throw std::runtime_error("bad line in " + dir_ + "/readers.tsv: " + line);
        readers_.push_back(std::move(r));
    }
}

const BenchReader& Bench::reader(const std::string& indexOrName) const {
    // Digits are tried as an index first; with two readers, "7" is out of range and falls through
    // to the name search.
    if (!indexOrName.empty() && indexOrName.find_first_not_of("0123456789") == std::string::npos) {
        const std::size_t i = std::stoul(indexOrName);
        if (i < readers_.size())
            return readers_[i];
    }
    for (const BenchReader& r : readers_)
        if (r.name.find(indexOrName) != std::string::npos)
            return r;
    throw std::runtime_error("no simulated reader '" + indexOrName + "' in " + dir_);
}

void Bench::reset() const {
    for (const BenchReader& r : readers_)
        control(r).request("reset");
}

namespace {

// Runs the bench script (cardsim-bench ACTION DIR ARGUMENTS...) and waits for it. It keeps none of
// the caller's descriptors: the pcscd it starts outlives the caller.
void RunBenchScript(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{CARDSIM_BENCH_SCRIPT};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, hence strerror(failed) below and not errno.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + word;
    if (failed != 0)
        throw std::runtime_error("could not run " + command + ": " + std::strerror(failed));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost " + command + ": " + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command + " failed");
}

}  // namespace

ServiceOutage::ServiceOutage(const Bench& bench) : bench_(bench) {
    RunBenchScript({"stop", bench_.dir()});
    stopped_ = true;
}

ServiceOutage::~ServiceOutage() {
    if (!stopped_)
        return;
    try {
        resume();
    } catch (const std::exception& e) {
        std::cerr << "the bench's pcscd did not come back: " << e.what() << std::endl;
    }
}

void ServiceOutage::resume(const std::vector<Card>& cards) {
    std::vector<std::string> arguments{"resume", bench_.dir()};
    // An unknown reader throws in this loop, while stopped_ is still true, so the destructor still
    // tries to bring the service back.
    for (const Card& card : cards) {
        const auto& readers = bench_.readers();
        const BenchReader& reader = bench_.reader(card.reader);
        arguments.push_back("--card");
        // reader() returns a reference into this same vector, so the pointer difference is its
        // index: the second reader with a.img gives "1=a.img".
        arguments.push_back(std::to_string(&reader - readers.data()) + "=" + card.image);
    }
    stopped_ = false;  // tried once: a failed start is not tried again at the end
    RunBenchScript(arguments);
}

}  // namespace cardsim
