// The pcsc-lite IFD handler (API version 3) of the simulated readers. pcscd loads this library
// once for every reader of its reader.conf that names it; each reader's Lun maps to a SimReader
// and its control socket. No exception leaves these functions.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

extern "C" {
#include <ifdhandler.h>
#include <reader.h>
}

#include "driver/control_server.h"
#include "driver/sim_reader.h"

// C linkage keeps the plain names that pcscd looks up in the loaded library, and the visibility
// attribute exports them even when the library is built with hidden symbols.
#define CARDSIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using cardsim::Bytes;
using cardsim::Protocol;
using cardsim::SimReader;

// What one open Lun owns. Members are destroyed in reverse order, so the server, and with it the
// threads that call the handler, ends before this owner lets go of the reader.
struct Slot {
    std::shared_ptr<SimReader> reader;
    std::unique_ptr<cardsim::ControlServer> server;
};

// Guards the map alone, not the readers in it. Calls that can block for long, such as a wait for a
// card event or a held APDU, must run without it, or every other Lun would stall.
std::mutex gSlotsMutex;
std::map<DWORD, Slot> gSlots;

// Returns a shared owner, so a reader stays alive for the call that is using it even when
// IFDHCloseChannel erases its slot meanwhile. An unknown Lun gives null, which callers must check.
std::shared_ptr<SimReader> readerAt(DWORD lun) {
    std::lock_guard<std::mutex> lock(gSlotsMutex);
    auto it = gSlots.find(lun);
    return it == gSlots.end() ? nullptr : it->second.reader;
}

void complain(const char* what, const char* detail) {
    // pcscd keeps its standard error in its log.
    std::fprintf(stderr, "jurn-cardsim-ifd: %s: %s\n", what, detail);
}

// Translates the outcome of transmit and control. The return after the switch covers a value
// outside the enumerators.
RESPONSECODE toResponseCode(SimReader::Result result) {
    switch (result) {
    case SimReader::Result::Ok:
        return IFD_SUCCESS;
    case SimReader::Result::NoCard:
        return IFD_ICC_NOT_PRESENT;
    case SimReader::Result::CommError:
        return IFD_COMMUNICATION_ERROR;
    case SimReader::Result::NotSupported:
        return IFD_ERROR_NOT_SUPPORTED;
    }
    return IFD_COMMUNICATION_ERROR;
}

