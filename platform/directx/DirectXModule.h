#pragma once

// The run-time look-up of the DirectDraw module and its entry points, as a program finds them
// in a loaded library: "DDRAW.DLL" (any case) with "DirectDrawEnumerateExA",
// "DirectDrawEnumerateA" and "DirectDrawCreate". The stand-in's configuration can hide the module
// or the extended enumeration, so that the fallbacks can be exercised.
namespace qvdirectx {

struct Module;

// Null when no such module is available.
Module* LoadLibrary(const char* name);
// Null for an unknown or hidden entry point.
void* GetProcAddress(Module* module, const char* name);
void FreeLibrary(Module* module);

} // namespace qvdirectx
