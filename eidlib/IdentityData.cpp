// The identity data, the card's version data, the security object and the photo.
#include "eidlib/SdkInternal.h"

#include "applayer/identity/PhotoQuarn.h"
#include "applayer/card/PublicKey.h"
#include "applayer/identity/CardDocuments.h"
#include "applayer/card/EIDCard.h"
#include "applayer/identity/IdentityDocument.h"

namespace Velna {

namespace {

// Fixed key for the one byte array a QUARN_Sod hands out. It must not fall among the keys that
// addObject counts up from COUNTED_KEYS, or two children would claim the same slot of the map.
const unsigned long SOD_DATA_KEY = 1;

// The cast from void* is unchecked: m_impl must have been stored as exactly this type. A pointer
// to one of its base classes, stored as void*, could have another address and would be misread
// here.
APL_DocEId& Id(void* impl) { return *static_cast<APL_DocEId*>(impl); }
APL_DocVersionInfo& Version(void* impl) { return *static_cast<APL_DocVersionInfo*>(impl); }
PhotoQuarn& Photo(void* impl) { return *static_cast<PhotoQuarn*>(impl); }

}  // namespace

// Generates one text getter. Impl names the cast helper above, and the application-layer getter is
// a separate argument because its name can differ from the public one. Impl(m_impl) is evaluated
// inside the lambda, so the application-layer object is not touched before frame runs it. The
// pointer is passed on as it comes, with no copy made here.
#define JURN_SDK_TEXT(Class, Getter, Impl, AplGetter)                                      \
    const char* Class::Getter() {                                                          \
        return QUARN_ObjectAccess::frame(*this, [&] { return Impl(m_impl).AplGetter(); }); \
    }

// The derived class supplies exportDoc, since impl arrives here as void* and its real type, needed
// to reach the APL_XMLDoc base, is known only there.
QUARN_Biometric::QUARN_Biometric(const QUARN_SharedContext* context, void* impl, void* exportDoc)
    : QUARN_XMLDoc(context, impl, exportDoc) {}
QUARN_Biometric::~QUARN_Biometric() = default;

// The two casts are both needed: the first restores the real type, the second moves to its
// APL_XMLDoc base and adjusts the address if that base does not lie at the start of the object.
// Passing impl twice would skip that adjustment.
QUARN_EId::QUARN_EId(const QUARN_SharedContext* context, void* impl)
    : QUARN_XMLDoc(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_DocEId*>(impl))) {}
QUARN_EId::~QUARN_EId() = default;

// Expands to QUARN_EId::getDocumentVersion, which calls Id(m_impl).getDocumentVersion() inside
// frame. In this list both names are the same on each line; a new field needs its line here and
// its declaration in the class.
JURN_SDK_TEXT(QUARN_EId, getDocumentVersion, Id, getDocumentVersion)
JURN_SDK_TEXT(QUARN_EId, getDocumentType, Id, getDocumentType)
JURN_SDK_TEXT(QUARN_EId, getCountry, Id, getCountry)
JURN_SDK_TEXT(QUARN_EId, getGivenName, Id, getGivenName)
JURN_SDK_TEXT(QUARN_EId, getSurname, Id, getSurname)
JURN_SDK_TEXT(QUARN_EId, getGender, Id, getGender)
JURN_SDK_TEXT(QUARN_EId, getDateOfBirth, Id, getDateOfBirth)
JURN_SDK_TEXT(QUARN_EId, getNationality, Id, getNationality)
JURN_SDK_TEXT(QUARN_EId, getDocumentPAN, Id, getDocumentPAN)
JURN_SDK_TEXT(QUARN_EId, getValidityBeginDate, Id, getValidityBeginDate)
JURN_SDK_TEXT(QUARN_EId, getValidityEndDate, Id, getValidityEndDate)
JURN_SDK_TEXT(QUARN_EId, getHeight, Id, getHeight)
JURN_SDK_TEXT(QUARN_EId, getDocumentNumber, Id, getDocumentNumber)
JURN_SDK_TEXT(QUARN_EId, getCivilianIdNumber, Id, getCivilianIdNumber)
JURN_SDK_TEXT(QUARN_EId, getResidence, Id, getResidence)
JURN_SDK_TEXT(QUARN_EId, getPlaceOfBirth, Id, getPlaceOfBirth)
JURN_SDK_TEXT(QUARN_EId, getKindOfTitle, Id, getKindOfTitle)
JURN_SDK_TEXT(QUARN_EId, getIssuingEntity, Id, getIssuingEntity)
JURN_SDK_TEXT(QUARN_EId, getGivenNameFather, Id, getGivenNameFather)
JURN_SDK_TEXT(QUARN_EId, getSurnameFather, Id, getSurnameFather)
JURN_SDK_TEXT(QUARN_EId, getGivenNameMother, Id, getGivenNameMother)
JURN_SDK_TEXT(QUARN_EId, getSurnameMother, Id, getSurnameMother)
JURN_SDK_TEXT(QUARN_EId, getParents, Id, getParents)
JURN_SDK_TEXT(QUARN_EId, getLocalofRequest, Id, getLocalofRequest)
JURN_SDK_TEXT(QUARN_EId, getMRZ1, Id, getMRZ1)
JURN_SDK_TEXT(QUARN_EId, getMRZ2, Id, getMRZ2)
JURN_SDK_TEXT(QUARN_EId, getMRZ3, Id, getMRZ3)
JURN_SDK_TEXT(QUARN_EId, getAccidentalIndications, Id, getAccidentalIndications)
JURN_SDK_TEXT(QUARN_EId, getValidation, Id, getValidation)

