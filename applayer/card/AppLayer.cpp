#include "applayer/card/AppLayer.h"

#include "applayer/revocation/CertStatusCache.h"
#include "applayer/certificates/CryptoFwk.h"
#include "applayer/card/ReaderContext.h"
#include "cardlayer/CardLayer.h"
#include "common/Config.h"
#include "common/Log.h"
#include "common/MWException.h"
#include "common/Mutex.h"
#include "common/ProcessFork.h"

#include <atomic>
#include <cstring>

namespace Velna {

namespace {

// The build number that every start of the application layer writes to the user's settings.
const long BUILD_NUMBER = 4178;

// The process-wide state of the library: the application-layer mutex, the singleton and the
// released flag, which the unload check reads. A child made by fork() has its own: the parent's
// layer (its card layer's threads, PC/SC handles and card connections) is left as it is there, and
// the parent's mutex may be held for ever by a thread that the child does not have.
struct tLibraryState {
    explicit tLibraryState(const tLibraryState* /*parent*/) {}
    CMutex mutex;
    bool released = true;
    std::atomic<CAppLayer*> instance{nullptr};
};

CPerProcess<tLibraryState> g_libraryState;

tLibraryState& LibraryState() { return g_libraryState.Get(); }

// Made when the library is loaded, destroyed when it is unloaded: after everything that used the
// layer.
struct tUnloadCheck {
    ~tUnloadCheck() {
        const tLibraryState* state = g_libraryState.Peek();
        if (state != nullptr && !state->released)
            MWLOG(LEV_ERROR, MOD_APPLAYER, "The application layer ends without having been released");
    }
} g_unloadCheck;

}  // namespace

CAppLayer& CAppLayer::instance() {
    tLibraryState& state = LibraryState();
    if (CAppLayer* existing = state.instance.load())
        return *existing;
    CMutexGuard guard(&state.mutex);
    if (CAppLayer* existing = state.instance.load())
        return *existing;

    std::unique_ptr<CAppLayer> layer(new CAppLayer());
    try {
        CConfig::SetLong(CConfig::USER, CConfig::VELNA_CONFIG_PARAM_GENERAL_BUILDNBR, BUILD_NUMBER);
    } catch (...) {
        // A settings store that cannot be written does not keep the layer from starting.
    }
    layer->startAllServices();
    // Only a layer that started needs a release.
    state.released = false;
    state.instance = layer.get();
    return *layer.release();
}

void CAppLayer::init(bool flag) { instance().m_initFlag = flag; }

void CAppLayer::release() {
    tLibraryState& state = LibraryState();
    CMutexGuard guard(&state.mutex);
    state.released = true;
    delete state.instance.exchange(nullptr);
}

CAppLayer::CAppLayer() { MWLOG(LEV_INFO, MOD_APPLAYER, "Create CAppLayer object"); }

CAppLayer::~CAppLayer() {
    MWLOG(LEV_INFO, MOD_APPLAYER, "Stop all applayer services");
    m_certStatusCache.reset();
    m_cryptoFwk.reset();
    releaseReaders();
    m_cardLayer.reset();
    MWLOG(LEV_INFO, MOD_APPLAYER, "Delete CAppLayer object");
}

void CAppLayer::startAllServices() {
    MWLOG(LEV_INFO, MOD_APPLAYER, "Start all applayer services");
    if (!m_cardLayer)
        m_cardLayer = std::make_unique<CCardLayer>();
    readerListInit(true);
    if (!m_cryptoFwk)
        m_cryptoFwk = std::make_unique<APL_CryptoFwkQuarn>();
    if (!m_certStatusCache) {
        MWLOG(LEV_INFO, MOD_APPLAYER, "Create CertStatusCache object");
        m_certStatusCache = std::make_unique<APL_CertStatusCache>(m_cryptoFwk.get());
    }
}

CCardLayer& CAppLayer::cardLayer() const {
    if (!m_cardLayer)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return *m_cardLayer;
}

void CAppLayer::releaseReaders() {
    CMutexGuard guard(&LibraryState().mutex);
    m_readerListSize = -1;
    while (!m_readers.empty()) {
        delete m_readers.back();
        m_readers.pop_back();
    }
    m_readerNames.clear();
    m_readerNamePtrs.clear();
}

uint64_t CAppLayer::serviceLosses() const { return m_cardLayer ? m_cardLayer->ServiceLosses() : 0; }

// A loss of the card service since the kept list was made stands until the list is made again: the
// listing that met the loss drops its context, and the next one, on a fresh context, may list the
// very same readers. Asking does not use the change up; only a new list does.
bool CAppLayer::isReadersChanged() const {
    CMutexGuard guard(&LibraryState().mutex);
    try {
        const CReadersInfo readers = cardLayer().ListReaders();
        if (m_readerListSize < 0 || readers.ReaderCount() != static_cast<unsigned long>(m_readerListSize) ||
            serviceLosses() != m_serviceLossesAtList)
            return true;
        for (unsigned long i = 0; i < readers.ReaderCount(); i++) {
            if (readers.ReaderName(i) != m_readerNames[i])
                return true;
        }
        return false;
    } catch (CMWException&) {
        return m_readerListSize != 0 || serviceLosses() != m_serviceLossesAtList;
    }
}

void CAppLayer::readerListInit(bool bRefresh) {
    CMutexGuard guard(&LibraryState().mutex);
    if (!(bRefresh || m_readerListSize == -1) || !isReadersChanged())
        return;
    std::vector<std::string> names;
    // Taken before the listing: a loss that the listing itself meets makes the next question a change.
    const uint64_t losses = serviceLosses();
    try {
        const CReadersInfo readers = cardLayer().ListReaders();
        for (unsigned long i = 0; i < readers.ReaderCount(); i++)
            names.push_back(readers.ReaderName(i));
    } catch (CMWException&) {
        names.clear();  // a listing that fails counts as no reader
    }
    m_readerNames = std::move(names);
    m_readerNamePtrs.clear();
    for (const std::string& name : m_readerNames)
        m_readerNamePtrs.push_back(name.c_str());
    m_readerNamePtrs.push_back(nullptr);
    m_readerListSize = static_cast<int32_t>(m_readerNames.size());
    m_serviceLossesAtList = losses;
    m_contextId++;
}

unsigned long CAppLayer::getContextId(bool bRefresh) {
    CMutexGuard guard(&LibraryState().mutex);
    readerListInit(bRefresh);
    return m_contextId;
}

const char* const* CAppLayer::readerList(bool bRefresh) {
    CMutexGuard guard(&LibraryState().mutex);
    readerListInit(bRefresh);
    return m_readerNamePtrs.empty() ? nullptr : m_readerNamePtrs.data();
}

unsigned long CAppLayer::readerCount(bool bRefresh) {
    CMutexGuard guard(&LibraryState().mutex);
    readerListInit(bRefresh);
    return m_readerListSize < 0 ? 0 : static_cast<unsigned long>(m_readerListSize);
}

const char* CAppLayer::getReaderName(unsigned long ulIndex) {
    CMutexGuard guard(&LibraryState().mutex);
    readerListInit(false);
    if (m_readerListSize < 0 || ulIndex >= static_cast<unsigned long>(m_readerListSize))
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    return m_readerNamePtrs[ulIndex];
}

APL_ReaderContext& CAppLayer::getReader(const char* readerName) {
    CMutexGuard guard(&LibraryState().mutex);
    const std::string name = readerName != nullptr ? readerName : "";
    for (APL_ReaderContext* context : m_readers) {
        if (name == context->getName())
            return *context;
    }
    readerListInit(false);
    bool listed = false;
    for (const std::string& listedName : m_readerNames)
        listed = listed || listedName == name;
    if (!listed)
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    std::unique_ptr<APL_ReaderContext> context(new APL_ReaderContext(cardLayer().getReader(name)));
    m_readers.push_back(context.get());
    return *context.release();
}

APL_ReaderContext& CAppLayer::getReader(unsigned long ulIndex) {
    CMutexGuard guard(&LibraryState().mutex);
    return getReader(getReaderName(ulIndex));
}

APL_ReaderContext& CAppLayer::getReader() {
    const unsigned long count = readerCount(false);
    if (count == 0)
        throw CMWException(VELNA_ERR_NO_READER, __FILE__, __LINE__);
    for (unsigned long i = 0; i < count; i++) {
        APL_ReaderContext& context = getReader(i);
        context.connectCard();
        if (context.cardPresentStatus())
            return context;
    }
    return getReader(0UL);
}

APL_ReaderContext& CAppLayer::getReaderByCardSN(const char* cardSerialNumber) {
    const unsigned long count = readerCount(false);
    if (count == 0)
        throw CMWException(VELNA_ERR_NO_READER, __FILE__, __LINE__);
    const std::string wanted = cardSerialNumber != nullptr ? cardSerialNumber : "";
    for (unsigned long i = 0; i < count; i++) {
        APL_ReaderContext& context = getReader(i);
        if (context.holdsCardWithSerialNumber(wanted))
            return context;
    }
    throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
}

bool CAppLayer::flushCache() const { return cardLayer().DeleteFromCache(""); }

APL_CryptoFwk* CAppLayer::getCryptoFwk() const {
    if (!m_cryptoFwk)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return m_cryptoFwk.get();
}

APL_CertStatusCache* CAppLayer::getCertStatusCache() const {
    if (!m_certStatusCache)
        throw CMWException(VELNA_ERR_CHECK, __FILE__, __LINE__);
    return m_certStatusCache.get();
}

}  // namespace Velna
