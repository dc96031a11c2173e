/*
 * Keeps models in 223 buckets of name entries, each entry owning its model through a raw pointer
 * that the destructor deletes, with mHeld recording every owned pointer. GetModel looks up a
 * file's base name and otherwise loads the file through LoadModel and enters it. GetModelCopy
 * enters clones under the same name. ApplySurfaceAttributes turns a surface's material record into
 * a drawable's render states.
 */
#include "engine/scene/ModelManager.h"

#include "engine/scene/Drawable.h"
#include "engine/scene/LitModel.h"
#include "engine/scene/ModelMesh.h"
#include "foundation/FileName.h"
#include "renderer/MaterialRecord.h"
#include "renderer/Renderer.h"
#include "renderer/Surface.h"

#include <cmath>

namespace {

// Set by SetDecalLiftField; each constructor run after that stores kDecalLift through it, and a
// manager built earlier stores nothing.
float* gDecalLiftField = nullptr;

uint32_t KeyByte(float value) {
    // Maps a 0 to 1 colour channel to a byte, rounding: 0.5 gives 127.5 and so 128, values of 1 or
    // more give 255, and zero, negatives and NaN give 0, since the comparison fails for NaN.
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : static_cast<uint32_t>(std::lround(scaled));
}

} // namespace

ModelManager::ModelManager() : mBuckets(std::make_unique<GrowArray<Entry>[]>(kBucketCount)) {
    for (uint32_t i = 0; i < kBucketCount; ++i)
        mBuckets[i].SetGrowStep(kBucketGrowStep);
    if (gDecalLiftField != nullptr)
        *gDecalLiftField = kDecalLift;
}

void ModelManager::SetDecalLiftField(float* field) {
    gDecalLiftField = field;
}

ModelManager::~ModelManager() {
    for (uint32_t b = 0; b < kBucketCount; ++b) {
        for (Entry& entry : mBuckets[b])
            delete entry.mModel;
    }
}

RendererModelManagerFactory ModelManager::Factory() {
    return [] { return std::make_unique<ModelManager>(); };
}

uint32_t ModelManager::NameKey(const String& name) {
    const char* text = name.Text();
    if (text == nullptr)
        return 0;
    const uint32_t length = name.Length();
    const uint32_t first = length > kKeyLength ? length - kKeyLength : 0;
    int32_t sum = 0;
    for (uint32_t i = first; i < length; ++i)
        sum += static_cast<int8_t>(text[i]);
    const int32_t buckets = static_cast<int32_t>(kBucketCount);
    // C++ % keeps the sign of the sum, so it is shifted back into range: "abc" sums to 294 and
    // lands in bucket 71, while a single byte 0xE9 counts as −23, whose remainder −23 becomes 200.
    return static_cast<uint32_t>((sum % buckets + buckets) % buckets);
}

LitModel* ModelManager::Lookup(const String& name) const {
    // Names are compared whole; with clones entered under one name, the scan returns the first
    // match in the bucket.
    for (const Entry& entry : mBuckets[NameKey(name)]) {
        if (entry.mName == name)
            return entry.mModel;
    }
    return nullptr;
}

LitModel* ModelManager::FindModel(const FileName& name) const {
    return Lookup(name.GetBaseName());
}

void ModelManager::Enter(const String& key, std::unique_ptr<LitModel> model) {
    GrowArray<Entry>& bucket = mBuckets[NameKey(key)];
    // If the bucket cannot grow, nothing is entered and the model is destroyed along with the
    // parameter.
    if (!bucket.SetSize(bucket.Count() + 1))
        return;
    Entry& entry = bucket[bucket.Count() - 1];
    entry.mName = key;
    entry.mModel = model.release();
    mHeld.insert(entry.mModel);
}

LitModel* ModelManager::GetModelQOB(const FileName& name, bool resolve) {
    mFileKind = FileKind::Qob;
    return GetModel(name, resolve);
}

LitModel* ModelManager::GetModelDOB(const FileName& name, bool resolve) {
    mFileKind = FileKind::Dob;
    return GetModel(name, resolve);
}

