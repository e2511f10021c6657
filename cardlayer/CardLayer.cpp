#include "cardlayer/CardLayer.h"

#include "cardlayer/Cache.h"
#include "common/MWException.h"

#include <cstring>

namespace Velna {

namespace {

// The first name of a reader multi-string; empty for an empty list.
std::string FirstName(const CByteArray& oReaders) {
    const char* pNames = reinterpret_cast<const char*>(oReaders.GetBytes());
    if (pNames == nullptr)
        return "";
    const void* pEnd = std::memchr(pNames, '\0', oReaders.Size());
    size_t len = pEnd == nullptr ? oReaders.Size() : static_cast<size_t>(static_cast<const char*>(pEnd) - pNames);
    return std::string(pNames, len);
}

}  // namespace

CCardLayer::CCardLayer() = default;

CCardLayer::~CCardLayer() {
    // The event threads end before the readers go: a callback may call into a reader. (A callback
    // still running after the bounded wait is let go.)
    m_oContext.m_oThreadPool.Close();
    for (auto& poReader : m_poReaders)
        poReader.reset();
    m_csDefaultReader.clear();
    // The context goes last: it releases the PC/SC context.
}

CByteArray CCardLayer::RawReaderList() {
    try {
        m_oContext.m_oPCSC.EstablishContext();
        return m_oContext.m_oPCSC.ListReaders();
    } catch (const CMWException& e) {
        if (e.GetError() == VELNA_ERR_NO_READER)
            return CByteArray();
        throw;
    }
}

CReadersInfo CCardLayer::ListReaders() {
    CByteArray oReaders = RawReaderList();
    std::string csFirst = FirstName(oReaders);
    if (!csFirst.empty())
        m_csDefaultReader = csFirst;  // also when that reader is left out of the snapshot
    return CReadersInfo(&m_oContext.m_oPCSC, oReaders);
}

const std::string& CCardLayer::GetDefaultReader() {
    if (m_csDefaultReader.empty())
        m_csDefaultReader = FirstName(m_oContext.m_oPCSC.ListReaders());
    return m_csDefaultReader;
}

CReader& CCardLayer::getReader(const std::string& csReaderName) {
    m_oContext.m_oPCSC.EstablishContext();
    std::string csName = csReaderName.empty() ? GetDefaultReader() : csReaderName;
    if (csName.empty())
        throw CMWException(VELNA_ERR_NO_READER, __FILE__, __LINE__);

    for (auto& poReader : m_poReaders) {
        if (poReader && poReader->GetReaderName() == csName)
            return *poReader;
    }
    for (auto& poReader : m_poReaders) {
        if (!poReader) {
            poReader.reset(new CReader(csName, &m_oContext));
            return *poReader;
        }
    }
    throw CMWException(VELNA_ERR_LIMIT, __FILE__, __LINE__);
}

bool CCardLayer::DeleteFromCache(const std::string& csSerialNr) { return CCache::Delete(csSerialNr); }

CCardReaderInfo& CCardReaderInfo::GetCardReaderInfo() {
    static CCardReaderInfo oInfo;
    return oInfo;
}

void CCardReaderInfo::CollectInfo() {
    CCardLayer oCardLayer;
    m_lNoOfReaders = static_cast<int32_t>(oCardLayer.ListReaders().ReaderCount());
}

int32_t CCardReaderInfo::GetNoOfReaders() const { return m_lNoOfReaders; }

}  // namespace Velna
