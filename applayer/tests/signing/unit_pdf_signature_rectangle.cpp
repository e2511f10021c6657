// Where a visible PDF signature goes: the sector grids of both page shapes and sizes, the
// coordinates mode kept inside the page, out-of-range sectors, the turn into the space of a
// rotated page, pages whose box does not start at 0,0, and pages too small for the seal.
#include "applayer/signing/PdfSignRectangle.h"
#include "common/MWException.h"
#include "common/eidErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velna;

namespace {

const double A4_W = 595, A4_H = 842;

struct RectangleCase {
    const char* name;
    SignaturePlacement placement;
    PDFRectangle expected;
};

SignaturePlacement Sector(double w, double h, int sector, bool small = false, bool wide = false, int rotation = 0) {
    SignaturePlacement p;
    p.pageWidth = w;
    p.pageHeight = h;
    p.sector = sector;
    p.small = small;
    p.widePage = wide;
    p.rotation = rotation;
    return p;
}

SignaturePlacement At(double w, double h, double x, double y, bool small = false) {
    SignaturePlacement p = Sector(w, h, 0, small);
    p.x = x;
    p.y = y;
    return p;
}

// The placement on a page with that box (page space) and rotation.
SignaturePlacement OnBox(SignaturePlacement p, const PDFRectangle& box, int rotation = 0) {
    placeOnPage(p, box, rotation);
    p.widePage = p.pageWidth > p.pageHeight;
    return p;
}

void ExpectRectangle(const PDFRectangle& r, const PDFRectangle& expected) {
    EXPECT_NEAR(r.x1, expected.x1, 0.01);
    EXPECT_NEAR(r.y1, expected.y1, 0.01);
    EXPECT_NEAR(r.x2, expected.x2, 0.01);
    EXPECT_NEAR(r.y2, expected.y2, 0.01);
}

struct RefusedCase {
    const char* name;
    SignaturePlacement placement;
};

// Each placement is refused with the code, never placed.
void ExpectRefused(const std::vector<RefusedCase>& cases, long code) {
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        SignaturePlacement placement = c.placement;
        try {
            visibleSignatureRectangle(placement);
            ADD_FAILURE() << "placed";
        } catch (const CMWException& e) {
            EXPECT_EQ(e.GetError(), code);
        }
    }
}

