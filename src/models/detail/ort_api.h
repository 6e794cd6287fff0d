/*
 * Describes the runtime's C interface in three matching parts: function pointer types, table
 * indices, and the Api struct that holds the pointers. Control starts at OrtApiBase, whose GetApi
 * returns the raw table for a version; take_entries then fills an Api from it, and calls go
 * through that. Most entries return an OrtStatus pointer, which is null on success and otherwise
 * must be released with ReleaseStatus. Results come back through out parameters.
 */
#pragma once
// Our own declarations of the part of the ONNX Runtime C API this program calls. The library is
// loaded at run time; its API table is an append-only array of function pointers, so every
// entry is reached by its fixed index.
#include <cstddef>
#include <cstdint>

namespace models::ort {

// These types stay incomplete because the program handles them by pointer alone. The compiler
// therefore refuses to create one, copy one or look inside it.
struct OrtEnv;
struct OrtStatus;
struct OrtSessionOptions;
struct OrtSession;
struct OrtMemoryInfo;
struct OrtValue;
struct OrtTypeInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtRunOptions;
struct OrtAllocator;

// The API version requested: the lowest one with every entry below.
inline constexpr std::uint32_t api_version = 22;

// The unnamed enums have int as their fixed type, so their values pass to the plain int parameters
// below, and compare with int results, without a cast.
enum : int { element_float = 1 };
enum : int { onnx_type_tensor = 1 };
enum : int { logging_warning = 2 };
enum : int { allocator_device = 0 };
enum : int { mem_type_default = 0 };
enum : int { device_cpu = 0 };
enum : int { ep_policy_prefer_cpu = 1 };
// These are codes for CreateStatus and GetErrorCode; success has no code here because it is a null
// status.
enum : int { error_invalid_argument = 2, error_no_such_file = 3 };

extern "C" {
// The member order is part of the binary interface: the library supplies this struct, so swapping
// the two pointers would call the wrong function.
struct OrtApiBase {
    // Returns null when the library does not offer the requested version, so the result needs a
    // check before take_entries reads it. The type is a bare pointer because the table is read by
    // index and not through a declared struct.
    const void* (*GetApi)(std::uint32_t version) noexcept;
    const char* (*GetVersionString)() noexcept;
};
using GetApiBaseFn = const OrtApiBase* (*)() noexcept;

using CreateStatusFn = OrtStatus* (*)(int code, const char* msg) noexcept;
using GetErrorCodeFn = int (*)(const OrtStatus*) noexcept;
using GetErrorMessageFn = const char* (*)(const OrtStatus*) noexcept;
using CreateEnvFn = OrtStatus* (*)(int level, const char* log_id, OrtEnv** out) noexcept;
using DisableTelemetryEventsFn = OrtStatus* (*)(const OrtEnv*) noexcept;
using CreateSessionFn = OrtStatus* (*)(const OrtEnv*, const char* path, const OrtSessionOptions*,
                                       OrtSession** out) noexcept;
using RunFn = OrtStatus* (*)(OrtSession*, const OrtRunOptions*, const char* const* input_names,
                             const OrtValue* const* inputs, std::size_t input_count,
                             const char* const* output_names, std::size_t output_count,
                             OrtValue** outputs) noexcept;
using CreateSessionOptionsFn = OrtStatus* (*)(OrtSessionOptions** out) noexcept;
using SetIntraOpNumThreadsFn = OrtStatus* (*)(OrtSessionOptions*, int) noexcept;
using SessionGetCountFn = OrtStatus* (*)(const OrtSession*, std::size_t* out) noexcept;
using SessionGetTypeInfoFn = OrtStatus* (*)(const OrtSession*, std::size_t index,
                                            OrtTypeInfo** out) noexcept;
using SessionGetNameFn = OrtStatus* (*)(const OrtSession*, std::size_t index, OrtAllocator*,
                                        char** out) noexcept;
using CreateTensorWithDataAsOrtValueFn = OrtStatus* (*)(const OrtMemoryInfo*, void* data,
                                                        std::size_t bytes,
                                                        const std::int64_t* shape,
                                                        std::size_t shape_len, int element_type,
                                                        OrtValue** out) noexcept;
using IsTensorFn = OrtStatus* (*)(const OrtValue*, int* out) noexcept;
using GetTensorMutableDataFn = OrtStatus* (*)(OrtValue*, void** out) noexcept;
using CastTypeInfoToTensorInfoFn = OrtStatus* (*)(const OrtTypeInfo*,
                                                  const OrtTensorTypeAndShapeInfo** out) noexcept;
using GetOnnxTypeFromTypeInfoFn = OrtStatus* (*)(const OrtTypeInfo*, int* out) noexcept;
using GetTensorElementTypeFn = OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, int* out) noexcept;
using GetDimensionsCountFn = OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*,
                                            std::size_t* out) noexcept;
