// Draws Dear ImGui's output: the font atlas's texture and the fixed-function drawing of the panels.
#include "app/panels/panel_drawing.h"

#include "engine/gl.h"

#include <backends/imgui_impl_opengl2.h>

#include <imgui.h>

#include <cstdint>

// Draws a finished Dear ImGui frame with fixed-function OpenGL. drawPanelData saves the GL state,
// sets up its own, then walks the draw lists in order, pointing the client arrays at each list's
// vertices before its commands are drawn. drawCommand cuts a command's triangles into runs that
// solidOpaqueTriangle judges alike, and FillState switches blending and texturing between runs.
// Its flag must match the real GL state, so each setUpState goes with a fresh FillState.
bool solidOpaqueTriangle(const ImDrawVert &a, const ImDrawVert &b, const ImDrawVert &c, float whiteU,
                         float whiteV) {
    auto solid = [&](const ImDrawVert &v) {
        // Exact float comparison works because Dear ImGui copies the atlas's white coordinates
        // unchanged into the vertices of plain fills. An anti-aliased edge has vertices faded to
        // alpha 0, so its triangles stay blended.
        return v.uv.x == whiteU && v.uv.y == whiteV && (v.col & IM_COL32_A_MASK) == IM_COL32_A_MASK;
    };
    return solid(a) && solid(b) && solid(c);
}

bool createPanelFontTexture() {
    if (!ImGui_ImplOpenGL2_CreateFontsTexture()) return false;
    GLint last;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last);
    // Filters belong to the bound texture, so the atlas is bound for a moment and the caller's
    // binding put back afterwards.
    glBindTexture(GL_TEXTURE_2D,
                  static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last));
    return true;
}

namespace {
void setUpState(const ImDrawData &data, int width, int height) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_SCISSOR_TEST);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    // Both matrix stacks grow by one here, so each call needs its own restoreMatrices before the
    // next one.
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped so that y grows downwards as in Dear ImGui: with a display of 600
    // at position 0, y = 0 lands on the top edge and y = 600 on the bottom one.
    glOrtho(data.DisplayPos.x, data.DisplayPos.x + data.DisplaySize.x, data.DisplayPos.y + data.DisplaySize.y,
            data.DisplayPos.y, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void restoreMatrices() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
}

// Switches between the plain state of solid fills and the blended, textured one of the rest.
struct FillState {
    // Starts false because setUpState leaves blending and texturing enabled.
    bool solid = false;
    void set(bool wantSolid) {
        if (wantSolid == solid) return;
        solid = wantSolid;
        if (solid) {
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
        } else {
            glEnable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
        }
    }
};

void drawCommand(const ImDrawList &list, const ImDrawCmd &cmd, float whiteU, float whiteV, FillState &fill) {
    constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    const ImDrawIdx *indices = list.IdxBuffer.Data + cmd.IdxOffset;
    // Without the back-end flag for vertex offsets, ImGui splits lists at 64K vertices instead.
    const ImDrawVert *vertices = list.VtxBuffer.Data;
    // Rounded down to whole triangles, so 8 indices become 6 and indices[i + 2] stays within the
    // command.
    const unsigned count = cmd.ElemCount - cmd.ElemCount % 3;
    // Runs of triangles of one kind, each drawn in its state.
    unsigned runStart = 0;
    bool runSolid = false;
    // Only the font atlas has the white texel; an image of another texture is drawn as it is.
    const bool fontTexture = cmd.GetTexID() == ImGui::GetIO().Fonts->TexID;
    // Runs keep the list's order, since later triangles paint over earlier ones. With two solid
    // triangles and then a blended one, the change is seen at i = 6: six indices are drawn solid,
    // runStart becomes 6, and the last three are left for the draw after the loop.
    for (unsigned i = 0; i < count; i += 3) {
        const bool solid = fontTexture && solidOpaqueTriangle(vertices[indices[i]], vertices[indices[i + 1]],
                                                              vertices[indices[i + 2]], whiteU, whiteV);
        if (i == 0) {
            runSolid = solid;
        } else if (solid != runSolid) {
            fill.set(runSolid);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(i - runStart), kIndexType, indices + runStart);
            runStart = i;
            runSolid = solid;
        }
    }
    // The last run has no change of kind after it to trigger its draw. An empty command draws
    // nothing and leaves the fill state alone.
    if (count > runStart) {
        fill.set(runSolid);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count - runStart), kIndexType, indices + runStart);
    }
}
} // namespace

