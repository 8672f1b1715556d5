// One stream for the opaque parts of many small meshes: its state, and the records moved into
// eye space and drawn together.
#pragma once

#include <cstdint>
#include <vector>

#include "base/dynarray.h"
#include "base/vec4.h"

struct LevelBuffers;

// One corner of the stream, moved into eye space: a 36-byte float record.
struct EyeSpaceRecord {
    float colour[4], u, v, position[3];
};

// Thousands of item meshes of a few dozen triangles each cost a software GL driver more in
// per-draw set-up than in drawing, so inside a batch their opaque records are moved into eye
// space here and drawn together.
// Scene lighting is ambient only (no diffuse, no specular), so a vertex's colour does not depend
// on the matrix it was drawn with. The stream is drawn, in order, before anything else that
// meshes draw in between (an additive part, a change of the object light) and at the end of
// the batch, so the picture is the one the separate draws give, up to the rounding of the
// transform: an edge or a depth tie may fall the other way at a pixel.
struct MeshBatch {
    bool enabled = true;                 // off: every mesh is drawn on its own (tests compare both pictures)
    bool active = false;                 // a batch is on
    std::vector<EyeSpaceRecord> records; // pending, drawn from client memory
    Vec4 light;                          // the object light the pending records were drawn with
    bool lightKnown = false;
};

// A modelview matrix kept on the CPU (column-major, as GL keeps it): the item pass poses its
// meshes with it rather than with GL's matrix calls, each of which costs the software driver more
// than the arithmetic. translate and rotate multiply on the right, as glTranslatef and glRotatef do.
struct PoseMatrix {
    float m[16];
    void translate(float x, float y, float z);
    void rotateY(float degrees);
    void rotateX(float degrees);
    void rotateZ(float degrees);
};

// What moving records into eye space tests them against: the projection and which way it
// reads front faces. Taken from GL's projection matrix.
struct EyeSpaceView {
    float projection[16];
    float frontSign;
};
EyeSpaceView currentEyeSpaceView();

// True when a mesh's opaque `records` (30-byte mesh records) are few enough to be worth moving
// on the CPU. Past a few dozen corners a draw of its own costs less than the copy; such a mesh
// is drawn at once, opaque as it is, and the depth test keeps the picture whatever the order.
bool meshFitsStream(const DynArray<uint8_t> &records);
// Appends 30-byte mesh records to `out`, moved by `pose` into eye space, and returns how many
// were kept: a triangle that GL would cull or clip away whole (its back to the eye, or all of it
// past one side of the view) is left out. Every record lies in the box `boundsMin`-`boundsMax`.
size_t moveIntoEyeSpace(const EyeSpaceView &view, const DynArray<uint8_t> &records, const PoseMatrix &pose,
                        Vec4 boundsMin, Vec4 boundsMax, std::vector<EyeSpaceRecord> &out);

// True unless batching is off or buffer draws are being recorded (each must stay a draw of its
// own).
bool meshBatchWanted(const MeshBatch &batch, const LevelBuffers &buffers);
// Starts a batch when one is wanted.
void beginMeshBatch(MeshBatch &batch, const LevelBuffers &buffers);
// Draws what is pending and ends the batch.
void endMeshBatch(MeshBatch &batch);
// Appends records already in eye space (moveIntoEyeSpace).
void appendToMeshBatch(MeshBatch &batch, const EyeSpaceRecord *records, size_t count);
// Draws what is pending with the current render state's textures and depth test, backs culled
// and alpha tested, and an identity modelview (restored after).
void flushMeshBatch(MeshBatch &batch);
// Called before the object light changes to `colour`: what is pending was lit by the old one.
void meshBatchLightChanging(MeshBatch &batch, Vec4 colour);
