// The minidriver's harness: plays the operating system's smart-card provider. It loads the library
// with dlopen, connects to the card through pcscd, fills the card-data record (with allocation
// callbacks that count what is outstanding) and calls the entry points as the provider would.
//
// Usage: jurn-mdrv-host<bits> <library>
// It reads one request per line on standard input and answers each with one line on standard
// output: "rc=0xXXXXXXXX" and "name=value" pairs (bytes in hexadecimal), or "error <text>". At the
// end of its input (or "quit") it exits with status 0, or 3 when allocations that the minidriver
// made for it are still outstanding (a context not ended with "delete" holds some).
//
//   connect <reader part>          the card in the first reader whose name contains the text
//   disconnect [reset]             ends the transaction and the connection
//   acquire [version=N] [flags=N] [atr=HEX] [no=name,alloc,realloc,free,ctx,card]
//   delete                         CardDeleteContext
//   caps [version=N]               CardQueryCapabilities
//   getprop NAME [flags=N] [size=N]      (a '+' in a name stands for a blank)
//   setprop NAME HEX|- [flags=N] [len=N]
//   enum DIR|- [flags=N]     fileinfo DIR|- FILE [version=N]     read DIR|- FILE [flags=N]
//   freespace [version=N] [flags=N]     keysizes SPEC [flags=N] [version=N]
//   containerinfo INDEX [flags=N] [version=N]     containerprop INDEX NAME [size=N] [flags=N]
//   authpin USER PIN|- [len=N]     authex ID FLAGS PIN|- [session]
//   sign INDEX ALG HASHHEX [keyspec=N] [flags=N] [version=N] [padding=TYPE] [algid=NAME]
//   refused NAME                   a refused entry point, with null arguments
//   failalloc N                    the Nth allocation from now fails
//   allocs                         allocations outstanding and made
// Any request takes "cd=null" to pass no card-data record.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_pcsc.h"
#include "minidriver/card_module.h"

