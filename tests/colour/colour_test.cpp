// Profile parsing, the built-in profiles, black points and the XYZ adjustment.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <fstream>
#include <string>
#include <vector>

#include "colour/transform.h"
#include "support/largest_allocation.h"
#include "support/oracle.h"

namespace colour_test {

using colour::ColourSpace;
using colour::RenderingIntent;

namespace {

// Serialises a profile in two passes: the call with a null buffer only reports the size in `n`,
// and the second fills a buffer of that size. It also closes `h`, so it takes ownership: callers
// pass a handle straight in and must not touch it afterwards.
std::vector<std::uint8_t> save(cmsHPROFILE h) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(h, nullptr, &n);
    std::vector<std::uint8_t> b(n);
    cmsSaveProfileToMem(h, b.data(), &n);
    cmsCloseProfile(h);
    return b;
}

// An sRGB profile with the given description entries (language, country, text).
std::vector<std::uint8_t> srgb_with_description(
    std::initializer_list<std::tuple<const char*, const char*, std::wstring>> entries) {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 2);
    // The entry order is kept as given, which matters to the rows that compare an English entry
    // with one listed before it.
    for (const auto& [lang, country, text] : entries)
        cmsMLUsetWide(mlu, lang, country, text.c_str());
    // Writing the tag stores a copy of the strings, so `mlu` is still ours to free. This has to
    // happen before save(), which closes `h`.
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    return save(h);
}

// A profile with the four bytes at `at` set to the caller's word, big-endian as in the file.
std::vector<std::uint8_t> with_word(std::vector<std::uint8_t> bytes, std::size_t at,
                                    std::uint32_t word) {
    // The first byte gets the top eight bits: 0xF7595A20 is written as F7 59 5A 20. Nothing checks
    // the range, so `at + 3` must lie inside the buffer. The vector is taken by value, which
    // leaves the caller's profile intact.
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(word >> (24 - 8 * i));
    return bytes;
}

// Folds both outcomes into one string so that a test can compare success and failure alike:
// "parsed" stands for success, otherwise it is the error text.
std::string message_of(const std::vector<std::uint8_t>& bytes) {
    auto r = colour::parse_icc_profile(bytes);
    return r.ok() ? std::string("parsed") : r.error().message();
}

TEST(ParseIccProfile, SizeLimitIsCheckedBeforeParsing) {
    // All zeros is no profile either, so getting the size message rather than a parse error shows
    // which check came first. The limit itself is already refused.
    std::vector<std::uint8_t> big(8388608, 0);
    EXPECT_EQ(message_of(big), "the colour profile is larger than 8388608 bytes");
    // One byte less is handed to the parser: a real profile padded to the limit still reads.
    auto srgb = save(cmsCreate_sRGBProfile());
    // The padding only adds bytes after the profile; the length in its header still names the
    // original size.
    srgb.resize(8388607, 0);
    EXPECT_EQ(message_of(srgb), "parsed");
}

TEST(ParseIccProfile, RefusesWhatItCannotUse) {
    const std::string unsupported = "profiles of this colour space are not supported";
    cmsToneCurve* lin = cmsBuildGamma(nullptr, 1.0);
    // One curve fills all four slots, so it is freed once, and only after the rows have been built
    // from it.
    cmsToneCurve* curves[4] = {lin, lin, lin, lin};
    // Kept const as the common base of the damaged rows. In the ICC header the data colour space
    // is at byte 16 and the connection space at byte 20, so each of those rows breaks exactly one
    // field.
    const auto srgb = save(cmsCreate_sRGBProfile());
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } rows[] = {
        {"device link", save(cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves)), unsupported},
        {"abstract", save(cmsCreateBCHSWabstractProfile(17, 0, 0, 0, 0, 5000, 5000)), unsupported},
        {"lab data", save(cmsCreateLab4Profile(nullptr)), unsupported},
        {"xyz data", save(cmsCreateXYZProfile()), unsupported},
        // Signatures no enumerator names, as damaged files carry them.
        {"unknown data", with_word(srgb, 16, 0xF7595A20), unsupported},
        {"unknown pcs", with_word(srgb, 20, 0xF75A0020), unsupported},
    };
    cmsFreeToneCurve(lin);
    for (const auto& r : rows) EXPECT_EQ(message_of(r.bytes), r.message) << r.name;

    // Long enough to hold the 128-byte header, but without a valid signature in it, so the refusal
    // comes from reading the content.
    std::vector<std::uint8_t> junk(200, 0x41);
    std::string m = message_of(junk);
    // rfind with position 0 can only match at the start, which makes this a prefix test. The next
    // check requires some reason to follow the prefix, without fixing its wording.
    EXPECT_EQ(m.rfind("the colour profile could not be read: ", 0), 0u) << m;
    EXPECT_GT(m.size(), std::string("the colour profile could not be read: ").size());
    // Empty input must be refused too; which message it gives is left open.
    EXPECT_NE(message_of({}), "parsed");
}

