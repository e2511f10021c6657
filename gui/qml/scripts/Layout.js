// Page layout that follows the window's size.
.pragma library
.import "Constants.js" as Constants

// A page's top row: the fraction v of the page's height in the smallest window, growing by the
// fraction inc of each pixel that the page has beyond that.
function rowTopHeight(pageHeight, v, inc) {
    return pageHeight * v + (pageHeight + Constants.TITLE_BAR_SIZE - Constants.SCREEN_MINIMUM_HEIGHT) * inc
}
