// stb_image with the TGA reader alone.
#define STBI_ONLY_TGA
#define LUMARA_STB_ACCESSOR stb_tga
#define LUMARA_STB_LOAD stbi_load_from_callbacks
#include "picture_io/stb_one_format.inc"
