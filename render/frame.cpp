#include "render/frame.h"

#include "platform/gl.h"
#include "render/glyphs.h"
#include "render/page_animation.h"
#include "render/page_state.h"
#include "render/stars.h"
#include "render/texture.h"

namespace {

void vertex(int k, int j) {
    const MeshVertex& v = pageMesh[meshIndex(k, j)];
    glVertex3f(v.x, v.y, v.z);
}

// The 512 x 512 title behind everything; its first stored row (the top) at t = 0.
void drawBackdrop() {
    glBindTexture(GL_TEXTURE_2D, textures[TEXTURE_LOGO].name);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, -2.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, -2.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, -2.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, -2.0f);
    glEnd();
}

// Mesh cell (k, j) as one quad, corners [k][j], [k][j+1], [k+1][j+1], [k+1][j], with the texture
// rectangle (s0, t0)..(s1, t1) laid on it the same way round.
void meshCell(int k, int j, float s0, float t0, float s1, float t1) {
    glTexCoord2f(s0, t0);
    vertex(k, j);
    glTexCoord2f(s0, t1);
    vertex(k, j + 1);
    glTexCoord2f(s1, t1);
    vertex(k + 1, j + 1);
    glTexCoord2f(s1, t0);
    vertex(k + 1, j);
}

// The background image once across the mesh, its top stored row along the page's bottom edge.
void drawPageSurface() {
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, textures[TEXTURE_BACK].name);
    glBegin(GL_QUADS);
    for (int k = 0; k < MESH_CELLS; k++) {
        for (int j = 0; j < MESH_CELLS; j++) {
            float s0 = k / 44.0f, s1 = (k + 1) / 44.0f;
            float t0 = j / 44.0f, t1 = (j + 1) / 44.0f;
            meshCell(k, j, s0, t0, s1, t1);
        }
    }
    glEnd();
}

// One glyph on every cell, added to the page; row j of the text lies on mesh row j.
void drawText() {
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, textures[TEXTURE_FONT].name);
    glBegin(GL_QUADS);
    for (int k = 0; k < MESH_CELLS; k++) {
        for (int j = 0; j < MESH_CELLS; j++) {
            GlyphCoords c = glyphCoords(static_cast<unsigned char>(textLines[j][k]));
            meshCell(k, j, c.u0, c.vBottom, c.u1, c.vTop);
        }
    }
    glEnd();
}

// The 64 x 64 picture of pages 0, 1 and 4 over cells (11..32, 2..23).
void drawPagePicture(int slot) {
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, textures[slot].name);
    glBegin(GL_QUADS);
    for (int a = 0; a < 22; a++) {
        for (int b = 0; b < 22; b++) {
            int k = 11 + a, j = 2 + b;
            float s0 = a / 22.0f, s1 = (a + 1) / 22.0f;
            float t0 = b / 22.0f, t1 = (b + 1) / 22.0f;
            meshCell(k, j, s0, t0, s1, t1);
        }
    }
    glEnd();
}

// Texture slot of the picture on a page, or -1 for a page without one.
int pictureSlot(int page) {
    switch (page) {
        case 0: return TEXTURE_PAGE_0;
        case 1: return TEXTURE_PAGE_1;
        case 4: return TEXTURE_PAGE_4;
        default: return -1;
    }
}

}  // namespace

bool drawFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    drawBackdrop();

    PageTransform page = beginPageFrame();
    if (page.falling) glTranslatef(0.0f, page.drop, 0.0f);
    if (page.fallEnded) glTranslatef(0.0f, 11.0f, 0.0f);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -13.0f);
    glRotatef(page.angleZ, 0.0f, 0.0f, 1.0f);
    glScalef(page.scale, page.scale, page.scale);

    drawPageSurface();
    drawText();
    glPushMatrix();
    if (starsVisible == 1) drawStars();
    glPopMatrix();
    int slot = pictureSlot(pageIndex);
    if (slot >= 0) drawPagePicture(slot);
    glPopMatrix();

    endPageFrame();
    return true;
}
