// The card's certificate store and its certificates.
#include "eidlib/SdkBytes.h"
#include "eidlib/CertifStatus.h"
#include "eidlib/SdkInternal.h"

#include "applayer/certificates/Certif.h"
#include "applayer/certificates/Certifs.h"
#include "applayer/revocation/CertifStatusCopies.h"

namespace Velna {

namespace {

// Slots for child objects. This one, ISSUER_KEY and CHILDREN_KEYS are used by a certificate's
// wrapper, FROM_CARD_KEYS by the store's, so equal numbers in the two wrappers do not meet.
const unsigned long CERT_DATA_KEY = 1;
const unsigned long ISSUER_KEY = 3;
// Base of a range: the child with index 2 sits in slot 3002, well clear of the data and issuer
// slots.
const unsigned long CHILDREN_KEYS = 3000;
// Base of a range in the store's wrapper: index 0 sits in slot 2000, above the small slots that
// getCert uses for the four types.
const unsigned long FROM_CARD_KEYS = 2000;

// Like Cert below, it relies on m_impl having been converted to void* from exactly this pointer
// type.
APL_Certifs& Store(void* impl) { return *static_cast<APL_Certifs*>(impl); }
APL_Certif& Cert(void* impl) { return *static_cast<APL_Certif*>(impl); }

}  // namespace

// Definitions of constants whose values are given in the class. They provide the storage needed
// when a caller binds a reference to one or takes its address.
const unsigned long QUARN_Certificate::CITIZEN_AUTH;
const unsigned long QUARN_Certificate::CITIZEN_SIGN;
const unsigned long QUARN_Certificate::SUB_CA;

// The implementation is cast back to its real type first and only then to its APL_XMLDoc base. The
// base may lie at another address within the object, and a direct cast from void* would skip that
// adjustment and break the exports.
QUARN_Certificates::QUARN_Certificates(const QUARN_SharedContext* context, void* impl)
    : QUARN_Crypto(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_Certifs*>(impl))) {}
QUARN_Certificates::~QUARN_Certificates() = default;

unsigned long QUARN_Certificates::countFromCard() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Store(m_impl).countFromCard(); });
}

unsigned long QUARN_Certificates::countAll() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Store(m_impl).countAll(); });
}

// The index is part of the slot, so index 1 is kept in slot 2001 and each position has its own
// wrapper. The index is not checked here but handed to the store.
QUARN_Certificate& QUARN_Certificates::getCertFromCard(unsigned long ulIndexCard) {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificate& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Certificate>(
            *this, FROM_CARD_KEYS + ulIndexCard, [&]() -> void* { return Store(m_impl).getCertFromCard(ulIndexCard); });
    });
}

// Finds the wrapper by the certificate's address instead of a slot number, so a certificate
// reached by index and the same one returned by addCertificate share a wrapper. It opens no frame
// of its own: both callers are already inside one.
QUARN_Certificate& QUARN_Certificates::wrapByImpl(void* cert) {
    return QUARN_ObjectAccess::byImplChild<QUARN_Certificate>(*this, cert);
}

QUARN_Certificate& QUARN_Certificates::getCert(unsigned long ulIndexAll) {
    return QUARN_ObjectAccess::frame(
        *this, [&]() -> QUARN_Certificate& { return wrapByImpl(Store(m_impl).getCert(ulIndexAll)); });
}

// Picks a slot and the application layer's type together. For the CA type that is slot 12 with
// APL_CERTIF_TYPE_CA, so a repeated call asks for slot 12 again.
QUARN_Certificate& QUARN_Certificates::getCert(QUARN_CertifType type) {
    // The values set below must differ from each other and stay under 2000, where the slots of
    // getCertFromCard begin.
    unsigned long key = 0;
    APL_CertifType aplType = APL_CERTIF_TYPE_UNKNOWN;
    switch (type) {
    case QUARN_CERTIF_TYPE_ROOT:
        key = 2;
        aplType = APL_CERTIF_TYPE_ROOT;
        break;
    case QUARN_CERTIF_TYPE_CA:
        key = 12;
        aplType = APL_CERTIF_TYPE_CA;
        break;
    case QUARN_CERTIF_TYPE_AUTHENTICATION:
        key = 8;
        aplType = APL_CERTIF_TYPE_AUTHENTICATION;
        break;
    case QUARN_CERTIF_TYPE_SIGNATURE:
        key = 9;
        aplType = APL_CERTIF_TYPE_SIGNATURE;
        break;
    // Refused before the frame is entered, so a wrong type is reported without any look at the
    // card.
    default:
        throw QUARN_ExBadUsage();
    }
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificate& {
        return QUARN_ObjectAccess::fixedChild<QUARN_Certificate>(
            *this, key, [&]() -> void* { return Store(m_impl).getCert(aplType, 0xFFFFFFFF); });
    });
}

