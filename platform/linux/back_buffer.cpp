// glReadPixels of the back buffer with the pack state put back, so the intro's GL state is untouched.
#include "platform/linux/back_buffer.h"

#include "platform/gl.h"

bool read_back_buffer(int width, int height, std::vector<uint8_t>& rgb) {
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint oldAlignment = 4, oldReadBuffer = GL_BACK;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glGetIntegerv(GL_READ_BUFFER, &oldReadBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    glReadBuffer(static_cast<GLenum>(oldReadBuffer));
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    return ok;
}
