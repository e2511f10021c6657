.pragma library

// The stop that Tab (forward) or Shift+Tab reaches from the item along the window's chain. An end
// of a page's chain (TabChainEnd) that the way goes into the page through is passed: only one
// that the way goes out through takes the focus, to lead it round the page.
function nextStop(item, forward) {
    var next = item.nextItemInFocusChain(forward)
    // Ends around ends: a page's own ends lie within those around the page loader.
    for (var passed = 0; next && next.tabChainEnd === true && next.start === forward && passed < 4; ++passed)
        next = next.nextItemInFocusChain(forward)
    return next
}