// Each refused row breaks one component: Y too small (0.05), Y too large (2.0), X zero or Z zero.
// Y = 1.5 is still accepted. An implausible white does not fail the parse; the profile then
// reports D50 instead.
TEST(ParseIccProfile, MediaWhiteIsUsedOnlyWhenPlausible) {
    struct Row {
        cmsCIEXYZ white;
        bool used;
    } rows[] = {{{0.95, 1.0, 1.08}, true}, {{0.95, 1.5, 1.08}, true}, {{0.95, 0.05, 1.08}, false},
                {{0.0, 1.0, 1.08}, false}, {{0.95, 1.0, 0.0}, false}, {{0.95, 2.0, 1.0}, false}};
    for (const auto& r : rows) {
        cmsHPROFILE h = cmsCreate_sRGBProfile();
        // Replaces the white point the sRGB profile was created with, and must precede save(),
        // which closes the handle.
        cmsWriteTag(h, cmsSigMediaWhitePointTag, &r.white);
        auto p = colour::parse_icc_profile(save(h));
        ASSERT_TRUE(p.ok());
        colour::Xyz w = (*p)->white();
        colour::Xyz expect = r.used
                                 ? colour::Xyz{float(r.white.X), float(r.white.Y), float(r.white.Z)}
                                 : colour::d50_white;
        // The tag stores 16.16 fixed point.
        EXPECT_NEAR(w.x, expect.x, 1e-4);
        // One step of that format is 1/65536, about 0.000015, so the tolerance of 0.0001 leaves
        // room for rounding.
        EXPECT_NEAR(w.y, expect.y, 1e-4);
        EXPECT_NEAR(w.z, expect.z, 1e-4);
    }
}

// A description whose record count is far beyond its tag is read as no description, without
// the library allocating the table that count asks for.
TEST(ParseIccProfile, DescriptionCountingMoreRecordsThanItHoldsIsLeftOut) {
    auto bytes = srgb_with_description({{"en", "US", L"Mine"}});
    // Captures `bytes` by reference, so it reads whatever the vector holds at the time of the
    // call.
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
               bytes[at + 3];
    };
    std::size_t desc = 0;
    // The tag count is at byte 128 and the table follows at 132 with 12 bytes per entry:
    // signature, offset, size. For i = 2 the signature is at 156 and the offset at 160.
    for (std::size_t i = 0; i < be32(128); ++i)
        if (be32(132 + 12 * i) == cmsSigProfileDescriptionTag) desc = be32(132 + 12 * i + 4);
    ASSERT_NE(desc, 0u);
    // The record count sits 8 bytes into the tag only for this type, after the signature and four
    // reserved bytes, so the type is confirmed before that word is overwritten.
    ASSERT_EQ(be32(desc), std::uint32_t(cmsSigMultiLocalizedUnicodeType));
    // 0x02000001 is 33554433 records; at 12 bytes each, their table alone would take about 400 MB.
    bytes = with_word(bytes, desc + 8, 0x02000001);
    // Reset after the profile is built and right before parsing, so that only allocations from
    // here on count towards the 16 MiB bound below.
    test_support::reset_largest_allocation();
    auto p = colour::parse_icc_profile(bytes);
    ASSERT_TRUE(p.ok()) << p.error().message();
    // The bad description costs the profile only its name; the parse as a whole still succeeds.
    EXPECT_EQ((*p)->name(), "");
    if (test_support::allocations_measured()) {
        EXPECT_LT(test_support::largest_allocation(), 16u << 20);
    }
}

// The English entry wins even when it comes second. Trimming covers tabs, the ideographic space
// U+3000 and the no-break space U+00A0, and a name of spaces alone becomes empty. The cut counts
// characters, not bytes: 300 é become 256, which are 512 bytes in UTF-8.
TEST(ParseIccProfile, NameFromTheDescription) {
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string expected;
    } rows[] = {
        {"english entry wins",
         srgb_with_description({{"de", "DE", L"Farbraum"}, {"en", "US", L"Colour space"}}),
         "Colour space"},
        {"first entry otherwise", srgb_with_description({{"fr", "FR", L"Espace"}}), "Espace"},
        {"trimmed", srgb_with_description({{"en", "US", L" \t\u3000Wide\u00a0 "}}), "Wide"},
        {"only spaces", srgb_with_description({{"en", "US", L"   "}}), ""},
        {"non-ascii kept", srgb_with_description({{"en", "US", L"Fárba ő"}}), "Fárba ő"},
        {"cut to 256 characters", srgb_with_description({{"en", "US", std::wstring(300, L'é')}}),
         [] {
             std::string s;
             for (int i = 0; i < 256; ++i) s += "é";
             return s;
         }()},
    };
    for (const auto& r : rows) {
        auto p = colour::parse_icc_profile(r.bytes);
        ASSERT_TRUE(p.ok()) << r.name;
        EXPECT_EQ((*p)->name(), r.expected) << r.name;
    }
}

