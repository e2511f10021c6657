#include "applayer/signing/PdfSignRectangle.h"

#include "common/Log.h"
#include "common/MWException.h"

#include <cmath>

namespace Velna {

namespace {

const double BOX_WIDTH = 178;  // width of the box in the coordinates mode
const double MARGIN_X = 30;
const double MARGIN_BOTTOM = 56;

double BoxHeight(bool small) { return small ? 45 : 90; }

PDFRectangle FromCoordinates(SignaturePlacement& p) {
    if (p.y > 1)
        p.y = 1;
    const double height = BoxHeight(p.small);
    PDFRectangle r;
    r.x1 = p.x * p.pageWidth;
    r.y1 = (1 - p.y) * p.pageHeight;
    r.x2 = r.x1 + BOX_WIDTH;
    r.y2 = r.y1 + height;
    if (r.x2 > p.pageWidth) {
        r.x1 = p.pageWidth - BOX_WIDTH;
        r.x2 = p.pageWidth;
    }
    if (r.y2 > p.pageHeight) {
        r.y1 = p.pageHeight - height;
        r.y2 = p.pageHeight;
    }
    return r;
}

PDFRectangle FromSector(const SignaturePlacement& p) {
    const int columns = p.widePage ? 4 : 3;
    const int sectors = (p.widePage ? 20 : 18) * (p.small ? 2 : 1);
    if (!p.widePage)
        MWLOG(LEV_DEBUG, MOD_APPLAYER, "computeSigLocationFromSector called with sector=%d and m_small_signature = %d",
              p.sector, p.small ? 1 : 0);
    if (p.sector < 1 || p.sector > sectors) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "Illegal value for signature page sector: %d Valid values [1-%d]", p.sector,
              sectors);
        throw CMWException(VELNA_ERR_PARAM_RANGE, __FILE__, __LINE__);
    }

    const int rows = sectors / columns;
    const int row = static_cast<int>(std::ceil(static_cast<double>(p.sector) / columns));
    const double offset = p.sector >= sectors - (columns - 1) ? 0 : (rows - row) * (p.pageHeight - 80) / rows;
    const int column = (p.sector - 1) % columns;
    const double columnWidth = (p.pageWidth - 60) / columns;

    PDFRectangle r;
    r.x1 = MARGIN_X + column * columnWidth;
    r.x2 = r.x1 + columnWidth;
    r.y1 = offset + MARGIN_BOTTOM;
    r.y2 = r.y1 + BoxHeight(p.small);
    MWLOG(LEV_DEBUG, MOD_APPLAYER,
          p.widePage ? "computeSigLocationFromSectorLandscape: Sector: %02d Location = (%f, %f) (%f, %f) \n"
                     : "computeSigLocationFromSector: Sector: %02d Location = (%f, %f) (%f, %f) \n",
          p.sector, r.x1, r.y1, r.x2, r.y2);
    return r;
}

// The rectangle of the displayed page in the page's own space.
PDFRectangle Unrotate(const PDFRectangle& r, int rotation, double width, double height) {
    switch (rotation) {
    case 90:
        return {height - r.y2, r.x1, height - r.y1, r.x2};
    case 270:
        return {r.y1, width - r.x2, r.y2, width - r.x1};
    case 180:
        return {width - r.x2, height - r.y2, width - r.x1, height - r.y1};
    default:
        return r;
    }
}

}  // namespace

void displayedPageSize(const PDFRectangle& mediaBox, int rotation, double& width, double& height) {
    width = mediaBox.x2;
    height = mediaBox.y2;
    if (rotation == 90 || rotation == 270) {
        width = mediaBox.y2;
        height = mediaBox.x2;
    }
}

PDFRectangle visibleSignatureRectangle(SignaturePlacement& p) {
    MWLOG(LEV_DEBUG, MOD_APPLAYER,
          L"PDFSignature: Visible signature selected. Page mediaBox: (H: %f W:%f) Location_x: %f, location_y: %f",
          p.pageHeight, p.pageWidth, p.x, p.y);
    const PDFRectangle r = p.x != -1.0 ? FromCoordinates(p) : FromSector(p);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "PDFSignature: Signature rectangle before rotation (if needed) (%f, %f, %f, %f)",
          r.x1, r.y1, r.x2, r.y2);
    if (p.rotation != 90 && p.rotation != 180 && p.rotation != 270)
        return r;
    const PDFRectangle rotated = Unrotate(r, p.rotation, p.pageWidth, p.pageHeight);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "PDFSignature: Rotating rectangle to (%f, %f, %f, %f)", rotated.x1, rotated.y1,
          rotated.x2, rotated.y2);
    return rotated;
}

}  // namespace Velna
