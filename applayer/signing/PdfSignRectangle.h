#pragma once
// Where a visible PDF signature goes on its page: by sector (a grid of boxes over the page, numbered
// left to right, top row first) or by relative coordinates, turned into the page space of a rotated
// page. Both are measured on the page as viewers show it: its crop box (the media box when it has
// none), with the box's lower-left corner as origin, whatever page-space numbers the box has. All
// values are in points.
#include "pdfsign/PDFSigningDoc.h"

namespace Velna {

struct SignaturePlacement {
    double pageWidth = 0;   // the page as displayed: after a 90 or 270 rotation the box's
    double pageHeight = 0;  // height and width swap places
    double originX = 0;     // the box's lower-left corner in page space
    double originY = 0;
    int rotation = 0;       // the page's /Rotate (0, 90, 180, 270)
    bool small = false;     // half-height boxes
    bool widePage = false;  // 4 columns instead of 3
    int sector = 0;         // the sector mode's box, used when x is -1
    double x = -1.0;        // relative position of the box's left edge (0..1), -1 for the sector mode
    double y = -1.0;        // relative position of the box's bottom edge, from the top (0..1)
};

// The displayed page's width and height for the page's box and rotation.
void displayedPageSize(const PDFRectangle& box, int rotation, double& width, double& height);

// The placement's page: size as displayed and origin, from the page's box and rotation.
void placeOnPage(SignaturePlacement& placement, const PDFRectangle& box, int rotation);

// The signature's rectangle in page space. In the coordinates mode (x, y) is the box's bottom-left
// corner, y counted from the top; a y above 1 is taken as 1 (and written back). A box that would
// leave the page (in either mode) is moved inside it, as little as it must, and never ends past the
// page's edge. A sector outside the page's grid: VELNA_ERR_PARAM_RANGE; a page smaller than the seal,
// or in the sector mode a sector's box smaller than the seal (SealFits decides both):
// VELNA_PDF_SEAL_DOES_NOT_FIT (the seal is never cut or drawn off the page).
PDFRectangle visibleSignatureRectangle(SignaturePlacement& placement);

}  // namespace Velna
