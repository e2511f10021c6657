/*
 * Cuts the service's reader list into a fixed array of records, which then holds what was last
 * seen of each reader. The PC/SC status query works on that array, and the presence and change
 * tests only read bits back from it. A priming query comes before the first wait or presence test,
 * so that a card already in its reader is not taken for an event.
 */
#include "cardlayer/ReadersInfo.h"

#include "common/MWException.h"

#include <cstring>

namespace Velna {

namespace {

// Readers that only pretend to hold a card: they are left out, but still count toward the eight.
bool IsFilteredReader(const std::string& csName) {
    return csName.find("Virtual Smart Card") != std::string::npos ||
           csName.find("Windows Hello for Business") != std::string::npos;
}

}  // namespace

CReadersInfo::CReadersInfo() = default;

CReadersInfo::CReadersInfo(CPCSC* poPCSC, const CByteArray& oReaders) : m_poPCSC(poPCSC) {
    const char* pNames = reinterpret_cast<const char*>(oReaders.GetBytes());
    unsigned long ulLen = oReaders.Size();
    unsigned long ulPos = 0;
    // The bound on names looked at also bounds the array: m_ulReaderCount never passes ulLooked,
    // so the write below stays within MAX_READERS.
    for (unsigned long ulLooked = 0; ulLooked < MAX_READERS && ulPos < ulLen; ulLooked++) {
        // A name runs to the next zero byte, or to the end of a list that lacks its terminator.
        const void* pEnd = std::memchr(pNames + ulPos, '\0', ulLen - ulPos);
        unsigned long ulNameLen = pEnd == nullptr
                                      ? ulLen - ulPos
                                      : static_cast<unsigned long>(static_cast<const char*>(pEnd) - (pNames + ulPos));
        if (ulNameLen == 0)
            break;  // the empty name that ends the list
        std::string csName(pNames + ulPos, ulNameLen);
        // Steps over the name and its zero byte. An unterminated last name moves ulPos to ulLen +
        // 1, which ends the loop before ulLen - ulPos could wrap.
        ulPos += ulNameLen + 1;
        if (IsFilteredReader(csName))
            continue;
        tReaderInfo& info = m_tInfos[m_ulReaderCount++];
        info.csReader = csName;
        info.ulCurrentState = 0;
        info.ulEventState = 0;
    }
}

unsigned long CReadersInfo::ReaderCount() const { return m_ulReaderCount; }

void CReadersInfo::CheckIndex(unsigned long ulIndex) const {
    if (ulIndex >= m_ulReaderCount)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
}

std::string CReadersInfo::ReaderName(unsigned long ulIndex) const {
    CheckIndex(ulIndex);
    return m_tInfos[ulIndex].csReader;
}

void CReadersInfo::PrimeStates() {
    if (!m_bFirstCheck)
        return;
    // A snapshot made by the default constructor has no PC/SC access, so the pointer is used only
    // when there are readers.
    if (m_ulReaderCount > 0)
        m_poPCSC->GetStatusChange(0, m_tInfos, m_ulReaderCount);
    // Cleared only after the query: if that raises, the next call primes again.
    m_bFirstCheck = false;
}

bool CReadersInfo::CheckReaderEvents(unsigned long ulTimeOut, unsigned long ulIndex) {
    if (ulIndex != ALL_READERS)
        CheckIndex(ulIndex);
    if (m_ulReaderCount == 0)
        return false;  // nothing to watch: an endless wait would never end
    PrimeStates();
    // A single reader is passed as an array of one, which leaves the records of the others as they
    // were.
    tReaderInfo* pWatched = ulIndex == ALL_READERS ? m_tInfos : &m_tInfos[ulIndex];
    unsigned long ulWatched = ulIndex == ALL_READERS ? m_ulReaderCount : 1;
    bool bChanged = m_poPCSC->GetStatusChange(ulTimeOut, pWatched, ulWatched);
    // Only an endless wait is repeated when a query comes back without a change; a finite one gets
    // a single query, and its false means that nothing was seen.
    while (!bChanged && ulTimeOut == TIMEOUT_INFINITE)
        bChanged = m_poPCSC->GetStatusChange(ulTimeOut, pWatched, ulWatched);
    return bChanged;
}

bool CReadersInfo::ReaderStateChanged(unsigned long ulIndex) const {
    CheckIndex(ulIndex);
    return (m_tInfos[ulIndex].ulEventState & PCSC_STATE_CHANGED) != 0;
}

bool CReadersInfo::CardPresent(unsigned long ulIndex) {
    CheckIndex(ulIndex);
    PrimeStates();
    return (m_tInfos[ulIndex].ulEventState & PCSC_STATE_PRESENT) != 0;
}

}  // namespace Velna