namespace {

using namespace md;
using Bytes = std::vector<std::uint8_t>;

// ---- Counting allocator ----------------------------------------------------------------------
std::map<void*, std::size_t> g_live;
// Successful requests only: a first allocation and each successful reallocation add one, and frees
// take nothing off.
std::size_t g_allocations = 0;
// Addresses given to cspFree or cspReAlloc that g_live does not hold, a second free of the same
// block among them. Any count above zero makes the program exit with 3.
std::size_t g_badFrees = 0;
long g_failAt = -1;  // allocations to let through before one fails

// Counts down one armed failure. With g_failAt at 2, two requests pass (2, then 1) and the third
// finds 0 and fails. That last step leaves -1, so the failure happens once and then switches
// itself off. A negative number given to "failalloc" disarms it.
bool failNow() {
    if (g_failAt < 0)
        return false;
    if (g_failAt-- == 0)
        return true;
    return false;
}

PVOID cspAlloc(SIZE_T size) {
    if (failNow())
        return nullptr;
    // A request for 0 bytes still takes one, because malloc(0) may return null and the minidriver
    // would read that as a failed allocation.
    void* p = std::malloc(size ? size : 1);
    if (p) {
        g_live[p] = size;
        ++g_allocations;
    }
    return p;
}

// A null address acts as a first allocation, as with realloc. An address that is not in g_live is
// refused before failNow, so it does not use up a step of the countdown.
PVOID cspReAlloc(PVOID address, SIZE_T size) {
    if (address && !g_live.count(address)) {
        ++g_badFrees;
        return nullptr;
    }
    if (failNow())
        return nullptr;
    // On failure the old block stays valid and stays in g_live, so the minidriver still has to
    // free it. The size is never passed as 0, which could make realloc free the block.
    void* p = std::realloc(address, size ? size : 1);
    if (p) {
        // The block may have moved, so the old key goes before the new one is entered. When the
        // address is unchanged this only renews its size.
        g_live.erase(address);
        g_live[p] = size;
        ++g_allocations;
    }
    return p;
}

void cspFree(PVOID address) {
    if (!address)
        return;
    // Only addresses that g_live holds reach std::free. A double free or a foreign pointer is
    // therefore counted and reported at the end, and does not damage the harness's own heap.
    if (!g_live.erase(address)) {
        ++g_badFrees;
        return;
    }
    std::free(address);
}

// ---- Helpers ---------------------------------------------------------------------------------
std::string hex(const std::uint8_t* data, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Null data or a length of 0 leaves the text empty and gives "-", so that each name=value pair
    // in an answer has a value. The byte 0x3F gives "3F".
    for (std::size_t i = 0; data && i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out.empty() ? "-" : out;
}

// The reverse of hex: "-" is no bytes, and "0A1B" is 0x0A, 0x1B. A single digit left over at the
// end is dropped. A pair such as "ZZ" makes std::stoul throw, which main answers with an error
// line.
Bytes unhex(const std::string& text) {
    Bytes out;
    if (text == "-")
        return out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

// Each byte becomes one UTF-16 unit, with no UTF-8 decoding, so this suits plain ASCII names.
// Requests are split at blanks, hence the '+': "Container+Info" becomes "Container Info". The cast
// to unsigned char keeps bytes above 127 from being sign-extended.
std::u16string wide(const std::string& text) {
    std::u16string out;
    for (char c : text)
        out += static_cast<char16_t>(c == '+' ? ' ' : static_cast<unsigned char>(c));
    return out;
}

std::string rc(DWORD code) {
    char text[32];
    std::snprintf(text, sizeof(text), "rc=0x%08X", code);
    return text;
}

// The words of a request and its name=value options.
struct Request {
    // The request as it was typed, for "connect", whose reader name would lose its blanks in the
    // split into words.
    std::string line;
    std::vector<std::string> words;
    std::map<std::string, std::string> options;

    // A missing word reads as empty. Where a number is expected, std::stoul then throws and the
    // request ends in an error line.
    std::string word(std::size_t i) const { return i < words.size() ? words[i] : ""; }
    bool has(const std::string& name) const { return options.count(name) != 0; }
    // Base 0 lets the text choose its own base: "16" and "0x10" are the same number, while a
    // leading zero, as in "020", means octal and is 16 too.
    DWORD number(const std::string& name, DWORD fallback) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : static_cast<DWORD>(std::stoul(it->second, nullptr, 0));
    }
    std::string text(const std::string& name, const std::string& fallback) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
    // Whether the comma-separated "no" option lists this name. The commas put round both sides
    // make only whole names match: "no=realloc" becomes ",realloc,", which does not contain
    // ",alloc,".
    bool none(const std::string& what) const {
        return ("," + text("no", "") + ",").find("," + what + ",") != std::string::npos;
    }
};

// Splits at blanks, then each word at its first '=', so "a=b=c" gives option "a" with the value
// "b=c". A name given twice keeps its last value. A word without '=', or one that starts with it,
// counts as a plain word, and word numbers skip the options wherever they stand.
Request parse(const std::string& line) {
    Request r;
    r.line = line;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        auto eq = word.find('=');
        if (eq != std::string::npos && eq > 0)
            r.options[word.substr(0, eq)] = word.substr(eq + 1);
        else
            r.words.push_back(word);
    }
    return r;
}

// Calls an entry point with the record and value-initialised (empty) further arguments.
template <typename... Args>
DWORD callEmpty(DWORD (*fn)(PCARD_DATA, Args...), PCARD_DATA cardData) {
    // Args is deduced from the entry point's own function type, so the call has the right number
    // and types of arguments: pointers arrive as null and numbers as zero.
    return fn(cardData, Args{}...);
}

// ---- The provider ----------------------------------------------------------------------------
class Provider {
public:
    // The library handle is borrowed: main opens it, and closes it only after this object is gone.
    explicit Provider(void* library) : library_(library) {}

