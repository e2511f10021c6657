#include "control/bench.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cardsim {

Bench Bench::fromEnvironment() {
    const char* dir = std::getenv("CARDSIM_DIR");
    if (dir && *dir)
        return Bench(dir);
    // A bench's pcscd socket lies in the bench folder.
    const char* socket = std::getenv("PCSCLITE_CSOCK_NAME");
    const std::string path = socket ? socket : "";
    const std::size_t slash = path.rfind('/');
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
        if (!std::getline(fields, index, '\t') || !std::getline(fields, r.name, '\t') ||
            !std::getline(fields, r.pinpad, '\t') || !std::getline(fields, r.control))
            throw std::runtime_error("bad line in " + dir_ + "/readers.tsv: " + line);
        readers_.push_back(std::move(r));
    }
}

const BenchReader& Bench::reader(const std::string& indexOrName) const {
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

}  // namespace cardsim
