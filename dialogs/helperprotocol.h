// The messages between the library and its helper program, over a connected socket pair.
//
// Each message is a frame: a 32-bit little-endian payload length, then the payload, whose first
// byte says what it is. The library sends one request and, for the PIN-pad prompt, possibly a close;
// the helper sends one answer and exits. A message that does not decode exactly is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/dialogrequest.h"
#include "dialogs/wipingallocator.h"

namespace Velna::Dlg {

constexpr size_t kMaxFramePayload = 1 << 20;

enum class MessageType : uint8_t {
    Request = 'R',
    Close = 'C',
    Answer = 'A',
};

SecureBytes EncodeRequest(const DialogRequest& request);
SecureBytes EncodeClose();
SecureBytes EncodeAnswer(const DialogAnswer& answer);

// The type of a payload, or false when it is empty or unknown.
bool PeekMessageType(const SecureBytes& payload, MessageType& type);
bool DecodeRequest(const SecureBytes& payload, DialogRequest& request);
bool DecodeAnswer(const SecureBytes& payload, DialogAnswer& answer);

// Sends one frame; false when the peer is gone. Never raises SIGPIPE.
bool WriteFrame(int fd, const SecureBytes& payload);

enum class ReadStatus { Frame, EndOfStream, Broken };
// Reads one frame, blocking; a frame longer than kMaxFramePayload is Broken.
ReadStatus ReadFrame(int fd, SecureBytes& payload);

}  // namespace Velna::Dlg
