/*
 * Copies the needed function pointers out of the runtime's untyped table into the typed members of
 * Api. take_entries names the index and the member for each entry, and take does the copy, with
 * the function type deduced from the member. Callers then use Api alone and need no index.
 */
#include "models/detail/ort_api.h"

#include <cstring>

namespace models::ort {

namespace {
// The pointer's bytes are copied with memcpy, which avoids a cast between object and function
// pointers. With 8-byte pointers, index 7 is read from byte offset 56.
template <class Fn>
void take(const void* table, std::size_t i, Fn& out) {
    const void* entry = nullptr;
    std::memcpy(&entry, static_cast<const char*>(table) + i * sizeof(void*), sizeof entry);
    // The copy carries over the whole pointer just when both kinds have the same size, so any
    // other platform fails to compile.
    static_assert(sizeof(Fn) == sizeof(void*));
    std::memcpy(&out, &entry, sizeof out);
}
}  // namespace

// The table must reach index 305, since each entry is read without a length check.
void take_entries(const void* t, Api& a) {
    namespace i = index;
    // Index and member must name the same entry. The compiler cannot check this, as the table is
    // untyped: a mismatched pair would compile and call a function through the wrong signature.
    take(t, i::CreateStatus, a.CreateStatus);
    take(t, i::GetErrorCode, a.GetErrorCode);
    take(t, i::GetErrorMessage, a.GetErrorMessage);
    take(t, i::CreateEnv, a.CreateEnv);
    take(t, i::DisableTelemetryEvents, a.DisableTelemetryEvents);
    take(t, i::CreateSession, a.CreateSession);
    take(t, i::Run, a.Run);
    take(t, i::CreateSessionOptions, a.CreateSessionOptions);
    take(t, i::SetIntraOpNumThreads, a.SetIntraOpNumThreads);
    take(t, i::SessionGetInputCount, a.SessionGetInputCount);
    take(t, i::SessionGetOutputCount, a.SessionGetOutputCount);
    take(t, i::SessionGetInputTypeInfo, a.SessionGetInputTypeInfo);
    take(t, i::SessionGetOutputTypeInfo, a.SessionGetOutputTypeInfo);
    take(t, i::SessionGetInputName, a.SessionGetInputName);
    take(t, i::SessionGetOutputName, a.SessionGetOutputName);
    take(t, i::CreateTensorWithDataAsOrtValue, a.CreateTensorWithDataAsOrtValue);
    take(t, i::IsTensor, a.IsTensor);
    take(t, i::GetTensorMutableData, a.GetTensorMutableData);
    take(t, i::CastTypeInfoToTensorInfo, a.CastTypeInfoToTensorInfo);
    take(t, i::GetOnnxTypeFromTypeInfo, a.GetOnnxTypeFromTypeInfo);
    take(t, i::GetTensorElementType, a.GetTensorElementType);
    take(t, i::GetDimensionsCount, a.GetDimensionsCount);
    take(t, i::GetDimensions, a.GetDimensions);
    take(t, i::GetTensorTypeAndShape, a.GetTensorTypeAndShape);
    take(t, i::GetValueType, a.GetValueType);
    take(t, i::CreateMemoryInfo, a.CreateMemoryInfo);
    take(t, i::AllocatorFree, a.AllocatorFree);
    take(t, i::GetAllocatorWithDefaultOptions, a.GetAllocatorWithDefaultOptions);
    take(t, i::ReleaseEnv, a.ReleaseEnv);
    take(t, i::ReleaseStatus, a.ReleaseStatus);
    take(t, i::ReleaseMemoryInfo, a.ReleaseMemoryInfo);
    take(t, i::ReleaseSession, a.ReleaseSession);
    take(t, i::ReleaseValue, a.ReleaseValue);
    take(t, i::ReleaseTypeInfo, a.ReleaseTypeInfo);
    take(t, i::ReleaseTensorTypeAndShapeInfo, a.ReleaseTensorTypeAndShapeInfo);
    take(t, i::ReleaseSessionOptions, a.ReleaseSessionOptions);
    take(t, i::GetTensorMemoryInfo, a.GetTensorMemoryInfo);
    take(t, i::MemoryInfoGetDeviceType, a.MemoryInfoGetDeviceType);
    take(t, i::SessionOptionsSetEpSelectionPolicy, a.SessionOptionsSetEpSelectionPolicy);
}

}  // namespace models::ort