// Polling thread callbacks: pcscd's event thread blocks here, so card events reach clients at once.
// pcscd calls the stop callback to interrupt one wait (when a card's power state changes and at the
// end), not to end waiting for good.
RESPONSECODE waitForCardEvent(DWORD lun, int timeoutMs) {
    try {
        auto reader = readerAt(lun);
        if (!reader)
            return IFD_NO_SUCH_DEVICE;
        // A negative timeout becomes 0, so the call only looks for an event that is already
        // pending. An event, an interruption and a plain timeout all end in success; pcscd then
        // asks for the presence itself.
        reader->waitForEvent(std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs));
        return IFD_SUCCESS;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

// An unknown Lun also succeeds: with no reader there is no wait to interrupt.
RESPONSECODE interruptCardEventWait(DWORD lun) {
    try {
        if (auto reader = readerAt(lun))
            reader->interruptWait();
        return IFD_SUCCESS;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

// `length` carries the buffer's capacity in and the number of bytes written out. A 4-byte value
// with *length 2 is refused, and *length stays 2; callers that must report 0 on failure set it
// themselves.
RESPONSECODE putBytes(const void* data, std::size_t size, PDWORD length, PUCHAR value) {
    if (*length < size)
        return IFD_ERROR_INSUFFICIENT_BUFFER;
    // With nothing to copy, `value` is not touched, so it may be null.
    if (size)
        std::memcpy(value, data, size);
    *length = static_cast<DWORD>(size);
    return IFD_SUCCESS;
}

RESPONSECODE putByte(unsigned value, PDWORD length, PUCHAR out) {
    const UCHAR b = static_cast<UCHAR>(value);
    return putBytes(&b, 1, length, out);
}

}  // namespace

// Builds the reader and its server before taking the map's lock, then files both under the Lun. A
// null DeviceName is read as an empty string, which parseDeviceName rejects, so it ends in the
// logged error below.
CARDSIM_EXPORT RESPONSECODE IFDHCreateChannelByName(DWORD Lun, LPSTR DeviceName) {
    try {
        cardsim::ReaderConfig config = cardsim::parseDeviceName(DeviceName ? DeviceName : "");
        auto reader = std::make_shared<SimReader>(config);
        std::weak_ptr<SimReader> weak = reader;
        // The server accepts requests from here on, before the Lun is in the map; this works
        // because the handler reaches the reader directly and not through gSlots. The weak pointer
        // keeps the server from prolonging the reader's life: a line that arrives after the last
        // owner is gone gets the closing error.
        auto server = std::make_unique<cardsim::ControlServer>(config.controlPath, [weak](const std::string& line) {
            auto r = weak.lock();
            return r ? r->handleRequest(line) : std::string("error the reader is closing\n");
        });
        std::lock_guard<std::mutex> lock(gSlotsMutex);
        // A Lun that is already open keeps its reader; assigning over the slot would end a server
        // and a reader that are in use.
        if (gSlots.count(Lun))
            return IFD_COMMUNICATION_ERROR;
        gSlots[Lun] = Slot{std::move(reader), std::move(server)};
        return IFD_SUCCESS;
    } catch (const std::exception& e) {
        complain(DeviceName ? DeviceName : "(no DEVICENAME)", e.what());
        return IFD_COMMUNICATION_ERROR;
    }
}

// A channel number alone carries no socket path, so this older entry point can only refuse.
CARDSIM_EXPORT RESPONSECODE IFDHCreateChannel(DWORD, DWORD) {
    complain("CHANNELID without DEVICENAME", "every simulated reader needs DEVICENAME <control socket>");
    return IFD_COMMUNICATION_ERROR;
}

// Takes the slot out of the map first, so new calls no longer find the reader, and then ends it.
// Closing a Lun that is not open succeeds.
CARDSIM_EXPORT RESPONSECODE IFDHCloseChannel(DWORD Lun) {
    try {
        Slot slot;
        {
            std::lock_guard<std::mutex> lock(gSlotsMutex);
            auto it = gSlots.find(Lun);
            if (it == gSlots.end())
                return IFD_SUCCESS;
            // Moved out under the lock but torn down after it: the server's destructor joins
            // threads, which may take a while.
            slot = std::move(it->second);
            gSlots.erase(it);
        }
        // The shutdown must precede the server's end. It wakes requests that wait inside the
        // reader; otherwise the join in the server's destructor could wait for a handler that is
        // still blocked there.
        slot.reader->shutdown();
        slot.server.reset();
        return IFD_SUCCESS;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

// Answers each tag through putBytes, so *Length must hold the size of Value on entry. A null
// pointer or an unknown Lun is a communication error, while an unknown tag has a code of its own.
CARDSIM_EXPORT RESPONSECODE IFDHGetCapabilities(DWORD Lun, DWORD Tag, PDWORD Length, PUCHAR Value) {
    try {
        if (!Length || !Value)
            return IFD_COMMUNICATION_ERROR;
        auto reader = readerAt(Lun);
        if (!reader)
            return IFD_COMMUNICATION_ERROR;
        switch (Tag) {
        case TAG_IFD_ATR:
        case SCARD_ATTR_ATR_STRING: {
            std::optional<Bytes> atr = reader->atr();
            // No card, or one without power, is not an error: the ATR is reported as empty.
            if (!atr) {
                *Length = 0;
                return IFD_SUCCESS;
            }
            return putBytes(atr->data(), atr->size(), Length, Value);
        }
        case SCARD_ATTR_ICC_PRESENCE:
            // The attribute is a number, not a flag: 2 stands for a card that is present, 0 for
            // none.
            return putByte(reader->present() ? 2 : 0, Length, Value);
        case SCARD_ATTR_ICC_INTERFACE_STATUS:
            return putByte(reader->protocol() ? 1 : 0, Length, Value);
        case SCARD_ATTR_CURRENT_PROTOCOL_TYPE: {
            auto p = reader->protocol();
            // Held in 32 bits on purpose, since pcsc-lite's DWORD is wider on 64-bit Linux. 0
            // means that there is no powered card.
            const std::uint32_t value = !p ? 0 : *p == Protocol::T0 ? SCARD_PROTOCOL_T0 : SCARD_PROTOCOL_T1;
            return putBytes(&value, sizeof(value), Length, Value);
        }
        case TAG_IFD_SIMULTANEOUS_ACCESS:
            // Lets pcscd open up to 16 readers on one loaded copy of the library, which is why the
            // state is kept per Lun.
            return putByte(16, Length, Value);
        // Calls for different readers may overlap; gSlotsMutex and each reader's own mutex allow
        // for that.
        case TAG_IFD_THREAD_SAFE:
            return putByte(1, Length, Value);
        case TAG_IFD_SLOTS_NUMBER:
            return putByte(1, Length, Value);
        // Tells pcscd to serialise its calls to one slot. The polling callbacks and the control
        // socket still run beside them, so the reader needs its lock all the same.
        case TAG_IFD_SLOT_THREAD_SAFE:
            return putByte(0, Length, Value);
        case TAG_IFD_POLLING_THREAD_WITH_TIMEOUT: {
            // The answer is the function's address itself, so Length must allow for a whole
            // pointer, 8 bytes on a 64-bit system.
            RESPONSECODE (*fn)(DWORD, int) = waitForCardEvent;
            return putBytes(&fn, sizeof(fn), Length, Value);
        }
        case TAG_IFD_STOP_POLLING_THREAD: {
            RESPONSECODE (*fn)(DWORD) = interruptCardEventWait;
            return putBytes(&fn, sizeof(fn), Length, Value);
        }
        case SCARD_ATTR_VENDOR_NAME: {
            static const char name[] = "Jurn";
            // sizeof counts the terminating NUL, so five bytes are returned for the four letters.
            return putBytes(name, sizeof(name), Length, Value);
        }
        case SCARD_ATTR_VENDOR_IFD_VERSION: {
            // 0xMMmmbbbb, as 32 bits.
            const std::uint32_t version = 0x01000000;
            return putBytes(&version, sizeof(version), Length, Value);
        }
        default:
            return IFD_ERROR_TAG;
        }
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

CARDSIM_EXPORT RESPONSECODE IFDHSetCapabilities(DWORD, DWORD, DWORD, PUCHAR) { return IFD_NOT_SUPPORTED; }

// The parameter named Protocol hides the enum of that name, hence the qualified cardsim::Protocol
// below. The four PTS bytes are ignored, as the simulated card needs no negotiation.
CARDSIM_EXPORT RESPONSECODE IFDHSetProtocolParameters(DWORD Lun, DWORD Protocol, UCHAR, UCHAR, UCHAR, UCHAR) {
    try {
        auto reader = readerAt(Lun);
        if (!reader)
            return IFD_COMMUNICATION_ERROR;
        if (Protocol != SCARD_PROTOCOL_T0 && Protocol != SCARD_PROTOCOL_T1)
            return IFD_PROTOCOL_NOT_SUPPORTED;
        // Checked first because setProtocol answers false both for a missing card and for a
        // protocol that the card lacks.
        if (!reader->present())
            return IFD_ICC_NOT_PRESENT;
        return reader->setProtocol(Protocol == SCARD_PROTOCOL_T0 ? cardsim::Protocol::T0 : cardsim::Protocol::T1)
                   ? IFD_SUCCESS
                   : IFD_PROTOCOL_NOT_SUPPORTED;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

// Sets *AtrLength to 0 on power-down and when a power-up or reset gives no usable ATR. An action
// outside the three known ones leaves it alone.
CARDSIM_EXPORT RESPONSECODE IFDHPowerICC(DWORD Lun, DWORD Action, PUCHAR Atr, PDWORD AtrLength) {
    try {
        auto reader = readerAt(Lun);
        if (!reader || !AtrLength)
            return IFD_COMMUNICATION_ERROR;
        switch (Action) {
        case IFD_POWER_DOWN:
            reader->powerDown();
            *AtrLength = 0;
            return IFD_SUCCESS;
        case IFD_POWER_UP:
        case IFD_RESET: {
            std::optional<Bytes> atr = reader->powerUp(Action == IFD_RESET);
            // The size can be compared only once the card has given its ATR, so with a buffer that
            // is too small the card has been powered although the call reports an error.
            if (!atr || !Atr || *AtrLength < atr->size()) {
                *AtrLength = 0;
                return IFD_ERROR_POWER_ACTION;
            }
            return putBytes(atr->data(), atr->size(), AtrLength, Atr);
        }
        default:
            return IFD_NOT_SUPPORTED;
        }
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

// Copies the command, lets the reader carry it out and copies the answer back. *RxLength is the
// capacity on entry and becomes 0 on a failure past the argument check, so pcscd never takes old
// buffer contents for an answer.
CARDSIM_EXPORT RESPONSECODE IFDHTransmitToICC(DWORD Lun, SCARD_IO_HEADER SendPci, PUCHAR TxBuffer, DWORD TxLength,
                                              PUCHAR RxBuffer, PDWORD RxLength, PSCARD_IO_HEADER RecvPci) {
    try {
        auto reader = readerAt(Lun);
        // A null TxBuffer is accepted with length 0 and then gives an empty command.
        if (!reader || !RxLength || (!TxBuffer && TxLength))
            return IFD_COMMUNICATION_ERROR;
        Bytes response;
        SimReader::Result result = reader->transmit(Bytes(TxBuffer, TxBuffer + TxLength), response);
        if (result != SimReader::Result::Ok) {
            *RxLength = 0;
            return toResponseCode(result);
        }
        if (RecvPci)
            RecvPci->Protocol = SendPci.Protocol;
        // An answer that is too long is dropped whole, not cut: 258 bytes for a 256-byte buffer
        // give the error and length 0, though the card has already executed the command.
        RESPONSECODE rc = putBytes(response.data(), response.size(), RxLength, RxBuffer);
        if (rc != IFD_SUCCESS)
            *RxLength = 0;
        return rc;
    } catch (...) {
        if (RxLength)
            *RxLength = 0;
        return IFD_COMMUNICATION_ERROR;
    }
}

CARDSIM_EXPORT RESPONSECODE IFDHControl(DWORD Lun, DWORD dwControlCode, PUCHAR TxBuffer, DWORD TxLength,
                                        PUCHAR RxBuffer, DWORD RxLength, LPDWORD pdwBytesReturned) {
    try {
        // Cleared before the checks, so that every error return below reports no output.
        if (pdwBytesReturned)
            *pdwBytesReturned = 0;
        auto reader = readerAt(Lun);
        if (!reader || !pdwBytesReturned || (!TxBuffer && TxLength))
            return IFD_COMMUNICATION_ERROR;
        Bytes output;
        SimReader::Result result =
            reader->control(static_cast<std::uint32_t>(dwControlCode), Bytes(TxBuffer, TxBuffer + TxLength), output);
        if (result != SimReader::Result::Ok)
            return toResponseCode(result);
        // Here the capacity comes by value in RxLength and the size goes out separately, so
        // putBytes does not fit. Empty output is fine with a null RxBuffer.
        if (output.size() > RxLength || (!RxBuffer && !output.empty()))
            return IFD_ERROR_INSUFFICIENT_BUFFER;
        if (!output.empty())
            std::memcpy(RxBuffer, output.data(), output.size());
        *pdwBytesReturned = static_cast<DWORD>(output.size());
        return IFD_SUCCESS;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}

CARDSIM_EXPORT RESPONSECODE IFDHICCPresence(DWORD Lun) {
    try {
        auto reader = readerAt(Lun);
        if (!reader)
            return IFD_COMMUNICATION_ERROR;
        // Uses poll() and not present(): poll() also records that pcscd's event thread has looked,
        // which waitUntilPcscdSaw depends on.
        return reader->poll() ? IFD_ICC_PRESENT : IFD_ICC_NOT_PRESENT;
    } catch (...) {
        return IFD_COMMUNICATION_ERROR;
    }
}