    std::string handle(const Request& r);

private:
    template <typename F>
    F symbol(const char* name) const {
        // Nothing checks the cast. F has to be the exact type of the entry point called name.
        return reinterpret_cast<F>(dlsym(library_, name));
    }
    PCARD_DATA cd(const Request& r) { return r.text("cd", "") == "null" ? nullptr : &data_; }
    // The entry points take a mutable char*, so the word is copied into dir_, which outlives the
    // call. The pointer holds until the next dirOf. "-" passes null as the directory name.
    LPSTR dirOf(const std::string& word) {
        dir_ = word;
        return word == "-" ? nullptr : dir_.data();
    }

    std::string acquire(const Request& r);
    std::string sign(const Request& r);
    std::string containerInfo(const Request& r, bool asProperty);

    void* library_;
    host::PcscConnection pcsc_;
    // The one record that all requests share. "acquire" fills it and the minidriver keeps its
    // context in pvVendorSpecific, so later requests depend on what the last "acquire" left here.
    CARD_DATA data_{};
    // data_ holds bare pointers into atr_ and cardName_, so both must stay unchanged for as long
    // as the record is in use. Only acquire assigns atr_, together with the pointer to it.
    Bytes atr_;
    std::u16string cardName_ = u"Torlanda eID";
    std::string dir_;
    std::string file_;
};

std::string Provider::acquire(const Request& r) {
    // Starts a new record without ending the old one: what an earlier context still holds stays
    // outstanding unless "delete" came first. The memset also clears padding bytes, which the
    // assignment need not do.
    data_ = CARD_DATA{};
    std::memset(static_cast<void*>(&data_), 0, sizeof(data_));
    data_.dwVersion = r.number("version", CARD_DATA_CURRENT_VERSION);
    atr_ = r.has("atr") ? unhex(r.text("atr", "")) : pcsc_.atr();
    data_.pbAtr = r.none("atr") ? nullptr : atr_.data();
    // The length is set apart from the pointer, so "atrlen" can contradict the real bytes, and
    // "no=atr" gives a null pointer with a length that is not zero.
    data_.cbAtr = r.number("atrlen", static_cast<DWORD>(atr_.size()));
    data_.pwszCardName = r.none("name") ? nullptr : cardName_.data();
    data_.pfnCspAlloc = r.none("alloc") ? nullptr : cspAlloc;
    data_.pfnCspReAlloc = r.none("realloc") ? nullptr : cspReAlloc;
    data_.pfnCspFree = r.none("free") ? nullptr : cspFree;
    data_.hSCardCtx = r.none("ctx") ? 0 : pcsc_.context();
    data_.hScard = r.none("card") ? 0 : pcsc_.card();
    // Members of later versions hold a mark, to show that a minidriver left them alone.
    const auto mark = reinterpret_cast<PFN_CARD_GET_PROPERTY>(std::uintptr_t{1});
    data_.pfnCardGetProperty = mark;
    data_.pfnCardDeriveKey = reinterpret_cast<PFN_CARD_DERIVE_KEY>(std::uintptr_t{1});
    // The record must be complete before this call. With "cd=null" the minidriver gets no record,
    // and the answer below then shows data_ just as it was filled here.
    DWORD code = symbol<DWORD (*)(PCARD_DATA, DWORD)>("CardAcquireContext")(cd(r), r.number("flags", 0));
    // The function members from pfnCardDeleteContext on: 1 set, 0 empty, m the harness's mark.
    std::string members;
    // Reads the rest of the record as an array of pointer-sized slots. This works only while each
    // member from pfnCardDeleteContext to the end has the size of a pointer: 80 bytes of members
    // at 8 bytes each would give 10 characters.
    auto* slots = reinterpret_cast<std::uintptr_t*>(&data_.pfnCardDeleteContext);
    const std::size_t count = (sizeof(CARD_DATA) - offsetof(CARD_DATA, pfnCardDeleteContext)) / sizeof(void*);
    for (std::size_t i = 0; i < count; ++i)
        members += slots[i] == 1 ? 'm' : slots[i] ? '1' : '0';
    return rc(code) + " version=" + std::to_string(data_.dwVersion) +
           " vendor=" + (data_.pvVendorSpecific ? "set" : "null") + " members=" + members;
}

// Reads a container's record in one of two ways, through the property call or the direct one, and
// prints both in the same form so that the answers can be compared. The "version" option reaches
// only the direct call, since the property call fills a separate buffer.
std::string Provider::containerInfo(const Request& r, bool asProperty) {
    CONTAINER_INFO info{};
    info.dwVersion = r.number("version", 1);
    DWORD code;
    // A value that stays if the call never writes the length; the answer then says "none", which
    // keeps "not written" apart from a length of 0.
    DWORD length = 0xFFFFFFFF;
    const BYTE index = static_cast<BYTE>(std::stoul(r.word(1)));
    if (asProperty) {
        Bytes buffer(r.number("size", sizeof(CONTAINER_INFO)) + 8, 0xEE);
        std::u16string name = wide(r.word(2));
        code = symbol<PFN_CARD_GET_CONTAINER_PROPERTY>("CardGetContainerProperty")(
            cd(r), index, name.c_str(), buffer.data(), r.number("size", sizeof(CONTAINER_INFO)), &length,
            r.number("flags", 0));
        // Only "Container Info" holds a CONTAINER_INFO. Any other property is printed as raw
        // bytes, and a failed call prints no data.
        if (code != 0 || name != u"Container Info")
            return rc(code) + " len=" + (length == 0xFFFFFFFF ? std::string("none") : std::to_string(length)) +
                   " data=" + (code == 0 ? hex(buffer.data(), length) : "-");
        std::memcpy(&info, buffer.data(), sizeof(info));
    } else {
        code = symbol<PFN_CARD_GET_CONTAINER_INFO>("CardGetContainerInfo")(cd(r), index, r.number("flags", 0), &info);
        if (code != 0)
            return rc(code);
    }
    std::string out = rc(code) + " version=" + std::to_string(info.dwVersion) +
                      " reserved=" + std::to_string(info.dwReserved) +
                      " sig=" + hex(info.pbSigPublicKey, info.cbSigPublicKey) +
                      " keyex=" + std::to_string(info.cbKeyExPublicKey) + (info.pbKeyExPublicKey ? "set" : "null");
    if (asProperty)
        out += " len=" + std::to_string(length);
    // The caller owns the key that the minidriver allocated. It is freed only now, after its bytes
    // have gone into the answer; a key that did not come from the callbacks would count as a bad
    // free.
    cspFree(info.pbSigPublicKey);
    return out;
}

// Builds the signing record from the request. hash, algId and padding are locals that info points
// into, so they have to live until the entry point has returned.
std::string Provider::sign(const Request& r) {
    CARD_SIGNING_INFO info{};
    Bytes hash = unhex(r.word(3));
    info.dwVersion = r.number("version", 2);
    info.bContainerIndex = static_cast<BYTE>(std::stoul(r.word(1)));
    info.dwKeySpec = r.number("keyspec", AT_SIGNATURE);
    info.dwSigningFlags = r.number("flags", 0);
    info.aiHashAlg = static_cast<ALG_ID>(std::stoul(r.word(2), nullptr, 0));
    // "data=null" drops only the pointer; cbData below keeps the length of the hash.
    info.pbData = r.text("data", "") == "null" ? nullptr : hash.data();
    info.cbData = static_cast<DWORD>(hash.size());
    std::u16string algId = wide(r.text("algid", ""));
    // Without "algid", or with "algid=null", the padding record names no hash algorithm.
    BCRYPT_PKCS1_PADDING_INFO padding{r.text("algid", "null") == "null" ? nullptr : algId.c_str()};
    const std::string paddingType = r.text("padding", "");
    // Without "padding" the record carries no padding information and the flag stays as the
    // "flags" option set it. "nul" claims PKCS1 padding but passes a null pointer for it, and a
    // word that is not listed gives the type 0x80.
    if (!paddingType.empty()) {
        info.dwSigningFlags |= CARD_PADDING_INFO_PRESENT;
        info.pPaddingInfo = paddingType == "nul" ? nullptr : &padding;
        info.dwPaddingType = paddingType == "none"    ? CARD_PADDING_NONE
                             : paddingType == "pkcs1" ? CARD_PADDING_PKCS1
                             : paddingType == "pss"   ? CARD_PADDING_PSS
                             : paddingType == "oaep"  ? CARD_PADDING_OAEP
                             : paddingType == "nul"   ? CARD_PADDING_PKCS1
                                                      : 0x80;
    }
    PCARD_DATA target = cd(r);
    // Prefers the function that "acquire" put into the record, as a provider would. Before any
    // "acquire", or with "cd=null", it falls back to the library's export.
    PFN_CARD_SIGN_DATA fn =
        target && data_.pfnCardSignData ? data_.pfnCardSignData : symbol<PFN_CARD_SIGN_DATA>("CardSignData");
    DWORD code = fn(target, &info);
    std::string out = rc(code) + " len=" + std::to_string(info.cbSignedData) +
                      " sig=" + hex(info.pbSignedData, code == 0 ? info.cbSignedData : 0);
    if (code == 0)
        cspFree(info.pbSignedData);
    return out;
}

// Runs one request and returns its one line of answer. Exceptions from bad numbers or absent
// exports are left to main, which turns them into an error line.
std::string Provider::handle(const Request& r) {
    const std::string command = r.word(0);
    if (command == "connect") {
        std::string error;
        // The rest of the line: reader names hold blanks.
        if (!pcsc_.connect(r.line.substr(r.line.find(' ') + 1), error))
            return "error " + error;
        return "rc=0x00000000 protocol=" + std::string(pcsc_.t0() ? "T0" : "T1") +
               " atr=" + hex(pcsc_.atr().data(), pcsc_.atr().size());
    }
    if (command == "disconnect") {
        pcsc_.disconnect(r.word(1) == "reset");
        return "rc=0x00000000";
    }
    if (command == "allocs")
        return "rc=0x00000000 outstanding=" + std::to_string(g_live.size()) + " made=" + std::to_string(g_allocations) +
               " badfree=" + std::to_string(g_badFrees);
    if (command == "failalloc") {
        g_failAt = std::stol(r.word(1));
        return "rc=0x00000000";
    }
    if (command == "acquire")
        return acquire(r);
    if (command == "delete") {
        // Unlike sign, this uses the record's function even when "cd=null" passes no record.
        PFN_CARD_DELETE_CONTEXT fn = data_.pfnCardDeleteContext ? data_.pfnCardDeleteContext
                                                                : symbol<PFN_CARD_DELETE_CONTEXT>("CardDeleteContext");
        DWORD code = fn(cd(r));
        return rc(code) + " vendor=" + (data_.pvVendorSpecific ? "set" : "null") +
               " outstanding=" + std::to_string(g_live.size());
    }
    if (command == "caps") {
        // The two members start at 7, so an answer that still shows 7 means that the minidriver
        // did not write them. "freespace" and "keysizes" use 9 in the same way.
        CARD_CAPABILITIES caps{r.number("version", 1), 7, 7};
        DWORD code =
            symbol<PFN_CARD_QUERY_CAPABILITIES>("CardQueryCapabilities")(cd(r), r.none("caps") ? nullptr : &caps);
        return rc(code) + " version=" + std::to_string(caps.dwVersion) +
               " compression=" + std::to_string(caps.fCertificateCompression) +
               " keygen=" + std::to_string(caps.fKeyGen);
    }
    if (command == "getprop") {
        std::u16string name = wide(r.word(1));
        const DWORD size = r.number("size", 64);
        // Eight bytes more than the minidriver is told of, all 0xEE. With the default size of 64
        // the buffer has 72 bytes, and "tail" looks at buffer[64], the first one past the stated
        // end.
        Bytes buffer(size + 8, 0xEE);
        DWORD length = 0xFFFFFFFF;
        DWORD code = symbol<PFN_CARD_GET_PROPERTY>("CardGetProperty")(
            cd(r), r.has("noname") ? nullptr : name.c_str(), r.has("nodata") ? nullptr : buffer.data(), size,
            r.has("nolen") ? nullptr : &length, r.number("flags", 0));
        // A call may report the length it needs without writing anything. With "size=4" and a
        // reported length of 16 the answer is "len=16 data=-", and the buffer is not read past its
        // end.
        const bool wrote = length != 0xFFFFFFFF && length <= size;
        return rc(code) + " len=" + (length == 0xFFFFFFFF ? std::string("none") : std::to_string(length)) +
               " data=" + (wrote ? hex(buffer.data(), length) : "-") +
               " tail=" + (buffer[size] == 0xEE ? "intact" : "overwritten");
    }
    if (command == "setprop") {
        std::u16string name = wide(r.word(1));
        Bytes value = unhex(r.word(2));
        DWORD code = symbol<PFN_CARD_SET_PROPERTY>("CardSetProperty")(
            cd(r), name.c_str(), r.word(2) == "-" ? nullptr : value.data(),
            r.number("len", static_cast<DWORD>(value.size())), r.number("flags", 0));
        return rc(code);
    }
    if (command == "enum") {
        LPSTR names = nullptr;
        DWORD length = 0;
        DWORD code = symbol<PFN_CARD_ENUM_FILES>("CardEnumFiles")(cd(r), dirOf(r.word(1)), &names, &length,
                                                                  r.number("flags", 0));
        // The names are printed as bytes over the reported length, since a C string would stop at
        // the first zero byte.
        std::string out = rc(code) + " len=" + std::to_string(length) +
                          " data=" + hex(reinterpret_cast<std::uint8_t*>(names), code == 0 ? length : 0);
        // Runs after a failure too: names is still null if nothing was allocated, which cspFree
        // ignores, and a pointer left there that was already freed shows up as a bad free.
        cspFree(names);
        return out;
    }
    if (command == "fileinfo") {
        // InvalidAc is the starting value, so an access condition that the minidriver leaves unset
        // can be seen in the answer.
        CARD_FILE_INFO info{r.number("version", 1), 0, InvalidAc};
        file_ = r.word(2);
        DWORD code = symbol<PFN_CARD_GET_FILE_INFO>("CardGetFileInfo")(cd(r), dirOf(r.word(1)), file_.data(), &info);
        return rc(code) + " version=" + std::to_string(info.dwVersion) + " size=" + std::to_string(info.cbFileSize) +
               " ac=" + std::to_string(info.AccessCondition);
    }
    if (command == "read") {
        PBYTE data = nullptr;
        DWORD length = 0;
        file_ = r.word(2);
        DWORD code = symbol<PFN_CARD_READ_FILE>("CardReadFile")(cd(r), dirOf(r.word(1)), file_.data(),
                                                                r.number("flags", 0), &data, &length);
        // "out" tells whether the pointer was set whatever the return code, so it must be read
        // before the block is freed. The data itself is printed only on success.
        std::string out = rc(code) + " len=" + std::to_string(length) + " data=" + hex(data, code == 0 ? length : 0) +
                          " out=" + (data ? "set" : "null");
        cspFree(data);
        return out;
    }
    if (command == "freespace") {
        CARD_FREE_SPACE_INFO info{r.number("version", 1), 9, 9, 9};
        DWORD code = symbol<PFN_CARD_QUERY_FREE_SPACE>("CardQueryFreeSpace")(cd(r), r.number("flags", 0), &info);
        return rc(code) + " version=" + std::to_string(info.dwVersion) +
               " bytes=" + std::to_string(info.dwBytesAvailable) +
               " available=" + std::to_string(info.dwKeyContainersAvailable) +
               " max=" + std::to_string(info.dwMaxKeyContainers);
    }
    if (command == "keysizes") {
        CARD_KEY_SIZES sizes{r.number("version", 1), 0, 0, 0, 9};
        DWORD code = symbol<PFN_CARD_QUERY_KEY_SIZES>("CardQueryKeySizes")(
            cd(r), static_cast<DWORD>(std::stoul(r.word(1))), r.number("flags", 0), &sizes);
        return rc(code) + " version=" + std::to_string(sizes.dwVersion) +
               " sizes=" + std::to_string(sizes.dwMinimumBitlen) + "," + std::to_string(sizes.dwDefaultBitlen) + "," +
               std::to_string(sizes.dwMaximumBitlen) + "," + std::to_string(sizes.dwIncrementalBitlen);
    }
    if (command == "containerinfo")
        return containerInfo(r, false);
    if (command == "containerprop")
        return containerInfo(r, true);
    if (command == "authpin") {
        std::u16string user = wide(r.word(1));
        std::string pin = r.word(2) == "-" ? "" : r.word(2);
        DWORD tries = 0xFFFFFFFF;
        // "-" passes a null PIN with length 0, and "len" can state a length that does not match
        // the PIN. The number of tries prints as "none" when the minidriver did not write it or
        // "notries" gave it no place to write.
        DWORD code = symbol<PFN_CARD_AUTHENTICATE_PIN>("CardAuthenticatePin")(
            cd(r), r.word(1) == "null" ? nullptr : user.data(),
            r.word(2) == "-" ? nullptr : reinterpret_cast<PBYTE>(pin.data()),
            r.number("len", static_cast<DWORD>(pin.size())), r.has("notries") ? nullptr : &tries);
        return rc(code) + " tries=" + (tries == 0xFFFFFFFF ? std::string("none") : std::to_string(tries));
    }
    if (command == "authex") {
        std::string pin = r.word(3) == "-" ? "" : r.word(3);
        DWORD tries = 0xFFFFFFFF;
        PBYTE session = nullptr;
        DWORD sessionLength = 0;
        const bool withSession = r.has("session");
        // The session pointer and its length are passed together or not at all. When they are left
        // out, session stays null and the cspFree below does nothing.
        DWORD code = symbol<PFN_CARD_AUTHENTICATE_EX>("CardAuthenticateEx")(
            cd(r), static_cast<PIN_ID>(std::stoul(r.word(1), nullptr, 0)),
            static_cast<DWORD>(std::stoul(r.word(2), nullptr, 0)),
            r.word(3) == "-" ? nullptr : reinterpret_cast<PBYTE>(pin.data()), static_cast<DWORD>(pin.size()),
            withSession ? &session : nullptr, withSession ? &sessionLength : nullptr, &tries);
        cspFree(session);
        return rc(code) + " tries=" + (tries == 0xFFFFFFFF ? std::string("none") : std::to_string(tries));
    }
    if (command == "sign")
        return sign(r);
    if (command == "refused") {
        // Each refused entry point with its own type, the arguments after the record empty.
        const std::string name = r.word(1);
        PCARD_DATA c = cd(r);
        // The argument carries only a type: a null pointer of the entry point's function type,
        // from which F is taken. The name then finds the real function, and callEmpty works out
        // its arguments from F.
        auto call = [&](auto* typed) -> DWORD {
            using F = decltype(typed);
            F fn = symbol<F>(name.c_str());
            // Calling a null pointer would end the harness. The exception becomes an error line,
            // and the next request can still be answered.
            if (!fn)
                throw std::runtime_error("no export " + name);
            return callEmpty(fn, c);
        };
        if (name == "CardDeleteContainer")
            return rc(call(PFN_CARD_DELETE_CONTAINER{}));
        if (name == "CardCreateContainer")
            return rc(call(PFN_CARD_CREATE_CONTAINER{}));
        if (name == "CardGetChallenge")
            return rc(call(PFN_CARD_GET_CHALLENGE{}));
        if (name == "CardAuthenticateChallenge")
            return rc(call(PFN_CARD_AUTHENTICATE_CHALLENGE{}));
        if (name == "CardUnblockPin")
            return rc(call(PFN_CARD_UNBLOCK_PIN{}));
        if (name == "CardChangeAuthenticator")
            return rc(call(PFN_CARD_CHANGE_AUTHENTICATOR{}));
        if (name == "CardDeauthenticate")
            return rc(call(PFN_CARD_DEAUTHENTICATE{}));
        if (name == "CardCreateDirectory")
            return rc(call(PFN_CARD_CREATE_DIRECTORY{}));
        if (name == "CardDeleteDirectory")
            return rc(call(PFN_CARD_DELETE_DIRECTORY{}));
        if (name == "CardCreateFile")
            return rc(call(PFN_CARD_CREATE_FILE{}));
        if (name == "CardWriteFile")
            return rc(call(PFN_CARD_WRITE_FILE{}));
        if (name == "CardDeleteFile")
            return rc(call(PFN_CARD_DELETE_FILE{}));
        if (name == "CardRSADecrypt")
            return rc(call(PFN_CARD_RSA_DECRYPT{}));
        if (name == "CardConstructDHAgreement")
            return rc(call(PFN_CARD_CONSTRUCT_DH_AGREEMENT{}));
        if (name == "CardDeriveKey")
            return rc(call(PFN_CARD_DERIVE_KEY{}));
        if (name == "CardDestroyDHAgreement")
            return rc(call(PFN_CARD_DESTROY_DH_AGREEMENT{}));
        if (name == "CardGetChallengeEx")
            return rc(call(PFN_CARD_GET_CHALLENGE_EX{}));
        if (name == "CardChangeAuthenticatorEx")
            return rc(call(PFN_CARD_CHANGE_AUTHENTICATOR_EX{}));
        if (name == "CardDeauthenticateEx")
            return rc(call(PFN_CARD_DEAUTHENTICATE_EX{}));
        if (name == "CardSetContainerProperty")
            return rc(call(PFN_CARD_SET_CONTAINER_PROPERTY{}));
        return "error not a refused entry point: " + name;
    }
    return "error unknown request " + command;
}

}  // namespace

