#include "applayer/signing/PdfSignRectangle.h"

#include "common/Log.h"
#include "common/MWException.h"
#include "common/SealSize.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velna {

namespace {

const double MARGIN_X = 30;
const double MARGIN_BOTTOM = 56;

PDFRectangle FromCoordinates(SignaturePlacement& p) {
    if (p.y > 1)
        p.y = 1;
    PDFRectangle r;
    r.x1 = p.x * p.pageWidth;
    r.y1 = (1 - p.y) * p.pageHeight;
    r.x2 = r.x1 + kSealWidth;
    r.y2 = r.y1 + SealHeight(p.small);
    return r;
}

// Moves the box along one side of the displayed page so that [low, high] lies within [0, size].
void IntoRange(double& low, double& high, double size) {
    if (high > size) {
        low -= high - size;
        high = size;
    }
    if (low < 0) {
        high -= low;
        low = 0;
    }
}

// The box on the displayed page, moved inside it as little as it must. A box smaller than the seal
// (a sector narrower than the seal, on a narrow page) would cut the seal's text, and a page smaller
// than the box would cut the box or put it off the page: both are refused.
void KeepInside(PDFRectangle& r, const SignaturePlacement& p) {
    const double width = r.x2 - r.x1, height = r.y2 - r.y1;
    // The box is the seal's size in the coordinates mode, and a column of the page in the sector mode.
    if (!SealFits(width, height, p.small) || !SealFits(p.pageWidth, p.pageHeight, p.small)) {
        MWLOG(LEV_ERROR, MOD_APPLAYER, "PDFSignature: the seal does not fit a %.3f x %.3f box on a %.3f x %.3f page",
              width, height, p.pageWidth, p.pageHeight);
        throw CMWException(VELNA_PDF_SEAL_DOES_NOT_FIT, __FILE__, __LINE__);
    }
    IntoRange(r.x1, r.x2, p.pageWidth);
    IntoRange(r.y1, r.y2, p.pageHeight);
    // A page that holds the box only within the tolerance: the box ends at its edge, never past it.
    r.x2 = std::min(r.x2, p.pageWidth);
    r.y2 = std::min(r.y2, p.pageHeight);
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
    r.y2 = r.y1 + SealHeight(p.small);
    MWLOG(LEV_DEBUG, MOD_APPLAYER,
          p.widePage ? "computeSigLocationFromSectorLandscape: Sector: %02d Location = (%f, %f) (%f, %f) \n"
                     : "computeSigLocationFromSector: Sector: %02d Location = (%f, %f) (%f, %f) \n",
          p.sector, r.x1, r.y1, r.x2, r.y2);
    return r;
}

// The rectangle on the displayed page in the page's own space.
PDFRectangle Unrotate(const PDFRectangle& r, const SignaturePlacement& p) {
    const double width = p.pageWidth, height = p.pageHeight;
    PDFRectangle turned = r;
    switch (p.rotation) {
    case 90:
        turned = {height - r.y2, r.x1, height - r.y1, r.x2};
        break;
    case 270:
        turned = {r.y1, width - r.x2, r.y2, width - r.x1};
        break;
    case 180:
        turned = {width - r.x2, height - r.y2, width - r.x1, height - r.y1};
        break;
    default:
        break;
    }
    return {turned.x1 + p.originX, turned.y1 + p.originY, turned.x2 + p.originX, turned.y2 + p.originY};
}

}  // namespace

void displayedPageSize(const PDFRectangle& box, int rotation, double& width, double& height) {
    width = box.x2 - box.x1;
    height = box.y2 - box.y1;
    if (rotation == 90 || rotation == 270)
        std::swap(width, height);
}

void placeOnPage(SignaturePlacement& placement, const PDFRectangle& box, int rotation) {
    placement.rotation = rotation;
    displayedPageSize(box, rotation, placement.pageWidth, placement.pageHeight);
    placement.originX = box.x1;
    placement.originY = box.y1;
}

PDFRectangle visibleSignatureRectangle(SignaturePlacement& p) {
    MWLOG(
        LEV_DEBUG, MOD_APPLAYER,
        L"PDFSignature: Visible signature selected. Page box: (H: %f W:%f) at (%f, %f) Location_x: %f, location_y: %f",
        p.pageHeight, p.pageWidth, p.originX, p.originY, p.x, p.y);
    PDFRectangle r = p.x != -1.0 ? FromCoordinates(p) : FromSector(p);
    KeepInside(r, p);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "PDFSignature: Signature rectangle before rotation (if needed) (%f, %f, %f, %f)",
          r.x1, r.y1, r.x2, r.y2);
    const PDFRectangle placed = Unrotate(r, p);
    MWLOG(LEV_DEBUG, MOD_APPLAYER, "PDFSignature: Signature rectangle in page space (%f, %f, %f, %f)", placed.x1,
          placed.y1, placed.x2, placed.y2);
    return placed;
}

}  // namespace Velna
