// Which WGL extensions the driver of the current rendering context offers.
#pragma once

// Takes a space-separated extension list (may be null) and a name; true only when the name is
// one whole entry of the list (a longer name that starts with it does not count).
bool extensionListed(const char* list, const char* name);

// Takes an extension name; true when the current context's driver lists it, through
// wglGetExtensionsStringEXT, wglGetExtensionsStringARB or, for old drivers, GL_EXTENSIONS.
// False when no rendering context is current.
bool wglExtensionOffered(const char* name);
