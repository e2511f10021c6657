// PinpadDialogThread: shows the PIN-pad prompt ("type your PIN on the reader") on a thread of its
// own while the command thread is blocked in the reader; GenericPinpad starts and closes it.
#ifndef JURN_CARDLAYER_PINPADDIALOGTHREAD_H
#define JURN_CARDLAYER_PINPADDIALOGTHREAD_H

#include "cardlayer/PinDialogs.h"
#include "common/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Velna {

class PinpadDialogThread : public CThread {
public:
    // handle: a prompt handle reserved before the start, or 0.
    PinpadDialogThread(DlgPinOperation operation, const std::wstring& reader, DlgPinUsage usage,
                       const std::wstring& label, const std::wstring& message, void* wndGeometry, uint32_t handle);

    void Run() override;
    // The prompt's handle: the reserved one, else the one the prompt wrote once it showed (0 until).
    uint32_t Handle() const;

private:
    const uint32_t m_reserved;  // set before the thread starts: read without the dialogs' store
    // The dialogs' handle out-parameter (holding the reserved handle on the way in). The dialogs
    // write it on the prompt's thread; it is read (atomically) only when nothing was reserved.
    uint32_t m_shown;
    DlgPinOperation m_operation;
    std::wstring m_reader;
    DlgPinUsage m_usage;
    std::wstring m_label;
    std::wstring m_message;
    void* m_wndGeometry;
};

}  // namespace Velna

#endif
