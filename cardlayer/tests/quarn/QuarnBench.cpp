/*
 * Puts card images into simulated readers and takes them out over each reader's control
 * connection, then waits until the PC/SC service reports the change, so that tests do not run
 * ahead of the service. Callers name a reader by part of its name; the bench resolves that to the
 * simulated reader and, for PC/SC calls, to the name the service lists. Helpers read files and
 * options straight from the image directory to serve as expected values. One bench serves the
 * whole process, while the fixture makes a card layer for each test and empties the used readers
 * once that layer is gone.
 */
#include "QuarnBench.h"

#include "../PcscServiceContext.h"

#include <PCSC/winscard.h>

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarn_test {

using namespace Velna;
using cardlayer_test::CPcscContext;

namespace {

const DWORD PRESENCE_TIMEOUT_MS = 30000;  // a bound for a loaded machine; the wait ends at the event

std::string ImagesDir() {
    const char* dir = std::getenv("JURN_CARDSIM_IMAGES");
    // An empty value is refused too, since paths built on it would start at the root directory.
    if (dir == nullptr || *dir == '\0')
        throw std::runtime_error("JURN_CARDSIM_IMAGES is not set");
    return dir;
}

}  // namespace

const std::vector<tProfile>& NationalProfiles() {
    static const std::vector<tProfile> profiles = {
        {"chip0-vob", 0, CARD_VOB}, {"chip0-kal", 0, CARD_KAL}, {"chip1-vob", 1, CARD_VOB}, {"chip1-kal", 1, CARD_KAL}};
    return profiles;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so "chip0-vob"
// becomes "chip0_vob".
std::string ProfileName(const ::testing::TestParamInfo<tProfile>& info) {
    std::string name = info.param.card;
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

std::string CardDir(const std::string& card) { return ImagesDir() + "/cards/" + card; }

std::string ImagePath(const std::string& card) { return CardDir(card) + "/image.json"; }

CByteArray CardFile(const std::string& card, const std::string& path) {
    std::ifstream in(CardDir(card) + "/files/" + path + ".bin", std::ios::binary);
    // Throws so that a mistyped path is not taken for an empty card file.
    if (!in)
        throw std::runtime_error("no file " + path + " in card " + card);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return CByteArray(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
}

std::vector<std::string> CardFilePaths(const std::string& card) {
    std::vector<std::string> paths;
    std::string dir = CardDir(card) + "/files";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        throw std::runtime_error("cannot list " + dir);
    for (struct dirent* e = readdir(d); e != nullptr; e = readdir(d)) {
        std::string name = e->d_name;
        // Keeps names with something before ".bin": "3F002F00.bin" gives "3F002F00". The paths
        // come in directory order, which is not sorted.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
            paths.push_back(name.substr(0, name.size() - 4));
    }
    closedir(d);
    return paths;
}

std::string CardOption(const std::string& card, const std::string& name) {
    std::ifstream in(ImagePath(card));
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A plain text search, not a JSON parser: it needs exactly one space after the colon and a
    // quoted value, takes the first match at whatever depth, and ends at the next quote without
    // handling escapes. An image that cannot be opened ends in the same exception as a missing
    // option.
    std::string key = "\"" + name + "\": \"";
    size_t pos = json.find(key);
    if (pos == std::string::npos)
        throw std::runtime_error("no option " + name + " in card " + card);
    pos += key.size();
    return json.substr(pos, json.find('"', pos) - pos);
}

std::string Hex(const CByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned long i = 0; i < bytes.Size(); i++) {
        out += digits[bytes.GetByte(i) >> 4];
        out += digits[bytes.GetByte(i) & 0x0F];
    }
    return out;
}

QuarnBench& QuarnBench::Get() {
    static QuarnBench bench;
    return bench;
}

QuarnBench::QuarnBench() : m_bench(cardsim::Bench::fromEnvironment()) {}

std::vector<std::string> QuarnBench::ListedReaders() {
    CPcscContext context;
    DWORD dwLen = 0;
    std::vector<std::string> names;
    // The first call only asks for the length, the second fills the buffer. If either fails, the
    // result is an empty list, not an exception.
    if (SCardListReaders(context.Get(), nullptr, nullptr, &dwLen) != SCARD_S_SUCCESS)
        return names;
    std::string buffer(dwLen, '\0');
    if (SCardListReaders(context.Get(), nullptr, &buffer[0], &dwLen) != SCARD_S_SUCCESS)
        return names;
    // The names lie end to end, each closed by a zero, with an empty name last. For "A\0BC\0\0"
    // the names start at 0 and 2, and the zero at 5 ends the loop.
    for (size_t pos = 0; pos < buffer.size() && buffer[pos] != '\0';) {
        names.push_back(buffer.c_str() + pos);
        pos += names.back().size() + 1;
    }
    return names;
}

std::string QuarnBench::PcscName(const std::string& part) {
    const std::string& friendly = m_bench.reader(part).name;
    for (const std::string& name : ListedReaders()) {
        // The service adds numbers after the simulated name. Comparing with the space included
        // keeps "Reader A" from matching a "Reader AB".
        if (name.compare(0, friendly.size() + 1, friendly + " ") == 0)
            return name;
    }
    throw std::runtime_error("reader not listed: " + friendly);
}

cardsim::ControlClient& QuarnBench::Control(const std::string& part) {
    const std::string& name = m_bench.reader(part).name;
    // Keyed by the full name, so different parts that mean the same reader share one client. If
    // creating it throws, the entry stays null and the next call tries again.
    auto& control = m_controls[name];
    if (!control)
        control = std::make_unique<cardsim::ControlClient>(m_bench.control(m_bench.reader(part)));
    return *control;
}

void QuarnBench::Insert(const std::string& part, const std::string& card) { InsertImage(part, ImagePath(card)); }

void QuarnBench::InsertImage(const std::string& part, const std::string& imagePath) {
    Control(part).insert(imagePath);
    WaitPresence(PcscName(part), true);
}

void QuarnBench::Empty(const std::string& part) {
    cardsim::ControlClient& control = Control(part);
    try {
        // Removing fails when the reader is already empty, which is fine here. A card that stayed
        // in for another reason is caught by the wait at the end, which throws.
        control.remove();
    } catch (const cardsim::ControlError&) {
        // no card in the reader
    }
    control.request("fault clear");
    control.request("keypad clear");
    control.clearLog();
    WaitPresence(PcscName(part), false);
}

void QuarnBench::WaitEmpty(const std::string& part) { WaitPresence(PcscName(part), false); }

void QuarnBench::Reinsert(const std::string& part) {
    Control(part).reinsert();
    WaitPresence(PcscName(part), true);
}

std::vector<std::string> QuarnBench::Commands(const std::string& part) {
    // Log lines of commands: "apdu <command> <answer or outcome>".
    std::vector<std::string> commands;
    for (const std::string& line : Control(part).log()) {
        if (line.compare(0, 5, "apdu ") != 0)
            continue;
        // In "apdu 00B0000010 9000" the second space is at 15, so ten characters from index 5 are
        // the command. A line without an answer is taken to its end.
        size_t end = line.find(' ', 5);
        commands.push_back(line.substr(5, end == std::string::npos ? std::string::npos : end - 5));
    }
    return commands;
}

void QuarnBench::WaitPresence(const std::string& pcscName, bool present) {
    CPcscContext context;
    SCARD_READERSTATE state = SCARD_READERSTATE();
    state.szReader = pcscName.c_str();
    // Unaware makes the first call return at once with the present state, so a reader already as
    // wanted costs no wait.
    state.dwCurrentState = SCARD_STATE_UNAWARE;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PRESENCE_TIMEOUT_MS);
    bool reached = false;
    while (!reached && std::chrono::steady_clock::now() < deadline) {
        LONG rv = SCardGetStatusChange(context.Get(), PRESENCE_TIMEOUT_MS, &state, 1);
        // A time-out just leads back to the deadline check; other errors end the loop and surface
        // as the exception below.
        if (rv != SCARD_S_SUCCESS && rv != SCARD_E_TIMEOUT)
            break;
        reached = ((state.dwEventState & SCARD_STATE_PRESENT) != 0) == present;
        // Handing back the state just seen makes the next call block until something differs from
        // it. The changed flag is only part of the answer, so it is masked out.
        state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
    }
    if (!reached)
        throw std::runtime_error("reader " + pcscName + " did not become " + (present ? "full" : "empty"));
}

void QuarnCardTest::SetUp() {
    m_home = std::make_unique<cardlayer_test::TempDataHome>();
    m_layer = std::make_unique<CCardLayer>();
}

void QuarnCardTest::TearDown() {
    // The layer goes before its readers are emptied, and the data directory it works over goes
    // last. A reader listed twice is merely emptied twice, which Empty allows.
    m_layer.reset();
    for (const std::string& part : m_usedReaders)
        Bench().Empty(part);
    m_home.reset();
}

CReader& QuarnCardTest::Reader(const std::string& readerPart) {
    return m_layer->getReader(Bench().PcscName(readerPart));
}

CReader& QuarnCardTest::Insert(const std::string& card, const std::string& readerPart) {
    // Noted before anything can throw, so that TearDown empties the reader even after a failed
    // insertion.
    m_usedReaders.push_back(readerPart);
    Bench().Empty(readerPart);
    Bench().Insert(readerPart, card);
    CReader& reader = Reader(readerPart);
    tCardStatus status = reader.Status(true);
    if (status != CARD_INSERTED && status != CARD_OTHER)
        throw std::runtime_error("the card layer did not connect to " + card);
    // Drops the commands that connecting caused, so a test sees only those it causes itself.
    Bench().Control(readerPart).clearLog();
    return reader;
}

}  // namespace quarn_test
