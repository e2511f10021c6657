/*
 * Fills a one-byte-tagged value kept in a CByteArray. The constructor and both SetData forms
 * append, so repeated calls make the value longer; ReplaceData empties the array before it
 * appends.
 */
#include "common/TLV.h"

#include <utility>

namespace Velna {

CTLV::CTLV() : m_tag(0) {}

CTLV::CTLV(unsigned char tag, const unsigned char* data, unsigned long length) : m_tag(tag) {
    m_data.Append(data, length);
}

CTLV::CTLV(const CTLV& other) = default;

CTLV::~CTLV() = default;

void CTLV::SetData(CByteArray data) { m_data.Append(data); }

void CTLV::SetData(const unsigned char* data, unsigned long length) { m_data.Append(data, length); }

void CTLV::ReplaceData(const unsigned char* data, unsigned long length) {
    m_data.ClearContents();
    m_data.Append(data, length);
}

}  // namespace Velna
