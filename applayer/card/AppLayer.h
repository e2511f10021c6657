// CAppLayer: the root of the application layer, one per process. It owns the card layer, one reader
// context per reader that a caller asked for (kept until releaseReaders or the end), the
// cryptographic framework and the certificate status cache. It keeps the last reader list with a
// generation counter (contextId) that grows by one at each rebuild of the list.
//
// instance() creates it on first use; release() deletes it, and a later instance() starts afresh.
// The application-layer mutex (re-entrant, process-wide) guards the singleton, the reader list and
// the creation of reader contexts. A child made by fork() starts without a layer, with a mutex of its
// own; the parent's layer is neither used nor deleted there (release() in the child ends the
// child's).
#ifndef JURN_APPLAYER_APPLAYER_H
#define JURN_APPLAYER_APPLAYER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velna {

class APL_CertStatusCache;
class APL_CryptoFwk;
class APL_ReaderContext;
class CCardLayer;

class CAppLayer {
public:
    // The singleton, created on first use (its services started). When starting them fails, the
    // error passes on and no singleton exists.
    static CAppLayer& instance();
    // Same as instance(); the flag is only stored.
    static void init(bool flag = false);
    // Deletes the singleton (its reader contexts, card objects and services) and marks the layer
    // released, so that unloading prints no reminder.
    static void release();

    virtual ~CAppLayer();
    CAppLayer(const CAppLayer&) = delete;
    CAppLayer& operator=(const CAppLayer&) = delete;

    // Deletes every reader context (last created first) and forgets the kept reader list; the
    // generation counter keeps its value.
    void releaseReaders();
    // True when the readers listed now differ from the kept list (count or any name), or the card
    // service was lost (stopped, restarted) since the list was kept. A listing that fails counts as
    // a change unless the kept list is empty. Asking changes nothing: the answer stays true for
    // every caller until the list is made again (a refresh, or releaseReaders and a new listing).
    bool isReadersChanged() const;

    // Each rebuilds the kept list first when (bRefresh or no list is kept) and the readers changed.
    unsigned long getContextId(bool bRefresh = false);
    // Null-terminated array of the kept reader names, owned here.
    const char* const* readerList(bool bRefresh = false);
    unsigned long readerCount(bool bRefresh = false);
    // VELNA_ERR_PARAM_RANGE for an index not below the count.
    const char* getReaderName(unsigned long ulIndex);

    // The reader context of that name, created on first request; VELNA_ERR_PARAM_RANGE for a name
    // not in the reader list.
    APL_ReaderContext& getReader(const char* readerName);
    APL_ReaderContext& getReader(unsigned long ulIndex);
    // The first reader (in list order) with a card in it, else reader 0; VELNA_ERR_NO_READER when
    // there is no reader.
    // It and getReaderByCardSN poll every reader (connectCard) until one answers: as any card
    // operation, each poll meets a reader at work for another thread with VELNA_ERR_BAD_TRANSACTION
    // (and may replace that reader's card object under it). The caller holds every reader's turn,
    // as a program with one card thread does; the SDK does not call them: it asks each reader on
    // that reader's turn.
    APL_ReaderContext& getReader();
    // The first reader whose card has that serial number; VELNA_ERR_NO_READER without readers,
    // VELNA_ERR_PARAM_RANGE when no card matches.
    APL_ReaderContext& getReaderByCardSN(const char* cardSerialNumber);

    // Deletes every card's cached card files; true when at least one was deleted.
    bool flushCache() const;

    // VELNA_ERR_CHECK when the service does not exist.
    APL_CryptoFwk* getCryptoFwk() const;
    APL_CertStatusCache* getCertStatusCache() const;

private:
    friend class APL_ReaderContext;
    CAppLayer();

    void startAllServices();
    void readerListInit(bool bRefresh);
    // The card layer; VELNA_ERR_CHECK when it does not exist.
    CCardLayer& cardLayer() const;
    // The card layer's count of service losses (0 without a card layer); never raises.
    uint64_t serviceLosses() const;

    std::vector<APL_ReaderContext*> m_readers;
    bool m_initFlag = false;  // stored by init; nothing reads it
    std::vector<std::string> m_readerNames;
    std::vector<const char*> m_readerNamePtrs;  // the names as C strings, ended by a null entry
    int32_t m_readerListSize = -1;              // -1: no list read yet, or released
    uint32_t m_contextId = 0;
    uint64_t m_serviceLossesAtList = 0;  // the card layer's count of service losses when the list was made
    std::unique_ptr<CCardLayer> m_cardLayer;
    std::unique_ptr<APL_CryptoFwk> m_cryptoFwk;
    std::unique_ptr<APL_CertStatusCache> m_certStatusCache;
};

}  // namespace Velna

#endif