// Exits with 2 for a wrong command line, 1 when the library does not load, 3 when the allocation
// counts do not balance, and otherwise 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <minidriver library>\n", argv[0]);
        return 2;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one stops the program
    // at the start and not in the middle of a session. RTLD_LOCAL keeps its symbols from serving
    // libraries loaded later.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // Goes to standard output, where the program at the other end waits for "ready", so it
        // reads the reason in its place.
        std::printf("error dlopen %s\n", dlerror());
        return 1;
    }
    int status = 0;
    {
        // The inner block destroys the provider, and its card connection with it, before dlclose
        // unloads the code.
        Provider provider(library);
        std::printf("ready\n");
        // Output to a pipe is held back in a buffer. Without a flush here and after each answer,
        // the other side would wait for a line that was never sent.
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
            // An empty line gets no answer, so a caller that counts answers must not count it as a
            // request.
            if (line.empty())
                continue;
            if (line == "quit")
                break;
            std::string answer;
            // One bad request, such as a number that cannot be read, costs one error line and the
            // session goes on, so answers stay in step with requests.
            try {
                answer = provider.handle(parse(line));
            } catch (const std::exception& e) {
                answer = std::string("error ") + e.what();
            }
            std::printf("%s\n", answer.c_str());
            std::fflush(stdout);
        }
        // A provider ends every context with CardDeleteContext, which frees what the minidriver
        // allocated for it: anything left then, or freed that was never allocated, is a fault (or a
        // session that ended without "delete").
        if (!g_live.empty() || g_badFrees != 0) {
            status = 3;
            std::fprintf(stderr,
                         "%s: exit status 3: the minidriver's allocations still outstanding: %zu, frees of what "
                         "it never allocated: %zu (a context holds some until \"delete\")\n",
                         argv[0], g_live.size(), g_badFrees);
        }
        // Comes after the report, which needs the counts. It calls std::free directly because
        // cspFree would erase entries from the map while the loop walks through it.
        for (auto& [address, size] : g_live)
            std::free(address);
        g_live.clear();
    }
    dlclose(library);
    return status;
}
