#pragma once
// Where a visible PDF signature goes on its page: by sector (a grid of boxes over the page, numbered
// left to right, top row first) or by relative coordinates, turned into the page space of a rotated
// page. All values are in points.
#include "pdfsign/PDFSigningDoc.h"

namespace Velna {

struct SignaturePlacement {
    double pageWidth = 0;   // the page as displayed: after a 90 or 270 rotation the media box's
    double pageHeight = 0;  // height and width swap places
    int rotation = 0;       // the page's /Rotate (0, 90, 180, 270)
    bool small = false;     // half-height boxes
    bool widePage = false;  // 4 columns instead of 3
    int sector = 0;         // the sector mode's box, used when x is -1
    double x = -1.0;        // relative position of the box's left edge (0..1), -1 for the sector mode
    double y = -1.0;        // relative position of the box's bottom edge, from the top (0..1)
};

// The displayed page's width and height for a media box and the page's rotation.
void displayedPageSize(const PDFRectangle& mediaBox, int rotation, double& width, double& height);

// The signature's rectangle in page space. In the coordinates mode (x, y) is the box's bottom-left
// corner, y counted from the top; a y above 1 is taken as 1 (and written back), and the box is
// moved inside the page. A sector outside the page's grid: VELNA_ERR_PARAM_RANGE.
PDFRectangle visibleSignatureRectangle(SignaturePlacement& placement);

}  // namespace Velna