TEST(ParseIccProfile, SameBytesGiveEqualRecordsWithOwnSerials) {
    auto bytes = srgb_with_description({{"en", "US", L"Mine"}});
    auto a = colour::parse_icc_profile(bytes), b = colour::parse_icc_profile(bytes);
    ASSERT_TRUE(a.ok() && b.ok());
    // The serials differ while same_as() below still holds, so equality of two records must not
    // depend on the serial.
    EXPECT_NE((*a)->serial(), (*b)->serial());
    EXPECT_EQ((*a)->name(), (*b)->name());
    ASSERT_TRUE((*a)->icc_bytes());
    // The record keeps the input byte for byte, not a rewritten profile.
    EXPECT_EQ(*(*a)->icc_bytes(), bytes);
    EXPECT_TRUE((*a)->same_as(**b));
    EXPECT_EQ((*a)->space(), ColourSpace::rgb);
    EXPECT_EQ((*a)->kind(), colour::ProfileKind::icc);
}

TEST(BuiltInProfiles, NamesModesAndBytes) {
    struct Row {
        colour::SharedProfile p;
        const char* name;
        ColourSpace space;
        bool has_bytes;
    } rows[] = {{colour::srgb_profile(), "sRGB", ColourSpace::rgb, true},
                {colour::gray_gamma_profile(), "Gray Gamma 2.2", ColourSpace::gray, true},
                {colour::lab_profile(), "Lab D50", ColourSpace::lab, false},
                {colour::generic_cmyk_profile(), "Generic CMYK", ColourSpace::cmyk, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.p->name(), r.name);
        EXPECT_EQ(r.p->space(), r.space) << r.name;
        // Lab and the generic CMYK profile carry no ICC bytes, so code that wants to embed a
        // profile has to check before dereferencing.
        EXPECT_EQ(bool(r.p->icc_bytes()), r.has_bytes) << r.name;
    }
    // Made once: a second call hands out the same record.
    EXPECT_EQ(colour::srgb_profile().get(), colour::srgb_profile().get());
    // The sharing holds per gamma value: equal gammas give the same record, while 1.8 gets one
    // with its own name.
    EXPECT_EQ(colour::gray_gamma_profile(2.2f).get(), colour::gray_gamma_profile(2.2f).get());
    EXPECT_EQ(colour::gray_gamma_profile(1.8f)->name(), "Gray Gamma 1.8");
    // The written sRGB bytes parse back to an RGB profile.
    auto back = colour::parse_icc_profile(*colour::srgb_profile()->icc_bytes());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ((*back)->space(), ColourSpace::rgb);
    colour::Xyz w = colour::generic_cmyk_profile()->white();
    EXPECT_FLOAT_EQ(w.x, 0.8448159f);
    EXPECT_FLOAT_EQ(w.y, 0.8761833f);
    EXPECT_FLOAT_EQ(w.z, 0.7456608f);
}

