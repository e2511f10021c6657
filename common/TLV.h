// CTLV: one tagged value (a one-byte tag and its bytes).
#ifndef JURN_COMMON_TLV_H
#define JURN_COMMON_TLV_H

#include "common/ByteArray.h"

namespace Velna {

class CTLV {
public:
    CTLV();
    CTLV(unsigned char tag, const unsigned char* data, unsigned long length);
    CTLV(const CTLV& other);
    CTLV& operator=(const CTLV& other) = default;
    virtual ~CTLV();

    void SetTag(unsigned char tag) { m_tag = tag; }
    unsigned char GetTag() const { return m_tag; }

    // Both SetData forms append to the value; ReplaceData replaces it.
    void SetData(CByteArray data);
    void SetData(const unsigned char* data, unsigned long length);
    void ReplaceData(const unsigned char* data, unsigned long length);

    unsigned char* GetData() { return m_data.GetBytes(); }
    unsigned long GetLength() const { return m_data.Size(); }

private:
    unsigned char m_tag;
    CByteArray m_data;
};

}  // namespace Velna

#endif
