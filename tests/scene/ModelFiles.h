#pragma once

#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "renderer/MaterialColours.h"
#include "renderer/Surface.h"
#include "renderer/SurfaceManager.h"
#include "tests/scene/SceneRecorder.h"
#include "tests/support/ExpectedValues.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The generated model files and what their expected-values files say a loader must find.
namespace scenetest {

inline std::filesystem::path ModelDir() {
    return qvtest::SampleDataDir() / "data" / "models";
}

// The generated files of one extension that have an expected-values file, sorted.
std::vector<std::filesystem::path> ModelFiles(const std::string& extension);

// The log lines, without their line ends, joined with "|", as the expected files give them.
std::string JoinedLog(const qvtest::LogCapture& log);
// The message-dialog texts the renderer showed, joined with "|".
std::string JoinedNotices(const CallLog& log);

// The recording renderer, drawing as hardware or through the software rasteriser.
class ModelRenderer : public RecordingRenderer {
public:
    bool IsHardware() const override { return mHardware; }
    bool UsesSoftwareRasteriser() const override { return mSoftware; }

    bool mHardware = true;
    bool mSoftware = false;
};

// A renderer that finds the sample tree's textures and models and knows its material file.
class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override;

    ModelRenderer mRenderer;
};

// Every value of the expected file: positions, parts with their index triples, planes, normals,
// texture coordinates and colours (bit for bit), materials and textures. Planes within
// planeTolerance (0: exactly). materials: the loader's material blocks, compared whole.
void ExpectModel(const LitModel& model, const qvtest::JsonValue& expected, const MaterialColours* materials,
                 uint32_t materialCount, float planeTolerance = 0.0f);

// Little-endian patches of a generated file's bytes.
inline void PatchU16(std::string& bytes, std::size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
inline void PatchU32(std::string& bytes, std::size_t at, uint32_t value) {
    PatchU16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    PatchU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}
inline std::string ModelBytes(const char* name) {
    return qvtest::ReadFileBytes(ModelDir() / name);
}
// The offset just past the first String of that text (its count, the text and its NUL).
inline std::size_t After(const std::string& bytes, const char* text) {
    const std::string needle(text, std::strlen(text) + 1);
    return bytes.find(needle) + needle.size();
}

// The type ids of a drawable's attributes, in list order.
std::vector<uint32_t> AttributeTypes(const Drawable& drawable);

} // namespace scenetest
