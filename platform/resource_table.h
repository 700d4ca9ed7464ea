// Resources linked into the executable on Linux, found by FindResourceA and friends.
#pragma once

#include <cstddef>

struct EmbeddedResource {
    const char* type;          // "TGA", "XM", "ICON"
    const char* name;          // "DATA_BACK", "XMFILE", "test_icon", ...
    const unsigned char* data;
    size_t size;
};

// Makes a table of resources findable; called by the generated resource object at start-up.
void platform_register_resources(const EmbeddedResource* table, size_t count);

// Tests only: replaces one resource by the given bytes, which must outlive their use.
// data == nullptr with size 1 makes the resource missing; data == nullptr with size 0
// removes the replacement again.
void platform_set_test_resource(const char* type, const char* name, const void* data, size_t size);
