/*
 * Passes selection calls on to the application layer, with its objects as void pointers and its
 * field numbers as int. Each cast relies on getting back the very pointer type that was handed
 * out.
 */
#include "eidlib/SelectionBridge.h"

#include "applayer/card/EIDCard.h"
#include "applayer/identity/SelectedFields.h"

namespace Velna {
namespace sdk {

void* NewSelection(const char* timeStamp, const char* serverName, const char* serverAddress, const char* tokenId,
                   bool withTokenId) {
    // With the flag set, even a null token id takes the four-argument constructor.
    if (withTokenId)
        return new APL_XmlUserRequestedInfo(timeStamp, serverName, serverAddress, tokenId);
    // Three null texts select the default constructor; a single non-null one passes all three on,
    // nulls included.
    if (timeStamp == nullptr && serverName == nullptr && serverAddress == nullptr)
        return new APL_XmlUserRequestedInfo();
    return new APL_XmlUserRequestedInfo(timeStamp, serverName, serverAddress);
}

void DeleteSelection(void* selection) { delete static_cast<APL_XmlUserRequestedInfo*>(selection); }

void AddToSelection(void* selection, int field) {
    static_cast<APL_XmlUserRequestedInfo*>(selection)->add(static_cast<XMLUserData>(field));
}

void* NewSelectedFieldsDocument(void* card, void* selection) {
    return static_cast<APL_EIDCard*>(card)->getXmlQVDoc(*static_cast<APL_XmlUserRequestedInfo*>(selection));
}

}  // namespace sdk
}  // namespace Velna
