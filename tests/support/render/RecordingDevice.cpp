/*
 * Stands in for the renderer's device parts with recorders that each append one text line per call
 * to a shared log passed to their constructors. RecordingRenderer builds these parts in Reset. Its
 * overrides log each call and then hand it to the base Renderer, so a test reads the order of
 * calls from the log and can use Filter to pick out one part's lines. Format writes all the
 * numbers, whole values as integers. Switches such as mFailEnvironment and mFlipResult let tests
 * drive failure paths.
 */
#include "tests/support/render/RecordingDevice.h"

#include <charconv>
#include <cmath>

#include "foundation/EnumValue.h"
#include "renderer/MeshView.h"
#include "renderer/ScreenSize.h"

namespace recording {

std::string Format(const char* name, std::initializer_list<double> values) {
    std::string text(name);
    for (double v : values) {
        char buffer[64];
        std::to_chars_result r;
        // Whole values below 1e15 print as integers, which stay exact in a long long. Other values
        // print as the shortest text that reads back as the same float. Example: Format("X", {2.0,
        // 0.5}) gives "X 2 0.5".
        if (std::floor(v) == v && std::fabs(v) < 1e15)
            r = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<long long>(v));
        else
            r = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<float>(v));
        text += ' ';
        // r.ptr marks the end of what to_chars wrote; the buffer holds no NUL.
        text.append(buffer, r.ptr);
    }
    return text;
}

CallLog Filter(const CallLog& log, const std::string& prefix) {
    CallLog out;
    for (const std::string& line : log) {
        // Keeps the lines that start with prefix, in their order: "Driver." picks the driver's
        // lines.
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    }
    return out;
}

void Applier::SetAlphaBlend(StateSwitch blend, BlendFactor source, BlendFactor dest) {
    // Enums go through ValueOf, so the log shows their numbers.
    mLog.push_back(Format("Applier.SetAlphaBlend",
                          {double(ValueOf(blend)), double(ValueOf(source)), double(ValueOf(dest))}));
}
void Applier::SetAntiAlias(StateSwitch value) {
    mLog.push_back(Format("Applier.SetAntiAlias", {double(ValueOf(value))}));
}
void Applier::SetColorKey(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) {
    mLog.push_back(
        Format("Applier.SetColorKey", {double(ValueOf(mode)), double(red), double(green), double(blue)}));
}
void Applier::SetDither(StateSwitch value) {
    mLog.push_back(Format("Applier.SetDither", {double(ValueOf(value))}));
}
void Applier::SetFillMode(FillMode value) {
    mLog.push_back(Format("Applier.SetFillMode", {double(ValueOf(value))}));
}
void Applier::SetTexturePerspective(uint32_t value) {
    mLog.push_back(Format("Applier.SetTexturePerspective", {double(value)}));
}
void Applier::SetShadeMode(ShadeMode value) {
    mLog.push_back(Format("Applier.SetShadeMode", {double(ValueOf(value))}));
}
void Applier::SetZBuffer(uint32_t enable, ZFunction compare, uint32_t write, uint32_t biasEnable,
                         uint32_t bias) {
    mLog.push_back(Format("Applier.SetZBuffer", {double(enable), double(ValueOf(compare)), double(write),
                                                 double(biasEnable), double(bias)}));
}

void Fog::Apply(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start, float end,
                float density) {
    mLog.push_back(Format(
        "Fog.Apply", {double(ValueOf(mode)), double(red), double(green), double(blue), start, end, density}));
}