LitModel* ModelManager::GetModel(const FileName& name, bool resolve) {
    const String key = name.GetBaseName();
    if (LitModel* found = Lookup(key))
        return found;
    // The table key is the base name, but LoadModel names the model after the whole file name.
    std::unique_ptr<LitModel> loaded = LoadModel(name, resolve);
    if (!loaded)
        return nullptr;
    LitModel* model = loaded.get();
    Enter(key, std::move(loaded));
    return model;
}

LitModel* ModelManager::GetModelCopy(const FileName& name, bool resolve) {
    const String key = name.GetBaseName();
    if (LitModel* found = Lookup(key)) {
        std::unique_ptr<LitModel> clone = found->Clone();
        LitModel* copy = clone.get();
        Enter(key, std::move(clone));
        return copy;
    }
    return GetModel(name, resolve);
}

std::unique_ptr<LitModel> ModelManager::LoadModel(const FileName& name, bool resolve) {
    auto model = std::make_unique<LitModel>();
    const String extension = name.GetExtension();
    // Only the exact spellings QOB and qob choose the QOB loader; any other extension, mixed case
    // included, goes to the DOB loader, and mFileKind keeps the choice.
    mFileKind = extension == "QOB" || extension == "qob" ? FileKind::Qob : FileKind::Dob;
    const bool loaded = mFileKind == FileKind::Qob ? mQOBLoader.Load(name, *model, resolve)
                                                   : mDOBLoader.Load(name, *model, resolve);
    if (!loaded)
        return nullptr;
    model->SetName(name);
    return model;
}

void ModelManager::AddModel(LitModel* model) {
    // Held twice, it would be deleted twice.
    if (model == nullptr || Holds(model))
        return;
    Enter(model->GetName(), std::unique_ptr<LitModel>(model));
    if (gRenderer != nullptr)
        gRenderer->AddScrollingModel(*model);
}

void ApplySurfaceAttributes(Drawable& drawable, Surface* surface, uint32_t secondTextureWord) {
    if (gRenderer == nullptr)
        return;
    drawable.AddAttribute(
        gRenderer->GetColorModeAttribute(ColourMode::LayerColour, Colour(0.0f, 0.0f, 0.0f, 1.0f), 1.0f));
    if (surface == nullptr)
        return;
    uint32_t textureState = modelload::kTextureStatePlain;
    if (const MaterialRecord* record = gRenderer->FindMaterial(surface->GetName())) {
        const uint32_t red = KeyByte(record->mColourKey.r);
        const uint32_t green = KeyByte(record->mColourKey.g);
        const uint32_t blue = KeyByte(record->mColourKey.b);
        const bool keyed = (record->mFlags & MaterialRecord::kColourKey) != 0;
        const bool blended = (record->mFlags & MaterialRecord::kAlphaBlend) != 0;
        // In the software rasteriser path a keyed or blended material is drawn colour-keyed, with
        // the record's key when keyed and the fixed key 255, 0, 255 when only blended, plus a
        // less-or-equal depth test.
        if (!gRenderer->IsHardware() && gRenderer->UsesSoftwareRasteriser()) {
            if (keyed || blended) {
                drawable.AddAttribute(keyed
                                          ? gRenderer->GetColorKeyAttribute(StateSwitch::On, red, green, blue)
                                          : gRenderer->GetColorKeyAttribute(StateSwitch::On, 255, 0, 255));
                drawable.AddAttribute(gRenderer->GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
                textureState = modelload::kTextureStateKeyed;
            }
        } else {
            // Otherwise blending and keying are independent: a blended material gets source-alpha
            // blending, the depth test and mDeferred set, and a keyed one also gets its colour
            // key.
            if (blended) {
                drawable.AddAttribute(gRenderer->GetAlphaBlendAttribute(
                    StateSwitch::On, BlendFactor::SourceAlpha, BlendFactor::InvSourceAlpha));
                drawable.AddAttribute(gRenderer->GetZBufferAttribute(1, ZFunction::LessEqual, 0, 0, 0));
                drawable.mDeferred = 1;
                textureState = modelload::kTextureStateKeyed;
            }
            if (keyed) {
                drawable.AddAttribute(gRenderer->GetColorKeyAttribute(StateSwitch::On, red, green, blue));
                textureState = modelload::kTextureStateKeyed;
            }
        }
    }
    // Without a material record the texture is applied in the plain state.
    drawable.AddAttribute(
        gRenderer->GetTextureAttribute(surface, textureState, secondTextureWord, modelload::kFilterPlain));
}
