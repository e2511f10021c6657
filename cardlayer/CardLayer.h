// CCardLayer: the object through which a program uses the card layer. It holds the shared context,
// lists the readers as a snapshot, hands out one CReader per reader name (at most eight, created on
// first request and kept until the card layer goes) and deletes card-file cache files.
//
// Not locked: the owner (the application layer, the PKCS#11 module) calls it under its own lock.
#ifndef JURN_CARDLAYER_CARDLAYER_H
#define JURN_CARDLAYER_CARDLAYER_H

#include "cardlayer/CardLayerConst.h"
#include "cardlayer/Context.h"
#include "cardlayer/Reader.h"
#include "cardlayer/ReadersInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Velna {

class CCardLayer {
public:
    // Builds the shared context; makes no PC/SC call.
    CCardLayer();
    // Stops this card layer's event threads (waiting a bounded time for running callbacks), then
    // deletes the readers (each leaves its card in the reader) and releases the PC/SC context.
    ~CCardLayer();
    CCardLayer(const CCardLayer&) = delete;
    CCardLayer& operator=(const CCardLayer&) = delete;

    // The readers present now (at most eight; virtual and Windows Hello readers left out). No
    // smart-card service gives an empty snapshot; other PC/SC failures raise.
    CReadersInfo ListReaders();
    // How many times a listing found the service lost (CPCSC::ServiceLosses): a listing of the same
    // readers on either side of a restart of the service differs in this count only.
    uint64_t ServiceLosses() const { return m_oContext.m_oPCSC.ServiceLosses(); }

    // The reader of that name (empty: the default reader, the first one the service lists), created
    // on first request. VELNA_ERR_NO_READER when no name is given and no reader is attached;
    // VELNA_ERR_LIMIT for a ninth name.
    CReader& getReader(const std::string& csReaderName = "");

    // Deletes the card-file cache files whose names begin with the prefix (a card's serial number
    // text; empty: every card's). True when at least one was deleted.
    bool DeleteFromCache(const std::string& csSerialNr);

private:
    const std::string& GetDefaultReader();
    // The service's reader list; empty when the service is absent or stopped.
    CByteArray RawReaderList();

    CContext m_oContext;
    std::string m_csDefaultReader;
    std::unique_ptr<CReader> m_poReaders[MAX_READERS];
};

// A process-wide count of the readers attached.
class CCardReaderInfo {
public:
    static CCardReaderInfo& GetCardReaderInfo();
    // Counts the readers through a card layer of its own.
    void CollectInfo();
    // -1 until CollectInfo ran.
    int32_t GetNoOfReaders() const;

private:
    CCardReaderInfo() = default;
    std::atomic<int32_t> m_lNoOfReaders{-1};
};

}  // namespace Velna

#endif
