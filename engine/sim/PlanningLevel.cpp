#include "engine/sim/PlanningLevel.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelManager.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/BoundedReader.h"
#include "foundation/ByteWriter.h"
#include "foundation/ColorTable.h"
#include "foundation/DataFile.h"
#include "foundation/GameSettings.h"
#include "foundation/LogStream.h"
#include "foundation/TableSlab.h"
#include "foundation/maths/Transform.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

constexpr const char* kNavFloor = "QVC_PMAP_NAV_FLOOR";
constexpr const char* kDimmedNavFloor = "QVC_PMAP_DIMMED_NAV_FLOOR";
constexpr const char* kSelectedNavFloor = "QVC_PMAP_SELECTED_NAV_FLOOR";
constexpr const char* kSelectedDimmedNavFloor = "QVC_PMAP_SELECTED_DIMMED_NAV_FLOOR";
constexpr const char* kWallColour = "QVC_PMAP_WALL_COLOR";
constexpr const char* kWindowColour = "QVC_PMAP_WINDOW_COLOR";
constexpr const char* kUnlockedDoorColour = "QVC_PMAP_UNLOCKED_DOOR_COLOR";
constexpr const char* kLockedDoorColour = "QVC_PMAP_LOCKED_DOOR_COLOR";

constexpr float kDimmed = 0.5f;
// Line meshes grow by whole blocks: a level of many lines must not copy its arrays per line.
constexpr int32_t kLineGrowStep = 256;
// Beside the floor model's bytes, the tables of a wall mesh of a few lines read into the same
// slab (a wall line takes 60 bytes of tables); a longer mesh takes a chunk of its own.
constexpr std::size_t kLineSlabBytes = 512;

ModelManager* gIconModels = nullptr;

Colour Named(const char* name) {
    return ColorTable::Instance().GetColour(String(name));
}

