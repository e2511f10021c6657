#pragma once
// The root certificates of the national card PKI built into the middleware. Their bytes are a build
// input (the CMake cache variable JURN_BUILTIN_ROOT_DER names the DER file); the repository's
// default is the root of the project's test PKI, which a deployment replaces with its own.

namespace Velna {

struct tBuiltinCertificate {
    const unsigned char* data;
    unsigned long length;
};

// Ends with an entry whose data is null.
extern const tBuiltinCertificate builtinRootCertificates[];

}  // namespace Velna
