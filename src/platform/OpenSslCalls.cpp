/*
 * Opens the shared libcrypto by name and fills a table with one function pointer per listed name,
 * ending the process through qFatal when the library or a symbol cannot be found, so a returned
 * table has no null entries.
 */
#include "platform/OpenSslCalls.h"

#include <QtCore/QtGlobal>

#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace halvery {

namespace {

// The library's soname: the one the build's headers describe.
#define HALVERY_OPENSSL_TEXT(value) #value
// The second macro lets the version macro expand before it is turned into text: a version of 3
// gives "libcrypto.so.3", where a direct # would give the macro's name.
#define HALVERY_OPENSSL_SONAME(version) "libcrypto.so." HALVERY_OPENSSL_TEXT(version)
constexpr const char *kLibrary = HALVERY_OPENSSL_SONAME(OPENSSL_SHLIB_VERSION);
#undef HALVERY_OPENSSL_SONAME
#undef HALVERY_OPENSSL_TEXT

OpenSslCalls load()
{
    void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        qFatal("Could not load %s: %s", kLibrary, dlerror());
    OpenSslCalls calls;
#define HALVERY_OPENSSL_BIND(name)                                                                                     \
    calls.name = reinterpret_cast<decltype(calls.name)>(dlsym(library, #name));                                        \
    if (!calls.name)                                                                                                   \
        qFatal("%s lacks %s", kLibrary, #name);
    HALVERY_OPENSSL_FUNCTIONS(HALVERY_OPENSSL_BIND)
#undef HALVERY_OPENSSL_BIND
    // The library stays loaded for the process's life.
    return calls;
}

} // namespace

const OpenSslCalls &OpenSslCalls::get()
{
    static const OpenSslCalls calls = load();
    return calls;
}

} // namespace halvery
