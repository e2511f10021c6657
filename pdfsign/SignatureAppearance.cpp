#include "pdfsign/SignatureAppearance.h"

namespace Velna::pdfsign {

// Visible signatures are not drawn yet: the widget keeps its rectangle and gets no /AP, which
// viewers show as an empty field.
void addSignatureAppearance(::PDFDoc &, const SigningState &, Dict *, const AppearanceRequest &) {}

} // namespace Velna::pdfsign
