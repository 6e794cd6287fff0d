// The open task's read of a file in one piece: pieces read side by side give the file as one read
// would, a file shorter than said ends where it ends, given-back pages read as zeros, and a
// layered file read from disk is the document its bytes make in memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "corvel_app/file_tasks/file_bytes.h"
#include "corvel_app/file_tasks/file_tasks.h"
#include "corvel_app_file_tasks/support.h"
#include "psd/import.h"

namespace {

using namespace tasks_test;
using corvel_app::file_tasks::FileBytes;
using corvel_app::file_tasks::read_in_pieces;
using test_support::TempFolder;

std::string noise(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return s;
}

struct Fd {
    int fd;
    explicit Fd(const fs::path& p, int flags = O_RDONLY) : fd(::open(p.c_str(), flags)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

TEST(FileBytes, PiecesReadSideBySideGiveTheFileAsOneRead) {
    constexpr std::size_t piece = 4096;
    TempFolder dir;
    struct Case {
        std::size_t file, asked, answer;
    } cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {piece - 1, piece - 1, piece - 1},
        {piece, piece, piece},
        {piece + 1, piece + 1, piece + 1},
        {7 * piece + 5, 7 * piece + 5, 7 * piece + 5},
        // Asked for more than the file holds (it shrank after its size was read): what is
        // there is the file, whether it ends inside a piece or on a piece's edge.
        {2 * piece + 100, 6 * piece, 2 * piece + 100},
        {3 * piece, 5 * piece + 9, 3 * piece},
        // Asked for less (it grew): the part asked for.
        {4 * piece, 2 * piece + 1, 2 * piece + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " bytes, " << c.asked << " asked");
        const fs::path p = dir.path / "f.bin";
        const std::string want = noise(c.file, unsigned(c.file));
        test_support::write_file(p, want);
        Fd f(p);
        ASSERT_GE(f.fd, 0);
        std::string got(c.asked, '\x55');
        auto r = read_in_pieces(f.fd, reinterpret_cast<std::uint8_t*>(got.data()), c.asked, piece);
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(*r, c.answer);
        EXPECT_TRUE(got.compare(0, c.answer, want, 0, c.answer) == 0);
    }
}

TEST(FileBytes, AFailedReadAnswersWithTheSystemsError) {
    TempFolder dir;
    const fs::path p = dir.path / "f.bin";
    test_support::write_file(p, noise(10000, 3));
    Fd f(p, O_WRONLY);
    ASSERT_GE(f.fd, 0);
    std::vector<std::uint8_t> out(10000);
    auto r = read_in_pieces(f.fd, out.data(), out.size(), 4096);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), EBADF);
}

TEST(FileBytes, GivenBackPagesReadAsZerosAndNoOtherByteChanges) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::optional<FileBytes> b = FileBytes::with_room(5 * page);
    ASSERT_TRUE(b);
    std::memset(b->free_room(), 0xAB, 5 * page);
    b->keep(5 * page);
    const std::span<const std::uint8_t> all = b->bytes();
    // From inside page 0 to inside page 3: pages 1 and 2 alone lie wholly inside.
    b->give_back(all.subspan(100, 3 * page + 50 - 100));
    // Not ours: nothing happens.
    const std::vector<std::uint8_t> other(3 * page, 0xCD);
    b->give_back(other);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool inside = i >= page && i < 3 * page;
        ASSERT_EQ(all[i], inside ? 0 : 0xAB) << "byte " << i;
    }
    EXPECT_EQ(other[page], 0xCD);
}

TEST(FileBytes, AppendedBytesFollowTheHeldOnesWhateverTheRoom) {
    for (const std::size_t room : {std::size_t(0), std::size_t(3), std::size_t(70000)}) {
        SCOPED_TRACE(room);
        std::optional<FileBytes> b = FileBytes::with_room(room);
        ASSERT_TRUE(b);
        const std::string head = noise(room, 1), tail = noise(100000, 2);
        if (room > 0) std::memcpy(b->free_room(), head.data(), room);
        b->keep(room);
        ASSERT_TRUE(b->append(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()));
        const std::string want = head + tail;
        ASSERT_EQ(b->size(), want.size());
        EXPECT_TRUE(std::equal(want.begin(), want.end(), b->bytes().begin(),
                               [](char c, std::uint8_t u) { return std::uint8_t(c) == u; }));
    }
}

// The file read from disk, its pages given back as its layers decode, opens to the document its
// bytes make in memory: every layer's pixels and mask, names and blending.
TEST(FileBytes, ALayeredFileReadFromDiskIsTheDocumentItsBytesMake) {
    TempFolder dir;
    raster::Document doc = sample_document(700, 530);
    raster::Layer& base = doc.layers[0];
    base.mask = raster::Mask::create(doc.pool, true);
    auto shade = raster::FloatBuffer::filled(560, 470, 1, 0.0f);
    for (std::size_t y = 0; y < shade.height; ++y)
        for (std::size_t x = 0; x < shade.width; ++x)
            shade.pixel(x, y)[0] = float((x * 3 + y * 5) % 256) / 255.0f;
    base.mask->image.write_buffer(40, 30, shade);
    const fs::path file = dir.path / "layers.psd";
    auto saved = corvel_app::file_tasks::save_document_file(doc.shallow_clone(), file, false);
    ASSERT_FALSE(saved.failure);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    auto want = psd::import_psd_document(bytes, raster::DecodeLimits::opening(), pool());
    ASSERT_TRUE(want.ok());
    auto got = corvel_app::file_tasks::read_document_file(file, pool());
    ASSERT_TRUE(got.ok());
    const raster::Rect canvas{0, 0, 700, 530};
    expect_same_layers(want->layers, got->document.layers, canvas);
    const raster::Layer &a = want->layers[0], &b = got->document.layers[0];
    ASSERT_TRUE(a.mask && b.mask);
    expect_same_pixels(a.mask->image, b.mask->image, canvas, "mask");
    EXPECT_EQ(a.mask->image.tile_coords(), b.mask->image.tile_coords());
    EXPECT_EQ(want->next_layer_id, got->document.next_layer_id);
}

}  // namespace
