import QtQuick 2.6
import "../scripts/Constants.js" as Constants
import "../scripts/SealDate.js" as SealDate

// A page of the PDF to sign, with the visible seal on it: dragged with the mouse or moved with the
// arrow keys, always inside the page. The seal position handed to signing is its left edge and its
// bottom edge as fractions of the page's width and height, measured from the left and from the top,
// which is how the signing library places the seal on the page as displayed (its crop box, rotation
// included). A page smaller than the seal shows no seal but says that it does not fit: the signing
// library refuses such a seal rather than cut it or put it off the page.
Rectangle {
    id: container
    objectName: "pdfPreview"
    color: Constants.COLOR_MAIN_SOFT_GRAY

    property alias propertyBackground: background
    property alias propertyDragSigRect: dragSigRect
    property alias propertyDragSigReasonText: dragSigReasonText
    property alias propertyDragSigWaterImg: dragSigWaterImg
    property alias propertyDragSigSignedByText: dragSigSignedByText
    property alias propertyDragSigSignedByNameText: dragSigSignedByNameText
    property alias propertyDragSigNumIdText: dragSigNumIdText
    property alias propertyDragSigDateText: dragSigDateText
    property alias propertyDragSigLocationText: dragSigLocationText
    property alias propertyDragSigImg: dragSigImg
    property alias propertyPositionText: positionText

    property real propertyCoordX: 0
    property real propertyCoordY: 0
    // The seal's size on the page, in points (1/72 inch), as the signing library draws it.
    property real propertySigWidth: 178
    property real propertySigHidth: propertyReducedChecked ? 45 : 90
    property real propertyConvertPixelToPts: 1 / 0.75
    // The page in points as viewers show it, from the preview provider's signal: what the seal is
    // placed on. Below 0 while no page is known; 0 for a page that shows nothing (its crop box
    // outside its media box).
    property real propertyPdfPageWidthPoints: -1
    property real propertyPdfPageHeightPoints: -1
    property real propertySigLineHeight: dragSigRect.height * (propertyReducedChecked ? 0.2 : 0.1)
    property bool propertyReducedChecked: false
    // The page shows the seal (the page sets it with the seal's own visibility).
    property bool propertySealShown: false
    // The page holds the whole seal, by the signing library's own rule; true while no page is known.
    readonly property bool sealFits: propertyPdfPageWidthPoints < 0 || propertyPdfPageHeightPoints < 0
                                     || gapi.sealFitsPage(propertyPdfPageWidthPoints, propertyPdfPageHeightPoints,
                                                          propertyReducedChecked)
    // The seal is to be shown on a page that cannot hold it.
    readonly property bool sealDoesNotFit: propertySealShown && !sealFits
    property real stepSizeX: 5
    property real stepSizeY: 10
    property bool sealHasChanged: false
    // The person moved the seal (a drag ended, or an arrow key).
    signal sealMoved()

    // The position last taken, and the page image's size then (for a page image that changes size).
    property real lastX: 0
    property real lastY: 0
    property real lastImageWidth: 0
    property real lastImageHeight: 0

    // Pixels of the page image per point of the page.
    function pixelsPerPointX() {
        return propertyPdfPageWidthPoints > 0 ? background.width / propertyPdfPageWidthPoints : 0
    }
    function pixelsPerPointY() {
        return propertyPdfPageHeightPoints > 0 ? background.height / propertyPdfPageHeightPoints : 0
    }

    // The furthest the seal may go; a page smaller than the seal keeps it at its top left corner.
    function maxX() { return Math.max(0, background.width - dragSigRect.width) }
    function maxY() { return Math.max(0, background.height - dragSigRect.height) }

    function clamp(value, low, high) { return Math.min(Math.max(value, low), high) }

    // Takes the seal's current position for signing.
    function updateSignPreview() {
        if (background.width <= 0 || background.height <= 0)
            return
        propertyCoordX = clamp(dragSigRect.x / background.width, 0, 1)
        propertyCoordY = clamp((dragSigRect.y + dragSigRect.height) / background.height, 0, 1)
        lastX = dragSigRect.x
        lastY = dragSigRect.y
        lastImageWidth = background.width
        lastImageHeight = background.height
        positionText.text = "X " + Math.round(propertyCoordX * 100) + "% " + "Y " + Math.round(propertyCoordY * 100) + "%"
    }

    // Moves the seal (page image pixels), kept inside the page.
    function setSignPreview(x, y) {
        dragSigRect.x = clamp(x, 0, maxX())
        dragSigRect.y = clamp(y, 0, maxY())
        updateSignPreview()
    }

    // A key move: only the whole pixels left to the edge, none at the edge.
    function moveBy(dx, dy) {
        var x = dragSigRect.x
        var y = dragSigRect.y
        if (dx < 0)
            x -= Math.min(-dx, Math.floor(x))
        else if (dx > 0)
            x += Math.min(dx, Math.floor(maxX() - x))
        if (dy < 0)
            y -= Math.min(-dy, Math.floor(y))
        else if (dy > 0)
            y += Math.min(dy, Math.floor(maxY() - y))
        dragSigRect.x = x
        dragSigRect.y = y
        updateSignPreview()
        sealHasChanged = true
        toggleFocus()
        sealMoved()
    }
    function moveUp() { moveBy(0, -stepSizeY) }
    function moveDown() { moveBy(0, stepSizeY) }
    function moveLeft() { moveBy(-stepSizeX, 0) }
    function moveRight() { moveBy(stepSizeX, 0) }

    // The focus passes between the preview and the position text, so that a screen reader speaks
    // the new position.
    function toggleFocus() {
        if (positionText.activeFocus)
            container.forceActiveFocus()
        else
            positionText.forceActiveFocus()
    }

    function getData() {
        return SealDate.dateAndOffset(Qt.formatDateTime(previewCreated, "yyyy.MM.dd hh:mm:ss"), previewCreated)
    }

    property date previewCreated: new Date()

    // The seal at its size on this page image.
    function sealWidth() { return propertySigWidth * pixelsPerPointX() }
    function sealHeight() { return propertySigHidth * pixelsPerPointY() }

    // The seal's size changed (the small seal switched, another page image): it stays where it
    // was, moved up or left only as far as it must to stay on the page.
    function sealHeightChanged() {
        if (background.width <= 0 || background.height <= 0)
            return
        dragSigRect.x = clamp(dragSigRect.x, 0, maxX())
        dragSigRect.y = clamp(dragSigRect.y, 0, maxY())
        updateSignPreview()
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: sealHasChanged ? "" : qsTranslate("PageServicesSign", "STR_SIGN_NAV_DESCRIPTION") + controler.autoTr
    // A stop only while the seal shows: the keys move it, and its frame shows the focus.
    activeFocusOnTab: dragSigRect.visible && sealFits
    function handleKey(event) {
        switch (event.key) {
        case Qt.Key_Up: moveUp(); event.accepted = true; break
        case Qt.Key_Down: moveDown(); event.accepted = true; break
        case Qt.Key_Left: moveLeft(); event.accepted = true; break
        case Qt.Key_Right: moveRight(); event.accepted = true; break
        }
    }
    Keys.onPressed: handleKey(event)

    Image {
        id: background
        objectName: "pdfPreviewPage"
        anchors.centerIn: parent
        cache: false
        asynchronous: false
        sourceSize.width: container.width
        sourceSize.height: container.height
        fillMode: Image.PreserveAspectFit
        visible: status !== Image.Error
        onWidthChanged: {
            // A new page image size: the seal keeps its place on the page.
            if (lastImageWidth > 0 && width > 0 && lastImageHeight > 0) {
                dragSigRect.x = clamp(lastX * width / lastImageWidth, 0, maxX())
                dragSigRect.y = clamp(lastY * height / lastImageHeight, 0, maxY())
                updateSignPreview()
            }
        }

        // The seal and its frame, on the page only while the page can hold the seal.
        Item {
            id: sealLayer
            objectName: "pdfPreviewSealLayer"
            anchors.fill: parent
            visible: container.sealFits
        }

        Rectangle {
            id: focusFrame
            parent: sealLayer
            x: dragSigRect.x - Constants.FOCUS_BORDER
            y: dragSigRect.y - Constants.FOCUS_BORDER
            width: dragSigRect.width + 2 * Constants.FOCUS_BORDER
            height: dragSigRect.height + 2 * Constants.FOCUS_BORDER
            visible: dragSigRect.visible
            color: "transparent"
            // The keyboard's place stands out from the frame that the mouse grips.
            readonly property bool focused: container.activeFocus || positionText.activeFocus
            opacity: focused ? 1 : 0.7
            border.width: Constants.FOCUS_BORDER
            border.color: focused ? Constants.COLOR_MAIN_BLUE : Constants.COLOR_GREY_BUTTON_BACKGROUND
        }

        Rectangle {
            id: dragSigRect
            objectName: "pdfPreviewSeal"
            parent: sealLayer
            width: container.sealWidth()
            height: container.sealHeight()
            color: "transparent"
            Drag.active: dragArea.drag.active
            Drag.hotSpot.x: 0
            Drag.hotSpot.y: 0
            onHeightChanged: container.sealHeightChanged()

            MouseArea {
                id: dragArea
                objectName: "pdfPreviewSealDrag"
                anchors.fill: parent
                cursorShape: Qt.SizeAllCursor
                drag.target: parent
                drag.axis: Drag.XAndYAxis
                drag.minimumX: 0
                drag.maximumX: container.maxX()
                drag.minimumY: 0
                drag.maximumY: container.maxY()
                onPressed: container.forceActiveFocus()
                onReleased: {
                    parent.Drag.drop()
                    container.updateSignPreview()
                    container.sealMoved()
                }
            }

            Column {
                id: sealLines
                width: parent.width
                clip: true
                Item {  // the reason's line starts 0.6 line heights below the seal's top
                    width: 1
                    height: container.propertySigLineHeight * 0.6
                }
                Text {
                    id: dragSigReasonText
                    objectName: "pdfPreviewSealReason"
                    width: parent.width - 4
                    x: 2
                    height: container.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.italic: true
                    font.family: lato.name
                    font.pixelSize: Math.max(1, container.propertySigLineHeight)
                    color: Constants.COLOR_TEXT_LABEL
                    visible: false
                }
                Image {
                    id: dragSigWaterImg
                    objectName: "pdfPreviewSealWatermark"
                    width: parent.width
                    height: dragSigRect.height * (container.propertyReducedChecked ? 0.8 : 0.4)
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                    visible: false
                    Column {
                        anchors.fill: parent
                        Row {
                            width: parent.width
                            height: container.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
                            Text {
                                id: dragSigSignedByText
                                textFormat: Text.PlainText
                                font.family: lato.name
                                font.pixelSize: Math.max(1, container.propertySigLineHeight)
                                color: Constants.COLOR_TEXT_BODY
                                text: ""
                            }
                            Text {
                                id: dragSigSignedByNameText
                                objectName: "pdfPreviewSealSignedBy"
                                width: dragSigRect.width - 4 - dragSigSignedByText.width
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.bold: true
                                font.family: lato.name
                                font.pixelSize: Math.max(1, container.propertySigLineHeight)
                                color: Constants.COLOR_TEXT_BODY
                                visible: false
                            }
                        }
                        Text {
                            id: dragSigNumIdText
                            objectName: "pdfPreviewSealNumber"
                            width: dragSigRect.width - 4
                            height: container.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: lato.name
                            font.pixelSize: Math.max(1, container.propertySigLineHeight)
                            color: Constants.COLOR_TEXT_BODY
                            visible: false
                        }
                        Text {
                            id: dragSigDateText
                            objectName: "pdfPreviewSealDate"
                            width: dragSigRect.width - 4
                            height: container.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: lato.name
                            font.pixelSize: Math.max(1, container.propertySigLineHeight)
                            color: Constants.COLOR_TEXT_BODY
                            text: qsTranslate("PageServicesSign", "STR_SIGN_DATE") + controler.autoTr + ": "
                                  + container.getData()
                            visible: false
                        }
                    }
                }
                Text {
                    id: dragSigLocationText
                    objectName: "pdfPreviewSealLocation"
                    width: parent.width - 4
                    x: 2
                    height: container.propertySigLineHeight + Constants.SIZE_SIGNATURE_SEAL_TEXT_V_SPACE
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: lato.name
                    font.pixelSize: Math.max(1, container.propertySigLineHeight)
                    color: Constants.COLOR_TEXT_BODY
                    visible: false
                }
                Item {
                    width: 1
                    height: dragSigRect.height * 0.1
                    visible: dragSigImg.visible && dragSigImg.height > 0
                }
                Image {
                    id: dragSigImg
                    objectName: "pdfPreviewSealPicture"
                    x: 2
                    width: parent.width - 4
                    height: container.propertyReducedChecked ? 0 : dragSigRect.height * 0.3
                    fillMode: Image.PreserveAspectFit
                    horizontalAlignment: Image.AlignLeft
                    visible: false
                }
            }

            Image {
                id: moveHandle
                source: "qrc:/images/icons-move.png"
                width: dragSigRect.height / 2
                height: width
                x: -width / 2
                y: dragSigRect.height - height / 2
                visible: dragSigRect.visible
                fillMode: Image.PreserveAspectFit
            }
        }
    }

    // A page too small for the seal says so over the page, on a plain panel that any page leaves
    // readable.
    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE
        height: sealDoesNotFitText.paintedHeight + 2 * Constants.SIZE_ROW_V_SPACE
        visible: container.sealDoesNotFit && background.status !== Image.Error
        color: Constants.COLOR_MAIN_WHITE
        border.width: 1
        border.color: Constants.COLOR_MAIN_RED
        Text {
            id: sealDoesNotFitText
            objectName: "pdfPreviewSealDoesNotFit"
            anchors.centerIn: parent
            width: parent.width - 2 * Constants.SIZE_TEXT_FIELD_H_SPACE
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: Constants.SIZE_TEXT_LABEL
            font.family: lato.name
            color: Constants.COLOR_MAIN_RED
            text: qsTranslate("PageServicesSign", "STR_SIGN_SEAL_DOES_NOT_FIT") + controler.autoTr
        }
    }

    // A page that the preview provider could not draw is said in its place.
    Text {
        objectName: "pdfPreviewError"
        anchors.centerIn: parent
        width: parent.width - 2 * Constants.SIZE_ROW_H_SPACE
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        visible: background.status === Image.Error
        font.pixelSize: Constants.SIZE_TEXT_LABEL
        font.family: lato.name
        color: Constants.COLOR_MAIN_RED
        text: qsTranslate("PageServicesSign", "STR_SIGN_PREVIEW_ERROR") + controler.autoTr
    }

    // Spoken by a screen reader after each key move; never seen.
    Text {
        id: positionText
        objectName: "pdfPreviewPosition"
        opacity: 0
        width: 1
        height: 1
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Keys.onPressed: container.handleKey(event)
    }
}