void drawPanelData(ImDrawData *data) {
    if (!data) return;
    const int width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    const int height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    // A window without area returns before any GL state is touched.
    if (width <= 0 || height <= 0) return;
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;

    // These values lie outside the attribute groups pushed below, which cover the enables, the
    // blend function and the matrix mode, so they are read and put back by hand.
    GLint lastTexture, lastPolygonMode[2], lastViewport[4], lastScissor[4], lastShadeModel, lastTexEnv;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &lastTexture);
    glGetIntegerv(GL_POLYGON_MODE, lastPolygonMode);
    glGetIntegerv(GL_VIEWPORT, lastViewport);
    glGetIntegerv(GL_SCISSOR_BOX, lastScissor);
    glGetIntegerv(GL_SHADE_MODEL, &lastShadeModel);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &lastTexEnv);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    setUpState(*data, width, height);
    FillState fill;

    const ImVec2 offset = data->DisplayPos, scale = data->FramebufferScale;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList &list = *data->CmdLists[n];
        const ImDrawVert *vertices = list.VtxBuffer.Data;
        glVertexPointer(2, GL_FLOAT, sizeof(ImDrawVert),
                        reinterpret_cast<const char *>(vertices) + IM_OFFSETOF(ImDrawVert, pos));
        glTexCoordPointer(2, GL_FLOAT, sizeof(ImDrawVert),
                          reinterpret_cast<const char *>(vertices) + IM_OFFSETOF(ImDrawVert, uv));
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImDrawVert),
                       reinterpret_cast<const char *>(vertices) + IM_OFFSETOF(ImDrawVert, col));
        for (const ImDrawCmd &cmd : list.CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                    // The matrices are popped first because setUpState pushes them again, and the
                    // fill state starts afresh because blending and texturing are back on.
                    restoreMatrices();
                    setUpState(*data, width, height);
                    fill = FillState();
                } else {
                    cmd.UserCallback(&list, &cmd);
                }
                continue;
            }
            const float left = (cmd.ClipRect.x - offset.x) * scale.x,
                        top = (cmd.ClipRect.y - offset.y) * scale.y;
            const float right = (cmd.ClipRect.z - offset.x) * scale.x,
                        bottom = (cmd.ClipRect.w - offset.y) * scale.y;
            // An empty clip rectangle shows nothing, and glScissor rejects a negative size.
            if (right <= left || bottom <= top) continue;
            // GL counts scissor rows from the bottom: at height 600, a clip from 100 to 300 gives
            // y = 300 and a height of 200.
            glScissor(static_cast<int>(left), static_cast<int>(height - bottom),
                      static_cast<int>(right - left), static_cast<int>(bottom - top));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            drawCommand(list, cmd, white.x, white.y, fill);
        }
    }

    // glPushAttrib does not cover client arrays, so they are switched off explicitly.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(lastTexture));
    // Comes before glPopAttrib, which brings back the matrix mode that this changes.
    restoreMatrices();
    glPopAttrib();
    glPolygonMode(GL_FRONT, static_cast<GLenum>(lastPolygonMode[0]));
    glPolygonMode(GL_BACK, static_cast<GLenum>(lastPolygonMode[1]));
    glViewport(lastViewport[0], lastViewport[1], lastViewport[2], lastViewport[3]);
    glScissor(lastScissor[0], lastScissor[1], lastScissor[2], lastScissor[3]);
    glShadeModel(static_cast<GLenum>(lastShadeModel));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, lastTexEnv);
}
