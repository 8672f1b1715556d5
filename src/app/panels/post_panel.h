// The Post-processing panel: labelled sliders for the ambient occlusion (occlusion distance,
// strength, far plane) and the bloom (threshold, amount), each value written beside its slider,
// and "Defaults"; a double click on the view shows or hides it.
#pragma once

#include "app/panels/panel_frame.h"
#include "engine/post_process.h"

struct PostPanel {
    bool visible = false;
    PostControls controls; // what the sliders set, read every frame the passes run
    PanelRect rect;

    struct Look {
        bool visible = false;
        PostControls controls;
        bool operator==(const Look &) const = default;
    };
    Look lastLook;
};
constexpr int kPostPanelLeft = 8, kPostPanelTop = 32;

// Builds the panel into the current Dear ImGui frame while it is visible; true when its picture
// changed since the last call.
bool buildPostPanel(PostPanel &panel);
