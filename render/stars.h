// The field of 300 small spheres that flies through the page toward the viewer.
#pragma once

constexpr int STAR_COUNT = 300;
constexpr float STAR_SPEED = 0.2f;        // units along +z per drawn frame
constexpr float STAR_FAR_Z = -40.0f;      // where a replaced star comes back
constexpr float STAR_NEAR_Z = 3.0f;       // a star is replaced once its z passes this

struct Star {
    float x;          // page units, spawned in -15..15
    float y;          // page units, spawned in -12.5..12.5
    float z;          // page units, -40..3 (just above 3 for the step that replaces it)
    float color[4];   // r 0..1, g 0, b = r, a 0.1; handed to glColor4fv as is
};

extern Star stars[STAR_COUNT];
extern float starAngle;   // spin of the whole field about z, degrees; only grows, 0.5 per frame

// Places all stars from the star generator, four draws each (x, y, z, brightness), in order.
void createStars();

// Spins the field by 0.5 degrees, draws every star as a textured sphere with `quadric` at its
// place, then moves the field one step (moveStars). Needs a current GL context and `quadric`.
void drawStars();

// Moves every star 0.2 toward the viewer; a star whose z passes 3.0 gets a new x and y (two
// draws, in that order), comes back at z = -40 and keeps its colour.
void moveStars();