QUARN_Photo& QUARN_EId::getPhotoObj() {
    // The return type is spelled out because a lambda without it would deduce QUARN_Photo by value
    // and try to copy the object instead of returning a reference to the child.
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_Photo& {
        // The child is identified by the address of the application-layer photo, so no key number
        // is reserved for it.
        return QUARN_ObjectAccess::byImplChild<QUARN_Photo>(*this, Id(m_impl).getPhotoObj());
    });
}

// Without an identity file the card has no key to hand out: QUARN_ExBadUsage, nothing wrapped.
QUARN_PublicKey& QUARN_EId::getCardAuthKeyObj() {
    // The null test stands before the wrapping, so a missing key ends in the exception and leaves
    // no child without an object behind it.
    return QUARN_ObjectAccess::frame(*this, [&]() -> QUARN_PublicKey& {
        APLPublicKey* key = Id(m_impl).getCardAuthKeyObj();
        if (key == nullptr)
            throw QUARN_ExBadUsage();
        return QUARN_ObjectAccess::byImplChild<QUARN_PublicKey>(*this, key);
    });
}

// Follows the same two-step cast as QUARN_EId, with the type that Version casts back to. The two
// must change together.
QUARN_CardVersionInfo::QUARN_CardVersionInfo(const QUARN_SharedContext* context, void* impl)
    : QUARN_XMLDoc(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_DocVersionInfo*>(impl))) {}
QUARN_CardVersionInfo::~QUARN_CardVersionInfo() = default;

// The public and application-layer names agree here except for getAppletLifeCycle, which calls
// getAppletLifeCicle; the spelling of the second must match the application-layer class.
JURN_SDK_TEXT(QUARN_CardVersionInfo, getSerialNumber, Version, getSerialNumber)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getTokenLabel, Version, getTokenLabel)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getComponentCode, Version, getComponentCode)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getOsNumber, Version, getOsNumber)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getOsVersion, Version, getOsVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getSoftmaskNumber, Version, getSoftmaskNumber)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getSoftmaskVersion, Version, getSoftmaskVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getAppletVersion, Version, getAppletVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getGlobalOsVersion, Version, getGlobalOsVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getAppletInterfaceVersion, Version, getAppletInterfaceVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getPKCS1Support, Version, getPKCS1Support)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getKeyExchangeVersion, Version, getKeyExchangeVersion)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getAppletLifeCycle, Version, getAppletLifeCicle)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getGraphicalPersonalisation, Version, getGraphicalPersonalisation)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getElectricalPersonalisation, Version, getElectricalPersonalisation)
JURN_SDK_TEXT(QUARN_CardVersionInfo, getElectricalPersonalisationInterface, Version,
              getElectricalPersonalisationInterface)

QUARN_Sod::QUARN_Sod(const QUARN_SharedContext* context, void* impl)
    : QUARN_Biometric(context, impl, static_cast<APL_XMLDoc*>(static_cast<APL_SodEid*>(impl))) {}
QUARN_Sod::~QUARN_Sod() = default;

const QUARN_ByteArray& QUARN_Sod::getData() {
    return QUARN_ObjectAccess::frame(*this, [&]() -> const QUARN_ByteArray& {
        // The data is handed over as a callable, not as a pointer, so fixedChild decides when
        // getData is called. The const_cast is needed because wrappers keep their object as void*;
        // the const reference returned to the caller keeps the bytes read-only from outside.
        return QUARN_ObjectAccess::fixedChild<QUARN_ByteArray>(*this, SOD_DATA_KEY, [&]() -> void* {
            return const_cast<CByteArray*>(&static_cast<APL_SodEid*>(m_impl)->getData());
        });
    });
}

// A photo is a plain QUARN_Object, not an XML document, so there is no export pointer to work out
// as in the classes above.
QUARN_Photo::QUARN_Photo(const QUARN_SharedContext* context, void* impl) : QUARN_Object(context, impl) {}
QUARN_Photo::~QUARN_Photo() = default;

// Shared by the photo getters below, which call it inside frame. The parts are told apart by the
// address of their bytes alone, so a further part needs no key of its own.
QUARN_ByteArray& QUARN_Photo::view(void* bytes) {
    return QUARN_ObjectAccess::byImplChild<QUARN_ByteArray>(*this, bytes);
}

// Generates one getter for a part of the photo. Fetching the part and wrapping it both happen
// inside the lambda, and the explicit return type again keeps the result a reference.
#define JURN_SDK_PHOTO_PART(Getter, AplGetter)                                                                   \
    QUARN_ByteArray& QUARN_Photo::Getter() {                                                                     \
        return QUARN_ObjectAccess::frame(*this,                                                                  \
                                         [&]() -> QUARN_ByteArray& { return view(Photo(m_impl).AplGetter()); }); \
    }

// The names in each pair differ, so check both when adding a part: getphoto gives the PNG form,
// while the bytes of getPhotoRaw come from getphotoRAW.
JURN_SDK_PHOTO_PART(getphotoRAW, getPhotoRaw)
JURN_SDK_PHOTO_PART(getphoto, getPhotoPNG)
JURN_SDK_PHOTO_PART(getphotoCbeff, getCbeff)
JURN_SDK_PHOTO_PART(getphotoFacialrechdr, getFacialrechdr)
JURN_SDK_PHOTO_PART(getphotoFacialinfo, getFacialinfo)
JURN_SDK_PHOTO_PART(getphotoImageinfo, getImageinfo)

}  // namespace Velna
