#pragma once
// Settings of Qt Quick's scene graph that keep what it draws with small in memory. Without a
// graphics card (Mesa's software renderer) every texture, frame buffer and glyph cache lies in the
// program's own memory. Called before the window exists.
void LimitSceneGraphMemory();
