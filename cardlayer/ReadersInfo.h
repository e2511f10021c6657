// CReadersInfo: a snapshot of the reader list (at most eight readers), made by
// CCardLayer::ListReaders, with the card-presence state of each reader as the last check saw it.
// A plain value: copied and moved member-wise. It lends the card layer's PC/SC access, so it must
// not outlive its card layer.
#ifndef JURN_CARDLAYER_READERSINFO_H
#define JURN_CARDLAYER_READERSINFO_H

#include "cardlayer/CardLayerConst.h"
#include "cardlayer/PCSC.h"
#include "common/ByteArray.h"

#include <string>

namespace Velna {

// CheckReaderEvents: wait until something happens / look at every reader of the snapshot.
const unsigned long TIMEOUT_INFINITE = 0xFFFFFFFF;
const unsigned long ALL_READERS = 0xFFFFFFFF;

class CReadersInfo {
public:
    // No readers.
    CReadersInfo();

    unsigned long ReaderCount() const;
    // VELNA_ERR_PARAM_RANGE for an index not below the count.
    std::string ReaderName(unsigned long ulIndex) const;

    // Waits up to ulTimeOut ms (TIMEOUT_INFINITE: until it happens, 0: only looks) for a card to be
    // inserted or removed in the reader of that index (ALL_READERS: in any of them); true when it
    // happened. Each reader's new state is recorded. PC/SC failures raise.
    bool CheckReaderEvents(unsigned long ulTimeOut = TIMEOUT_INFINITE, unsigned long ulIndex = ALL_READERS);
    // True when the last check saw a card come or go in that reader.
    bool ReaderStateChanged(unsigned long ulIndex) const;
    // True when the last recorded state of that reader shows a card; a fresh snapshot looks first.
    bool CardPresent(unsigned long ulIndex);

private:
    friend class CCardLayer;
    // The snapshot of the service's reader multi-string: the first eight names, less the virtual
    // smart cards and Windows Hello readers among them.
    CReadersInfo(CPCSC* poPCSC, const CByteArray& oReaders);

    void CheckIndex(unsigned long ulIndex) const;
    // The first query learns every reader's present state, so that later ones report changes only.
    void PrimeStates();

    bool m_bFirstCheck = true;
    unsigned long m_ulReaderCount = 0;
    tReaderInfo m_tInfos[MAX_READERS];
    CPCSC* m_poPCSC = nullptr;
};

}  // namespace Velna

#endif
