// What the identity card's files share beyond the card file base: the card object as the national
// card, and two rules about their bytes.
//  - A reload that brings other bytes than those held forgets the mapping and the check made of the
//    old ones, so that new bytes are never shown under an old mapping or an old check.
//  - forgetUnchecked: after a failed check the fields and the bytes are wiped and the file is
//    unread again, so no later call shows what failed (the next access reads and checks again).
#ifndef JURN_APPLAYER_EIDFILE_H
#define JURN_APPLAYER_EIDFILE_H

#include "applayer/card/CardFile.h"

namespace Velna {

class APL_EIDCard;

class APL_EidFile : public APL_CardFile {
public:
    ~APL_EidFile() override;

    // Files without a check against the security object ignore the switch.
    void doSODCheck(bool) override {}

protected:
    APL_EidFile(APL_EIDCard* card, const char* csPath);

    void readFromCard() override;
    // Called by readFromCard when the bytes read differ from those held (after the markers are
    // cleared).
    virtual void bytesChanged() {}
    // Stores the switch; switching it on makes the next load map and check again.
    void storeSODCheck(bool check);
    void forgetUnchecked();

    APL_EIDCard* eidCard() const { return m_eidCard; }

private:
    APL_EIDCard* m_eidCard;
};

}  // namespace Velna

#endif