using GetDimensionsFn = OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::int64_t* out,
                                       std::size_t len) noexcept;
using GetTensorTypeAndShapeFn = OrtStatus* (*)(const OrtValue*,
                                               OrtTensorTypeAndShapeInfo** out) noexcept;
using GetValueTypeFn = OrtStatus* (*)(const OrtValue*, int* out) noexcept;
using CreateMemoryInfoFn = OrtStatus* (*)(const char* name, int allocator_type, int device_id,
                                          int mem_type, OrtMemoryInfo** out) noexcept;
using AllocatorFreeFn = OrtStatus* (*)(OrtAllocator*, void*) noexcept;
using GetAllocatorWithDefaultOptionsFn = OrtStatus* (*)(OrtAllocator** out) noexcept;
using ReleaseEnvFn = void (*)(OrtEnv*) noexcept;
using ReleaseStatusFn = void (*)(OrtStatus*) noexcept;
using ReleaseMemoryInfoFn = void (*)(OrtMemoryInfo*) noexcept;
using ReleaseSessionFn = void (*)(OrtSession*) noexcept;
using ReleaseValueFn = void (*)(OrtValue*) noexcept;
using ReleaseTypeInfoFn = void (*)(OrtTypeInfo*) noexcept;
using ReleaseTensorTypeAndShapeInfoFn = void (*)(OrtTensorTypeAndShapeInfo*) noexcept;
using ReleaseSessionOptionsFn = void (*)(OrtSessionOptions*) noexcept;
using GetTensorMemoryInfoFn = OrtStatus* (*)(const OrtValue*, const OrtMemoryInfo** out) noexcept;
using MemoryInfoGetDeviceTypeFn = void (*)(const OrtMemoryInfo*, int* out) noexcept;
using SessionOptionsSetEpSelectionPolicyFn = OrtStatus* (*)(OrtSessionOptions*,
                                                            int policy) noexcept;
}

// Indices into the API table.
namespace index {
// Gaps in the numbers, such as 4, 5 and 8, are table entries that have no declaration here. A new
// entry needs its number here, a function type, a member in Api and a line in take_entries. An
// index above 305 also raises the table length that take_entries requires.
inline constexpr std::size_t CreateStatus = 0, GetErrorCode = 1, GetErrorMessage = 2, CreateEnv = 3,
                             DisableTelemetryEvents = 6, CreateSession = 7, Run = 9,
                             CreateSessionOptions = 10, SetIntraOpNumThreads = 24,
                             SessionGetInputCount = 30, SessionGetOutputCount = 31,
                             SessionGetInputTypeInfo = 33, SessionGetOutputTypeInfo = 34,
                             SessionGetInputName = 36, SessionGetOutputName = 37,
                             CreateTensorWithDataAsOrtValue = 49, IsTensor = 50,
                             GetTensorMutableData = 51, CastTypeInfoToTensorInfo = 55,
                             GetOnnxTypeFromTypeInfo = 56, GetTensorElementType = 60,
                             GetDimensionsCount = 61, GetDimensions = 62,
                             GetTensorTypeAndShape = 65, GetValueType = 67, CreateMemoryInfo = 68,
                             AllocatorFree = 76, GetAllocatorWithDefaultOptions = 78,
                             ReleaseEnv = 92, ReleaseStatus = 93, ReleaseMemoryInfo = 94,
                             ReleaseSession = 95, ReleaseValue = 96, ReleaseTypeInfo = 98,
                             ReleaseTensorTypeAndShapeInfo = 99, ReleaseSessionOptions = 100,
                             GetTensorMemoryInfo = 194, MemoryInfoGetDeviceType = 225,
                             SessionOptionsSetEpSelectionPolicy = 305;
}