// Unlit, in the vertex colours.
void GiveColourMode(Drawable& drawable) {
    if (gRenderer != nullptr)
        drawable.AddAttribute(
            gRenderer->GetColorModeAttribute(ColourMode::LayerColour, Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
}

// The arrays grow by at least what they hold, so that adding many lines copies them a few times,
// not once per line.
void PrepareLineMesh(MeshObject& mesh) {
    const int32_t step = std::max(kLineGrowStep, mesh.mPositions.Count());
    mesh.mPositions.SetGrowStep(step);
    mesh.mColours.SetGrowStep(step);
    mesh.mTexCoords.SetGrowStep(step);
    mesh.mLineIndices.SetGrowStep(step);
}

void EmptyLineMesh(MeshObject& mesh) {
    mesh.mLineCount = 0;
    mesh.mLineIndices.SetSize(0);
    mesh.SetVertexCount(0);
    mesh.BuildDrawLists();
}

// Lines added since the mesh was last finished are not in its draw lists yet.
bool NeedsFinishing(const MeshObject& mesh) {
    return mesh.mBuilt == 0 || mesh.mDrawPairCount != mesh.mLineCount ||
           mesh.mBatch.mVertexCount != mesh.mVertexCount;
}

// The base name of a path: no directory, no extension.
String BaseName(const char* path) {
    std::string text = path != nullptr ? path : "";
    const std::size_t slash = text.find_last_of("\\/");
    if (slash != std::string::npos)
        text.erase(0, slash + 1);
    const std::size_t dot = text.find_last_of('.');
    if (dot != std::string::npos)
        text.erase(dot);
    return String(text.c_str());
}

// The icon model file that a stored icon name (lower-cased) stands for; the first name that it
// contains decides.
const char* IconModelFor(const std::string& lowerName) {
    if (lowerName.find("stairupicon") != std::string::npos)
        return "stairUpIcon.dob";
    if (lowerName.find("stairdownicon") != std::string::npos)
        return "stairDownIcon.dob";
    if (lowerName.find("ladderupicon") != std::string::npos)
        return "ladderUpIcon.dob";
    return "ladderDownIcon.dob";
}

// How far the reading went since the reader had startLeft bytes left: over memory without asking
// the stream buffer where it stands. A stream of unknown length counts nothing.
uint64_t ReadSince(const BoundedReader& reader, uint64_t startLeft) {
    return startLeft - reader.BytesLeft();
}

bool ReadVector(BoundedReader& reader, Vector3& v) {
    return reader.Read(v.x) && reader.Read(v.y) && reader.Read(v.z);
}

void WriteVector(ByteWriter& writer, const Vector3& v) {
    writer.Write(v.x);
    writer.Write(v.y);
    writer.Write(v.z);
}

// A section of the stated size that began with startLeft bytes left was read whole when the
// reading stayed within it; whatever of it was not read is passed over.
bool SkipToSectionEnd(BoundedReader& reader, uint64_t startLeft, uint64_t size) {
    if (!reader.Ok())
        return reader.Fail();
    const uint64_t used = ReadSince(reader, startLeft);
    if (used > size)
        return reader.Fail();
    return reader.Skip(size - used);
}

// Read straight into the level's mesh, each array sized to what it holds as a fresh mesh's would
// be. The name keeps a buffer of its text's size, as a copy of it would (the file stores the
// buffer's size). A mesh that does not read whole is left without lines or vertices. The draw
// lists are left to the first draw or write, which finish the mesh (NeedsFinishing): a level read
// from the cache may never be drawn.
bool ReadLineMesh(std::istream& in, MeshObject& mesh) {
    mesh.mPositions.SetGrowStep(1);
    mesh.mColours.SetGrowStep(1);
    mesh.mTexCoords.SetGrowStep(1);
    mesh.mLineIndices.SetGrowStep(1);
    if (!mesh.ReadWithoutDrawLists(in)) {
        EmptyLineMesh(mesh);
        PrepareLineMesh(mesh);
        return false;
    }
    // A name without a buffer, or whose buffer is just its text's size, is already as a copy.
    const String& stored = mesh.GetName();
    if (stored.HasBuffer() && stored.Capacity() != stored.Length() + 1) {
        const String name(stored);
        mesh.SetName(static_cast<const char*>(nullptr));
        mesh.SetName(name);
    }
    PrepareLineMesh(mesh);
    return true;
}

} // namespace

PlanningLevel::PlanningLevel() {
    for (MeshObject* mesh : {&mUnlockedDoorLines, &mLockedDoorLines, &mWindowLines, &mWallLines})
        PrepareLineMesh(*mesh);
}

PlanningLevel::~PlanningLevel() {
    mFloorModel.reset();
    mFloor.reset();
    mDimmedFloorModel.reset();
    mDimmedFloor.reset();
    mIcons.clear();
    while (!mModels.IsEmpty())
        mModels.Remove(mModels.Head()->Item());
}

void PlanningLevel::SetIconModelManager(ModelManager* manager) {
    gIconModels = manager;
}

ModelManager* PlanningLevel::GetIconModelManager() {
    return gIconModels;
}

std::unique_ptr<LitModel> PlanningLevel::MakeFloorModel(const String& name,
                                                        const std::vector<Vector3>& vertices,
                                                        const std::vector<uint32_t>& indices,
                                                        const Colour& colour) {
    if (vertices.size() > kMaxLineVertices) {
        Log() << "PlanningLevel: Floor plan " << name << " has " << static_cast<uint64_t>(vertices.size())
              << " vertices, more than 16-bit indices reach\n";
        Log().Emit();
        return nullptr;
    }
    const std::size_t triangles = indices.size() / 3;
    if (triangles > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 3)) {
        Log() << "PlanningLevel: Floor plan " << name << " has too many triangles\n";
        Log().Emit();
        return nullptr;
    }
    for (uint32_t index : indices) {
        if (index >= vertices.size()) {
            Log() << "PlanningLevel: Floor plan " << name << " names vertex " << index << " of "
                  << static_cast<uint64_t>(vertices.size()) << '\n';
            Log().Emit();
            return nullptr;
        }
    }

    auto model = std::make_unique<LitModel>();
    model->SetName(name);
    if (!model->mVertexRecords.SetSize(static_cast<int32_t>(vertices.size())))
        return nullptr;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        model->mVertexRecords[static_cast<int32_t>(i)].mPosition = vertices[i];

    auto part = std::make_unique<ModelMesh>();
    part->mVertexCount = 1;
    part->mPartVertexCount = 1;
    part->mLayerCount = 1;
    part->mColours.SetSize(1);
    part->mColours[0] = colour;
    part->mTexCoords.SetSize(1);
    part->mNormals.SetSize(1);
    part->mNormals[0] = GameSettings::Instance().mUpVector;
    const int32_t corners = static_cast<int32_t>(triangles * 3);
    if (!part->mPlanes.SetSize(static_cast<int32_t>(triangles)) || !part->mModelIndices.SetSize(corners) ||
        !part->mPartIndices.SetSize(corners))
        return nullptr;
    // Every triangle lies in the horizontal plane through the first vertex.
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const float offset = vertices.empty() ? 0.0f : -Vector3::Dot(up, vertices.front());
    for (std::size_t t = 0; t < triangles; ++t) {
        part->mPlanes[static_cast<int32_t>(t)].normal = up;
        part->mPlanes[static_cast<int32_t>(t)].d = offset;
    }
    for (int32_t c = 0; c < corners; ++c)
        part->mModelIndices[c] = static_cast<uint16_t>(indices[static_cast<std::size_t>(c)]);
    part->mTriangleCount = static_cast<uint32_t>(triangles);
    model->AddPart(std::move(part));
    if (gRenderer != nullptr)
        model->AddAttribute(gRenderer->GetTextureAttribute(nullptr, 0, 0, 0));

    model->ComputeBounds();
    model->ComputePartStateChanges();
    model->BuildPartVertexLists();
    return model;
}

