/*
 * Tests for the base model manager and the project manager over the sample model files. Models are
 * held once per base name, and the file's extension picks the loader. Copies are separate clones
 * that the manager still holds. The name hash spreads entries over 223 buckets, and failed loads
 * leave no entry. The renderer also gets its manager from a factory, and surface attributes go
 * onto meshes in a set order. Most tests use the shared fixture, so the texture folder, the model
 * folder and the material file are already known to the renderer.
 */
#include "engine/scene/ModelManager.h"
#include "engine/scene/KOBModel.h"
#include "engine/scene/VarnekModelManager.h"
#include "renderer/RenderAttribute.h"
#include "tests/scene/ModelFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using scenetest::ModelDir;

// A full path into the sample model folder, for requests that do not rely on search paths.
FileName ModelPath(const char* name) {
    return FileName((ModelDir() / name).c_str());
}

using ModelManagerFiles = scenetest::ModelFileTest;

TEST_F(ModelManagerFiles, OneBaseNameGivesOneModelWhateverTheFolderOrExtension) {
    // Both managers must meet the same expectations, so each case runs once per manager.
    for (bool project : {false, true}) {
        SCOPED_TRACE(project ? "VarnekModelManager" : "ModelManager");
        std::unique_ptr<ModelManager> manager =
            project ? std::make_unique<VarnekModelManager>() : std::make_unique<ModelManager>();
        LitModel* byPath = manager->GetModel(ModelPath("box.qob"), false);
        ASSERT_NE(byPath, nullptr);
        EXPECT_EQ(std::string(byPath->GetName().Text()), ModelPath("box.qob").Text());
        // Found through the renderer's search paths, by the bare name.
        EXPECT_EQ(manager->GetModel(FileName("box.qob"), true), byPath);
        // Another extension of the same base name is the same model; nothing is loaded.
        EXPECT_EQ(manager->GetModel(FileName("box.kob"), true), byPath);
        // FindModel only looks up; a different folder and extension still reach box. crate_parts,
        // never requested, is not there.
        EXPECT_EQ(manager->FindModel(FileName("elsewhere\\box.dob")), byPath);
        EXPECT_EQ(manager->FindModel(FileName("crate_parts.qob")), nullptr);
    }
}

TEST_F(ModelManagerFiles, TheExtensionPicksTheLoader) {
    VarnekModelManager manager;
    LitModel* kob = manager.GetModel(ModelPath("pillar.kob"), false);
    ASSERT_NE(kob, nullptr);
    ASSERT_NE(dynamic_cast<KOBModel*>(kob), nullptr);
    EXPECT_EQ(static_cast<KOBModel*>(kob)->GetFaceCount(), 5u);
    // Each entry point here is given a path with the other extension, and the results follow the
    // path's extension. table.dob gives a plain model of five parts, and crate_parts.qob gives
    // four parts.
    LitModel* dob = manager.GetModelQOB(ModelPath("table.dob"), false);
    ASSERT_NE(dob, nullptr);
    EXPECT_EQ(dynamic_cast<KOBModel*>(dob), nullptr);
    EXPECT_EQ(dob->GetPartCount(), 5u);
    LitModel* qob = manager.GetModelDOB(ModelPath("crate_parts.qob"), false);
    ASSERT_NE(qob, nullptr);
    EXPECT_EQ(qob->GetPartCount(), 4u);

    // "Qob" is neither "QOB" nor "qob": the base manager reads it as DOB, the project manager
    // refuses it.
    qvtest::TempDir dir;
    const auto mixed = dir / "box.Qob";
    std::filesystem::copy_file(ModelDir() / "box.qob", mixed);
    ModelManager base;
    base.GetModelQOB(FileName(mixed.c_str()), false);
    // The base manager records the kind it chose, so the mixed-case extension shows up as DOB.
    EXPECT_EQ(base.GetFileKind(), ModelManager::FileKind::Dob);
    qvtest::LogCapture log;
    EXPECT_EQ(manager.GetModel(FileName(mixed.c_str()), false), nullptr);
    // The refusal is logged with the full path, and no entry is made, as the FindModel below
    // shows.
    EXPECT_EQ(scenetest::JoinedLog(log), "VarnekModelManager: Invalid extension: " + mixed.string());
    EXPECT_EQ(manager.FindModel(FileName(mixed.c_str())), nullptr);
}

