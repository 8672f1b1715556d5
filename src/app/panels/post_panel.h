// The SSAO panel: three scroll bars under its caption that set the ambient-occlusion pass's
// distance, strength and far plane; a double click on the view shows or hides it.
#pragma once

#include "app/panels/panel_frame.h"
#include "engine/post_process.h"

struct SsaoPanel {
    bool visible = false;
    // The scroll bars' positions, read every frame the pass runs.
    int aodistPosition = -1000; // range -1000 .. 1000
    int aomulPosition = 10000;  // range -10000 .. 10000
    int farPosition = 10000;    // range -10000 .. 10000
    PanelRect rect;

    struct Look {
        bool visible = false;
        int aodist = -1000, aomul = 10000, far = 10000;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
};
constexpr int kSsaoPanelLeft = 8, kSsaoPanelTop = 32, kSsaoPanelWidth = 273, kSsaoPanelHeight = 105;

AmbientOcclusionControls ssaoControls(const SsaoPanel &panel);

// Builds the panel into the current Dear ImGui frame while it is visible; true when its picture
// changed since the last call.
bool buildSsaoPanel(SsaoPanel &panel);
