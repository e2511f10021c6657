/*
 * Looks card files up in a memory map first and then in a folder on disk, where each copy carries
 * a checksum that is verified before its content is used. A store writes both places, and a disk
 * hit moves into memory when the caller asks for it. Both share one name as key, so forgetting a
 * file has to clear both. Empty content stands for "not cached" throughout, and a missing folder
 * turns the disk half off while memory goes on working.
 */
#include "cardlayer/Cache.h"

#include "cardlayer/CacheFolder.h"
#include "common/MWException.h"

#include <vector>

#include <zlib.h>

namespace Velna {

namespace {

const unsigned char FORMAT_BYTE = 0x10;
const unsigned char FORMAT_MASK = 0xF0;  // a reader accepts any format byte 0x1X
const char* const CACHE_SUFFIX = ".bin";

}  // namespace

CByteArray CCache::Slice(const CByteArray& oContent, unsigned long ulOffset, unsigned long ulMaxLen) {
    unsigned long ulSize = oContent.Size();
    // Empty content returns before the offset check, so a miss in GetFile never raises a range
    // error, whatever the offset.
    if (ulSize == 0 || (ulOffset == 0 && ulMaxLen >= ulSize))
        return oContent;
    if (ulOffset > ulSize)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    if (ulOffset == ulSize)
        return CByteArray();
    // With 100 bytes, offset 90 and a maximum of 20, the 10 bytes left are returned; subtracting
    // avoids the overflow that offset plus maximum could cause.
    return oContent.GetBytes(ulOffset, ulMaxLen < ulSize - ulOffset ? ulMaxLen : ulSize - ulOffset);
}

CCache::CCache(CContext* poContext) : m_poContext(poContext) {}

CCache::~CCache() = default;

std::string CCache::GetSimpleName(const std::string& csSerialNr, const std::string& csPath) {
    return csSerialNr + "_" + csPath + CACHE_SUFFIX;
}

std::string CCache::GetCacheDir(bool bAddSlash) {
    std::string csFolder = CacheFolder::Prepare();
    if (!csFolder.empty() && bAddSlash)
        csFolder += "/";
    return csFolder;
}

// The folder is prepared once per object and the answer is kept, even an empty one: an object that
// got no folder does not try again.
bool CCache::EnsureCacheDir() {
    if (!m_bCacheDirKnown) {
        m_csCacheDir = CacheFolder::Prepare();
        m_bCacheDirKnown = true;
    }
    return !m_csCacheDir.empty();
}

CByteArray CCache::GetFile(const std::string& csName, bool& bFound, bool& bFromDisk, unsigned long ulOffset,
                           unsigned long ulMaxLen) {
    CByteArray oContent = MemGetFile(csName);
    if (oContent.Size() != 0) {
        bFromDisk = false;
    } else {
        oContent = DiskGetFile(csName);
        if (oContent.Size() != 0) {
            // bFromDisk still holds the caller's wish here; the next statement overwrites it with
            // the answer, so the order matters.
            if (bFromDisk)
                MemStoreFile(csName, oContent);
            bFromDisk = true;
        } else {
            bFromDisk = false;
        }
    }
    // A file stored with no bytes is therefore reported as not found on every read.
    bFound = oContent.Size() != 0;
    return Slice(oContent, ulOffset, ulMaxLen);
}

void CCache::StoreFile(const std::string& csName, const CByteArray& oData, bool bStore) {
    if (!bStore)
        return;
    MemStoreFile(csName, oData);
    DiskStoreFile(csName, oData);
}

void CCache::StoreFileToMem(const std::string& csName, const CByteArray& oData, bool /*bStore*/) {
    // An existing entry wins, even an empty one; StoreFile, by contrast, replaces it.
    if (m_MemCache.find(csName) == m_MemCache.end())
        MemStoreFile(csName, oData);
}

void CCache::Forget(const std::string& csName) {
    // Memory goes first, so the old content is no longer served from there even if the disk
    // removal below throws.
    m_MemCache.erase(csName);
    // A name that cannot be a file name was never stored on disk.
    if (CacheFolder::IsValidName(csName) && EnsureCacheDir() && !CacheFolder::Remove(m_csCacheDir, csName))
        throw CMWException(VELNA_ERR_DELETE_CACHE, __FILE__, __LINE__);
}

bool CCache::Delete(const std::string& csPrefix) {
    std::string csFolder = CacheFolder::Prepare();
    if (csFolder.empty())
        return false;
    bool bDeleted = false;
    for (const std::string& csName : CacheFolder::List(csFolder, csPrefix, CACHE_SUFFIX)) {
        // The first failure ends the loop with an exception; files removed before it stay removed.
        if (!CacheFolder::Remove(csFolder, csName))
            throw CMWException(VELNA_ERR_DELETE_CACHE, __FILE__, __LINE__);
        bDeleted = true;
    }
    return bDeleted;
}

CByteArray CCache::MemGetFile(const std::string& csName) {
    auto it = m_MemCache.find(csName);
    return it == m_MemCache.end() ? CByteArray() : it->second;
}

void CCache::MemStoreFile(const std::string& csName, const CByteArray& oData) { m_MemCache[csName] = oData; }

uint32_t CCache::Checksum(const unsigned char* pData, size_t ulLen) {
    // The start value 0 begins a new CRC, and empty content gives 0.
    return static_cast<uint32_t>(crc32_z(0, pData, ulLen));
}

CByteArray CCache::DiskGetFile(const std::string& csName) {
    if (!EnsureCacheDir())
        return CByteArray();
    std::vector<unsigned char> file;
    // The length check must come before the header bytes are read; a file of exactly 18 bytes
    // passes and yields empty content, which counts as a miss.
    if (!CacheFolder::ReadFile(m_csCacheDir, csName, MAX_DISK_FILE, file) || file.size() < HEADER_LEN)
        return CByteArray();
    // Only the high half is compared: 0x1F & 0xF0 is 0x10 and passes, 0x20 does not.
    if ((file[0] & FORMAT_MASK) != FORMAT_BYTE)
        return CByteArray();
    uint32_t ulStored = (uint32_t(file[1]) << 24) | (uint32_t(file[2]) << 16) | (uint32_t(file[3]) << 8) | file[4];
    if (Checksum(file.data() + HEADER_LEN, file.size() - HEADER_LEN) != ulStored)
        return CByteArray();
    return CByteArray(file.data() + HEADER_LEN, static_cast<unsigned long>(file.size() - HEADER_LEN));
}

void CCache::DiskStoreFile(const std::string& csName, const CByteArray& oData) {
    if (!EnsureCacheDir())
        return;
    const unsigned char* pData = oData.GetBytes();
    size_t ulLen = oData.Size();
    uint32_t ulCrc = Checksum(pData, ulLen);
    std::vector<unsigned char> file;
    file.reserve(HEADER_LEN + ulLen);
    // Zero-fills the whole header, so bytes 5 to 17 stay zero once the format byte and checksum
    // are set.
    file.resize(HEADER_LEN, 0);
    file[0] = FORMAT_BYTE;
    // Most significant byte first, as DiskGetFile reassembles it: 0x12345678 is stored as 12 34 56
    // 78.
    file[1] = static_cast<unsigned char>(ulCrc >> 24);
    file[2] = static_cast<unsigned char>(ulCrc >> 16);
    file[3] = static_cast<unsigned char>(ulCrc >> 8);
    file[4] = static_cast<unsigned char>(ulCrc);
    if (ulLen > 0)
        file.insert(file.end(), pData, pData + ulLen);
    // A file that cannot be written is skipped: the next read goes to the card again.
    CacheFolder::WriteFile(m_csCacheDir, csName, file);
}

}  // namespace Velna