QUARN_Certificate& QUARN_Certificates::getRootCert() { return getCert(QUARN_CERTIF_TYPE_ROOT); }
QUARN_Certificate& QUARN_Certificates::getCACert() { return getCert(QUARN_CERTIF_TYPE_CA); }
QUARN_Certificate& QUARN_Certificates::getAuthenticationCert() { return getCert(QUARN_CERTIF_TYPE_AUTHENTICATION); }
QUARN_Certificate& QUARN_Certificates::getSignatureCert() { return getCert(QUARN_CERTIF_TYPE_SIGNATURE); }

// The bytes are copied in before the frame. The new certificate has no fixed slot, so its wrapper
// is filed by the pointer that the store returns.
QUARN_Certificate& QUARN_Certificates::addCertificate(QUARN_ByteArray& cert) {
    const CByteArray der = sdk::CopyIn(cert);
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificate& {
        return wrapByImpl(Store(m_impl).addCert(der, APL_CERTIF_TYPE_ROOT, false));
    });
}

void QUARN_Certificates::addToSODCAs(QUARN_ByteArray& cert) {
    const CByteArray der = sdk::CopyIn(cert);
    QUARN_ObjectAccess::frame(*this, [&] { Store(m_impl).addToSODCAs(der); });
}

// Clearing has to come before the fresh start, as the reverse order would drop what was just set
// up. Both steps share one frame, so that no other call on the card sees the state between them.
void QUARN_Certificates::resetSODCAs() {
    QUARN_ObjectAccess::frame(*this, [&] {
        Store(m_impl).clearSODCAs();
        Store(m_impl).initSODCAs();
    });
}

// The same two-step cast as for the store, here from APL_Certif to its export base.
QUARN_Certificate::QUARN_Certificate(const QUARN_SharedContext* context, void* impl)
    : QUARN_Crypto(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_Certif*>(impl))) {}
QUARN_Certificate::~QUARN_Certificate() = default;

// The text is not copied here: the pointer is the certificate object's own, as with the other text
// getters of this class.
const char* QUARN_Certificate::getLabel() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getLabel(); });
}

unsigned long QUARN_Certificate::getID() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getID(); });
}

QUARN_CertifType QUARN_Certificate::getType() {
    return QUARN_ObjectAccess::frame(*this, [&] {
        const APL_CertifType type = Cert(m_impl).getType();
        // The cast needs both enumerations to number the types from ROOT to SIGNATURE alike; a
        // type added inside that range has to be added to both. Values outside it become unknown.
        return type >= APL_CERTIF_TYPE_ROOT && type <= APL_CERTIF_TYPE_SIGNATURE ? static_cast<QUARN_CertifType>(type)
                                                                                 : QUARN_CERTIF_TYPE_UNKNOWN;
    });
}

QUARN_CertifStatus QUARN_Certificate::getStatus() {
    // The validation waits for the revocation services, up to their time-outs: it runs on copies
    // taken under the lock, after letting it go, so that the card's other work is not held.
    const APL_CertifStatusCopies copies =
        QUARN_ObjectAccess::frame(*this, [&] { return APL_CertifStatusCopies(Cert(m_impl)); });
    // The certificate object is no longer touched here, only the copies. With no frame around it,
    // the validation needs this wrapper to turn internal errors into SDK exceptions.
    return sdk::WithSdkExceptions([&] { return sdk::PublicCertifStatus(copies.validate()); });
}

