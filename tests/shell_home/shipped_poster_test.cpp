// The layered sample as it ships: another program's PSD reader (psd-tools) finds every layer
// under the name the program gives it, with nothing after the name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/home/builtin_samples.h"
#include "support/oracle.h"
#include "support/temp_folder.h"

namespace shipped_poster_test {

namespace {

TEST(ShippedPoster, AnOutsideReaderFindsEveryLayerNameExactly) {
    LUMARA_SKIP_WITHOUT_ORACLE(
        std::system("/usr/bin/python3 -c 'import psd_tools' >/dev/null 2>&1") != 0, "psd-tools");
    const shell::home::BuiltinSample* poster = nullptr;
    for (const auto& s : shell::home::builtin_samples())
        if (s.key == "poster") poster = &s;
    ASSERT_NE(poster, nullptr);
    test_support::TempFolder dir;
    const auto psd = dir.path / "poster.psd", names = dir.path / "names.txt";
    {
        std::ofstream out(psd, std::ios::binary);
        out.write(reinterpret_cast<const char*>(poster->contents.data()),
                  std::streamsize(poster->contents.size()));
    }
    // Each name as Python's repr, so a zero or any other stray character shows as itself.
    const std::string cmd =
        "/usr/bin/python3 -W ignore -c 'import sys; from psd_tools import PSDImage; "
        "p = PSDImage.open(sys.argv[1]); "
        "open(sys.argv[2], \"w\", encoding=\"utf-8\").write("
        "\"\\n\".join(ascii(l.name) for l in p.descendants()))' '" +
        psd.string() + "' '" + names.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(names);
    const std::string read{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(read,
              "'River photo'\n'Vibrance'\n'Sky shade'\n'RIVER DAYS'\n'A summer on the water'\n"
              "'12 \\u2013 14 JULY'\n'Music \\xb7 Boats \\xb7 Food \\xb7 Lanterns at dusk'");
}

}  // namespace
}  // namespace shipped_poster_test