void Driver::ClearStageStates() {
    mLog.push_back("Driver.ClearStageStates");
}
void Driver::FlushTriangles() {
    mLog.push_back("Driver.FlushTriangles");
    // Each flush raises mBatchStamp, so tests can count batches apart from the log.
    ++mBatchStamp;
}
void Driver::FlushLines() {
    mLog.push_back("Driver.FlushLines");
    ++mBatchStamp;
}
void Driver::SetProjection(const DriverProjection& projection) {
    // Projections are not logged. The last one is kept, and mProjections counts them.
    mLastProjection = projection;
    ++mProjections;
}
void Driver::SelectSetup() {
    mLog.push_back("Driver.SelectSetup");
}
void Driver::SelectPassRoutine() {
    mLog.push_back("Driver.SelectPassRoutine");
}
void Driver::DrawTriangle(const RenderTriangle&) {
    mLog.push_back("Driver.DrawTriangle");
}
void Driver::DrawLine(const RenderVertexPair&) {
    mLog.push_back("Driver.DrawLine");
}
void Driver::DrawIndexedTriangles(uint32_t count, const RenderTriangle*) {
    // Batch draws log only their counts, not the primitives.
    mLog.push_back(Format("Driver.DrawIndexedTriangles", {double(count)}));
}
void Driver::DrawTriangleList(uint32_t count, const RenderTriangle*) {
    mLog.push_back(Format("Driver.DrawTriangleList", {double(count)}));
}
void Driver::DrawLineList(uint32_t count, const RenderVertexPair*) {
    mLog.push_back(Format("Driver.DrawLineList", {double(count)}));
}
void Driver::DrawSprites(uint32_t count, const RenderVertex*, const float*) {
    mLog.push_back(Format("Driver.DrawSprites", {double(count)}));
}
void Driver::DrawPass() {
    mLog.push_back("Driver.DrawPass");
}
void Driver::SetBatch(RenderBatchContainer*) {
    mLog.push_back("Driver.SetBatch");
}

void Pipeline::CullFaces(const Vector3& eye) {
    // Logs the eye position that the faces are culled against.
    mLog.push_back(Format("Pipeline.CullFaces", {eye.x, eye.y, eye.z}));
}
void Pipeline::FillModelColours() {
    mLog.push_back("Pipeline.FillModelColours");
}
void Pipeline::FillMeshColours() {
    mLog.push_back("Pipeline.FillMeshColours");
}
void Pipeline::LightModel() {
    // The line carries mFrameStamp as it stands at the call.
    mLog.push_back(Format("Pipeline.LightModel", {double(mFrameStamp)}));
}
void Pipeline::SubmitModel() {
    mLog.push_back("Pipeline.SubmitModel");
}
void Pipeline::SubmitMesh() {
    mLog.push_back("Pipeline.SubmitMesh");
}
void Pipeline::RewindPools() {
    mLog.push_back("Pipeline.RewindPools");
}

void Textures::BuildStageList() {
    // Logs mLayerCount as it stands when the list is built.
    mLog.push_back(Format("Textures.BuildStageList", {double(mLayerCount)}));
}
void Textures::ApplyStages() {
    mLog.push_back("Textures.ApplyStages");
}
bool Textures::LoadSurface(Surface* surface, uint32_t flag) {
    // Logs the surface's file name, or "null" for a missing surface or file name, followed by the
    // flag. Loading succeeds for any non-null surface.
    mLog.push_back(std::string("Textures.LoadSurface ") +
                   (surface != nullptr && surface->GetFile().Text() ? surface->GetFile().Text() : "null") +
                   " " + std::to_string(flag));
    return surface != nullptr;
}

Surface* Surfaces::CreateSurfaceForFile(const String& fileName, uint32_t) {
    // Returns a bare surface with only its file name set. Unlike those from CreateSurface, the
    // caller owns it.
    auto* surface = new FakeSurface;
    surface->SetFile(FileName(fileName));
    return surface;
}

void Surfaces::ReleaseDeviceSurface(Surface& surface) {
    // Only fake surfaces hold device images to release; other surfaces are left alone.
    if (auto* fake = dynamic_cast<FakeSurface*>(&surface))
        fake->ReleaseDeviceImages();
}

Surface* Surfaces::CreateSurface(uint32_t width, uint32_t height) {
    // Kept in mUnnamed, so these live as long as this manager.
    mUnnamed.push_back(std::make_unique<FakeSurface>());
    mUnnamed.back()->mWidth = width;
    mUnnamed.back()->mHeight = height;
    return mUnnamed.back().get();
}

