// stb_image with the HDR reader alone.
#define STBI_ONLY_HDR
#define LUMARA_STB_ACCESSOR stb_hdr
#define LUMARA_STB_LOAD stbi_loadf_from_memory
#include "picture_io/stb_one_format.inc"
