// The standard Cryptoki header (p11-kit's), with the native Unix conventions: CK_ULONG is unsigned
// long and structures have their natural alignment. The library is built with hidden visibility;
// the C_ functions declared here are the ones that leave it.
#ifndef JURN_PKCS11_CRYPTOKI_H
#define JURN_PKCS11_CRYPTOKI_H

#pragma GCC visibility push(default)
#include <p11-kit/pkcs11.h>
#pragma GCC visibility pop

// A CK_ULONG attribute value: class, key type, certificate type, modulus bits and the key IDs.
const CK_ULONG P11_ULONG_LEN = sizeof(CK_ULONG);

#endif