void Dialog::Show(const char* text, MessageIcon icon) {
    // A null text is logged as empty.
    mLog.push_back(std::string("Dialog.Show ") + (text != nullptr ? text : "") + " " +
                   std::to_string(ValueOf(icon)));
}

RecordingRenderer::RecordingRenderer() {
    // Makes this object the global renderer. Its dialog writes into the same log as every other
    // part.
    gRenderer = this;
    SetMessageDialog(std::make_unique<Dialog>(mLog));
}

RecordingRenderer::~RecordingRenderer() = default;

void RecordingRenderer::Start(qvplatform::Window* window) {
    // Builds at the current mWidth and mHeight, then clears the log so a test sees only what
    // follows set-up.
    Create(window, static_cast<float>(mWidth), static_cast<float>(mHeight));
    mLog.clear();
}

bool RecordingRenderer::SetGdiMode(bool on) {
    mLog.push_back(Format("Renderer.SetGdiMode", {double(on)}));
    // Stored as 1 or 0; the call always succeeds.
    mGdiMode = on ? 1 : 0;
    return true;
}

bool RecordingRenderer::Create(qvplatform::Window* window, float width, float height) {
    mLog.push_back(Format("Renderer.Create", {width, height}));
    CreateManagers(window, width, height);
    AttachWindow(window);
    // Set after CreateManagers, so the recording surface manager is the one in place when Reset
    // connects the managers.
    mSurfaceManager = std::make_unique<Surfaces>();
    return Reset(width, height);
}

bool RecordingRenderer::Reset(float width, float height) {
    mLog.push_back(Format("Renderer.Reset", {width, height}));
    // Cleared first, so a failed build leaves it at 0.
    mEnvironmentCreated = 0;
    // When mFailEnvironment is set, Reset builds nothing and returns false, but ConnectManagers
    // still runs.
    const bool built = !mFailEnvironment;
    if (built) {
        mEnvironmentCreated = 1;
        SetClientSize(static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight()));
        // The screen size, pipeline, fog and texture manager are kept across resets when present,
        // so a texture manager set by a test survives. The driver and the applier are made anew on
        // every reset.
        if (!mScreenSize)
            mScreenSize = std::make_unique<ScreenSize>();
        mScreenSize->mWidth = width;
        mScreenSize->mHeight = height;
        if (!mGeometryPipeline)
            mGeometryPipeline = std::make_unique<Pipeline>(mLog);
        mPrimitiveDriver = std::make_unique<Driver>(mLog);
        if (!mFogApplier)
            mFogApplier = std::make_unique<Fog>(mLog);
        mDeviceStateApplier = std::make_unique<Applier>(mLog);
        if (!mTextureManager)
            mTextureManager = std::make_unique<Textures>(mLog);
        // Runs only once the parts are in place.
        SetDefaultRenderStates();
    }
    ConnectManagers(width, height);
    return built;
}

bool RecordingRenderer::Clear(const float* rect) {
    // A given rect logs its four values; without one only the bare name is logged.
    if (rect != nullptr)
        mLog.push_back(Format("Renderer.Clear", {rect[0], rect[1], rect[2], rect[3]}));
    else
        mLog.push_back("Renderer.Clear");
    return true;
}

bool RecordingRenderer::BeginScene() {
    mLog.push_back("Renderer.BeginScene");
    return true;
}

bool RecordingRenderer::Flip() {
    mLog.push_back("Renderer.Flip");
    // Returns whatever the test put in mFlipResult.
    return mFlipResult;
}

bool RecordingRenderer::EndFrame(bool drawFrameRate) {
    mLog.push_back(Format("Renderer.EndFrame", {double(drawFrameRate)}));
    // EndFrame returns true whatever Flip returns.
    if (mShowTextLines != 0)
        DrawTextLines();
    if (mFlipAtEndOfFrame != 0)
        Flip();
    return true;
}

