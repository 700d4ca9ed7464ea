// GL state and projection: what the window shell calls to prepare the context.
#pragma once

#include "platform/gl.h"

extern GLUquadricObj* quadric;   // spheres of the star field; deleted by the shell at exit

// Viewport and 45-degree perspective for a client area; a height of 0 is taken as 1.
void resizeScene(int width, int height);

// Loads the textures, sets the fixed GL state, creates `quadric`, rests the page mesh and
// creates the stars. False when a texture cannot be made (no GL state is set then).
bool initScene();
