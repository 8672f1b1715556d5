// The panels' own drawing of Dear ImGui's output gives the same pixels as the stock OpenGL 2 back
// end, for a window with every kind of primitive the panels use: text, solid and rounded frames,
// a check mark, table borders, a slider, a scroll bar, a translucent fill and an image of another
// texture (the level's pages in the texture browser).
#include "render_fixture.h"

#include "app/panels/panel_drawing.h"

#include <backends/imgui_impl_opengl2.h>
#include <imgui.h>

#include <cstring>

namespace {
using namespace rendertest;

// `image`: a texture of the test's own, drawn as an image in the window.
void buildWindow(GLuint image) {
    ImGui::SetNextWindowPos(ImVec2(3, 2));
    ImGui::SetNextWindowSize(ImVec2(120, 122));
    ImGui::Begin("Level");
    bool checked = true;
    ImGui::Checkbox("Flip", &checked);
    ImGui::Button("Go");
    ImGui::SameLine();
    float value = 0.4f;
    ImGui::SliderFloat("##s", &value, 0, 1);
    if (ImGui::BeginTable("t", 2, ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY, ImVec2(0, 50))) {
        ImGui::TableSetupColumn("Id");
        ImGui::TableSetupColumn("Name");
        ImGui::TableHeadersRow();
        for (int row = 0; row < 8; ++row) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", row * 37);
            ImGui::TableNextColumn();
            ImGui::TextUnformatted("Wolf 12");
        }
        ImGui::EndTable();
    }
    ImDrawList *list = ImGui::GetWindowDrawList();
    list->AddRectFilled(ImVec2(10, 100), ImVec2(60, 118), IM_COL32(200, 40, 40, 120), 4.0f);
    list->AddLine(ImVec2(65, 100), ImVec2(110, 118), IM_COL32(255, 255, 0, 255), 1.5f);
    // An opaque image that samples its own texture where the font atlas has its white texel: it
    // must be drawn textured, as any image is, not as one of the font atlas's solid fills.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(image)), ImVec2(80, 40),
                   ImVec2(110, 60), white, white);
    ImGui::End();
}

std::vector<uint8_t> drawWith(void (*draw)(ImDrawData *), GLuint image) {
    Engine &engine = sharedEngine();
    (void)engine;
    ImGuiIO &io = ImGui::GetIO();
    // Two frames: the first lays the window out, the second draws it settled.
    for (int frame = 0; frame < 2; ++frame) {
        io.DisplaySize = ImVec2(kSize, kSize);
        io.DeltaTime = 1.0f / 60;
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        buildWindow(image);
        ImGui::Render();
    }
    glViewport(0, 0, kSize, kSize);
    glClearColor(0.1f, 0.3f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw(ImGui::GetDrawData());
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST(PanelDrawing, SamePixelsAsTheStockBackEnd) {
    sharedEngine();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ASSERT_TRUE(ImGui_ImplOpenGL2_Init());
    ASSERT_TRUE(createPanelFontTexture());
    const uint8_t blue[4 * 4] = {20, 40, 220, 255, 20, 40, 220, 255, 20, 40, 220, 255, 20, 40, 220, 255};
    GLuint image = 0; // blue, 2 x 2
    glGenTextures(1, &image);
    glBindTexture(GL_TEXTURE_2D, image);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, blue);
    const std::vector<uint8_t> ours = drawWith(drawPanelData, image);
    // The stock back end samples its atlas linearly.
    glBindTexture(GL_TEXTURE_2D,
                  static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const std::vector<uint8_t> stock = drawWith(ImGui_ImplOpenGL2_RenderDrawData, image);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int differing = 0, firstX = -1, firstY = -1;
    for (int i = 0; i < kSize * kSize; ++i) {
        if (std::memcmp(&ours[i * 4], &stock[i * 4], 3) == 0) continue;
        if (differing++ == 0) firstX = i % kSize, firstY = kSize - 1 - i / kSize;
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << ", " << firstY;
    // Something was drawn: the window is not the clear colour.
    EXPECT_NE(std::memcmp(&ours[(kSize / 2 * kSize + kSize / 2) * 4], &ours[0], 3), 0);
    glDeleteTextures(1, &image);
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
}

TEST(PanelDrawing, SolidOpaqueTriangles) {
    const float u = 0.25f, v = 0.5f;
    auto vert = [](float uu, float vv, ImU32 col) {
        ImDrawVert d;
        d.pos = ImVec2(0, 0);
        d.uv = ImVec2(uu, vv);
        d.col = col;
        return d;
    };
    const ImU32 opaque = IM_COL32(10, 20, 30, 255), translucent = IM_COL32(10, 20, 30, 254);
    const ImDrawVert solid = vert(u, v, opaque);
    struct Case {
        ImDrawVert third;
        bool solid;
    } cases[] = {
        {solid, true},
        {vert(u, v, translucent), false},    // an anti-aliased fringe
        {vert(u + 0.01f, v, opaque), false}, // a glyph or a baked line
        {vert(u, v + 0.01f, opaque), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(solidOpaqueTriangle(solid, solid, c.third, u, v), c.solid);
}

} // namespace