TEST_F(ModelManagerFiles, CopiesAreClonesIndependentOfTheSharedModel) {
    for (bool project : {false, true}) {
        SCOPED_TRACE(project ? "VarnekModelManager" : "ModelManager");
        std::unique_ptr<ModelManager> manager =
            project ? std::make_unique<VarnekModelManager>() : std::make_unique<ModelManager>();
        // The base manager reads no KOB files.
        const FileName name(project ? "pillar.kob" : "table.dob");
        // The first request for a name gets the loaded model itself.
        LitModel* shared = manager->GetModelCopy(name, true);
        ASSERT_NE(shared, nullptr);
        // The shared model stays the one that GetModel and FindModel return.
        EXPECT_EQ(manager->GetModel(name, true), shared);
        // Only a later request for the same name yields a clone; the manager holds it too.
        LitModel* copy = manager->GetModelCopy(name, true);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, shared);
        EXPECT_EQ(manager->FindModel(name), shared);
        EXPECT_TRUE(manager->Holds(copy));

        ASSERT_EQ(copy->GetPartCount(), shared->GetPartCount());
        // Index 1 needs at least two vertex records. Changes to the copy's vertices and part
        // colours must leave the shared model's values as they were.
        const float x = shared->mVertexRecords[1].mPosition.x;
        const float red = shared->GetPart(0)->mColours[0].r;
        copy->mVertexRecords[1].mPosition.x = x + 100.0f;
        copy->GetPart(0)->mColours[0].r = red * 0.5f;
        EXPECT_EQ(shared->mVertexRecords[1].mPosition.x, x);
        EXPECT_EQ(shared->GetPart(0)->mColours[0].r, red);
        EXPECT_NE(copy->GetPart(0), shared->GetPart(0));
        // The copy records a build count of one.
        EXPECT_EQ(copy->mBuilt, 1);
    }
}

TEST_F(ModelManagerFiles, AModelHandedInTwiceIsHeldOnce) {
    ModelManager manager;
    auto* model = new LitModel();
    model->SetName("handed");
    manager.AddModel(model);
    // The same pointer handed in twice makes one entry, so the manager's destruction deletes it
    // once.
    manager.AddModel(model);
    EXPECT_EQ(manager.Lookup(String("handed")), model);
    // A second model of the same name is a further entry; the first stays what lookups find.
    auto* other = new LitModel();
    other->SetName("handed");
    manager.AddModel(other);
    EXPECT_EQ(manager.Lookup(String("handed")), model);
    EXPECT_TRUE(manager.Holds(other));
    // The manager's destruction deletes each model once (the sanitizers watch).
}

TEST(ModelManager, BucketsComeFromTheLastTwelveCharactersAndStayInTheTable) {
    struct Case {
        const char* name;
        uint32_t bucket;
    };
    // The bucket is the sum of the last twelve characters, taken as signed chars, modulo 223. For
    // "abc", 294 % 223 = 71. For the long names, 924 % 223 = 32. Twelve bytes of 0x80 sum to
    // -1536; C++ % gives -198, and adding 223 gives 25.
    const Case cases[] = {
        {"abc", (97 + 98 + 99) % 223},
        // "456789abcdef": 52 + ... + 57 and 97 + ... + 102.
        {"0123456789abcdef", (327 + 597) % 223},
        {"x/0123456789abcdef", (327 + 597) % 223},
        {"", 0},
        // Bytes above 127 count as negative; the bucket stays within 0..222.
        {"\xFF\xFF", 221},
        {"\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80",
         static_cast<uint32_t>((-1536 % 223 + 223) % 223)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModelManager::NameKey(String(c.name)), c.bucket);
    }

    // Same last twelve characters, same bucket: the full name tells them apart.
    ModelManager manager;
    auto* first = new LitModel();
    first->SetName("x/0123456789abcdef");
    auto* second = new LitModel();
    second->SetName("y/0123456789abcdef");
    manager.AddModel(first);
    manager.AddModel(second);
    // Both names fall in bucket 32, so the lookup must compare full names to tell them apart.
    EXPECT_EQ(manager.Lookup(String("x/0123456789abcdef")), first);
    EXPECT_EQ(manager.Lookup(String("y/0123456789abcdef")), second);
    auto* high = new LitModel();
    // Bytes above 127 give a negative sum, which still maps into the table.
    high->SetName("\xE9t\xE9");
    manager.AddModel(high);
    EXPECT_EQ(manager.Lookup(String("\xE9t\xE9")), high);
}

