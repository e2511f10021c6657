// APL_CryptoFwk: the cryptographic framework of the application layer (certificate ids, digests,
// chain and revocation checks), one per CAppLayer and shared by every thread; APL_CryptoFwkQuarn
// is the national card's. The application layer creates it when it starts; the operations come
// with the certificates.
#ifndef JURN_APPLAYER_CRYPTOFWK_H
#define JURN_APPLAYER_CRYPTOFWK_H

namespace Velna {

class APL_CryptoFwk {
public:
    APL_CryptoFwk() = default;
    virtual ~APL_CryptoFwk();
    APL_CryptoFwk(const APL_CryptoFwk&) = delete;
    APL_CryptoFwk& operator=(const APL_CryptoFwk&) = delete;
};

class APL_CryptoFwkQuarn : public APL_CryptoFwk {
public:
    APL_CryptoFwkQuarn() = default;
    ~APL_CryptoFwkQuarn() override;
};

}  // namespace Velna

#endif
