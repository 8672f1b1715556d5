// Camera easing, matrices, movement and view vectors.
#include "app/camera.h"

#include "engine/gl.h"

#include <cmath>

void updateCamera(Camera &camera, float factor) {
    camera.pitch += (camera.targetPitch - camera.pitch) * factor;
    camera.yaw += (camera.targetYaw - camera.yaw) * factor;
    addTo(camera.position, scale(subtract(camera.targetPosition, camera.position), factor));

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
    glTranslatef(-camera.position.x, -camera.position.y, -camera.position.z);
}

void moveCamera(Camera &camera, float d) {
    camera.previousTargetPosition = camera.targetPosition;
    float pitch = degToRad(camera.targetPitch), yaw = degToRad(camera.targetYaw);
    camera.targetPosition.x += d * std::cos(pitch) * std::sin(yaw);
    camera.targetPosition.z += d * std::cos(pitch) * std::cos(yaw);
    // The sine of the pitch, written with the short quarter turn.
    camera.targetPosition.y -= d * std::cos(pitch - kQuarterTurn);
}

void strafeCamera(Camera &camera, float d) {
    camera.previousTargetPosition = camera.targetPosition;
    float a = degToRad(camera.targetYaw + 90);
    camera.targetPosition.x += d * std::sin(a);
    camera.targetPosition.z += d * std::cos(a);
}

Vec4 cameraForward(const Camera &camera) {
    float yaw = degToRad(camera.yaw), targetPitch = degToRad(camera.targetPitch);
    float pitch = degToRad(camera.pitch);
    Vec4 f = make(std::sin(yaw) * std::cos(targetPitch), -std::cos(pitch - kQuarterTurn),
                  std::cos(yaw) * std::cos(targetPitch));
    return negate(normalise(f));
}

Vec4 cameraSide(const Camera &camera) {
    float a = degToRad(camera.yaw + 90);
    return normalise(make(std::sin(a), 0, std::cos(a)));
}

Vec4 cameraUp(const Camera &camera) { return normalise(cross(cameraSide(camera), cameraForward(camera))); }