void PlanningLevel::BuildFloors(std::unique_ptr<LitModel> floorModel) {
    if (!floorModel)
        return;
    mFloorModel = std::move(floorModel);
    // The actor is made when first asked for (MakeFloor).
    mFloor.reset();
    GiveColourMode(*mFloorModel);

    // The dimmed copy is made when first asked for (MakeDimmedFloor).
    mDimmedFloorModel.reset();
    mDimmedFloor.reset();
    mDimmedColourMode = gRenderer != nullptr;

    for (MeshObject* mesh : {&mWallLines, &mWindowLines, &mLockedDoorLines, &mUnlockedDoorLines})
        GiveColourMode(*mesh);
}

void PlanningLevel::MakeFloor() const {
    if (mFloor || !mFloorModel)
        return;
    if (mFloorModel->mBuilt == 0)
        mFloorModel->BuildPartVertexLists();
    mFloor = std::make_unique<Actor>();
    mFloor->SetModel(mFloorModel.get());
}

Actor* PlanningLevel::GetFloor() const {
    MakeFloor();
    return mFloor.get();
}

void PlanningLevel::MakeDimmedFloor() const {
    if (mDimmedFloor || !mFloorModel)
        return;
    // The floor's colours are all replaced, so a copy taken now is the copy taken when the floor
    // was built. The clone builds its part vertex lists and state changes; colours and names
    // touch neither.
    mDimmedFloorModel = mFloorModel->Clone();
    mDimmedFloorModel->SetName(mFloorModel->GetName() + "DARK");
    if (mDimmedColourMode)
        GiveColourMode(*mDimmedFloorModel);
    mDimmedFloorModel->SetAllColours(Named(mSelected ? kSelectedDimmedNavFloor : kDimmedNavFloor));
    mDimmedFloor = std::make_unique<Actor>();
    mDimmedFloor->SetModel(mDimmedFloorModel.get());
}

Actor* PlanningLevel::GetDimmedFloor() const {
    MakeDimmedFloor();
    return mDimmedFloor.get();
}

LitModel* PlanningLevel::GetDimmedFloorModel() const {
    MakeDimmedFloor();
    return mDimmedFloorModel.get();
}

void PlanningLevel::SetSelected(bool selected) {
    if (selected == mSelected)
        return;
    mSelected = selected;
    // SetAllColours advances the colour counters of the model and of every part.
    if (mFloorModel)
        mFloorModel->SetAllColours(Named(selected ? kSelectedNavFloor : kNavFloor));
    if (mDimmedFloorModel)
        mDimmedFloorModel->SetAllColours(Named(selected ? kSelectedDimmedNavFloor : kDimmedNavFloor));
}

