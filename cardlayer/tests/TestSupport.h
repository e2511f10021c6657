// Helpers shared by the card layer's tests.
#ifndef JURN_CARDLAYER_TESTS_TESTSUPPORT_H
#define JURN_CARDLAYER_TESTS_TESTSUPPORT_H

#include "common/ByteArray.h"
#include "common/MWException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ftw.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace cardlayer_test {

inline Velna::CByteArray Bytes(const std::vector<unsigned char>& bytes) {
    return Velna::CByteArray(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

inline Velna::CByteArray Hex(const std::string& hex) { return Velna::CByteArray(hex, true); }

// A file that can't be opened gives an empty vector, not an error, so a size or content check has
// to notice it.
inline std::vector<unsigned char> ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteRaw(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs f and expects a CMWException with that code.
inline void ExpectError(Velna::tErrorCode code, const std::function<void()>& f, const std::string& what = "") {
    // Other exception types aren't caught here; they leave the helper and fail the test in
    // GoogleTest.
    try {
        f();
        ADD_FAILURE() << what << ": no exception, expected 0x" << std::hex << static_cast<uint32_t>(code);
    } catch (const Velna::CMWException& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.GetError()), static_cast<uint32_t>(code)) << what;
    }
}

// A fresh folder for the test, removed with its content at the end; XDG_DATA_HOME points into it,
// so the card-file cache lives there.
class TempDataHome {
public:
    TempDataHome() {
        // A relative TMPDIR is ignored, which keeps the root path valid whatever the working
        // directory is.
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/jurn-cardlayer.XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer with its own
        // terminating null.
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = buf.data();
        // This folder is only named here, not created; whoever first writes below it has to make
        // it.
        m_dataHome = m_root + "/data";
        setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
    }
    ~TempDataHome() {
        // FTW_DEPTH visits a folder's content before the folder, since remove() fails on one that
        // isn't empty. FTW_PHYS removes symbolic links themselves instead of walking into their
        // targets.
        nftw(
            m_root.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    TempDataHome(const TempDataHome&) = delete;
    TempDataHome& operator=(const TempDataHome&) = delete;

    const std::string& Root() const { return m_root; }
    const std::string& DataHome() const { return m_dataHome; }
    // DiskFile in the cache tests builds its paths from this, so it has to match the folder name
    // the cache uses under XDG_DATA_HOME.
    std::string CacheDir() const { return m_dataHome + "/.jurn-ng"; }

private:
    std::string m_root;
    std::string m_dataHome;
};

}  // namespace cardlayer_test

#endif
