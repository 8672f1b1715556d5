// The render-state and client-array caches, checked through a recording stand-in for GL.
#include "engine/gl.h"
#include "engine/render_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks which GL calls the state caches make by giving them a table of recording functions in
// place of GL. Each recorder appends one line of text to a shared list, and the tests compare that
// list with the expected calls, order included. The fixture installs the table before a test and
// passes null after it. Because the list only grows, a test clears it between steps whenever the
// next comparison should see the newest calls alone.
std::vector<std::string> g_calls;

// Upper case, with no prefix and no leading zeros, so the value 1 gives "1"; that is why the
// additive case can spell its call "blendFunc 1 1".
std::string hex(unsigned v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}
void recEnable(unsigned cap) { g_calls.push_back("enable " + hex(cap)); }
void recDisable(unsigned cap) { g_calls.push_back("disable " + hex(cap)); }
void recFrontFace(unsigned m) { g_calls.push_back("frontFace " + hex(m)); }
void recCullFace(unsigned m) { g_calls.push_back("cullFace " + hex(m)); }
void recDepthFunc(unsigned f) { g_calls.push_back("depthFunc " + hex(f)); }
// std::to_string prints six decimals, so a reference of 0.1 is recorded as "0.100000", the text
// the cut-out case expects.
void recAlphaFunc(unsigned f, float r) { g_calls.push_back("alphaFunc " + hex(f) + " " + std::to_string(r)); }
void recBlendFunc(unsigned s, unsigned d) { g_calls.push_back("blendFunc " + hex(s) + " " + hex(d)); }
void recEnableClient(unsigned a) { g_calls.push_back("enableClient " + hex(a)); }
void recDisableClient(unsigned a) { g_calls.push_back("disableClient " + hex(a)); }

// The entries are matched to the members by position. Most share one signature, so two swapped
// entries would still compile and would record calls under the wrong names.
const RenderStateGl kRecorder = {recEnable,    recDisable,   recFrontFace,    recCullFace,     recDepthFunc,
                                 recAlphaFunc, recBlendFunc, recEnableClient, recDisableClient};

class RenderStateCache : public ::testing::Test {
  protected:
    void SetUp() override {
        setRenderStateGl(&kRecorder);
        // Cleared after the install, so a test starts with an empty list whatever ran before it.
        g_calls.clear();
    }
    void TearDown() override { setRenderStateGl(nullptr); }
    // Applies `from`, forgets what that recorded, applies `to` and returns its calls.
    std::vector<std::string> transition(uint32_t from, uint32_t to) {
        // The calls of this first step depend on what was cached earlier, so they are dropped and
        // only the step from `from` to `to` is compared.
        setRenderState(from);
        g_calls.clear();
        setRenderState(to);
        return g_calls;
    }
};

const std::string DEPTH = hex(GL_DEPTH_TEST), CULL = hex(GL_CULL_FACE), TEX = hex(GL_TEXTURE_2D),
                  BLEND = hex(GL_BLEND), ALPHA = hex(GL_ALPHA_TEST);
using Calls = std::vector<std::string>;
} // namespace

TEST_F(RenderStateCache, FirstWordAppliesGroupsInDepthCullTextureBlendOrder) {
    // The culling flag is written first here, yet the depth calls are expected first: the order
    // belongs to the cache, not to the way a caller combines the flags.
    setRenderState(RS_CULL_BACK | RS_TEXTURE | RS_DEPTH_GREATER | RS_OPAQUE);
    EXPECT_EQ(g_calls, (Calls{"enable " + DEPTH, "depthFunc " + hex(GL_GREATER), "enable " + CULL,
                              "frontFace " + hex(GL_CW), "cullFace " + hex(GL_BACK), "enable " + TEX,
                              "disable " + ALPHA, "disable " + BLEND}));
    // 0x800 opaque, 0x200 depth GREATER, 0x10 texturing and 0x4 back-face culling add up to 0xa14:
    // the cache keeps the whole word.
    EXPECT_EQ(cachedRenderState(), 0xa14u);
}

