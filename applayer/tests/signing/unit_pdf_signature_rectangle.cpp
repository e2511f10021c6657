// Where a visible PDF signature goes: the sector grids of both page shapes and sizes, the
// coordinates mode kept inside the page, out-of-range sectors, and the turn into the space of a
// rotated page.
#include "applayer/signing/PdfSignRectangle.h"
#include "common/MWException.h"
#include "common/eidErrors.h"

#include <gtest/gtest.h>

#include <string>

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
        const PDFRectangle r = visibleSignatureRectangle(placement);
        EXPECT_NEAR(r.x1, c.expected.x1, 0.01);
        EXPECT_NEAR(r.y1, c.expected.y1, 0.01);
        EXPECT_NEAR(r.x2, c.expected.x2, 0.01);
        EXPECT_NEAR(r.y2, c.expected.y2, 0.01);
    }
}

TEST(PdfSignatureRectangle, CoordinatesModeWritesBackTheClampedY) {
    SignaturePlacement placement = At(A4_W, A4_H, 0.1, 7);
    visibleSignatureRectangle(placement);
    EXPECT_EQ(placement.y, 1);
}

TEST(PdfSignatureRectangle, RotatedPagesAreShownWithWidthAndHeightSwapped) {
    const PDFRectangle a4{0, 0, A4_W, A4_H};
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
    const struct {
        const char* name;
        SignaturePlacement placement;
    } cases[] = {
        {"upright, sector 19", Sector(A4_W, A4_H, 19)},
        {"upright, sector 0", Sector(A4_W, A4_H, 0)},
        {"upright, sector -3", Sector(A4_W, A4_H, -3)},
        {"upright small, sector 37", Sector(A4_W, A4_H, 37, true)},
        {"wide, sector 21", Sector(A4_H, A4_W, 21, false, true)},
        {"upright, sector 999", Sector(A4_W, A4_H, 999)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignaturePlacement placement = c.placement;
        try {
            visibleSignatureRectangle(placement);
            ADD_FAILURE() << "placed";
        } catch (const CMWException& e) {
            EXPECT_EQ(e.GetError(), VELNA_ERR_PARAM_RANGE);
        }
    }
}

}  // namespace
