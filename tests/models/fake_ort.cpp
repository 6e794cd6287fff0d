// A stand-in for the ONNX Runtime library with just enough of the loading interface to drive
// the runtime state of the session opener: its version, its API table, an environment that
// fails once. LUMARA_FAKE_ORT chooses: "old" (version 1.23.0), "noapi" (no table for our
// version), "envfail-once" (the first environment creation fails).
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct FakeStatus {
    int code;
    const char* message;
};

int g_env_calls = 0;
int g_env;

bool mode_is(const char* m) {
    const char* v = std::getenv("LUMARA_FAKE_ORT");
    return v && std::strcmp(v, m) == 0;
}

const char* get_error_message(const FakeStatus* s) {
    return s->message;
}
void release_status(FakeStatus* s) {
    delete s;
}
FakeStatus* create_env(int, const char*, void** out) {
    ++g_env_calls;
    if (mode_is("envfail-once") && g_env_calls == 1)
        return new FakeStatus{1, "no environment today"};
    *out = &g_env;
    return nullptr;
}
FakeStatus* disable_telemetry(const void*) {
    return nullptr;
}
void release_env(void*) {}
FakeStatus* create_session_options(void** out) {
    *out = nullptr;
    return new FakeStatus{1, "the fake runtime opens no session"};
}
void release_session_options(void*) {}

void* g_table[320];

const void* get_api(std::uint32_t version) {
    if (mode_is("noapi") || version == 0 || version > 30) return nullptr;
    g_table[2] = reinterpret_cast<void*>(&get_error_message);
    g_table[3] = reinterpret_cast<void*>(&create_env);
    g_table[6] = reinterpret_cast<void*>(&disable_telemetry);
    g_table[10] = reinterpret_cast<void*>(&create_session_options);
    g_table[92] = reinterpret_cast<void*>(&release_env);
    g_table[93] = reinterpret_cast<void*>(&release_status);
    g_table[100] = reinterpret_cast<void*>(&release_session_options);
    return g_table;
}
const char* version_string() {
    return mode_is("old") ? "1.23.0" : "1.30.0";
}

struct Base {
    const void* (*get_api)(std::uint32_t);
    const char* (*version)();
} g_base{get_api, version_string};

}  // namespace

extern "C" __attribute__((visibility("default"))) const Base* OrtGetApiBase() {
    return &g_base;
}