bool PlanningLevel::AddLine(MeshObject& mesh, const char* what, float x1, float z1, float x2, float z2,
                            float height) {
    const uint32_t n = mesh.mVertexCount;
    if (uint64_t{n} + 2 > kMaxLineVertices) {
        Log() << "PlanningLevel: Level " << mLevelNumber << " has no room for another " << what
              << " line: its vertices would pass 16-bit indices\n";
        Log().Emit();
        return false;
    }
    const uint32_t line = mesh.mLineCount;
    if (n + 2 > static_cast<uint32_t>(mesh.mPositions.Capacity()))
        PrepareLineMesh(mesh);
    if (!mesh.mLineIndices.SetSize(static_cast<int32_t>(2 * (line + 1))))
        return false;
    mesh.SetVertexCount(n + 2);
    mesh.SetVertex(n, x1, height, z1);
    mesh.SetVertex(n + 1, x2, height, z2);
    mesh.mLineIndices[static_cast<int32_t>(2 * line)] = static_cast<uint16_t>(n);
    mesh.mLineIndices[static_cast<int32_t>(2 * line + 1)] = static_cast<uint16_t>(n + 1);
    mesh.mLineCount = line + 1;
    mesh.VertexDataChanged();
    return true;
}

bool PlanningLevel::AddWallLine(const Vector3& start, const Vector3& end, float height) {
    return AddLine(mWallLines, "wall", start.x, start.z, end.x, end.z, height);
}

bool PlanningLevel::AddWindowLine(const Vector2& start, const Vector2& end, float height) {
    return AddLine(mWindowLines, "window", start.x, start.y, end.x, end.y, height);
}

bool PlanningLevel::AddDoorLine(const Vector2& start, const Vector2& end, float height, bool locked) {
    return AddLine(locked ? mLockedDoorLines : mUnlockedDoorLines, "door", start.x, start.y, end.x, end.y,
                   height);
}

void PlanningLevel::ClearDoorLines() {
    EmptyLineMesh(mUnlockedDoorLines);
    EmptyLineMesh(mLockedDoorLines);
}

void PlanningLevel::FinishMesh(MeshObject& mesh) {
    mesh.ComputeBounds();
    mesh.BuildDrawLists();
}

void PlanningLevel::FinishLines() {
    for (MeshObject* mesh : {&mWallLines, &mWindowLines, &mLockedDoorLines, &mUnlockedDoorLines})
        FinishMesh(*mesh);
}

bool PlanningLevel::AddIcon(const String& modelFile, const Vector3& position, const Quaternion& rotation,
                            const Vector3& scale) {
    if (gIconModels == nullptr) {
        Log() << "PlanningLevel: No model manager for icon " << modelFile << '\n';
        Log().Emit();
        return false;
    }
    DataFile file;
    file.Find(modelFile);
    LitModel* model = gIconModels->GetModel(file, true);
    if (model == nullptr)
        return false;

    // Icons are drawn unlit.
    auto icon = std::make_unique<Actor>(BaseName(file.Text()));
    icon->mLit = 0;
    icon->SetModel(model);
    Transform& local = icon->GetLocalTransform();
    icon->InvalidateTransform();
    local.SetPosition(position);
    icon->InvalidateTransform();
    local.SetRotation(rotation);
    icon->InvalidateTransform();
    local.SetScale(scale);
    mIcons.push_back(std::move(icon));
    return true;
}

void PlanningLevel::AddModel(Actor* model) {
    if (mModels.FindNode(model) == nullptr)
        mModels.Prepend(model);
}

void PlanningLevel::RemoveModel(Actor* model) {
    mModels.Remove(model);
}

Vector3 PlanningLevel::GetFloorCentre() const {
    if (!mFloorModel)
        return Vector3(0.0f, 0.0f, 0.0f);
    return mFloorModel->mLocalSphere.centre;
}

int32_t PlanningLevel::GetWallLineCount() const {
    return static_cast<int32_t>(mWallLines.mLineCount);
}

