// Copies of PINs and PUKs that GAPI makes: wiped when they are no longer needed, so that no
// secret stays behind in freed memory of this process.
#ifndef FASKO_GUI_GAPI_SECRETTEXT_H
#define FASKO_GUI_GAPI_SECRETTEXT_H

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace gapisecret {

inline void WipeBytes(void* data, size_t size) {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; i++)
        bytes[i] = 0;
}

// Wipes the text where this copy is its only holder (a copy still shared with the caller is the
// caller's to wipe), then empties it.
inline void WipeText(QString& text) {
    if (!text.isEmpty() && text.isDetached())
        WipeBytes(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

// The bytes of a secret in the encoding the card layer takes, wiped when the holder ends.
class SecretBytes {
public:
    explicit SecretBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    ~SecretBytes() {
        if (!m_bytes.isEmpty() && m_bytes.isDetached())
            WipeBytes(m_bytes.data(), static_cast<size_t>(m_bytes.size()));
    }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* get() const { return m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

}  // namespace gapisecret

#endif
