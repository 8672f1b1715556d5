// The view camera's GL matrices.
#include "engine/camera_matrices.h"

#include "engine/gl.h"

namespace {
// Projection at aspect 1 and the camera's turn, without its position.
void loadTurn(Camera &camera) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The scene goes into a render target that is stretched to the window: square pixels there.
    camera.aspect = 1.0f;
    gluPerspective(camera.fieldOfView, 1.0, 1.0, 1000000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(180, 0, 0, 1); // the level's y axis points down
    glRotatef(-camera.pitch, 1, 0, 0);
    glRotatef(-camera.yaw, 0, 1, 0);
}
} // namespace

void updateCamera(Camera &camera, float factor) {
    easeCamera(camera, factor);
    loadCameraMatrices(camera);
}

void loadCameraMatrices(Camera &camera) {
    loadTurn(camera);
    glTranslatef(-camera.position.x, -camera.position.y, -camera.position.z);
}

void loadSkyMatrices(Camera &camera) { loadTurn(camera); }
