// Recognition of picture kinds, the open failures the user sees, and their texts.
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "helpers.h"
#include "l10n/picture_io_texts.h"
#include "picture_io/open_error.h"

namespace {

using picture_io::PictureKind;
using picture_io::PictureOpenError;
using raster::ImageWriteError;

// A plain literal converts to std::string only up to its first zero byte, so signatures with zeros
// inside, such as the TIFF and RIFF ones, must come as a std::string with an explicit length.
std::vector<std::uint8_t> b(std::string s) {
    return {s.begin(), s.end()};
}

// Builds the leading box of an ISO media file: size, "ftyp", major brand, four zero bytes, then
// the compatible brands. With box left at 0 the true length is written, 24 for two compatible
// brands (16 + 2 * 4). Any other value is written as it stands and may disagree with the bytes
// present.
std::vector<std::uint8_t> ftyp(const char* major, std::vector<std::string> compatible,
                               std::uint32_t box = 0) {
    std::vector<std::uint8_t> o(4);
    for (char c : std::string("ftyp") + major + std::string(4, '\0')) o.push_back(std::uint8_t(c));
    for (auto& c : compatible) o.insert(o.end(), c.begin(), c.end());
    if (!box) box = std::uint32_t(o.size());
    // The box size is big-endian and overwrites the four bytes reserved at the start, since the
    // length is known only once the brands are in.
    o[0] = std::uint8_t(box >> 24), o[1] = std::uint8_t(box >> 16), o[2] = std::uint8_t(box >> 8),
    o[3] = std::uint8_t(box);
    return o;
}

TEST(PictureKind, SignaturesInOrder) {
    // Several kinds are paired with a near miss: a BMP needs 15 bytes, so 14 are unknown. For
    // "avif" the brand "mif1" decides. With a stated size of 20 it sits at bytes 16 to 20 when it
    // comes first but at 20 to 24 when second, so there it is outside. A stated 3 counts as 12,
    // which leaves no compatible brand inside, while 4000 reaches past the data and still finds
    // it.
    const std::pair<std::vector<std::uint8_t>, PictureKind> cases[] = {
        {b("\x89PNG\r\n\x1a\n"), PictureKind::png},
        {b("\x89PNG\r\n\x1a"), PictureKind::unknown},
        {b("\xff\xd8\xff"), PictureKind::jpeg},
        {b(std::string("II*\0", 4)), PictureKind::tiff},
        {b(std::string("MM\0*", 4)), PictureKind::tiff},
        {b(std::string("II+\0", 4)), PictureKind::tiff},
        {b(std::string("MM\0+", 4)), PictureKind::tiff},
        {b(std::string("RIFF\0\0\0\0WEBP", 12)), PictureKind::webp},
        {b(std::string("RIFF\0\0\0\0WEB", 11)), PictureKind::unknown},
        {b("GIF87a"), PictureKind::gif},
        {b("GIF89a"), PictureKind::gif},
        {b("GIF88a"), PictureKind::unknown},
        {b("BM" + std::string(13, '\0')), PictureKind::bmp},
        {b("BM" + std::string(12, '\0')), PictureKind::unknown},
        {b("\x76\x2f\x31\x01"), PictureKind::openexr},
        {b("#?RADIANCE\n"), PictureKind::radiance_hdr},
        {b("#?RGBE\n"), PictureKind::radiance_hdr},
        {b("8BPS"), PictureKind::psd},
        {ftyp("heic", {}), PictureKind::heif},
        {ftyp("avif", {"avif", "mif1"}), PictureKind::heif},
        {ftyp("avif", {"avif", "miaf"}), PictureKind::unknown},
        // A brand past the first box's end does not count; the box is at least 12 bytes.
        {ftyp("avif", {"avif", "mif1"}, 20), PictureKind::unknown},
        {ftyp("avif", {"mif1"}, 3), PictureKind::unknown},
        {ftyp("avif", {"mif1"}, 4000), PictureKind::heif},
        {b(""), PictureKind::unknown},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(picture_io::sniff_picture_kind(bytes), kind)
            << std::string(bytes.begin(), bytes.end());
}

TEST(OpenError, ClassificationAndLogLine) {
    // The sink writes into this local vector by reference, so the old sink must be back in place
    // before the test returns. The checks in between are all EXPECT, which lets a failing run
    // still reach that line.
    std::vector<std::string> logged;
    auto old = common::set_log_sink(
        [&](common::LogLevel level, std::string_view target, std::string_view msg) {
            logged.push_back(std::string(common::log_level_name(level)) + " " +
                             std::string(target) + " " + std::string(msg));
        });
    using K = PictureOpenError::Kind;
    EXPECT_EQ(picture_io::classify_picture_error(ImageWriteError::unsupported()).kind,
              K::unsupported);
    EXPECT_EQ(picture_io::classify_picture_error(ImageWriteError::too_large("decoder limits")).kind,
              K::too_large);
    const auto codec = picture_io::classify_picture_error(ImageWriteError::no_codec("HEIF"));
    EXPECT_EQ(codec.kind, K::no_codec);
    // The expected value is asked of the machine running the test, because which HEVC support
    // exists differs between systems.
    EXPECT_EQ(codec.missing, picture_io::hevc_codec_available());
    // Must stay ahead of the damaged cases below: the three kinds classified so far leave no log
    // line, the next two leave one each.
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(picture_io::classify_picture_error(ImageWriteError::damaged("bad")).kind, K::damaged);
    // A failed colour conversion is shown to the user as damaged; only the log line keeps the
    // actual cause.
    EXPECT_EQ(picture_io::classify_picture_error(ImageWriteError::colour_conversion("x")).kind,
              K::damaged);
    EXPECT_EQ(logged,
              (std::vector<std::string>{
                  "INFO corvel_app::document a picture was refused: the image is damaged: bad",
                  "INFO corvel_app::document a picture was refused: colour conversion failed: x"}));
    common::set_log_sink(old);

    EXPECT_EQ(picture_io::debug_name({K::no_codec, picture_io::HeicDecodeSupport::hevc, {}}),
              "NoCodec(Some(Hevc))");
    EXPECT_EQ(picture_io::debug_name({K::no_codec, picture_io::HeicDecodeSupport::none, {}}),
              "NoCodec(None)");
    EXPECT_EQ(picture_io::debug_name({K::too_large, {}, {}}), "TooLarge");
    // The interface language is shared by the whole process. It is set before the texts are
    // compared and put back to 0 at the end, so that tests run later do not get German texts.
    l10n::set_ui_language(0);
    // A detail is added in parentheses after the sentence; the cases below have an empty one and
    // expect the sentence alone.
    EXPECT_EQ(picture_io::open_error_text({K::unreadable, {}, "no access"}),
              "The picture could not be opened. (no access)");
    EXPECT_EQ(picture_io::open_error_text({K::unsupported, {}, {}}),
              "This kind of file cannot be opened here.");
    EXPECT_EQ(picture_io::open_error_text({K::no_codec, {}, {}}),
              "This computer cannot read this kind of picture.");
    l10n::set_ui_language(1);
    EXPECT_EQ(picture_io::open_error_text({K::too_large, {}, {}}),
              "Das Bild ist zu groß zum Öffnen.");
    l10n::set_ui_language(0);
}

TEST(OpenError, TextsCompleteInEveryLanguage) {
    EXPECT_TRUE(l10n::empty_slots(l10n::picture_io_table).empty());
}

}  // namespace
