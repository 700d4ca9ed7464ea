// Looks up WGL extensions in the lists the driver gives for the current rendering context.
#include "platform/windows/wgl_extensions.h"

#include <cstring>

#include "platform/gl.h"

namespace {

// The EXT entry point takes nothing; the ARB one takes the device context, which
// wglExtensionOffered gets from wglGetCurrentDC.
typedef const char*(WINAPI* ExtensionsStringExtProc)();
typedef const char*(WINAPI* ExtensionsStringArbProc)(HDC deviceContext);

template <typename Proc>
Proc wglProc(const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

}  // namespace

bool extensionListed(const char* list, const char* name) {
    if (list == nullptr || name == nullptr || name[0] == '\0') return false;
    const size_t length = std::strlen(name);
    // Each hit is tested as a whole entry and the search resumes one character on, so for the name
    // "ab" in "abc ab" the first hit fails on 'c' and the second matches.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool startsEntry = at == list || at[-1] == ' ';
        const bool endsEntry = at[length] == ' ' || at[length] == '\0';
        if (startsEntry && endsEntry) return true;
    }
    return false;
}

bool wglExtensionOffered(const char* name) {
    // wglGetProcAddress resolves entry points for the current context, so without one no list is
    // read.
    if (wglGetCurrentContext() == nullptr) return false;
    const ExtensionsStringExtProc extList = wglProc<ExtensionsStringExtProc>("wglGetExtensionsStringEXT");
    if (extList != nullptr && extensionListed(extList(), name)) return true;
    const ExtensionsStringArbProc arbList = wglProc<ExtensionsStringArbProc>("wglGetExtensionsStringARB");
    if (arbList != nullptr && extensionListed(arbList(wglGetCurrentDC()), name)) return true;
    // The last resort is the context's own extension string; glGetString returns GLubyte, hence
    // the cast.
    return extensionListed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}
