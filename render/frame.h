// One frame of the intro: backdrop, page mesh, text, stars and page picture.
#pragma once

extern float pageScale;   // growth of the current page, 0.1 at start, held at exactly 1.0

// Draws one complete frame into the back buffer and advances the page animation one step.
// Always returns true.
bool drawFrame();

// Puts every vertex of the page mesh and its rest copy at the rest position.
void resetPageMesh();
