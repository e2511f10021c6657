/*
 * Shows the PIN-pad prompt from Run, which stays in the dialog call until the prompt is closed,
 * while Handle tells another thread which prompt to close.
 */
#include "cardlayer/PinpadDialogThread.h"

#include "cardlayer/CardLayerLog.h"
#include "common/Util.h"

namespace Velna {

PinpadDialogThread::PinpadDialogThread(DlgPinOperation operation, const std::wstring& reader, DlgPinUsage usage,
                                       const std::wstring& label, const std::wstring& message, void* wndGeometry,
                                       uint32_t handle)
    : m_reserved(handle),
      m_shown(handle),
      m_operation(operation),
      m_reader(reader),
      m_usage(usage),
      m_label(label),
      m_message(message),
      m_wndGeometry(wndGeometry) {}

void PinpadDialogThread::Run() {
    CardLayerLog(CL_DEBUG, "DlgDisplayPinpadInfo(%d, %s, %d, %s, %s,...)", static_cast<int>(m_operation),
                 utilStringNarrow(m_reader).c_str(), static_cast<int>(m_usage), utilStringNarrow(m_label).c_str(),
                 utilStringNarrow(m_message).c_str());
    // m_shown starts out as the reserved handle: if nonzero, the dialogs use that one, and if 0,
    // they write their own into it.
    CPinDialogs::Current().DisplayPinpadInfo(m_operation, m_reader.c_str(), m_usage, m_label.c_str(), m_message.c_str(),
                                             &m_shown, m_wndGeometry);
}

uint32_t PinpadDialogThread::Handle() const {
    // Without a reservation this gives 0 until the dialogs have assigned a handle.
    return m_reserved != 0 ? m_reserved : __atomic_load_n(&m_shown, __ATOMIC_ACQUIRE);
}

}  // namespace Velna