void PlanningLevel::GetWallLine(int32_t index, Vector2& start, Vector2& end) const {
    if (index < 0 || static_cast<uint32_t>(index) >= mWallLines.mLineCount ||
        2 * static_cast<int64_t>(index) + 1 >= mWallLines.mLineIndices.Count())
        return;
    const uint16_t a = mWallLines.mLineIndices[2 * index];
    const uint16_t b = mWallLines.mLineIndices[2 * index + 1];
    if (a >= mWallLines.mPositions.Count() || b >= mWallLines.mPositions.Count())
        return;
    start = Vector2(mWallLines.mPositions[a].x, mWallLines.mPositions[a].z);
    end = Vector2(mWallLines.mPositions[b].x, mWallLines.mPositions[b].z);
}

void PlanningLevel::DrawFloor(Camera& camera) {
    MakeFloor();
    if (mFloor)
        mFloor->Draw(camera, static_cast<uint32_t>(-1));
}

void PlanningLevel::DrawDimmedFloor(Camera& camera) {
    MakeDimmedFloor();
    if (mDimmedFloor)
        mDimmedFloor->Draw(camera, static_cast<uint32_t>(-1));
}

void PlanningLevel::DrawLines(Camera& camera, MeshObject& mesh, const Colour& colour) {
    // Lines added after the last FinishLines (the window lines of a floor plan come last) are
    // drawn all the same.
    if (NeedsFinishing(mesh))
        FinishMesh(mesh);
    mesh.SetAllColours(colour);
    mesh.ColoursChanged();
    mesh.Draw(camera);
}

void PlanningLevel::DrawWalls(Camera& camera) {
    DrawLines(camera, mWallLines, Named(kWallColour));
}

void PlanningLevel::DrawDimmedWalls(Camera& camera) {
    DrawLines(camera, mWallLines, Named(kWallColour) * kDimmed);
}

void PlanningLevel::DrawOpenings(Camera& camera) {
    if (mWindowLines.mLineCount > 0)
        DrawLines(camera, mWindowLines, Named(kWindowColour));
    if (mUnlockedDoorLines.mLineCount > 0)
        DrawLines(camera, mUnlockedDoorLines, Named(kUnlockedDoorColour));
    if (mLockedDoorLines.mLineCount > 0)
        DrawLines(camera, mLockedDoorLines, Named(kLockedDoorColour));
}

void PlanningLevel::DrawDimmedOpenings(Camera& camera) {
    if (mWindowLines.mLineCount > 0)
        DrawLines(camera, mWindowLines, Named(kWindowColour) * kDimmed);
    if (mUnlockedDoorLines.mLineCount > 0)
        DrawLines(camera, mUnlockedDoorLines, Named(kUnlockedDoorColour) * kDimmed);
    if (mLockedDoorLines.mLineCount > 0)
        DrawLines(camera, mLockedDoorLines, Named(kLockedDoorColour) * kDimmed);
}

void PlanningLevel::DrawIconsAndModels(Camera& camera) {
    for (const std::unique_ptr<Actor>& icon : mIcons)
        icon->Draw(camera, static_cast<uint32_t>(-1));
    for (PtrList<Actor>::Iterator n = mModels.Head(); n != nullptr; n = n->Next())
        n->Item()->Draw(camera, static_cast<uint32_t>(-1));
}

