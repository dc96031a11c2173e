#pragma once

// The two size values given to the last Renderer::Reset.
struct ScreenSize {
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};
