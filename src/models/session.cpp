/*
 * Loads the ONNX Runtime library into the process and opens model files as shared sessions.
 * open_model_session first looks in the cache, then makes sure the library and its environment
 * exist, then creates the session and stores it. Failures are not stored, so a later call can try
 * again. Two process-wide objects hold the state, each with its own lock; the cache lock is taken
 * first and the runtime lock inside it. The function table is filled before the first session
 * exists, which lets code holding a session read it without a lock.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>
#include <vector>

#include "common/pool.h"
#include "models/detail/fs_util.h"
#include "models/detail/session_detail.h"
#include "models/verify.h"

namespace models {
namespace fs = std::filesystem;
namespace {

constexpr int min_major = 1, min_minor = 24;

// loaded means the library is in the process and api is filled; ready means env exists as well.
// They differ when creating the environment fails after a good load: the next attempt then reuses
// the table instead of loading again.
struct Runtime {
    std::mutex lock;
    bool loaded = false;
    bool ready = false;
    ort::Api api{};
    ort::OrtEnv* env = nullptr;
};

// Both live until the process ends: sessions are never closed and the library never unloaded.
Runtime& runtime() {
    // Initialising a local static is thread-safe, so the first callers may race. The object is
    // allocated and never deleted, so no destructor runs at exit while another thread still uses
    // it.
    static Runtime* r = new Runtime;
    return *r;
}

// The cache holds its own reference to each session, so a session stays open when its callers drop
// theirs. Entries are added but not removed.
struct SessionCache {
    std::mutex lock;
    std::vector<std::pair<std::string, SharedModelSession>> sessions;
};

SessionCache& session_cache() {
    static SessionCache* c = new SessionCache;
    return *c;
}

// Compares numbers, not text: 1.9 is older than 1.24 although it sorts after it as a string.
// "1.24.0" passes for 1.24 and "2.0" passes on its major number alone; "1" or an empty string
// fails because a part is missing. Whatever follows the minor number is ignored.
bool version_at_least(std::string_view v, int major, int minor) {
    int parts[2] = {-1, -1};
    const char* p = v.data();
    const char* end = v.data() + v.size();
    for (int& part : parts) {
        auto r = std::from_chars(p, end, part);
        if (r.ec != std::errc()) return false;
        p = r.ptr;
        if (p < end && *p == '.') ++p;
    }
    return parts[0] > major || (parts[0] == major && parts[1] >= minor);
}

// Loads the library from the very descriptor whose content was hashed, so no file swapped in
// between the check and the load can run.
common::Status<> load_library(const RuntimeLibrary& lib, ort::Api& api) {
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    int fd = open(lib.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return common::err(lib.path.string() + ": " + errno_text(errno));
    // Closes the descriptor on every return. It must stay open until dlopen has finished; the
    // mapped library does not need it afterwards.
    struct CloseFd {
        int fd;
        ~CloseFd() { close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0) return common::err(errno_text(errno));
    // Folders, pipes and devices are refused before any hashing, since reading a pipe could block.
    if (!S_ISREG(st.st_mode)) return common::err(lib.path.string() + ": not a regular file");
    auto digest = sha256_of_fd(fd);
    if (!digest) return common::err(digest.error());
    // A plain string comparison, so the expected checksum must use the same spelling, letter case
    // included, as sha256_of_fd.
    if (*digest != lib.sha256)
        return common::err(lib.path.string() + ": the file does not match its checksum");

    // dlopen takes a path, not a descriptor. For descriptor 7 this gives /proc/self/fd/7, which
    // leads to the open file even if its original path now names another one.
    const std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
    // RTLD_NOW resolves the functions at once, so a missing symbol fails here and not in the
    // middle of a run. RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    void* handle = dlopen(fd_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        return common::err(e ? std::string(e) : "dlopen failed");
    }
    // The handle is never closed: a library that has run its initialisers stays.
    auto get_base = reinterpret_cast<ort::GetApiBaseFn>(dlsym(handle, "OrtGetApiBase"));
    if (!get_base) return common::err("OrtGetApiBase is not exported");
    const ort::OrtApiBase* base = get_base();
    if (!base || !base->GetApi || !base->GetVersionString)
        return common::err("OrtGetApiBase gave nothing");
    const char* version = base->GetVersionString();
    // Building a string from a null pointer is undefined; the empty text used in its place fails
    // the version test.
    std::string v = version ? version : "";
    if (!version_at_least(v, min_major, min_minor))
        return common::err("version " + v + " is older than " + std::to_string(min_major) + "." +
                           std::to_string(min_minor));
    // The runtime answers null when it does not know the requested API version.
    const void* table = base->GetApi(ort::api_version);
    if (!table)
        return common::err("API version " + std::to_string(ort::api_version) + " is not offered");
    // Reached only after every check has passed, so a failed load leaves the caller's table
    // untouched.
    ort::take_entries(table, api);
    return common::ok();
}

using ModelFail = common::Err<ModelError>;
ModelFail model_fail(std::string what) {
    return common::err(ModelError::model(std::move(what)));
}

// Reads the name and type of one input or output.
common::Result<ModelIo, std::string> read_io(const ort::Api& api, ort::OrtSession* s, std::size_t i,
                                             bool input, ort::OrtAllocator* alloc) {
    ModelIo io;
    char* name = nullptr;
    // The input and output functions have the same signature, so the flag just picks one. The name
    // is allocated with alloc and has to be given back to it.
    if (auto* st = (input ? api.SessionGetInputName : api.SessionGetOutputName)(s, i, alloc, &name))
        return common::err(take_status_message(api, st));
    io.name = name ? name : "";
    if (name) {
        // The name is already copied, so a failed free is not treated as an error; only its status
        // is released.
        if (auto* st = api.AllocatorFree(alloc, name)) api.ReleaseStatus(st);
    }
    ort::OrtTypeInfo* info = nullptr;
    if (auto* st =
            (input ? api.SessionGetInputTypeInfo : api.SessionGetOutputTypeInfo)(s, i, &info))
        return common::err(take_status_message(api, st));
    // From here errors are collected instead of returned, so that the type info is released
    // exactly once below.
    std::string failure;
    if (auto* st = api.GetOnnxTypeFromTypeInfo(info, &io.onnx_type))
        failure = take_status_message(api, st);
    // Points into the type info, so everything is read from it before that is released. For
    // anything but a tensor it stays null and no dimensions are recorded.
    const ort::OrtTensorTypeAndShapeInfo* tensor = nullptr;
    if (failure.empty() && io.onnx_type == ort::onnx_type_tensor) {
        if (auto* st = api.CastTypeInfoToTensorInfo(info, &tensor))
            failure = take_status_message(api, st);
    }
    if (failure.empty() && tensor) {
        std::size_t n = 0;
        if (auto* st = api.GetTensorElementType(tensor, &io.element_type))
            failure = take_status_message(api, st);
        else if (auto* st2 = api.GetDimensionsCount(tensor, &n))
            failure = take_status_message(api, st2);
        else {
            // The buffer gets its size from the count asked just before, as GetDimensions fills in
            // n entries.
            io.dims.assign(n, 0);
            if (auto* st3 = api.GetDimensions(tensor, io.dims.data(), n))
                failure = take_status_message(api, st3);
        }
    }
    api.ReleaseTypeInfo(info);
    if (!failure.empty()) return common::err(failure);
    return io;
}

common::Result<SharedModelSession, ModelError> create_session(const ort::Api& api, ort::OrtEnv* env,
                                                              const fs::path& model_file,
                                                              const PictureModelSpec& spec) {
    ort::OrtSessionOptions* options = nullptr;
    if (auto* st = api.CreateSessionOptions(&options))
        return model_fail(take_status_message(api, st));
    // The options are needed only while the session is created, so they are released on success as
    // well as on failure.
    struct ReleaseOptions {
        const ort::Api& api;
        ort::OrtSessionOptions* o;
        ~ReleaseOptions() { api.ReleaseSessionOptions(o); }
    } release_options{api, options};
    // run_model_on_picture accepts only an output in CPU memory, so the CPU is the preferred
    // device.
    if (auto* st = api.SessionOptionsSetEpSelectionPolicy(options, ort::ep_policy_prefer_cpu))
        return model_fail(take_status_message(api, st));
    if (auto* st =
            api.SetIntraOpNumThreads(options, intra_op_threads(unsigned(common::usable_cores()))))
        return model_fail(take_status_message(api, st));

    ort::OrtSession* raw = nullptr;
    if (auto* st = api.CreateSession(env, model_file.c_str(), options, &raw))
        return model_fail(take_status_message(api, st));
    auto session = std::make_shared<ModelSession>();
    session->session = raw;
    // Every failure after the session was created must leave through here. It frees the session
    // and clears the pointer, so the discarded object does not keep a dangling one.
    auto release = [&](std::string msg) {
        api.ReleaseSession(raw);
        session->session = nullptr;
        return model_fail(std::move(msg));
    };

    // This is the runtime's own shared allocator and is not released here.
    ort::OrtAllocator* alloc = nullptr;
    if (auto* st = api.GetAllocatorWithDefaultOptions(&alloc))
        return release(take_status_message(api, st));
    std::size_t in_count = 0, out_count = 0;
    if (auto* st = api.SessionGetInputCount(raw, &in_count))
        return release(take_status_message(api, st));
    if (auto* st = api.SessionGetOutputCount(raw, &out_count))
        return release(take_status_message(api, st));
    for (std::size_t i = 0; i < in_count; ++i) {
        auto io = read_io(api, raw, i, true, alloc);
        if (!io) return release(io.error());
        session->inputs.push_back(std::move(io).value());
    }
    for (std::size_t i = 0; i < out_count; ++i) {
        auto io = read_io(api, raw, i, false, alloc);
        if (!io) return release(io.error());
        session->outputs.push_back(std::move(io).value());
    }
    // front() on an empty list is undefined, so this test must come first. A run feeds one tensor,
    // under the first input's name.
    if (session->inputs.empty()) return release("the model has no input");
    session->input_name = session->inputs.front().name;
    session->spec = spec;
    return session;
}

}  // namespace

// Takes over the status: the text is copied first because it belongs to the status, which is then
// released. Call it once per status, and not with null.
std::string take_status_message(const ort::Api& api, ort::OrtStatus* status) {
    const char* m = api.GetErrorMessage(status);
    std::string text = m ? m : "";
    api.ReleaseStatus(status);
    return text;
}

// Takes no lock, so it is meant for callers that hold an open session; by then the table is filled
// and no longer changes.
const ort::Api& runtime_api() {
    return runtime().api;
}

bool onnx_runtime_ready() {
    Runtime& rt = runtime();
    std::lock_guard g(rt.lock);
    return rt.ready;
}

// Keeps the count between 2 and 8: 1 processor gives 2 threads, 6 give 6, 16 give 8, and an
// unknown number gives 4.
int intra_op_threads(unsigned logical) {
    if (logical == 0) return 4;
    if (logical == 1) return 2;
    return static_cast<int>(logical < 8 ? logical : 8);
}

common::Result<SharedModelSession, ModelError> open_model_session(
    const fs::path& model_file, const std::optional<RuntimeLibrary>& library,
    const PictureModelSpec& spec) {
    SessionCache& cache = session_cache();
    // Held for the whole call, slow opening included. Two callers asking for the same new file
    // therefore get one session, while callers for other files wait too.
    std::lock_guard cache_guard(cache.lock);
    // Normalising is purely textual: a/./m and a/m share an entry, but a symbolic link or a
    // relative spelling of the same file gets its own.
    const std::string key = model_file.lexically_normal().string();
    for (const auto& [path, session] : cache.sessions)
        if (path == key) return session;

    Runtime& rt = runtime();
    ort::OrtEnv* env = nullptr;
    {
        std::lock_guard rt_guard(rt.lock);
        // Without a library the call can still succeed if an earlier one made the runtime ready.
        if (library && !rt.ready) {
            if (!rt.loaded) {
                auto loaded = load_library(*library, rt.api);
                if (!loaded)
                    return common::err(ModelError::unavailable(
                        "the ONNX Runtime library could not be loaded: " + loaded.error()));
                rt.loaded = true;
            }
            ort::OrtEnv* created = nullptr;
            if (auto* st = rt.api.CreateEnv(ort::logging_warning, "suite", &created))
                return common::err(
                    ModelError::unavailable("ONNX Runtime: " + take_status_message(rt.api, st)));
            // The environment is published only once telemetry is off. If that fails it is
            // released and ready stays false, so the next call creates a fresh one from the
            // library already loaded.
            if (auto* st = rt.api.DisableTelemetryEvents(created)) {
                std::string msg = take_status_message(rt.api, st);
                rt.api.ReleaseEnv(created);
                return common::err(ModelError::unavailable("ONNX Runtime: " + msg));
            }
            rt.env = created;
            rt.ready = true;
        }
        if (!rt.ready)
            return common::err(ModelError::unavailable("the ONNX Runtime library is not loaded"));
        // Once ready, the environment is not replaced, so it can be used after the runtime lock is
        // dropped. onnx_runtime_ready then does not have to wait while a model opens.
        env = rt.env;
    }

    auto session = create_session(rt.api, env, model_file, spec);
    if (!session) return session;
    cache.sessions.emplace_back(key, session.value());
    return session;
}

}  // namespace models