bool PlanningLevel::Write(std::ostream& out) {
    ByteWriter writer(out);
    writer.Write(mLevelNumber);
    writer.Write(mHeight);
    if (mFloorModel) {
        // The model goes through a buffer so that its size can lead it on any stream.
        std::ostringstream model(std::ios::binary);
        if (!mFloorModel->Write(model))
            return false;
        const std::string bytes = model.str();
        if (bytes.size() > std::numeric_limits<uint32_t>::max())
            return false;
        writer.Write<uint8_t>(1);
        writer.Write(static_cast<uint32_t>(bytes.size()));
        writer.WriteBytes(bytes.data(), bytes.size());
    } else {
        writer.Write<uint8_t>(0);
    }
    // Bounds of lines added after the last FinishLines are stored up to date.
    for (MeshObject* mesh : {&mWallLines, &mWindowLines}) {
        if (NeedsFinishing(*mesh))
            FinishMesh(*mesh);
    }
    if (!writer.Ok() || !mWallLines.Write(out) || !mWindowLines.Write(out))
        return false;

    std::ostringstream section(std::ios::binary);
    ByteWriter icons(section);
    icons.Write(static_cast<uint32_t>(mIcons.size()));
    for (const std::unique_ptr<Actor>& icon : mIcons) {
        WriteString(section, icon->GetName());
        // A copy: reading the world transform's forms fills in the ones it lacks.
        Transform world = icon->GetWorldTransform();
        WriteVector(icons, world.GetPosition());
        Quaternion::Write(section, world.GetRotation());
        WriteVector(icons, world.GetScale());
    }
    const std::string bytes = section.str();
    if (!icons.Ok() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return false;
    writer.Write(static_cast<uint32_t>(bytes.size()));
    writer.WriteBytes(bytes.data(), bytes.size());
    return writer.Ok();
}

bool PlanningLevel::Read(std::istream& in, int32_t gameMode) {
    BoundedReader reader(in);
    float levelNumber = 0.0f;
    float height = 0.0f;
    if (!reader.Read(levelNumber) || !reader.Read(height))
        return false;
    mLevelNumber = levelNumber;
    mHeight = height;

    uint8_t hasFloor = 0;
    if (!reader.Read(hasFloor))
        return false;
    // The floor model's and line meshes' tables are carved from one slab: the stored model's size
    // (checked against the bytes left) bounds what its tables take.
    uint32_t floorSize = 0;
    if (hasFloor == 1 && (!reader.Read(floorSize) || !reader.Fits(floorSize, 1)))
        return reader.Fail();
    TableSlab slab((gameMode == kGameModeWithoutPlanMap ? 0 : floorSize) + kLineSlabBytes);
    std::optional<TableSlab::Use> tables(slab);
    if (hasFloor == 1) {
        if (gameMode == kGameModeWithoutPlanMap) {
            if (!reader.Skip(floorSize))
                return false;
        } else {
            // The size bounds the model; the level goes on where the size says it ends.
            const uint64_t start = reader.BytesLeft();
            auto model = std::make_unique<LitModel>(RenderBatchContainer::WithoutRecords{});
            // The part vertex lists are left to the floor's first use (MakeFloor): a level read
            // from the cache may never be drawn.
            if (!model->ReadWithBoundsLeavingLists(in) || !SkipToSectionEnd(reader, start, floorSize))
                return reader.Fail();
            model->ComputePartStateChanges();
            BuildFloors(std::move(model));
        }
    }

    if (!ReadLineMesh(in, mWallLines) || !ReadLineMesh(in, mWindowLines))
        return reader.Fail();
    // Icon models may be loaded now; they keep tables of their own.
    tables.reset();

    uint32_t sectionSize = 0;
    if (!reader.Read(sectionSize) || !reader.Fits(sectionSize, 1))
        return reader.Fail();
    if (gameMode == kGameModeWithoutPlanMap)
        return reader.Skip(sectionSize);
    return ReadIcons(in, sectionSize);
}

bool PlanningLevel::ReadIcons(std::istream& in, uint32_t sectionSize) {
    BoundedReader reader(in);
    const uint64_t start = reader.BytesLeft();
    uint32_t storedCount = 0;
    if (sectionSize < sizeof(storedCount) || !reader.Read(storedCount))
        return reader.Fail();
    const int32_t iconCount = static_cast<int32_t>(storedCount);
    const uint64_t recordBytes = sectionSize - sizeof(storedCount);
    if (iconCount > 0 && uint64_t(iconCount) > recordBytes / kMinIconRecordBytes)
        return reader.Fail();
    Quaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    for (int32_t i = 0; i < iconCount; ++i) {
        String name;
        Vector3 position;
        Vector3 scale;
        if (ReadString(in, name).fail() || !ReadVector(reader, position) ||
            Quaternion::Read(in, rotation).fail() || !ReadVector(reader, scale))
            return reader.Fail();
        if (ReadSince(reader, start) > sectionSize)
            return reader.Fail();
        name.ToLower();
        AddIcon(String(IconModelFor(name.Text() != nullptr ? name.Text() : "")), position, rotation, scale);
    }
    return SkipToSectionEnd(reader, start, sectionSize);
}