// The entries we call, taken out of the table once.
struct Api {
    CreateStatusFn CreateStatus;
    GetErrorCodeFn GetErrorCode;
    // The text belongs to the status, so it must be copied before ReleaseStatus.
    GetErrorMessageFn GetErrorMessage;
    CreateEnvFn CreateEnv;
    DisableTelemetryEventsFn DisableTelemetryEvents;
    // The path is a char string, which matches the library's path type on Linux; on Windows that
    // type is wide.
    CreateSessionFn CreateSession;
    // An output slot that is null on entry is filled with a new value, which the caller must
    // release with ReleaseValue.
    RunFn Run;
    CreateSessionOptionsFn CreateSessionOptions;
    // Zero leaves the number of threads to the library.
    SetIntraOpNumThreadsFn SetIntraOpNumThreads;
    SessionGetCountFn SessionGetInputCount;
    SessionGetCountFn SessionGetOutputCount;
    // The type info handed out belongs to the caller and goes back through ReleaseTypeInfo.
    SessionGetTypeInfoFn SessionGetInputTypeInfo;
    SessionGetTypeInfoFn SessionGetOutputTypeInfo;
    // The name is allocated with the allocator passed in, so it must be copied and then freed
    // through AllocatorFree with that same allocator.
    SessionGetNameFn SessionGetInputName;
    SessionGetNameFn SessionGetOutputName;
    // The tensor uses the caller's buffer without copying it, so the buffer must outlive the
    // value. The length is in bytes: a float tensor of shape 1, 3, 2, 2 has 12 elements and needs
    // 48.
    CreateTensorWithDataAsOrtValueFn CreateTensorWithDataAsOrtValue;
    IsTensorFn IsTensor;
    GetTensorMutableDataFn GetTensorMutableData;
    // The result points into the type info and must not be released by itself; it is invalid once
    // the type info is released. For a type that is not a tensor the result is null.
    CastTypeInfoToTensorInfoFn CastTypeInfoToTensorInfo;
    GetOnnxTypeFromTypeInfoFn GetOnnxTypeFromTypeInfo;
    GetTensorElementTypeFn GetTensorElementType;
    GetDimensionsCountFn GetDimensionsCount;
    // The array length comes from GetDimensionsCount. A dimension without a fixed size is reported
    // as -1, so check the values before multiplying them.
    GetDimensionsFn GetDimensions;
    // Unlike the result of CastTypeInfoToTensorInfo, this one is a new object that the caller
    // frees with ReleaseTensorTypeAndShapeInfo.
    GetTensorTypeAndShapeFn GetTensorTypeAndShape;
    GetValueTypeFn GetValueType;
    CreateMemoryInfoFn CreateMemoryInfo;
    AllocatorFreeFn AllocatorFree;
    // The default allocator is shared and owned by the library, so callers do not release it.
    GetAllocatorWithDefaultOptionsFn GetAllocatorWithDefaultOptions;
    ReleaseEnvFn ReleaseEnv;
    ReleaseStatusFn ReleaseStatus;
    ReleaseMemoryInfoFn ReleaseMemoryInfo;
    ReleaseSessionFn ReleaseSession;
    ReleaseValueFn ReleaseValue;
    ReleaseTypeInfoFn ReleaseTypeInfo;
    ReleaseTensorTypeAndShapeInfoFn ReleaseTensorTypeAndShapeInfo;
    ReleaseSessionOptionsFn ReleaseSessionOptions;
    // The memory info is borrowed from the value: do not pass it to ReleaseMemoryInfo, and do not
    // use it after the value is released.
    GetTensorMemoryInfoFn GetTensorMemoryInfo;
    // This entry returns no status, so there is nothing to check or release after the call.
    MemoryInfoGetDeviceTypeFn MemoryInfoGetDeviceType;
    SessionOptionsSetEpSelectionPolicyFn SessionOptionsSetEpSelectionPolicy;
};

// Fills `api` from a table of at least SessionOptionsSetEpSelectionPolicy + 1 entries.
void take_entries(const void* table, Api& api);

}  // namespace models::ort
