import QtQuick 2.8
import "../scripts/Constants.js" as Constants

// What lies around a form's opaque box (a field, the photo, a settings section, the notes): the
// drop shadow and the glow that a DropShadow and a RectangularGlow with the form's constants draw
// (the shadow alone with glow: false, as a settings section has it), here in one pass. A DropShadow
// renders its source into a frame buffer, blurs it across into a second one and down onto the
// window; for the rectangle of an opaque box both blurs have a closed form, computed here for each
// pixel, with the frame buffers' whole pixels and the 8 bits in which the second keeps the blur
// across. Mesa's software renderer keeps every frame buffer in the program's memory: a DropShadow
// took two, with a renderer each, for every box of a page.
// Declare it before the box, beside it: FormShadow { target: theBox }.
ShaderEffect {
    id: formShadow

    // The box that casts the shadow, and whether the glow surrounds it too.
    property Item target
    property bool glow: true

    // The drop shadow: a Gaussian blur of the box, moved by the offset (rounded, as a DropShadow
    // does), its samples spread over the radius.
    readonly property int kernelRadius: Math.floor(Constants.FORM_SHADOW_SAMPLES / 2)
    property point offset: Qt.point(Math.round(Constants.FORM_SHADOW_H_OFFSET),
                                    Math.round(Constants.FORM_SHADOW_V_OFFSET))
    property real radius: Constants.FORM_SHADOW_RADIUS
    property real sampleStep: radius / kernelRadius
    property real twoVarianceInv: {
        var deviation = (radius + 1) / 3.3333
        return 1 / (2 * deviation * deviation)
    }
    property real saturation: Math.max(0, Math.min(0.98, 1 - Constants.FORM_SHADOW_SPREAD * 0.98))
    property color shadowColor: Constants.COLOR_FORM_SHADOW
    property real shadowOpacity: Constants.FORM_SHADOW_OPACITY_FORM_EFFECT
    // Its frame buffers: the box in whole pixels (its edges fall on pixel centres), with the
    // radius on each side, also in whole pixels.
    property size boxPixels: Qt.size(target ? Math.ceil(target.width - 0.5) : 0,
                                     target ? Math.ceil(target.height - 0.5) : 0)
    property int paddedWidth: (target ? target.width : 0) + 2 * radius
    property int paddedHeight: (target ? target.height : 0) + 2 * radius
    property size padded: Qt.size(paddedWidth, paddedHeight)

    // The glow: a rectangle around the box whose alpha rises smoothly over the glow's reach from
    // its edges, squared, as a RectangularGlow draws it.
    readonly property real glowCornerRadius: Math.max(0, Math.min(Constants.FORM_GLOW_CORNER_RADIUS,
        (target ? Math.min(target.width, target.height) / 2 : 0) + Constants.FORM_GLOW_RADIUS))
    property real glowReach: Constants.FORM_GLOW_RADIUS + glowCornerRadius
    property real glowRamp: (1 - Constants.FORM_GLOW_SPREAD) * (1 - Constants.FORM_GLOW_SPREAD)
                            * Constants.FORM_GLOW_RADIUS + 2 * glowCornerRadius
    property real glowSpread: Constants.FORM_GLOW_SPREAD / 2
    property color glowColor: Constants.COLOR_FORM_GLOW
    property real glowOpacity: glow ? Constants.FORM_GLOW_OPACITY_FORM_EFFECT : 0

    // How far past the box the effect draws.
    readonly property int reach: Math.ceil(Math.max(radius + Math.max(Math.abs(offset.x), Math.abs(offset.y)),
                                                    glow ? glowReach : 0)) + 1
    property size boxSize: Qt.size(target ? target.width : 0, target ? target.height : 0)
    property real margin: reach

    x: target ? target.x - reach : 0
    y: target ? target.y - reach : 0
    width: target ? target.width + 2 * reach : 0
    height: target ? target.height + 2 * reach : 0
    visible: target !== null && target.visible

    // Core profile contexts take GLSL 1.50; the rest is the same.
    fragmentShader: (GraphicsInfo.profile === GraphicsInfo.OpenGLCoreProfile
                     ? "#version 150 core\n#define varying in\n#define gl_FragColor fragColor\nout vec4 fragColor;\n"
                     : "") + `
varying highp vec2 qt_TexCoord0;
uniform lowp float qt_Opacity;
uniform highp vec2 boxSize;
uniform highp float margin;
uniform highp vec2 offset;
uniform highp float radius;
uniform int kernelRadius;
uniform highp float sampleStep;
uniform highp float twoVarianceInv;
uniform highp float saturation;
uniform highp vec4 shadowColor;
uniform highp float shadowOpacity;
uniform highp vec2 boxPixels;
uniform highp vec2 padded;
uniform highp float glowReach;
uniform highp float glowRamp;
uniform highp float glowSpread;
uniform highp vec4 glowColor;
uniform highp float glowOpacity;

// The box's share of a frame buffer's pixel sampled with linear filtering at u (in pixels from the
// box's first pixel): 1 inside, 0 outside, a ramp between the pixel centres across each edge.
highp float covered(highp float u, highp float pixels) {
    return clamp(min(u + 0.5, pixels + 0.5 - u), 0.0, 1.0);
}

// The weighted sum of the samples around u, normalised and saturated as the blur does. The kernel's
// radius comes as a uniform, so that the loop stays a loop: unrolled, the three blurs made the
// shader large, and the software renderer compiles it for each state it is drawn in.
highp float blurred(highp float u, highp float pixels) {
    highp float sum = 0.0;
    highp float weights = 0.0;
    for (int i = -kernelRadius; i <= kernelRadius; ++i) {
        highp float weight = exp(-float(i * i) * twoVarianceInv);
        sum += weight * covered(u + sampleStep * float(i), pixels);
        weights += weight;
    }
    return sum / weights / saturation;
}

// The blur across in the pixel column c of its frame buffer, as its 8 bits keep it.
highp float across(highp float c) {
    c = clamp(c, 0.0, padded.x - 1.0);
    return floor(clamp(blurred(c + 0.5 - radius, boxPixels.x), 0.0, 1.0) * 255.0 + 0.5) / 255.0;
}

// The glow's rise along one side, from the position u in the glow's rectangle of the given size.
highp float rising(highp float u, highp float size) {
    highp float t = u / size;
    return smoothstep(0.0, glowRamp / size, 0.5 - abs(0.5 - t));
}

void main() {
    highp vec2 p = qt_TexCoord0 * (boxSize + 2.0 * margin) - margin;

    // The blur down samples the frame buffer of the blur across, which starts the radius before
    // the moved box, between its pixels when the box lies between the window's.
    highp vec2 t = p - offset + radius;
    highp float shadow = 0.0;
    if (t.x >= 0.0 && t.x <= padded.x && t.y >= 0.0 && t.y <= padded.y) {
        highp float column = floor(t.x - 0.5);
        highp float blurredAcross = mix(across(column), across(column + 1.0), t.x - 0.5 - column);
        shadow = clamp(blurredAcross * blurred(t.y - radius, boxPixels.y), 0.0, 1.0);
    }
    highp float shadowAlpha = shadow * shadowOpacity;

    highp vec2 g = p + glowReach;
    highp vec2 glowSize = boxSize + 2.0 * glowReach;
    highp float glow = rising(g.x, glowSize.x) * rising(g.y, glowSize.y);
    highp float glowStrength = clamp((glow - glowSpread) / (1.0 - 2.0 * glowSpread), 0.0, 1.0);
    highp float glowAlpha = glowStrength * glowStrength * glowOpacity;

    // The glow over the shadow, as the two effects blend in turn.
    gl_FragColor = (glowColor * glowAlpha + shadowColor * shadowAlpha * (1.0 - glowAlpha * glowColor.a))
                   * qt_Opacity;
}
`
}