// The working profile is decided once per process, so each case runs in a fresh child.
TEST(CmykWorkingProfile, AProfileFileThatIsNotCmykFallsBackToGenericCmyk) {
    // The threadsafe style runs the test binary anew for the child, so it does not inherit a
    // working profile already decided in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations failing inside the child would not reach the parent, so all conditions are
    // folded into the exit code. Setting the sRGB file is itself accepted; the fallback shows only
    // once the working profile is asked for.
    EXPECT_EXIT(
        {
            bool set = colour::set_cmyk_profile_file("/usr/share/color/icc/colord/sRGB.icc");
            bool generic = colour::cmyk_working_profile()->name() == "Generic CMYK";
            // Decided at first use: a later setting changes nothing.
            bool late =
                colour::set_cmyk_profile_file("/usr/share/color/icc/ghostscript/default_cmyk.icc");
            bool still = colour::cmyk_working_profile()->name() == "Generic CMYK";
            std::exit(set && generic && !late && still ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs in the parent process, where no file has been set because the other cases do that in their
// children. The call also settles the choice for this process.
TEST(CmykWorkingProfile, WithoutASettingItIsGenericCmyk) {
    EXPECT_EQ(colour::cmyk_working_profile().get(), colour::generic_cmyk_profile().get());
}

TEST(CmykWorkingProfile, ACmykProfileFileIsUsed) {
    const char* path = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    // The condition is true when the file cannot be opened, since this case depends on a profile
    // installed on the system.
    LUMARA_SKIP_WITHOUT_ORACLE(!std::ifstream(path), path);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool set = colour::set_cmyk_profile_file(path);
            auto p = colour::cmyk_working_profile();
            std::exit(set && p->kind() == colour::ProfileKind::icc &&
                              p->space() == ColourSpace::cmyk
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(LabStages, ConnectionSpaceFormulas) {
    auto conv = colour::PcsConverter::build(*colour::lab_profile(),
                                            RenderingIntent::relative_colorimetric, true, true);
    ASSERT_TRUE(conv.ok());
    // L = 100 with a = b = 0 is the white of Lab, so it must land on the D50 white, 0.9642, 1,
    // 0.8249. The sizes passed along count floats, not pixels.
    float lab[3] = {100, 0, 0}, xyz[3];
    ASSERT_TRUE(conv->to_pcs(lab, 3, xyz, 3).ok());
    EXPECT_NEAR(xyz[0], 0.9642f, 1e-6);
    EXPECT_NEAR(xyz[1], 1.0f, 1e-6);
    EXPECT_NEAR(xyz[2], 0.8249f, 1e-6);
    float back[3];
    ASSERT_TRUE(conv->from_pcs(xyz, 3, back, 3).ok());
    EXPECT_NEAR(back[0], 100, 1e-4);
    EXPECT_NEAR(back[1], 0, 1e-4);
    EXPECT_NEAR(back[2], 0, 1e-4);
    // L = 8 lies on the linear branch of Y.
    float dark[3] = {8, 0, 0};
    ASSERT_TRUE(conv->to_pcs(dark, 3, xyz, 3).ok());
    // On that branch Y is simply L / 903.2963, here about 0.00886, with no cube involved.
    EXPECT_FLOAT_EQ(xyz[1], 8 / 903.2963f);
    // Rows convert the smaller pixel count of the two buffers.
    float two[6] = {50, 10, 10, 60, -10, 5}, out[6] = {-1, -1, -1, -1, -1, -1};
    // Six floats in but room for three out: one pixel is converted, and out[3] must keep its -1.
    ASSERT_TRUE(conv->to_pcs(two, 6, out, 3).ok());
    EXPECT_EQ(out[3], -1);
}

TEST(IccStages, MissingStageAndXyzClamp) {
    // The two flags choose which directions are built. With only the first set, from_pcs() reports
    // an error instead of converting.
    auto only_to = colour::PcsConverter::build(*colour::srgb_profile(),
                                               RenderingIntent::relative_colorimetric, true, false);
    ASSERT_TRUE(only_to.ok());
    float xyz[3] = {0.5f, 0.5f, 0.5f}, rgb[3];
    EXPECT_EQ(only_to->from_pcs(xyz, 3, rgb, 3).error().message(),
              "the pixel format does not match the profile's colour space");

    auto both = colour::PcsConverter::build(*colour::srgb_profile(),
                                            RenderingIntent::relative_colorimetric, true, true);
    ASSERT_TRUE(both.ok());
    float white[3] = {1, 1, 1}, to[3];
    ASSERT_TRUE(both->to_pcs(white, 3, to, 3).ok());
    EXPECT_NEAR(to[0], 0.9642f, 2e-3);
    EXPECT_NEAR(to[1], 1.0f, 2e-3);
    EXPECT_NEAR(to[2], 0.8249f, 2e-3);
    float over[3] = {1.7f, 3.0f, -0.5f};
    ASSERT_TRUE(both->from_pcs(over, 3, rgb, 3).ok());
    // The clamp to 0..1 is done in the caller's own buffer: from_pcs() changes its input, so
    // connection values needed later must be copied first.
    EXPECT_EQ(over[0], 1.0f);
    EXPECT_EQ(over[1], 1.0f);
    EXPECT_EQ(over[2], 0.0f);
}

TEST(BlackPoints, LabIsZeroAndOthersAreCached) {
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(*colour::profile_black_point(*colour::lab_profile(), RenderingIntent(i)), 0.0f);
    float srgb = *colour::profile_black_point(*colour::srgb_profile(),
                                              RenderingIntent::relative_colorimetric);
    EXPECT_NEAR(srgb, 0.0f, 1e-4);
    float generic = *colour::profile_black_point(*colour::generic_cmyk_profile(),
                                                 RenderingIntent::relative_colorimetric);
    EXPECT_GT(generic, 0.0f);
    EXPECT_LT(generic, 0.1f);
    // Compared exactly, not within a tolerance: asking again must return the very same float.
    EXPECT_EQ(*colour::profile_black_point(*colour::generic_cmyk_profile(),
                                           RenderingIntent::relative_colorimetric),
              generic);
}

TEST(PcsAdjustment, IntentsAndBlackPointCompensation) {
    auto generic = colour::generic_cmyk_profile(), srgb = colour::srgb_profile();
    auto abs =
        colour::pcs_adjustment(*generic, *srgb, true, RenderingIntent::absolute_colorimetric);
    ASSERT_TRUE(abs.ok());
    // The scale is the source white over D50, about 0.8762 for X. Compensation is requested here,
    // yet the offset stays 0: the absolute intent does not apply it.
    EXPECT_FLOAT_EQ(abs->scale_x, 0.8448159f / 0.9642f);
    EXPECT_FLOAT_EQ(abs->scale_y, 0.8761833f);
    EXPECT_FLOAT_EQ(abs->scale_z, 0.7456608f / 0.8249f);
    EXPECT_EQ(abs->offset_x, 0.0f);

    EXPECT_TRUE(
        colour::pcs_adjustment(*generic, *srgb, false, RenderingIntent::relative_colorimetric)
            ->is_identity());
    // sRGB and Lab both reach black 0: compensation changes nothing.
    EXPECT_TRUE(colour::pcs_adjustment(*colour::lab_profile(), *srgb, true,
                                       RenderingIntent::relative_colorimetric)
                    ->is_identity());
    auto bpc =
        colour::pcs_adjustment(*srgb, *generic, true, RenderingIntent::relative_colorimetric);
    ASSERT_TRUE(bpc.ok());
    // sRGB reaches black near 0 and generic CMYK does not, so here black has to be lifted.
    EXPECT_FALSE(bpc->is_identity());

    // The compensation keeps white and moves black: W*a -> W*b.
    auto c = colour::black_point_compensation(0.02f, 0.05f);
    // With a = 0.02 and b = 0.05 the scale is 0.95 / 0.98 = 0.96939 and the Y offset 0.03061; 0.02
    // then maps to 0.01939 + 0.03061 = 0.05. The X offset is the same figure times the white's
    // 0.9642.
    EXPECT_NEAR(c.scale_y * 1 + c.offset_y, 1, 1e-6);
    EXPECT_NEAR(c.scale_y * 0.02f + c.offset_y, 0.05f, 1e-6);
    EXPECT_NEAR(c.scale_x * 0.9642f * 0.02f + c.offset_x, 0.9642f * 0.05f, 1e-6);
    // A source black of 1 would make the divisor 1 - a zero, so the identity is returned instead.
    EXPECT_TRUE(colour::black_point_compensation(1.0f, 0.3f).is_identity());
}

TEST(PixelTransform, GenericCmykRoundTripKeepsColours) {
    auto there =
        colour::PixelTransform::make(colour::srgb_profile(), colour::generic_cmyk_profile(), true,
                                     RenderingIntent::relative_colorimetric);
    auto back = colour::PixelTransform::make(colour::generic_cmyk_profile(), colour::srgb_profile(),
                                             true, RenderingIntent::relative_colorimetric);
    ASSERT_TRUE(there.ok() && back.ok());
    // Not direct means the colours pass through the connection space, so the round trip exercises
    // both the to and from stages.
    EXPECT_FALSE((*there)->is_direct());
    std::vector<float> rgb = {0.5f, 0.5f, 0.5f, 0.8f, 0.4f,  0.3f,
                              0.3f, 0.5f, 0.7f, 0.9f, 0.85f, 0.6f};
    // run() counts pixels, unlike the converter's float counts: four pixels need 16 CMYK floats
    // and 12 RGB floats.
    std::vector<float> cmyk(16), again(12);
    ASSERT_TRUE((*there)->run(rgb.data(), cmyk.data(), 4).ok());
    ASSERT_TRUE((*back)->run(cmyk.data(), again.data(), 4).ok());
    for (float v : cmyk) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The colours are moderate ones, and each channel may drift by up to 0.04 over the two
    // conversions.
    for (std::size_t i = 0; i < rgb.size(); ++i) EXPECT_NEAR(again[i], rgb[i], 0.04) << i;
}

}  // namespace
}  // namespace colour_test
