#pragma once
// Little CMS handles behind the colour library's headers; included by its .cpp files only.
#include <lcms2.h>

#include <cstddef>
#include <mutex>
#include <string>

#include "colour/colour.h"

namespace colour::detail {

// The one library context of the process; its error handler records the last message of
// the calling thread.
cmsContext context();
// Clears the calling thread's library message; call before a library call that may fail.
void clear_library_error();
// The message the library gave since the last clear, or a generic phrase.
std::string library_error();

struct LibraryProfile {
    cmsHPROFILE handle = nullptr;
    explicit LibraryProfile(cmsHPROFILE h) : handle(h) {}
    ~LibraryProfile() {
        if (handle) cmsCloseProfile(handle);
    }
    LibraryProfile(const LibraryProfile&) = delete;
    LibraryProfile& operator=(const LibraryProfile&) = delete;
};

// A float transform; CMYK sides are scaled from ink amounts 0..1 to the library's 0..100.
struct LibraryTransform {
    cmsHTRANSFORM handle = nullptr;
    int in_channels = 0, out_channels = 0;
    bool in_cmyk = false, out_cmyk = false;
    ~LibraryTransform() {
        if (handle) cmsDeleteTransform(handle);
    }
    void run(const float* in, float* out, std::size_t pixels) const;
};

cmsUInt32Number float_format(ColourSpace space);

// Serialises transform creation: profile tag reads inside the library are not meant to
// race, and creation is rare next to running transforms.
std::mutex& creation_lock();

}  // namespace colour::detail
