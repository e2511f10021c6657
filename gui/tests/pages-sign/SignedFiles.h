#pragma once
// What a signed file says to the outside validators: pdfsig's verdicts, qpdf's check, where the
// seal's widget lies on its page, where the rendered page changed (pdftoppm), and xmlsec1's
// verdict on an ASiC container's XAdES signature.
#include <string>
#include <vector>

namespace signtest {

// pdfsig's verdict on every signature of the file, in order.
std::vector<std::string> PdfsigVerdicts(const std::string& path);
bool QpdfFindsNoFault(const std::string& path);

struct Box {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // left, top, right, bottom
    bool empty() const { return x2 <= x1 || y2 <= y1; }
};

// The page as displayed (its crop box, its /Rotate applied): size in points, and the seal widget's
// rectangle as fractions of that size, measured from the left and from the top. An empty box when
// the page has no signature widget.
struct PageSeal {
    double width = 0, height = 0;
    int rotation = 0;
    Box seal;
};
PageSeal SealOnPage(const std::string& path, int page);

// The part of the page (as fractions, from the top left) where the rendering of `after` differs
// from that of `before` (pdftoppm at 72 dots per inch, the crop box as viewers show it).
Box ChangedArea(const std::string& before, const std::string& after, int page);

// xmlsec1's check of the container's signature against the test PKI; "" when it verifies, else
// its output. `document` gets the signature document.
std::string XmlsecVerdict(const std::string& container, const std::vector<std::string>& names,
                          const std::string& workFolder, std::string* document = nullptr);

}  // namespace signtest
