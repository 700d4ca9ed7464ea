#include "render/stars.h"

#include "platform/gl.h"
#include "render/scene.h"
#include "render/star_random.h"

Star stars[STAR_COUNT];
float starAngle = 0.0f;

namespace {

// Sphere radius: the single-precision 0.1 widened to double.
const double STAR_RADIUS = 0.1f;

float spawnX() { return (nextStarUnit() - 0.5f) * 30.0f; }
float spawnY() { return (nextStarUnit() - 0.5f) * 25.0f; }

}  // namespace

void createStars() {
    for (Star& star : stars) {
        star.x = spawnX();
        star.y = spawnY();
        star.z = nextStarUnit() * 43.0f - 40.0f;
        float brightness = nextStarUnit();
        star.color[0] = brightness;
        star.color[1] = 0.0f;
        star.color[2] = brightness;
        star.color[3] = 0.1f;
    }
}

void drawStars() {
    starAngle = starAngle + 0.5f;
    glRotatef(starAngle, 0.0f, 0.0f, 1.0f);
    for (const Star& star : stars) {
        glPushMatrix();
        glTranslatef(star.x, star.y, star.z);
        glColor4fv(star.color);
        gluSphere(quadric, STAR_RADIUS, 5, 5);
        glPopMatrix();
    }
    // Moving after drawing them all gives the same pictures and draws as moving each star right
    // after its own sphere: every star is drawn where it stood, and the draws keep star order.
    moveStars();
}

void moveStars() {
    for (Star& star : stars) {
        star.z = star.z + STAR_SPEED;
        if (star.z > STAR_NEAR_Z) {
            star.x = spawnX();
            star.y = spawnY();
            star.z = STAR_FAR_Z;
        }
    }
}
