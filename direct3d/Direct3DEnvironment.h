#pragma once

class Direct3DDevice;
class DirectDrawSurface;
class IDirectDraw4;

// What the surfaces and the surface manager need of the Direct3D renderer's environment: the
// DirectDraw interface, the current device and the back buffer that 2D surfaces are drawn onto.
class Direct3DEnvironment {
public:
    virtual ~Direct3DEnvironment() = default;
    virtual IDirectDraw4* GetDirectDraw() const = 0;
    virtual Direct3DDevice* GetCurrentDevice() const = 0;
    // Null while there is no environment.
    virtual DirectDrawSurface* GetBackBuffer() const = 0;
};
