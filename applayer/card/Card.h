// APL_Card: the card that a reader context found in its reader, with what every card offers: raw
// files, raw commands, signing a hash with one of its two keys, and the PDF and XAdES signing
// entry points. APL_SmartCard (SmartCard.h) adds PINs and certificates, APL_EIDCard (EIDCard.h) is
// the national card of both document kinds.
//
// Every operation that talks to the card goes through the card layer's reader of the owning
// context under that context's reader lock, so that a concurrent caller fails at once with
// VELNA_ERR_BAD_TRANSACTION. The card mutex guards the creation of the objects a card keeps; it may
// be held while the reader lock is taken, never the other way round.
#ifndef JURN_APPLAYER_CARD_H
#define JURN_APPLAYER_CARD_H

#include "applayer/card/CardTypes.h"
#include "common/ByteArray.h"
#include "common/Mutex.h"

namespace Velna {

class APL_ReaderContext;
class CReader;
class PDFSignature;

// The card's keys as the card layer knows them.
const unsigned long APL_AUTH_KEY_ID = 0x45;
const unsigned long APL_SIGN_KEY_ID = 0x46;

class APL_Card {
public:
    virtual ~APL_Card();
    APL_Card(const APL_Card&) = delete;
    APL_Card& operator=(const APL_Card&) = delete;

    virtual APL_CardType getType() const;
    // The bytes of one card file; VELNA_ERR_CHECK for a type that names no file.
    virtual const CByteArray& getRawData(APL_RawDataType type) = 0;
    // The card's answer, status word included.
    virtual CByteArray sendAPDU(const CByteArray& cmd);
    // Signs a prepared hash with the signature key (bSignatureKey) or the authentication key: with
    // bUseSha256 the data is a bare SHA-256 hash, else a whole DigestInfo. The card layer asks for
    // the key's PIN when it needs it.
    virtual CByteArray Sign(const CByteArray& data, bool bSignatureKey = false, bool bUseSha256 = false);
    // The same with the authentication key, without asking its PIN: for a caller whose last
    // signature with it has just asked the PIN. VELNA_ERR_NOT_AUTHENTICATED when the card no longer
    // holds the PIN verified.
    CByteArray SignWithVerifiedAuthenticationPin(const CByteArray& data, bool bUseSha256);
    // Reads ulMaxLength bytes from ulOffset (0: to the end of the file) into oData and returns its
    // size; a card-layer failure leaves oData as it was and returns 0.
    virtual unsigned long readFile(const char* csPath, CByteArray& oData, unsigned long ulOffset = 0,
                                   unsigned long ulMaxLength = 0);
    virtual bool writeFile(const char* csPath, const CByteArray& oData, unsigned long ulOffset = 0);

    // Signs the job's PDF files with this card; -1 without a job.
    int SignPDF(PDFSignature* pdfSignature, const char* location, const char* reason, const char* outfilePath);
    // One XAdES signature over the files in one ASiC container at outputPath (basic, with a
    // time-stamp, archival); the signature document returned is the caller's to delete.
    CByteArray& SignXades(const char** paths, unsigned int nPaths, const char* outputPath);
    CByteArray& SignXadesT(const char** paths, unsigned int nPaths, const char* outputPath);
    CByteArray& SignXadesA(const char** paths, unsigned int nPaths, const char* outputPath);
    // One signature and container per file, in outputDir.
    void SignXadesIndividual(const char** paths, unsigned int nPaths, const char* outputDir);
    void SignXadesTIndividual(const char** paths, unsigned int nPaths, const char* outputDir);
    void SignXadesAIndividual(const char** paths, unsigned int nPaths, const char* outputDir);

    APL_ReaderContext* getReaderContext() const { return m_reader; }

protected:
    explicit APL_Card(APL_ReaderContext* reader);
    CReader& calReader() const;

    APL_ReaderContext* m_reader;  // lent by the reader context, which outlives the card
    CMutex m_cardMutex;
};

}  // namespace Velna

#endif