bool RecordingRenderer::EndScene() {
    mLog.push_back("Renderer.EndScene");
    return true;
}

void RecordingRenderer::DrawText(const char* text, int32_t x, int32_t y, const char* fontName) {
    // text and fontName are appended as they are and must not be null.
    mLog.push_back(std::string("Renderer.DrawText ") + text + " " + std::to_string(x) + " " +
                   std::to_string(y) + " " + fontName);
}

void RecordingRenderer::SetAlphaBlendState(StateSwitch blend, BlendFactor sourceFactor,
                                           BlendFactor destFactor) {
    // Each state setter logs before it calls the base, so its line comes before any lines the
    // base's own steps add.
    mLog.push_back(
        Format("Renderer.SetAlphaBlendState",
               {double(ValueOf(blend)), double(ValueOf(sourceFactor)), double(ValueOf(destFactor))}));
    Renderer::SetAlphaBlendState(blend, sourceFactor, destFactor);
}

void RecordingRenderer::SetAntiAliasState(StateSwitch value) {
    mLog.push_back(Format("Renderer.SetAntiAliasState", {double(ValueOf(value))}));
    Renderer::SetAntiAliasState(value);
}

void RecordingRenderer::SetColorKeyState(StateSwitch mode, uint32_t red, uint32_t green, uint32_t blue) {
    mLog.push_back(Format("Renderer.SetColorKeyState",
                          {double(ValueOf(mode)), double(red), double(green), double(blue)}));
    Renderer::SetColorKeyState(mode, red, green, blue);
}

void RecordingRenderer::SetDitherState(StateSwitch value) {
    mLog.push_back(Format("Renderer.SetDitherState", {double(ValueOf(value))}));
    Renderer::SetDitherState(value);
}

void RecordingRenderer::SetFillModeState(FillMode value) {
    mLog.push_back(Format("Renderer.SetFillModeState", {double(ValueOf(value))}));
    Renderer::SetFillModeState(value);
}

void RecordingRenderer::SetTexturePerspectiveState(uint32_t value) {
    mLog.push_back(Format("Renderer.SetTexturePerspectiveState", {double(value)}));
    Renderer::SetTexturePerspectiveState(value);
}

void RecordingRenderer::SetShadeModeState(ShadeMode value) {
    mLog.push_back(Format("Renderer.SetShadeModeState", {double(ValueOf(value))}));
    Renderer::SetShadeModeState(value);
}

void RecordingRenderer::SetZBufferState(uint32_t enable, ZFunction compare, uint32_t write,
                                        uint32_t biasEnable, uint32_t bias) {
    mLog.push_back(Format("Renderer.SetZBufferState", {double(enable), double(ValueOf(compare)),
                                                       double(write), double(biasEnable), double(bias)}));
    Renderer::SetZBufferState(enable, compare, write, biasEnable, bias);
}

void RecordingRenderer::SetFog(FogMode mode, uint32_t red, uint32_t green, uint32_t blue, float start,
                               float end, float density) {
    mLog.push_back(Format("Renderer.SetFog", {double(ValueOf(mode)), double(red), double(green), double(blue),
                                              start, end, density}));
    Renderer::SetFog(mode, red, green, blue, start, end, density);
}

void RecordingRenderer::SetMaterial(const MaterialColours* colours) {
    // colours must not be null. Only the diffuse colour and the power are logged.
    const Colour& d = colours->mDiffuse;
    mLog.push_back(Format("Renderer.SetMaterial", {d.r, d.g, d.b, d.a, double(colours->mPower)}));
    Renderer::SetMaterial(colours);
}

void RecordingRenderer::SetVertexLighting(uint32_t value) {
    mLog.push_back(Format("Renderer.SetVertexLighting", {double(value)}));
    Renderer::SetVertexLighting(value);
}

