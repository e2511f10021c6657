/*
 * Keeps a file's mapped and verified markers true to the bytes held: they fall when a reload
 * brings different bytes or when checking is switched on.
 */
#include "applayer/card/EidFile.h"

#include "applayer/card/EIDCard.h"

namespace Velna {

APL_EidFile::APL_EidFile(APL_EIDCard* card, const char* csPath) : APL_CardFile(card, csPath), m_eidCard(card) {
    if (card != nullptr)
        m_sodCheck = card->getSODCheck();
}

APL_EidFile::~APL_EidFile() = default;

void APL_EidFile::readFromCard() {
    const CByteArray before = m_data;
    APL_CardFile::readFromCard();
    // Equal bytes keep both markers as they were.
    if (m_data.Equals(before))
        return;
    m_mapped = false;
    m_verified = false;
    bytesChanged();
}

void APL_EidFile::storeSODCheck(bool check) {
    CMutexGuard guard(&m_fileMutex);
    m_sodCheck = check;
    if (check) {
        m_mapped = false;
        m_verified = false;
    }
}

void APL_EidFile::forgetUnchecked() {
    clearFields();
    // Overwriting comes before ClearContents, since afterwards Size no longer spans the old bytes.
    for (unsigned long i = 0; i < m_data.Size(); ++i)
        m_data.SetByte(0, i);
    m_data.ClearContents();
    m_status = CARDFILESTATUS_UNREAD;
}

}  // namespace Velna
