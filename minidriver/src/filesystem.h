#pragma once
// What the emulated file system shares with the containers.
#include "minidriver/card_module.h"

namespace mdrv {

// The PKCS #7 bundle of the issuing and root CA certificates; with `data` null only its length.
md::DWORD createMsRoots(md::CARD_DATA* cardData, md::DWORD* length, md::PBYTE* data);

// Reads the private-key directory and keeps the key size it names in the context; the file's
// bytes go to `prkdf` (caller's allocator) when it is given.
md::DWORD ensureKeySize(md::CARD_DATA* cardData, md::PBYTE* prkdf = nullptr, md::DWORD* prkdfLength = nullptr);

}  // namespace mdrv