const QUARN_ByteArray& QUARN_Certificate::getCertData() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> const QUARN_ByteArray& {
        // The const_cast only serves the void* slot. The caller gets a const reference again, to a
        // view that reads from its own copy of the data.
        return QUARN_ObjectAccess::fixedChild<QUARN_ByteArray>(
            *this, CERT_DATA_KEY, [&]() -> void* { return const_cast<CByteArray*>(&Cert(m_impl).getData()); });
    });
}

// The formatted bytes are complete before the caller's array is assigned, so a failure leaves that
// array unchanged.
void QUARN_Certificate::getFormattedData(QUARN_ByteArray& data) {
    const CByteArray bytes = QUARN_ObjectAccess::frame(*this, [&] {
        CByteArray formatted;
        Cert(m_impl).getFormattedData(formatted);
        return formatted;
    });
    data = sdk::CopyOut(bytes);
}

bool QUARN_Certificate::isRoot() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).isRoot(); });
}
bool QUARN_Certificate::isTest() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).isTest(); });
}
bool QUARN_Certificate::isFromQuarnValidChain() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).isFromQuarnValidChain(); });
}
bool QUARN_Certificate::isFromCard() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).isFromCard(); });
}

// Returns the wrapper in a slot or makes and files one. Call it inside a frame and with a non-null
// certificate, as getIssuer and getChildren do.
QUARN_Certificate& QUARN_Certificate::child(unsigned long key, void* cert) {
    // The cast gives null both for an empty slot and for an object of another class.
    if (QUARN_Certificate* existing = dynamic_cast<QUARN_Certificate*>(getObject(key)))
        return *existing;
    // The unique_ptr frees the wrapper if filing it throws. It is released only after setObject
    // has taken the wrapper into this object's slots, which avoids a double delete.
    std::unique_ptr<QUARN_Certificate> wrapper(QUARN_ObjectAccess::make<QUARN_Certificate>(m_context, cert));
    setObject(key, wrapper.get());
    return *wrapper.release();
}

QUARN_Certificate& QUARN_Certificate::getIssuer() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificate& {
        // An issuer found earlier is returned without asking the application layer again.
        if (QUARN_Certificate* existing = dynamic_cast<QUARN_Certificate*>(getObject(ISSUER_KEY)))
            return *existing;
        // Comparing with m_impl below works because both pointers are of the APL_Certif type, so
        // equal addresses mean the same certificate.
        APL_Certif* issuer = Cert(m_impl).getIssuer();
        // A root is its own issuer: it has none to hand out.
        if (issuer == nullptr || issuer == m_impl)
            throw QUARN_ExCertNoIssuer();
        return child(ISSUER_KEY, issuer);
    });
}

unsigned long QUARN_Certificate::countChildren() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).countChildren(false); });
}

QUARN_Certificate& QUARN_Certificate::getChildren(unsigned long ulIndex) {
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Certificate& {
        if (QUARN_Certificate* existing = dynamic_cast<QUARN_Certificate*>(getObject(CHILDREN_KEYS + ulIndex)))
            return *existing;
        // A null result means there is no child at that index and becomes a range error. Nothing
        // is filed in that case, so a later call with the same index asks again.
        APL_Certif* found = Cert(m_impl).getChildren(ulIndex);
        if (found == nullptr)
            throw QUARN_ExParamRange();
        return child(CHILDREN_KEYS + ulIndex, found);
    });
}

const char* QUARN_Certificate::getSerialNumber() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getSerialNumber(); });
}
const char* QUARN_Certificate::getOwnerName() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getOwnerName(); });
}
const char* QUARN_Certificate::getIssuerName() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getIssuerName(); });
}
const char* QUARN_Certificate::getValidityBegin() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getValidityBegin(); });
}
const char* QUARN_Certificate::getValidityEnd() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getValidityEnd(); });
}
unsigned long QUARN_Certificate::getKeyLength() {
    return QUARN_ObjectAccess::frame(*this, [&] { return Cert(m_impl).getKeyLength(); });
}

}  // namespace Velna
