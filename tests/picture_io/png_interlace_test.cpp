// Interlaced PNGs are read pass by pass into small pictures and woven together afterwards; at
// every size, including those where some of the seven passes are empty, the result is the
// same picture as the file written without interlacing.
#include <gtest/gtest.h>

#include "helpers.h"

namespace {

using namespace pio_test;

TEST(PngInterlace, WovenPassesEqualThePlainFile) {
    const fs::path dir = scratch() / "png_interlace";
    fs::create_directories(dir);
    const char* sizes[] = {"1x1", "2x1", "1x5", "3x2", "5x9", "9x17", "33x7", "64x3"};
    const char* layouts[] = {"-define png:color-type=6 -depth 8",
                             "-define png:color-type=2 -depth 16",
                             "-colorspace Gray -define png:color-type=4 -depth 16",
                             "-colorspace Gray -define png:bit-depth=2 -define png:color-type=0"};
    for (const char* size : sizes)
        for (const char* layout : layouts) {
            SCOPED_TRACE(std::string(size) + " " + layout);
            const std::string src = std::string("-size ") + size +
                                    " plasma:red-blue -alpha set -channel A -evaluate set 60% "
                                    "+channel " +
                                    layout;
            const fs::path plain = dir / "plain.png", woven = dir / "woven.png";
            run("convert -seed 7 " + src + " " + q(plain));
            run("convert -seed 7 " + src + " -interlace PNG " + q(woven));
            ASSERT_NE(run("identify -format '%[interlace]' " + q(woven)).out, "None");
            auto a = decode_file(plain), b = decode_file(woven);
            ASSERT_TRUE(a.ok()) << a.error().message();
            ASSERT_TRUE(b.ok()) << b.error().message();
            EXPECT_EQ(b->picture.width, a->picture.width);
            EXPECT_EQ(b->picture.height, a->picture.height);
            EXPECT_EQ(b->picture.mode, a->picture.mode);
            EXPECT_EQ(b->picture.extra_channels, a->picture.extra_channels);
            EXPECT_TRUE(b->picture.samples == a->picture.samples);
        }
}

}  // namespace
