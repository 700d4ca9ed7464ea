// Vertical sync on Windows through the WGL swap-control extension, where the driver offers it.
#include "platform/pacing.h"

#include "platform/gl.h"
#include "platform/windows/wgl_extensions.h"

namespace {

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

}  // namespace

void requestVerticalSync() {
    if (wglGetCurrentContext() == nullptr) return;
    if (!wglExtensionOffered("WGL_EXT_swap_control")) return;
    const SwapIntervalProc swapInterval =
        reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    if (swapInterval != nullptr) swapInterval(1);
}