TEST_F(ModelManagerFiles, AFailedLoadEntersNothing) {
    VarnekModelManager manager;
    qvtest::LogCapture log;
    // bad_material.qob fails to load. FindModel then returns null, showing the failure left no
    // entry.
    EXPECT_EQ(manager.GetModel(ModelPath("bad_material.qob"), false), nullptr);
    EXPECT_EQ(manager.FindModel(ModelPath("bad_material.qob")), nullptr);
    EXPECT_EQ(manager.GetModel(FileName("nowhere.kob"), true), nullptr);
    // A missing file gives null both for the shared model and for a copy.
    EXPECT_EQ(manager.GetModelCopy(FileName("nowhere.kob"), true), nullptr);
}

TEST(ModelManager, TheRendererMakesItsModelManagerThroughTheFactoryItWasHanded) {
    scenetest::RecordingRenderer renderer;
    // The factory is set before Start, and the manager exists once Start has run.
    renderer.SetModelManagerFactory(ModelManager::Factory());
    renderer.Start();
    ASSERT_NE(renderer.GetModelManager(), nullptr);
    renderer.AddSearchPath(String(ModelDir().c_str()));
    LitModel* model = renderer.GetModelQOB(FileName("quad.qob"));
    ASSERT_NE(model, nullptr);
    // quad.dob shares quad.qob's base name, so the DOB request returns the model already loaded.
    EXPECT_EQ(renderer.GetModelDOB(FileName("quad.dob")), model);
    renderer.ReleaseModel(model);

    scenetest::RecordingRenderer without;
    without.Start();
    EXPECT_EQ(without.GetModelManager(), nullptr);
    // A renderer with no factory has no manager, and model requests on it return null.
    EXPECT_EQ(without.GetModelQOB(FileName("quad.qob")), nullptr);
}

TEST(ApplySurfaceAttributes, VertexColoursAlwaysAndTheTexturesMaterialStates) {
    scenetest::ModelRenderer renderer;
    renderer.Start();
    renderer.AddSearchPath(String((qvtest::SampleDataDir() / "data" / "texture").c_str()));
    ASSERT_TRUE(renderer.GetSurfaceManager()->ParseMaterialFile("varnek.cxp"));
    Surface* wall = renderer.GetSurfaceManager()->GetSurface(String("wall01.bmp"), 1);
    ASSERT_NE(wall, nullptr);
    struct Case {
        const char* name;
        bool software;
        Surface* surface;
        std::vector<uint32_t> types;
        uint8_t deferred;
    };
    // The type lists are compared as given, in list order; 13 leads every case, even with no
    // surface.
    const Case cases[] = {
        {"no surface", false, nullptr, {13}, 0},
        // Blending before keying on hardware.
        {"hardware", false, wall, {13, 0, 14, 2, 12}, 1},
        {"software rasteriser", true, wall, {13, 2, 14, 12}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.mSoftware = c.software;
        renderer.mHardware = !c.software;
        // A fresh mesh per case keeps attributes from the previous case out of the comparison.
        ModelMesh mesh;
        ApplySurfaceAttributes(mesh, c.surface, 7);
        EXPECT_EQ(scenetest::AttributeTypes(mesh), c.types);
        EXPECT_EQ(mesh.mDeferred, c.deferred);
        Surface* texture = nullptr;
        uint32_t parameters[3] = {};
        if (c.surface != nullptr) {
            ASSERT_TRUE(mesh.GetTextureAttribute(texture, parameters));
            // The middle parameter is the 7 passed to ApplySurfaceAttributes.
            EXPECT_EQ((std::vector<uint32_t>{parameters[0], parameters[1], parameters[2]}),
                      (std::vector<uint32_t>{4, 7, 1}));
        }
    }
}

} // namespace
