// Draws Dear ImGui's output with the fixed-function pipeline, as its OpenGL 2 back end does, but
// with every solid opaque triangle (a window's or a field's background) drawn without texture and
// blending. A software rasteriser pays for both on every pixel, and the backgrounds are most of
// them; the picture is the same, since such a triangle samples the atlas's white and has alpha 1.
#pragma once

struct ImDrawData;
struct ImDrawVert;

// Whether the triangle of these three vertices is a solid opaque fill: each samples the atlas's
// white texel and has alpha 255.
bool solidOpaqueTriangle(const ImDrawVert &a, const ImDrawVert &b, const ImDrawVert &c, float whiteU,
                         float whiteV);

// Makes the font atlas's texture (in place of the back end's first frame) and samples it at the
// nearest texel: glyphs and lines sit on whole pixels, so the picture is the one linear sampling
// gives, for less work per pixel.
bool createPanelFontTexture();

// Draws the data into the bound framebuffer; GL state it changes is put back as it was.
void drawPanelData(ImDrawData *data);
