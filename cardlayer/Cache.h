// CCache: the card-file cache of one card object. Card files are slow to read and do not change for
// the life of a card, so each file read is kept in memory for the life of the card object and on
// disk, across processes, in a private folder of the user ($XDG_DATA_HOME/.jurn-ng, 0700).
//
// A disk file is an 18-byte header (format byte 0x1X, CRC-32 of the content most significant byte
// first, 13 zero bytes) followed by the file's bytes. A disk file whose header or checksum does not
// match is never trusted: it counts as not cached and is replaced by the next store. Files are
// written to a temporary name and renamed into place, so another process never reads half a file,
// and no file or folder is opened through a symbolic link.
#ifndef JURN_CARDLAYER_CACHE_H
#define JURN_CARDLAYER_CACHE_H

#include "common/ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Velna {

class CContext;

class CCache {
public:
    // Largest disk file read back (header included): larger copies are never accepted.
    static constexpr unsigned long MAX_DISK_FILE = 65000;
    static constexpr unsigned long HEADER_LEN = 18;

    explicit CCache(CContext* poContext);
    ~CCache();
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // serial number text + "_" + file path (hexadecimal text) + ".bin": the key of the memory cache
    // and the file name on disk.
    static std::string GetSimpleName(const std::string& csSerialNr, const std::string& csPath);

    // The cache folder, created (0700) when missing; with the flag it ends in "/". Empty when no
    // private folder can be had (the disk cache is then not used).
    static std::string GetCacheDir(bool bAddSlash = true);

    // The cached content of a file (memory first, then disk) or its slice [offset, offset+length).
    // bFound tells whether anything was found. bFromDisk: on entry, whether a disk hit is to be
    // copied into memory; on return, whether the content came from disk.
    // VELNA_ERR_PARAM_RANGE when the offset lies beyond a cached content.
    CByteArray GetFile(const std::string& csName, bool& bFound, bool& bFromDisk, unsigned long ulOffset = 0,
                       unsigned long ulMaxLen = 0xFFFFFFFF);
    // The slice [offset, offset + maxLen) of a content, never past its end; an empty content or a
    // whole-file request gives the content itself. VELNA_ERR_PARAM_RANGE for an offset beyond it.
    static CByteArray Slice(const CByteArray& oContent, unsigned long ulOffset, unsigned long ulMaxLen);

    // With bStore: stores in memory and on disk.
    void StoreFile(const std::string& csName, const CByteArray& oData, bool bStore = true);
    // Stores in memory unless a memory copy of that name exists already.
    void StoreFileToMem(const std::string& csName, const CByteArray& oData, bool bStore = true);

    // The checksum of a disk file's content: CRC-32 of ISO-HDLC, as zlib computes it.
    static uint32_t Checksum(const unsigned char* pData, size_t ulLen);

    // Drops the memory and the disk copy of one file (after the file was written on the card).
    void Forget(const std::string& csName);

    // Deletes every disk cache file whose name begins with the prefix (all of them for an empty
    // prefix); true when at least one was deleted. Memory caches of live card objects stay.
    // VELNA_ERR_DELETE_CACHE when a file cannot be deleted.
    static bool Delete(const std::string& csPrefix);

protected:
    CByteArray MemGetFile(const std::string& csName);
    void MemStoreFile(const std::string& csName, const CByteArray& oData);
    CByteArray DiskGetFile(const std::string& csName);
    void DiskStoreFile(const std::string& csName, const CByteArray& oData);

private:
    bool EnsureCacheDir();

    [[maybe_unused]] CContext* m_poContext;  // kept, not used by the cache's operations
    std::string m_csCacheDir;
    bool m_bCacheDirKnown = false;
    std::map<std::string, CByteArray> m_MemCache;
};

}  // namespace Velna

#endif