void RecordingRenderer::SetColorMode(ColourMode mode, const Colour& colour, float intensity) {
    mLog.push_back(Format("Renderer.SetColorMode",
                          {double(ValueOf(mode)), colour.r, colour.g, colour.b, colour.a, intensity}));
    Renderer::SetColorMode(mode, colour, intensity);
}

namespace {

std::string SurfaceName(const Surface* surface) {
    // Names a surface by its file, or "null" when the surface or its file name is missing.
    return surface != nullptr && surface->GetFile().Text() != nullptr ? surface->GetFile().Text() : "null";
}

} // namespace

void RecordingRenderer::SetTextureState(Surface* texture, uint32_t blendKind, uint32_t addressing,
                                        uint32_t filter) {
    // Format with an empty name gives only the numbers, each after a space, ready to follow the
    // name: "Renderer.SetTextureState wall.bmp 1 0 2".
    mLog.push_back("Renderer.SetTextureState " + SurfaceName(texture) +
                   Format("", {double(blendKind), double(addressing), double(filter)}));
    Renderer::SetTextureState(texture, blendKind, addressing, filter);
}

void RecordingRenderer::SetExtraTextureState(Surface* texture, uint32_t addressing, uint32_t filter) {
    mLog.push_back("Renderer.SetExtraTextureState " + SurfaceName(texture) +
                   Format("", {double(addressing), double(filter)}));
    Renderer::SetExtraTextureState(texture, addressing, filter);
}

void RecordingRenderer::SetTextureListState(const GrowArray<Surface*>* textures,
                                            const GrowArray<uint32_t>* blendKinds,
                                            const GrowArray<uint32_t>* addressingModes,
                                            const GrowArray<uint32_t>* filterLevels) {
    mLog.push_back(
        Format("Renderer.SetTextureListState", {textures != nullptr ? double(textures->Count()) : -1.0}));
    Renderer::SetTextureListState(textures, blendKinds, addressingModes, filterLevels);
}

void RecordingRenderer::SetWorldTransform(const Vector3& position, const float rotation[9], float scale) {
    mLog.push_back(
        Format("Renderer.SetWorldTransform",
               {position.x, position.y, position.z, rotation[0], rotation[1], rotation[2], rotation[3],
                rotation[4], rotation[5], rotation[6], rotation[7], rotation[8], scale}));
    // Logs the position, then the nine rotation values in order, then the scale.
    Renderer::SetWorldTransform(position, rotation, scale);
}

void RecordingRenderer::SetWorldMatrix(const float matrix[16]) {
    std::string line = "Renderer.SetWorldMatrix";
    for (int i = 0; i < 16; ++i)
        line += Format("", {matrix[i]});
    mLog.push_back(line);
    Renderer::SetWorldMatrix(matrix);
}

bool RecordingRenderer::DrawModel(const ModelPartView& part, RenderBatchContainer& batch,
                                  const BoundingSphere& sphere, uint32_t lightingInterval) {
    mLog.push_back(Format("Renderer.DrawModel", {double(part.mTriangleCount), double(lightingInterval)}));
    // Logs the triangle count and the lighting interval, then returns the base's result.
    return Renderer::DrawModel(part, batch, sphere, lightingInterval);
}

bool RecordingRenderer::DrawMesh(const LineMeshView& mesh, RenderBatchContainer& batch,
                                 const BoundingSphere& sphere) {
    mLog.push_back(Format("Renderer.DrawMesh", {double(mesh.mLineCount)}));
    // Logs the line count, then returns the base's result.
    return Renderer::DrawMesh(mesh, batch, sphere);
}

void RecordingRenderer::FlushTriangles() {
    mLog.push_back("Renderer.FlushTriangles");
    // Logged before the base flushes, so any driver flush line the base leads to comes after this
    // one.
    Renderer::FlushTriangles();
}

void RecordingRenderer::FlushLines() {
    mLog.push_back("Renderer.FlushLines");
    Renderer::FlushLines();
}

} // namespace recording
