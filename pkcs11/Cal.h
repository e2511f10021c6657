// The card abstraction layer: the only part of the module that calls the card layer. Every cal_
// function catches what the card layer raises and turns it into a Cryptoki result (cal_map_error).
#ifndef JURN_PKCS11_CAL_H
#define JURN_PKCS11_CAL_H

#include "pkcs11/P11Module.h"

#include "common/ByteArray.h"

#include <string>

namespace jurn_p11 {

// Token usable: a card is (or may be) there; every status but CARD_NOT_PRESENT and CARD_REMOVED,
// error codes included.
bool cal_token_usable(long status);
// Token listed: CARD_INSERTED, CARD_STILL_PRESENT or CARD_OTHER.
bool cal_token_listed(long status);

// Starts the card layer, takes the reader snapshot and builds the slot table.
CK_RV cal_init();
// C_Finalize: ends every session, logs the slots out, empties the slot table, lets the card layer go.
void cal_close();
CK_RV cal_init_slots();
// The card's status (a tCardStatus, -1 for another status, or a Cryptoki error code); brings the
// slot's objects and sessions in line with it.
long cal_update_token(CK_SLOT_ID slot);
// Brings the slot in line with a card status other than CARD_STILL_PRESENT: the objects go, the
// sessions end for good, and a new card gets its objects.
void cal_card_changed(CK_SLOT_ID slot, long status);
CK_RV cal_get_token_info(CK_SLOT_ID slot, CK_TOKEN_INFO* info);
// Waits (or only looks) for a card insertion or removal in any reader of the card layer. A look runs
// under the module lock; a blocking wait runs without it and takes the lock that the call took at
// its start (lock) again to report; it ends with CKR_CRYPTOKI_NOT_INITIALIZED, touching no lock,
// when C_Finalize let that card layer go meanwhile.
CK_RV cal_wait_for_slot_event(const std::shared_ptr<tCardLayerRoot>& root, const tLockHeld& lock, bool block,
                              bool* event, CK_SLOT_ID* slot);
CK_RV cal_map_error(const char* function, long error);

// The reader of a slot.
Velna::CReader& cal_reader(const tSlot& slot);

void cal_connect(CK_SLOT_ID slot);
CK_RV cal_disconnect(CK_SLOT_ID slot);
CK_RV cal_logon(CK_SLOT_ID slot, CK_ULONG pinLength, const unsigned char* pin);
CK_RV cal_logout(CK_SLOT_ID slot);
CK_RV cal_change_pin(CK_SLOT_ID slot, const unsigned char* oldPin, CK_ULONG oldLength, const unsigned char* newPin,
                     CK_ULONG newLength);

CK_RV cal_init_objects(CK_SLOT_ID slot);
// Fills the attributes that need the certificate file, for the certificate and both keys of the
// object's ID.
CK_RV cal_read_object(CK_SLOT_ID slot, CK_OBJECT_HANDLE object);

CK_RV cal_get_mechanism_list(CK_SLOT_ID slot, CK_MECHANISM_TYPE* list, CK_ULONG* count);
CK_RV cal_sign(CK_SLOT_ID slot, const tSignData& sign, const unsigned char* data, CK_ULONG length,
               unsigned char* signature, CK_ULONG* signatureLength);

}  // namespace jurn_p11

#endif
