// The application layer's field selection and selected-fields document, reached without its header:
// that header declares the field numbers that the public header declares too, so the two never meet
// in one source file.
#ifndef JURN_EIDLIB_SELECTIONBRIDGE_H
#define JURN_EIDLIB_SELECTIONBRIDGE_H

namespace Velna {
namespace sdk {

// An APL_XmlUserRequestedInfo; with withTokenId false the token id is left out.
void* NewSelection(const char* timeStamp, const char* serverName, const char* serverAddress, const char* tokenId,
                   bool withTokenId);
void DeleteSelection(void* selection);
void AddToSelection(void* selection, int field);
// The card's (an APL_EIDCard) new APL_QVXML_Doc over the selection.
void* NewSelectedFieldsDocument(void* card, void* selection);

}  // namespace sdk
}  // namespace Velna

#endif