TEST(PdfSignatureRectangle, SectorsCoordinatesAndRotations) {
    const RectangleCase cases[] = {
        {"upright, sector 1 at the top left", Sector(A4_W, A4_H, 1), {30, 691, 208.333, 781}},
        {"upright, sector 18 at the bottom right", Sector(A4_W, A4_H, 18), {386.667, 56, 565, 146}},
        {"upright, sector 5 in the middle of row 2", Sector(A4_W, A4_H, 5), {208.333, 564, 386.667, 654}},
        {"upright small, sector 34 on the last row", Sector(A4_W, A4_H, 34, true), {30, 56, 208.333, 101}},
        {"upright small, sector 1", Sector(A4_W, A4_H, 1, true), {30, 754.5, 208.333, 799.5}},
        {"wide, sector 4 at the top right", Sector(A4_H, A4_W, 4, false, true), {616.5, 468, 812, 558}},
        {"wide, sector 17 on the last row", Sector(A4_H, A4_W, 17, false, true), {30, 56, 225.5, 146}},
        {"wide small, sector 40", Sector(A4_H, A4_W, 40, true, true), {616.5, 56, 812, 101}},
        {"coordinates at the top left", At(A4_W, A4_H, 0, 0.2), {0, 673.6, 178, 763.6}},
        {"coordinates x 0.9: moved left to end at the right edge", At(A4_W, A4_H, 0.9, 0.5), {417, 421, 595, 511}},
        {"coordinates y above 1 taken as 1", At(A4_W, A4_H, 0.1, 3), {59.5, 0, 237.5, 90}},
        {"coordinates at the very top: moved down", At(A4_W, A4_H, 0.1, 0, true), {59.5, 797, 237.5, 842}},
        // A page shown turned: the box of the shown page in the page's own space.
        {"rotated 90, sector 1", Sector(A4_H, A4_W, 1, false, true, 90), {37, 30, 127, 225.5}},
        {"rotated 180, sector 1", Sector(A4_W, A4_H, 1, false, false, 180), {386.667, 61, 565, 151}},
        {"rotated 270, sector 1", Sector(A4_H, A4_W, 1, false, true, 270), {468, 616.5, 558, 812}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SignaturePlacement placement = c.placement;
        ExpectRectangle(visibleSignatureRectangle(placement), c.expected);
    }
}

// Positions and sectors are measured from the lower-left corner of the page's box (as viewers show
// it), whatever numbers the box has; a box that would leave the page is moved inside it, on every
// side, only as far as it must.
TEST(PdfSignatureRectangle, MeasuredFromThePageBoxAndKeptInsideIt) {
    const PDFRectangle imposed{100, 200, 695.28, 1041.89};  // A4 whose box starts at 100,200
    const PDFRectangle cropped{150, 250, 550, 800};         // 400 x 550 shown of an A4 media box
    const RectangleCase cases[] = {
        {"offset box, its bottom-left corner", OnBox(At(0, 0, 0, 1), imposed), {100, 200, 278, 290}},
        {"offset box, its middle", OnBox(At(0, 0, 0.5, 0.5), imposed), {397.64, 620.945, 575.64, 710.945}},
        {"offset box, sector 1", OnBox(Sector(0, 0, 1), imposed), {130, 890.908, 308.427, 980.908}},
        {"offset box, sector 18", OnBox(Sector(0, 0, 18), imposed), {486.853, 256, 665.28, 346}},
        {"offset box turned 90, the shown bottom-left corner",
         OnBox(At(0, 0, 0, 1), imposed, 90),
         {605.28, 200, 695.28, 378}},
        {"offset box turned 180, the shown bottom-left corner",
         OnBox(At(0, 0, 0, 1), imposed, 180),
         {517.28, 951.89, 695.28, 1041.89}},
        {"offset box turned 270, the shown bottom-left corner",
         OnBox(At(0, 0, 0, 1), imposed, 270),
         {100, 863.89, 190, 1041.89}},
        {"crop box, a quarter across and half down", OnBox(At(0, 0, 0.25, 0.5), cropped), {250, 525, 428, 615}},
        {"crop box, off its right and top edges: moved in", OnBox(At(0, 0, 0.9, 0.05), cropped), {372, 710, 550, 800}},
        {"a short wide page, sector 17 off its top: moved down",
         Sector(A4_H, 120, 17, false, true),
         {30, 30, 225.5, 120}},
        {"a page just larger than the small seal", At(180, 50, 0.5, 0.5, true), {2, 5, 180, 50}},
        {"a page exactly the small seal's size", At(178, 45, 0.3, 0.2, true), {0, 0, 178, 45}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SignaturePlacement placement = c.placement;
        ExpectRectangle(visibleSignatureRectangle(placement), c.expected);
    }
}

// A page smaller than the seal cannot hold it, nor can a sector narrower than the seal: refused,
// never placed partly off the page or cut to its column.
TEST(PdfSignatureRectangle, PagesSmallerThanTheSealAreRefused) {
    const std::vector<RefusedCase> cases = {
        {"150 x 80, coordinates", At(150, 80, 0, 1)},
        {"150 x 80, small seal: still too narrow", At(150, 80, 0, 1, true)},
        {"150 x 80, sector 1", Sector(150, 80, 1, false, true)},
        {"200 x 60: too low for the full seal", At(200, 60, 0.1, 0.9)},
        {"177.9 wide", At(177.9, A4_H, 0, 0.5)},
        {"177.995 wide: short by less than a viewer's rounding", At(177.995, A4_H, 0, 0.5)},
        {"a page narrower than the sector margins", Sector(50, 400, 1)},
        {"80 x 600, sector 1: a column 6.67 wide", Sector(80, 600, 1)},
        {"178 x 90, sector 1: a column 29.5 wide", Sector(178, 90, 1, false, true)},
        {"771.9 x 595, small, sector 40: a column 177.98 wide", Sector(771.9, A4_W, 40, true, true)},
        {"offset box 150 x 80", OnBox(At(0, 0, 0, 1), PDFRectangle{100, 200, 250, 280})},
    };
    ExpectRefused(cases, VELNA_PDF_SEAL_DOES_NOT_FIT);
}

TEST(PdfSignatureRectangle, CoordinatesModeWritesBackTheClampedY) {
    SignaturePlacement placement = At(A4_W, A4_H, 0.1, 7);
    visibleSignatureRectangle(placement);
    EXPECT_EQ(placement.y, 1);
}

TEST(PdfSignatureRectangle, RotatedPagesAreShownWithWidthAndHeightSwapped) {
    const PDFRectangle a4{100, 200, 100 + A4_W, 200 + A4_H};
    for (const int rotation : {0, 90, 180, 270}) {
        double w = 0, h = 0;
        displayedPageSize(a4, rotation, w, h);
        const bool sideways = rotation == 90 || rotation == 270;
        EXPECT_EQ(w, sideways ? A4_H : A4_W) << rotation;
        EXPECT_EQ(h, sideways ? A4_W : A4_H) << rotation;
    }
}

// A sector outside the page's grid is refused, never placed somewhere (or nowhere) on the page.
TEST(PdfSignatureRectangle, SectorsOutsideTheGridAreRefused) {
    const std::vector<RefusedCase> cases = {
        {"upright, sector 19", Sector(A4_W, A4_H, 19)},
        {"upright, sector 0", Sector(A4_W, A4_H, 0)},
        {"upright, sector -3", Sector(A4_W, A4_H, -3)},
        {"upright small, sector 37", Sector(A4_W, A4_H, 37, true)},
        {"wide, sector 21", Sector(A4_H, A4_W, 21, false, true)},
        {"upright, sector 999", Sector(A4_W, A4_H, 999)},
    };
    ExpectRefused(cases, VELNA_ERR_PARAM_RANGE);
}

}  // namespace
