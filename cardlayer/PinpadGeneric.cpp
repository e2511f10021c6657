#include "cardlayer/PinpadGeneric.h"

#include "cardlayer/CardLayerLog.h"
#include "cardlayer/Context.h"
#include "cardlayer/PinpadDialogThread.h"
#include "common/Util.h"

#include <algorithm>
#include <chrono>

namespace Velna {

namespace {

const unsigned long PINPAD_ERR_SW = 0x6B80;  // the reader refused the structure
const int PINPAD_ERR_PAUSE_MS = 500;
const int PROMPT_POLL_MS = 2;
// How long a close waits for a prompt without a reserved handle to show its own, and for a closed
// prompt to go (a prompt goes within moments of its close; one that does not must not keep the
// card, which the caller holds, for longer); and how long the handler's end waits for such
// prompts.
const auto PROMPT_SHOW_WAIT = std::chrono::seconds(2);
const auto PROMPT_CLOSE_WAIT = std::chrono::seconds(1);
const auto PROMPT_END_WAIT = std::chrono::seconds(5);

DlgPinUsage DialogUsage(unsigned char ucPinType) {
    switch (ucPinType) {
    case 1:
        return DLG_PIN_AUTH;
    case 2:
        return DLG_PIN_SIGN;
    case 3:
        return DLG_PIN_GENERIC;
    default:
        return DLG_PIN_OTHER;
    }
}

}  // namespace

GenericPinpad::GenericPinpad(CContext* poContext, tCardHandle hCard, const std::string& csReader)
    : m_poContext(poContext), m_hCard(hCard), m_csReader(csReader) {
    GetFeatureList();
}

GenericPinpad::~GenericPinpad() {
    while (!m_dialogThreads.empty())
        CloseDlg(m_dialogThreads.front().get());
    const auto deadline = std::chrono::steady_clock::now() + PROMPT_END_WAIT;
    while (ReapClosedPrompts() > 0 && std::chrono::steady_clock::now() < deadline)
        CThread::SleepMillisecs(PROMPT_POLL_MS);
    // A prompt that never returns keeps its thread object: the thread still writes into it.
    for (auto& thread : m_closedThreads) {
        CardLayerLog(CL_WARNING, "PIN-pad prompt did not go after its close; left running");
        (void)thread.release();
    }
}

void GenericPinpad::GetFeatureList() { m_features = ReadPinpadFeatures(m_poContext->m_oPCSC, m_hCard); }

CByteArray GenericPinpad::PinCmd(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                                 const CByteArray& oAPDU, unsigned long& ulRemaining, void* wndGeometry) {
    CByteArray oResp = operation == PIN_OP_VERIFY ? PinCmd1(operation, pin, ucPinType, oAPDU, ulRemaining, wndGeometry)
                                                  : PinCmd2(operation, pin, ucPinType, oAPDU, ulRemaining, wndGeometry);
    if (oResp.Size() == 2)
        return oResp;
    CardLayerLog(CL_ERROR, "pinpad reader returned %s\n", oResp.ToString(true, true).c_str());
    return CByteArray();
}

tPinpadFormat GenericPinpad::FormatOf(const tPin& pin) const {
    return {ToFormatString(pin), ToPinBlockString(pin), ToPinLengthFormat(pin), GetMaxPinLen(pin),
            static_cast<uint8_t>(pin.ulMinLen)};
}

CByteArray GenericPinpad::SendStructure(unsigned long ulDirect, unsigned long ulStart, unsigned long ulFinish,
                                        const CByteArray& oStruct, tPinOperation operation, unsigned char ucPinType,
                                        const std::string& csPinLabel, void* wndGeometry) {
    if (ulDirect != 0)
        return PinpadControl(ulDirect, oStruct, operation, ucPinType, csPinLabel, wndGeometry);
    PinpadControl(ulStart, oStruct, operation, ucPinType, csPinLabel, nullptr);
    return PinpadControl(ulFinish, CByteArray(), operation, ucPinType, "", wndGeometry);
}

CByteArray GenericPinpad::PinCmd1(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                                  const CByteArray& oAPDU, unsigned long&, void* wndGeometry) {
    return SendStructure(m_features.ulVerifyDirect, m_features.ulVerifyStart, m_features.ulVerifyFinish,
                         MakeVerifyStructure(FormatOf(pin), m_wLangId, oAPDU), operation, ucPinType, pin.csLabel,
                         wndGeometry);
}

CByteArray GenericPinpad::PinCmd2(tPinOperation operation, const tPin& pin, unsigned char ucPinType,
                                  const CByteArray& oAPDU, unsigned long&, void* wndGeometry) {
    return SendStructure(m_features.ulModifyDirect, m_features.ulModifyStart, m_features.ulModifyFinish,
                         MakeModifyStructure(FormatOf(pin), m_wLangId, oAPDU), operation, ucPinType, pin.csLabel,
                         wndGeometry);
}

CByteArray GenericPinpad::PinpadControl(unsigned long ulControl, const CByteArray& oCmd, tPinOperation operation,
                                        unsigned char ucPinType, const std::string& csPinLabel, void* wndGeometry) {
    if (ulControl == CTL_FEATURE_REQUEST)
        return m_poContext->m_oPCSC.Control(m_hCard, ulControl, oCmd);

    // The prompt shows for as long as the request runs and is closed on every way out.
    struct CPromptScope {
        GenericPinpad* pinpad;
        PinpadDialogThread* thread = nullptr;
        ~CPromptScope() { pinpad->CloseDlg(thread); }
    } prompt{this};
    ShowDlg(operation, ucPinType, csPinLabel, m_csReader, &prompt.thread, wndGeometry);

    CByteArray oResp = m_poContext->m_oPCSC.Control(m_hCard, ulControl, oCmd);
    // A START request answers nothing; only an answer with a status word can carry the refusal.
    const unsigned long size = oResp.Size();
    if (size >= 2 && 256UL * oResp.GetByte(size - 2) + oResp.GetByte(size - 1) == PINPAD_ERR_SW)
        CThread::SleepMillisecs(PINPAD_ERR_PAUSE_MS);
    return oResp;
}

bool GenericPinpad::ShowDlg(tPinOperation operation, unsigned char ucPinType, const std::string& csPinLabel,
                            const std::string& csReader, PinpadDialogThread** ppThread, void* wndGeometry) {
    CPinDialogs& dialogs = CPinDialogs::Current();
    auto thread = std::make_unique<PinpadDialogThread>(DialogOperation(operation), utilStringWiden(csReader),
                                                       DialogUsage(ucPinType), utilStringWiden(csPinLabel),
                                                       std::wstring(), wndGeometry, dialogs.ReservePinpadInfo());
    PinpadDialogThread* pThread = thread.get();
    m_dialogThreads.push_back(std::move(thread));
    if (pThread->Start() != 0) {
        // No thread, no prompt: the command goes on without it.
        m_dialogThreads.pop_back();
        pThread = nullptr;
    }
    *ppThread = pThread;
    return true;
}

void GenericPinpad::CloseDlg(PinpadDialogThread* pThread) {
    auto it = std::find_if(m_dialogThreads.begin(), m_dialogThreads.end(),
                           [pThread](const std::unique_ptr<PinpadDialogThread>& t) { return t.get() == pThread; });
    if (pThread == nullptr || it == m_dialogThreads.end())
        return;
    std::unique_ptr<PinpadDialogThread> thread = std::move(*it);
    m_dialogThreads.erase(it);
    // Without a reserved handle the prompt's own handle is known only once it shows: wait for it
    // (or for the thread to end without a prompt) before closing, for a bounded time.
    const auto deadline = std::chrono::steady_clock::now() + PROMPT_SHOW_WAIT;
    while (thread->Handle() == 0 && thread->IsRunning() && std::chrono::steady_clock::now() < deadline)
        CThread::SleepMillisecs(PROMPT_POLL_MS);
    if (thread->Handle() != 0)
        CPinDialogs::Current().ClosePinpadInfo(thread->Handle());
    const auto closeDeadline = std::chrono::steady_clock::now() + PROMPT_CLOSE_WAIT;
    while (thread->IsRunning() && std::chrono::steady_clock::now() < closeDeadline)
        CThread::SleepMillisecs(PROMPT_POLL_MS);
    // A prompt still there keeps its thread object until its thread has ended.
    m_closedThreads.push_back(std::move(thread));
    ReapClosedPrompts();
}

size_t GenericPinpad::ReapClosedPrompts() {
    m_closedThreads.remove_if([](const std::unique_ptr<PinpadDialogThread>& t) { return !t->IsRunning(); });
    return m_closedThreads.size();
}

unsigned char GenericPinpad::ToFormatString(const tPin& pin) const {
    switch (pin.encoding) {
    case PIN_ENCODING_ASCII:
        return 0x02;
    case PIN_ENCODING_BCD:
        return 0x01;
    case PIN_ENCODING_FORMAT2:
        if (m_csReader.find("SPRx32 USB") != std::string::npos && m_usReaderFirmVers >= 1 &&
            m_usReaderFirmVers <= 0x505)
            return 0x01;
        return 0x89;
    }
    return 0x00;
}

unsigned char GenericPinpad::ToPinBlockString(const tPin& pin) const {
    if (pin.encoding == PIN_ENCODING_FORMAT2)
        return static_cast<unsigned char>(0x40 | (pin.ulStoredLen - 1));
    return static_cast<unsigned char>(pin.ulStoredLen);
}

unsigned char GenericPinpad::ToPinLengthFormat(const tPin& pin) const {
    return pin.encoding == PIN_ENCODING_FORMAT2 ? 0x04 : 0x00;
}

unsigned char GenericPinpad::GetMaxPinLen(const tPin& pin) const {
    unsigned long len = pin.ulMaxLen != 0 ? pin.ulMaxLen : pin.ulStoredLen;
    if (m_csReader.rfind("Gemplus GemPC Pinpad", 0) == 0 && len > 8)
        len = 8;
    return static_cast<unsigned char>(len);
}

}  // namespace Velna
