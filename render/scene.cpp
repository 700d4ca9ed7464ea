/*
 * Prepares the GL context: initScene runs once with a current context, and resizeScene resets the
 * projection and modelview for each client size.
 */
#include "render/scene.h"

#include <ctime>

#include "render/frame.h"
#include "render/star_random.h"
#include "render/stars.h"
#include "render/texture.h"

GLUquadricObj* quadric = nullptr;

void resizeScene(int width, int height) {
    // A zero height would make the aspect ratio a division by zero.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Near plane: the single-precision 0.1 widened to double.
    gluPerspective(45.0, static_cast<GLdouble>(width) / static_cast<GLdouble>(height), 0.1f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool initScene() {
    if (!loadTextures()) return false;
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glPolygonMode(GL_BACK, GL_FILL);
    quadric = gluNewQuadric();
    // Without a quadric the stars cannot be drawn: the set-up fails like a missing texture.
    if (quadric == nullptr) return false;
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluQuadricTexture(quadric, GL_TRUE);
    // The mesh is put at rest before the first frame draws it.
    resetPageMesh();
    // Seeding comes before createStars, so the star positions come from the clock-seeded sequence.
    seedStarRandom(static_cast<uint32_t>(std::time(nullptr)));
    createStars();
    return true;
}
