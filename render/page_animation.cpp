/*
 * Holds the page's scale, fall, spin and mesh between frames. drawFrame calls beginPageFrame
 * before drawing, which applies the fall and growth and returns the transform to draw with. It
 * calls endPageFrame after drawing, which reshapes the mesh for the next frame from pageMeshRest
 * and the frame count.
 */
#include "render/page_animation.h"

#include <cmath>

#include "render/frame.h"
#include "render/page_state.h"

float pageScale = 0.1f;
float pageDrop = 0.0f;
int32_t frameCount = 0;
float pageAngleZ = 0.0f;

MeshVertex pageMesh[MESH_VERTICES * MESH_VERTICES];
MeshVertex pageMeshRest[MESH_VERTICES * MESH_VERTICES];

void resetPageMesh() {
    for (int k = 0; k < MESH_VERTICES; k++) {
        for (int j = 0; j < MESH_VERTICES; j++) {
            // Computed in double and then narrowed: k = 0 gives -4.5 and k = 44 gives 4.3, with
            // vertices 0.2 apart.
            MeshVertex rest{static_cast<float>(k * 0.2 - 4.5), static_cast<float>(j * 0.2 - 4.5), 0.0f};
            pageMesh[meshIndex(k, j)] = rest;
            pageMeshRest[meshIndex(k, j)] = rest;
        }
    }
}

PageTransform beginPageFrame() {
    PageTransform t{false, 0.0f, false, 0.0f, 0.0f};
    if (pageTurning == 1) {
        t.falling = true;
        t.drop = pageDrop;
        pageDrop = pageDrop - 0.1f;
    }
    // Tested after the step, so the frame that ends the fall still reports the last drop together
    // with fallEnded.
    if (pageDrop < -11.0f) {
        t.fallEnded = true;
        pageDrop = 0.0f;
        pageTurning = 0;
        pageScale = 0.099f;
        resetPageMesh();
        pageAngleZ = 0.0f;
        frameCount = 0;
    }
    t.angleZ = pageAngleZ;
    t.scale = pageScale;
    pageScale = pageScale + 0.005f;
    // Clamped to exactly 1.0 because sums of 0.005 do not land on it, and both the resting curl
    // and the Space key test scale == 1.0f.
    if (pageScale > 1.0f) pageScale = 1.0f;
    return t;
}

void animatePageMesh(int32_t fc, float scale) {
    if (scale == 1.0f) {
        // Resting: the top-right corner curls away, breathing with |cos(0.01 fc)|.
        float breath = std::fabs(std::cos(0.01f * static_cast<float>(fc)));
        for (int k = 0; k < MESH_VERTICES; k++) {
            for (int j = 0; j < MESH_VERTICES; j++) {
                int m = j + k;
                // Only vertices with k + j above 75 curl; at the corner [44][44] d is 13, so z
                // reaches -1.69 times breath.
                if (m <= 75) continue;
                float d = static_cast<float>(m - 75);
                pageMesh[meshIndex(k, j)].z = -0.01f * d * d * breath;
            }
        }
        return;
    }
    // Growing: the page turns about its vertical axis while two corners flap.
    float a = static_cast<float>(fc) * 0.037037037f;
    float turn = std::cos(a);
    float flap = 0.4f * std::sin(3.0f * a);
    for (int i = 0; i < MESH_VERTICES * MESH_VERTICES; i++) {
        const MeshVertex& rest = pageMeshRest[i];
        pageMesh[i].x = rest.x * turn;
        float t = rest.x + rest.y;
        if (t > 6.0f) pageMesh[i].z = flap * (t - 6.0f);
        else if (t < -6.0f) pageMesh[i].z = flap * (t + 6.0f);
    }
}

void endPageFrame() {
    animatePageMesh(frameCount, pageScale);
    frameCount = frameCount + 1;
    if (pageScale < 1.0f) pageAngleZ = 100.0f * std::cos(static_cast<float>(frameCount) / 110.0f);
}
