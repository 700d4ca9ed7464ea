// The page's animation state and its per-frame steps, free of GL so tests can drive them.
#pragma once

#include <cstdint>

#include "render/frame.h"   // resetPageMesh, pageScale

constexpr int MESH_VERTICES = 45;   // per side; the page has 44 x 44 cells
constexpr int MESH_CELLS = 44;

struct MeshVertex {
    float x;   // page units, rest -4.5..4.3
    float y;   // page units, rest -4.5..4.3; never animated
    float z;   // page units, 0 at rest, toward the viewer positive
};

extern float pageScale;    // growth, 0.1 at start, +0.005 a frame, held at exactly 1.0
extern float pageDrop;     // vertical offset while falling: 0, -0.1, -0.2, ...
extern int32_t frameCount; // frames since the current page started to grow
extern float pageAngleZ;   // spin of the page about the view axis, degrees

// Vertex [k][j] at index k * 45 + j; k runs left to right, j bottom to top.
extern MeshVertex pageMesh[MESH_VERTICES * MESH_VERTICES];
extern MeshVertex pageMeshRest[MESH_VERTICES * MESH_VERTICES];

// Index of vertex [k][j], both 0..44.
inline int meshIndex(int k, int j) { return k * MESH_VERTICES + j; }

// What the frame applies to the page before drawing it, in this order.
struct PageTransform {
    bool falling;      // translate by (0, drop, 0)
    float drop;        // the fall offset of this frame
    bool fallEnded;    // then translate by (0, 11, 0): the fall ended in this frame
    float angleZ;      // rotate about (0, 0, 1), degrees
    float scale;       // uniform scale
};

// Starts a frame: takes the fall step while `pageTurning` is 1, ends the fall once the offset is
// below -11 (clears `pageTurning`, scale 0.099, mesh reset, angle and frame count 0), then grows
// the page by 0.005 (held at 1.0). Returns the transform to draw with (the scale before growing).
PageTransform beginPageFrame();

// Ends a frame: animates the mesh for the next frame (corner curl at full size, turn and flap while
// growing), counts the frame and, while the page is still growing, spins it to 100 cos(frames/110).
void endPageFrame();

// Moves the mesh one step for frame count fc at scale `scale` (curl at exactly 1.0, else growth).
void animatePageMesh(int32_t fc, float scale);
