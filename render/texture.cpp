#include "render/texture.h"

#include "platform/win32.h"
#include "render/tga_reader.h"

Texture textures[TEXTURE_COUNT];

bool loadTexture(Texture& texture, const char* resourceName) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, resourceName, "TGA");
    if (resource == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    size_t size = SizeofResource(module, resource);
    if (!readTga(bytes, size, texture)) return false;

    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLenum format = texture.bitsPerPixel == 32 ? GL_RGBA : GL_RGB;
    // TGA rows have no padding; with GL's default 4-byte row alignment a 24-bit image whose
    // row is not a multiple of 4 bytes would be read past the end of the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(texture.width),
                 static_cast<GLsizei>(texture.height), 0, format, GL_UNSIGNED_BYTE, texture.pixels);
    return true;
}

bool loadTextures() {
    static const char* const NAMES[TEXTURE_COUNT] = {"DATA_BACK", "DATA_FONT", "DATA_LOGO",
                                                     "DATA_1",    "DATA_3",    "DATA_2"};
    for (int slot = 0; slot < TEXTURE_COUNT; slot++)
        if (!loadTexture(textures[slot], NAMES[slot])) return false;
    return true;
}
