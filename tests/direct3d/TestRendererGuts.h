#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "direct3d/Direct3DRendererGuts.h"
#include "direct3d/Direct3DSurfaceManager.h"
#include "direct3d/Direct3DTextureManager.h"
#include "direct3d/Direct3DViewport.h"
#include "platform/window/Window.h"

namespace d3dtest {

// The environment with the device slots that the concrete renderer fills left empty, and a
// Direct3D surface manager on it.
class Guts : public Direct3DRendererGuts {
public:
    explicit Guts(qvplatform::Window* window, uint32_t options) {
        mCreationFlags = options;
        AttachWindow(window);
        CreateManagers(window, 640.0f, 480.0f);
        mSurfaceManager = std::make_unique<Direct3DSurfaceManager>(*this);
        gRenderer = this;
    }
    ~Guts() override {
        ReleaseEnvironment(true);
        mTextureManager.reset();
        mSurfaceManager.reset();
        if (gRenderer == this)
            gRenderer = nullptr;
    }

    // The Direct3D texture manager with its loader, on the environment as it stands.
    Direct3DTextureManager& InstallTextureManager() {
        auto manager = std::make_unique<Direct3DTextureManager>();
        manager->mEnvironment = this;
        manager->Init(GetCurrentDevice(), GetDirectDraw());
        mTextureManager = std::move(manager);
        return static_cast<Direct3DTextureManager&>(*mTextureManager);
    }

    bool SetGdiMode(bool) override { return true; }
    bool Create(qvplatform::Window*, float, float) override { return true; }
    bool Reset(float, float) override { return true; }
    bool RestoreDisplayMode() override { return true; }
    bool IsHardware() const override { return false; }
    uint32_t GetWidth() const override { return mRenderWidth; }
    uint32_t GetHeight() const override { return mRenderHeight; }
    bool Clear(const float*) override { return true; }
    bool BeginScene() override { return true; }
    bool Flip() override { return true; }
    bool EndFrame(bool) override { return true; }
    bool EndScene() override { return true; }
    void DrawText(const char*, int32_t, int32_t, const char*) override {}

    // The set-up steps in the order the renderer runs them, with the default viewport made as
    // the renderer makes it.
    void BuildEnvironment() {
        Direct3DDriver* driver = GetCurrentDriver();
        Direct3DDevice* device = GetCurrentDevice();
        ASSERT_NE(driver, nullptr);
        ASSERT_NE(device, nullptr);
        CreateDirectDraw(driver->mGuidPointer);
        CreateDirect3D(device->mGuidPointer);
        CreateBuffers(device->mCurrentMode);
        if ((mCreationFlags & kOptionZBuffer) != 0)
            CreateZBuffer();
        CreateDevice(device->mGuidPointer);
        auto viewport = std::make_unique<Direct3DViewport>();
        ASSERT_EQ(GetDirect3D()->CreateViewport(&viewport->mViewport, nullptr), D3D_OK);
        ASSERT_EQ(device->mDevice->AddViewport(viewport->mViewport), D3D_OK);
        viewport->SetSize(static_cast<int32_t>(mRenderWidth), static_cast<int32_t>(mRenderHeight));
        ASSERT_TRUE(viewport->Update());
        ASSERT_EQ(device->mDevice->SetCurrentViewport(viewport->mViewport), D3D_OK);
        mDefaultViewport = std::move(viewport);
    }
};

// The options the editor's display always sets: a separate back buffer and a z-buffer.
constexpr uint32_t kDisplayOptions =
    Direct3DRendererGuts::kOptionBackBuffer | Direct3DRendererGuts::kOptionZBuffer;

} // namespace d3dtest
