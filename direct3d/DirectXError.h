#pragma once

#include <cstdint>

#include "platform/directx/DxResult.h"

// The exception of the renderer's set-up steps. The texts are static strings and not owned.
struct RendererError {
    int32_t mLine = 0;
    const char* mContext = nullptr;
    const char* mFile = nullptr;
    // The failed call's result, or 0 when the step's own test failed.
    HRESULT mResult = 0;

    RendererError(int32_t line, const char* context, const char* file, HRESULT result)
        : mLine(line), mContext(context), mFile(file), mResult(result) {}
    RendererError(const RendererError&) = default;
    RendererError& operator=(const RendererError&) = default;
    ~RendererError() {
        mContext = nullptr;
        mFile = nullptr;
    }
};

[[noreturn]] void ThrowRendererError(int32_t line, const char* file, const char* context, HRESULT result);

// Called at every failed DirectX call that does not raise. It writes nothing: nothing may depend
// on it.
void ReportDirectXError(const char* file, int32_t line, const char* context, HRESULT result);

// The DirectX name of a result code: "No error." for 0, "Unrecognized error value." for any code
// it does not know.
const char* GetDirectXErrorName(HRESULT result);
