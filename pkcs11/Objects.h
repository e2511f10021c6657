// The token's objects: per slot a table of objects, each a list of attributes built from a fixed
// template; lookups always take the first attribute of a type.
#ifndef JURN_PKCS11_OBJECTS_H
#define JURN_PKCS11_OBJECTS_H

#include "pkcs11/P11Module.h"

namespace jurn_p11 {

enum tObjectKind { OBJECT_PRIVATE_KEY, OBJECT_PUBLIC_KEY, OBJECT_CERTIFICATE };

// A new object of that kind (its template, then CKA_TOKEN, CKA_CLASS, CKA_ID and CKA_PRIVATE set).
CK_RV p11_add_slot_object(tSlot* slot, tObjectKind kind, CK_ULONG id, CK_BBOOL isPrivate, CK_OBJECT_HANDLE* handle);
// Copies a caller's template: CKR_ARGUMENTS_BAD for more than 32000 entries, a value over 64000 bytes
// or a null value with a length.
CK_RV p11_copy_object(const CK_ATTRIBUTE* source, CK_ULONG count, tAttributes* destination);
// Replaces the value of the first attribute of that type; CKR_ATTRIBUTE_TYPE_INVALID without one.
CK_RV p11_set_attribute_value(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, const void* value, CK_ULONG length);
CK_RV p11_set_ulong(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, CK_ULONG value);
CK_RV p11_set_bool(tAttributes* attributes, CK_ATTRIBUTE_TYPE type, CK_BBOOL value);
// The first attribute of that type, or null.
const tAttribute* p11_find_attribute(const tAttributes& attributes, CK_ATTRIBUTE_TYPE type);
// True when the first attribute of that type is a CK_ULONG; its value in *value.
bool p11_get_ulong(const tAttributes& attributes, CK_ATTRIBUTE_TYPE type, CK_ULONG* value);
// The first object of that class and ID; CKR_ATTRIBUTE_TYPE_INVALID without one.
CK_RV p11_find_slot_object(tSlot* slot, CK_ULONG objectClass, CK_ULONG id, tObject** object);
// The object of a handle, or null when the handle is 0 or beyond the table.
tObject* p11_get_slot_object(tSlot* slot, CK_OBJECT_HANDLE handle);

}  // namespace jurn_p11

#endif
