// cardsim-ctl: drives the simulated readers of a bench from the command line.
#include <winscard.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "control/bench.h"

namespace {

const char kUsage[] =
    "usage: cardsim-ctl [--dir BENCH] readers               the bench's readers\n"
    "       cardsim-ctl pcsc-readers                        the readers as pcscd lists them\n"
    "       cardsim-ctl wait-readers COUNT [MILLISECONDS]   wait until pcscd lists COUNT readers\n"
    "       cardsim-ctl [--dir BENCH] READER REQUEST...     send a request to a reader (index or name part)\n"
    "requests: status | insert IMAGE | reinsert | remove | reset | keypad ENTRY... | keypad clear |\n"
    "          fault MATCH comm-error|lose-answer|remove|answer HEX|delay MS|hold | fault clear | release |\n"
    "          option NAME VALUE | log | log clear | wait-keypad MS | wait-held MS\n"
    "BENCH defaults to $CARDSIM_DIR.\n";

// Asks twice: the first call yields the buffer size, the second fills it. Having no reader is an
// empty list and not an error, checked after both calls since the last reader can go away between
// them. Other failures throw.
std::vector<std::string> listReaders(SCARDCONTEXT context) {
    DWORD size = 0;
    LONG rv = SCardListReaders(context, nullptr, nullptr, &size);
    if (rv == SCARD_E_NO_READERS_AVAILABLE)
        return {};
    if (rv != SCARD_S_SUCCESS)
        throw std::runtime_error(pcsc_stringify_error(rv));
    std::string buffer(size, '\0');
    rv = SCardListReaders(context, nullptr, buffer.data(), &size);
    if (rv == SCARD_E_NO_READERS_AVAILABLE)
        return {};
    if (rv != SCARD_S_SUCCESS)
        throw std::runtime_error(pcsc_stringify_error(rv));
    std::vector<std::string> names;
    // The buffer holds names that each end in a zero byte, with one more zero after the last.
    // "A\0B\0\0" is read at 0 and 2; at 4 stands the closing zero and the loop ends.
    for (std::size_t at = 0; at < buffer.size() && buffer[at];) {
        names.emplace_back(buffer.c_str() + at);
        at += names.back().size() + 1;
    }
    return names;
}

// Waits until pcscd answers and lists at least `count` readers.
int waitReaders(std::size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers both phases, so time spent waiting for pcscd to answer is taken from the
    // time left for the readers.
    const auto deadline = Clock::now() + timeout;
    SCARDCONTEXT context = 0;
    // pcscd creates its socket only after it has loaded the readers of its configuration; until
    // then there is nothing to wait on but the socket itself.
    while (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) {
        if (Clock::now() >= deadline) {
            std::cerr << "cardsim-ctl: pcscd does not answer\n";
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 1;
    try {
        // Lists before looking at the clock, so even a timeout of 0 gets one listing. The loop is
        // left by break, not return, so that the context is released below.
        for (;;) {
            std::vector<std::string> names = listReaders(context);
            if (names.size() >= count) {
                status = 0;
                break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                std::cerr << "cardsim-ctl: pcscd lists " << names.size() << " of " << count << " readers\n";
                break;
            }
            SCARD_READERSTATE pnp{};
            pnp.szReader = "\\\\?PnP?\\Notification";
            // The high half of the state carries the number of readers just listed (2 readers give
            // 0x20000), so that one arriving between the listing and this wait counts as a change.
            // The call's result is not used: whatever ended the wait, the next round lists again
            // and checks the deadline.
            pnp.dwCurrentState = static_cast<DWORD>(names.size()) << 16;
            SCardGetStatusChange(context, static_cast<DWORD>(left.count()), &pnp, 1);
        }
    } catch (const std::exception& e) {
        std::cerr << "cardsim-ctl: " << e.what() << "\n";
    }
    SCardReleaseContext(context);
    return status;
}

// Prints one name a line; an empty list prints nothing and still returns 0. A failure in the
// listing is caught here so that the context is released either way.
int pcscReaders() {
    SCARDCONTEXT context = 0;
    LONG rv = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
    if (rv != SCARD_S_SUCCESS) {
        std::cerr << "cardsim-ctl: " << pcsc_stringify_error(rv) << "\n";
        return 1;
    }
    int status = 0;
    try {
        for (const std::string& name : listReaders(context))
            std::cout << name << "\n";
    } catch (const std::exception& e) {
        std::cerr << "cardsim-ctl: " << e.what() << "\n";
        status = 1;
    }
    SCardReleaseContext(context);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string dir;
    // --dir is recognised as the first argument only and is cut off, so the rest of the parsing
    // finds the command at args[0].
    if (args.size() >= 2 && args[0] == "--dir") {
        dir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return args.empty() ? 2 : 0;
    }
    try {
        // These two commands talk to pcscd alone and come before the Bench is made, so they work
        // without a bench folder.
        if (args[0] == "pcsc-readers" && args.size() == 1)
            return pcscReaders();
        if (args[0] == "wait-readers" && (args.size() == 2 || args.size() == 3))
            return waitReaders(std::stoul(args[1]),
                               std::chrono::milliseconds(args.size() == 3 ? std::stoul(args[2]) : 10000));
        cardsim::Bench bench = dir.empty() ? cardsim::Bench::fromEnvironment() : cardsim::Bench(dir);
        if (args[0] == "readers" && args.size() == 1) {
            for (std::size_t i = 0; i < bench.readers().size(); ++i)
                std::cout << i << "\t" << bench.readers()[i].name << "\t" << bench.readers()[i].pinpad << "\n";
            return 0;
        }
        if (args.size() < 2) {
            std::cerr << kUsage;
            return 2;
        }
        cardsim::ControlClient client = bench.control(bench.reader(args[0]));
        std::string status;
        // insert goes through the client's own method because that makes the path absolute against
        // this tool's working directory; a raw request would pass a relative path on unchanged. It
        // leaves status empty, so success prints nothing.
        if (args[1] == "insert" && args.size() == 3) {
            client.insert(args[2]);
        } else {
            std::string line;
            for (std::size_t i = 1; i < args.size(); ++i)
                line += (i > 1 ? " " : "") + args[i];
            for (const std::string& data : client.request(line, &status))
                std::cout << data << "\n";
        }
        if (!status.empty())
            std::cout << status << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "cardsim-ctl: " << e.what() << "\n";
        return 1;
    }
}
