#pragma once
// Shared pieces of the models tests: a temporary folder, small file helpers, catalogue records.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "models/catalogue.h"
#include "models/verify.h"
#include "support/corpus.h"
#include "support/temp_folder.h"

namespace test_models {
namespace fs = std::filesystem;

struct TempDir : test_support::TempFolder {
    TempDir() : TempFolder("lumara-models") {}
};

inline void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline std::string sha256_hex(const std::string& bytes) {
    unsigned char d[32];
    crypto_hash_sha256(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return models::hex_digest(d);
}

// A model with one file per (name, bytes) pair, all for every platform.
inline models::Model make_model(const std::string& id, const std::string& name,
                                const std::string& version,
                                const std::vector<std::pair<std::string, std::string>>& files) {
    models::Model m;
    m.id = id;
    m.name = name;
    m.version = version;
    for (const auto& [fname, bytes] : files) {
        models::ModelFile f;
        f.name = fname;
        f.size = bytes.size();
        f.sha256 = sha256_hex(bytes);
        m.files.push_back(f);
    }
    return m;
}

inline void install(const fs::path& folder, const models::Model& m,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [fname, bytes] : files) write_file(folder / m.name / m.version / fname, bytes);
}

// Sets a file's modification time to `t` (the link itself when it is one).
inline void set_mtime(const fs::path& p, std::chrono::system_clock::time_point t) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = ns / 1000000000;
    ts[0].tv_nsec = ts[1].tv_nsec = ns % 1000000000;
    ::utimensat(AT_FDCWD, p.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// The ONNX Runtime library fetched by scripts/setup.d/onnxruntime.sh, or an empty path.
inline fs::path onnxruntime_library() {
    fs::path p = LUMARA_MODELS_ORT_LIBRARY;
    return fs::exists(p) ? p : fs::path();
}
inline constexpr const char* onnxruntime_sha256 =
    "ffb75a925ba05e47b235bb66e3e3911714a80b328a9c9425539feb204aa32a23";

}  // namespace test_models