TEST_F(RenderStateCache, TransitionsCallOnlyForChangedGroups) {
    struct Case {
        const char *name;
        uint32_t from, to;
        Calls calls;
    };
    // Culling is compared as a value, so 0x3 matches neither 0x1 nor 0x2 and makes no call.
    // Texturing and depth are tested bit by bit, so two bits set in one of those groups apply
    // both, one after the other.
    const Case cases[] = {
        {"same word twice: nothing", 0x854, 0x854, {}},
        // Only the texturing group differs and the new word has no texturing bit.
        {"0x831 to 0x821: nothing", 0x831, 0x821, {}},
        {"GEQUAL to LEQUAL re-applies depth",
         0x80 | 0x800,
         0x100 | 0x800,
         {"enable " + DEPTH, "depthFunc " + hex(GL_LEQUAL)}},
        {"culling value 3 applies nothing", 0x1, 0x3, {}},
        {"culling front",
         0x1,
         0x2,
         {"enable " + CULL, "frontFace " + hex(GL_CW), "cullFace " + hex(GL_FRONT)}},
        {"texturing off", 0x10, 0x8, {"disable " + TEX}},
        {"depth off", 0x40, 0x20, {"disable " + DEPTH}},
        {"depth always", 0x20, 0x400, {"enable " + DEPTH, "depthFunc " + hex(GL_ALWAYS)}},
        {"alpha blend",
         0x800,
         0x1000,
         {"disable " + ALPHA, "enable " + BLEND,
          "blendFunc " + hex(GL_SRC_ALPHA) + " " + hex(GL_ONE_MINUS_SRC_ALPHA)}},
        {"cut-out",
         0x800,
         0x2000,
         {"enable " + ALPHA, "alphaFunc " + hex(GL_GREATER) + " 0.100000", "disable " + BLEND}},
        {"additive", 0x800, 0x4000, {"disable " + ALPHA, "enable " + BLEND, "blendFunc 1 1"}},
        {"modulate",
         0x800,
         0x8000,
         {"disable " + ALPHA, "enable " + BLEND, "blendFunc " + hex(GL_DST_COLOR) + " " + hex(GL_SRC_COLOR)}},
        {"darken",
         0x800,
         0x10000,
         {"disable " + ALPHA, "enable " + BLEND,
          "blendFunc " + hex(GL_DST_COLOR) + " " + hex(GL_ONE_MINUS_SRC_ALPHA)}},
        // Both texturing bits: off first, then on.
        {"texturing 0x18", 0x0, 0x18, {"disable " + TEX, "enable " + TEX}},
        // Two depth bits: applied in the fixed order 0x20, 0x40, 0x200, 0x100, 0x80, 0x400.
        {"depth bits in fixed order",
         0x0,
         0x80 | 0x200,
         {"enable " + DEPTH, "depthFunc " + hex(GL_GREATER), "enable " + DEPTH,
          "depthFunc " + hex(GL_GEQUAL)}},
    };
    for (const Case &c : cases) {
        setRenderStateGl(&kRecorder);
        EXPECT_EQ(transition(c.from, c.to), c.calls) << c.name;
        // The new word is cached even where it led to no call, as with 0x3, so the next change is
        // measured against what was asked for.
        EXPECT_EQ(cachedRenderState(), c.to) << c.name;
    }
}

TEST_F(RenderStateCache, ForgetReappliesEveryGroupWithoutACallOfItsOwn) {
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    g_calls.clear();
    forgetRenderState();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(cachedRenderState(), 0u);
    // Without the forget this repeated word would make no call. Against the cached 0 all four
    // groups differ, which gives five calls, since blending switches both the alpha test and
    // blending.
    setRenderState(RS_NO_CULL | RS_TEXTURE | RS_NO_DEPTH | RS_OPAQUE);
    EXPECT_EQ(g_calls, (Calls{"disable " + DEPTH, "disable " + CULL, "enable " + TEX, "disable " + ALPHA,
                              "disable " + BLEND}));
}

TEST_F(RenderStateCache, ClientArraysChangeOnlyDifferingBits) {
    const std::string V = hex(GL_VERTEX_ARRAY), C = hex(GL_COLOR_ARRAY), T = hex(GL_TEXTURE_COORD_ARRAY);
    setClientArrays(kVertexArray | kTexCoordArray);
    EXPECT_EQ(g_calls, (Calls{"enableClient " + V, "enableClient " + T}));
    g_calls.clear();
    setClientArrays(kVertexArray | kTexCoordArray);
    EXPECT_TRUE(g_calls.empty());
    // The vertex bit is in both masks and makes no call. The colour array is switched on before
    // the texture coordinates are switched off.
    setClientArrays(kVertexArray | kColorArray);
    EXPECT_EQ(g_calls, (Calls{"enableClient " + C, "disableClient " + T}));
    g_calls.clear();
    forgetClientArrays();
    EXPECT_TRUE(g_calls.empty());
    setClientArrays(0); // forgotten: the cache believes all are off already
    EXPECT_TRUE(g_calls.empty());
    // The vertex array was also on before the forget, but the cache now counts it as off, so it is
    // enabled again.
    setClientArrays(kVertexArray);
    EXPECT_EQ(g_calls, (Calls{"enableClient " + V}));
}
