// GL headers and the program's entry-point table: every post-1.1 call goes through a pointer
// fetched at start-up (ext::glXxx), the 1.1 calls and GLU are linked directly.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

typedef int (*PFNWGLSWAPINTERVALEXTPROC)(int interval);

#include "engine/gl_entry_list.inc"

namespace ext {
#define VX_DECLARE_ENTRY(type, name) extern type name;
VX_GL_ENTRY_POINTS(VX_DECLARE_ENTRY)
#undef VX_DECLARE_ENTRY
} // namespace ext

constexpr int kGlEntryPointCount = 129;

// Fetches every entry point in list order and stops at the first one that is missing (the
// names after it stay null). True when all were found.
bool fetchGlEntryPoints();
// Entry points found by the last fetch (129 on success).
int fetchedGlEntryPointCount();
// An entry point outside the table, for a feature that does without it: null when missing.
void *optionalGlEntryPoint(const char *name);
// Name of entry point `index` in fetch order.
const char *glEntryPointName(int index);

// The bound 2D texture's sampling: `filter` for minification and magnification, `wrap` on both
// axes.
inline void setTextureSampling(GLint filter, GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}
