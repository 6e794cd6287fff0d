// stb_image with the BMP reader alone.
#define STBI_ONLY_BMP
#define LUMARA_STB_ACCESSOR stb_bmp
#define LUMARA_STB_LOAD stbi_load_from_memory
#include "picture_io/stb_one_format.inc"
