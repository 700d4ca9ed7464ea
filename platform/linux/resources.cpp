// FindResourceA and friends over the resources linked into the executable.
#include <strings.h>

#include <cstring>
#include <vector>

#include "platform/resource_table.h"
#include "platform/win32.h"

namespace {

struct Registry {
    std::vector<EmbeddedResource> linked;     // from the generated resource object
    std::vector<EmbeddedResource> overrides;  // test replacements, searched first
};

Registry& registry() {
    static Registry r;
    return r;
}

bool same_name(const char* a, const char* b) {
    // Resource names and types compare without regard to case, as on Windows.
    return strcasecmp(a, b) == 0;
}

const EmbeddedResource* find_in(const std::vector<EmbeddedResource>& list, LPCSTR name, LPCSTR type) {
    for (const EmbeddedResource& r : list)
        if (same_name(r.name, name) && same_name(r.type, type)) return &r;
    return nullptr;
}

}  // namespace

void platform_register_resources(const EmbeddedResource* table, size_t count) {
    registry().linked.insert(registry().linked.end(), table, table + count);
}

void platform_set_test_resource(const char* type, const char* name, const void* data, size_t size) {
    std::vector<EmbeddedResource>& o = registry().overrides;
    for (size_t i = 0; i < o.size(); i++) {
        if (same_name(o[i].name, name) && same_name(o[i].type, type)) {
            o.erase(o.begin() + static_cast<long>(i));
            break;
        }
    }
    // A test may replace a resource with a missing one: data null and size 1 marks "absent".
    if (data != nullptr || size != 0) o.push_back({type, name, static_cast<const unsigned char*>(data), size});
}

HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (name == nullptr || type == nullptr || IS_INTRESOURCE(name) || IS_INTRESOURCE(type)) return nullptr;
    const EmbeddedResource* r = find_in(registry().overrides, name, type);
    if (r != nullptr) return r->data != nullptr ? reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(r)) : nullptr;
    r = find_in(registry().linked, name, type);
    return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(r));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return nullptr;
    return reinterpret_cast<const EmbeddedResource*>(resource)->data;
}

LPVOID LockResource(HGLOBAL data) { return const_cast<void*>(data); }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    if (resource == nullptr) return 0;
    return static_cast<DWORD>(reinterpret_cast<const EmbeddedResource*>(resource)->size);
}
