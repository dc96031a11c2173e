/*
 * Keeps two references per attribute slot: the requested attribute, which Push, Pop and
 * SetRequested change, and the current one, which was last sent to the renderer. Push and Pop both
 * run Exchange. It swaps each list node's attribute with the slot's requested one, so popping the
 * same list swaps the originals back, and every swap marks the slot changed. Apply then copies
 * each changed, differing requested reference into current and hands it to Send, the one place
 * that maps an attribute type to a renderer setter. Reset and Apply send nothing while gRenderer
 * is null.
 */
#include "renderer/RenderStateManager.h"

#include "renderer/RenderAttributeList.h"
#include "renderer/Renderer.h"

RenderStateManager::RenderStateManager() {
    Reset();
}

// Both arrays drop their references here, so the defaults and the last pushed attributes are
// released with the manager.
RenderStateManager::~RenderStateManager() {
    for (AttributeRef& current : mCurrent)
        current.Reset();
    for (AttributeRef& requested : mRequested)
        requested.Reset();
}

void RenderStateManager::Reset() {
    // Requested starts equal to current, so Apply finds nothing to send until a push or
    // SetRequested changes a slot.
    for (uint32_t t = 0; t < RenderAttribute::kTypeCount; ++t) {
        mCurrent[t].Reset(RenderAttribute::Default(t));
        mRequested[t] = mCurrent[t];
    }
    if (gRenderer != nullptr) {
        for (uint32_t t = 0; t < RenderAttribute::kTypeCount; ++t) {
            // The z-buffer default goes straight to the setter with bias enable and bias forced to
            // 0, whatever the default attribute holds; every other slot goes through Send.
            if (t == ZBufferAttribute::kType) {
                const auto& z = static_cast<const ZBufferAttribute&>(*mCurrent[t]);
                gRenderer->SetZBufferState(z.mEnable, z.mCompare, z.mWrite, 0, 0);
            } else {
                Send(*gRenderer, *mCurrent[t]);
            }
        }
    }
    for (uint8_t& changed : mChanged)
        changed = 0;
}

void RenderStateManager::Push(RenderAttributeList& list) {
    Exchange(list, false);
}

void RenderStateManager::Pop(RenderAttributeList& list) {
    Exchange(list, true);
}

void RenderStateManager::Exchange(RenderAttributeList& list, bool popping) {
    // Nodes with no attribute and types at or past kTypeCount are skipped, so such a node keeps
    // what it holds and no slot is marked.
    for (RenderAttributeList::Node* n = list.Head(); n != nullptr; n = n->mNext) {
        if (!n->mAttribute)
            continue;
        const uint32_t t = n->mAttribute->Type();
        if (t >= RenderAttribute::kTypeCount)
            continue;
        // A pinned slot swallows pushes. Example: pinned P is requested and a list pushes A, so
        // the count goes 0 to 1 and nothing swaps; popping it brings the count back to 0. When P's
        // own list is popped at count 0, the swap runs and the attribute P displaced returns.
        if (mRequested[t] && mRequested[t]->KeepOnPush()) {
            if (!popping) {
                ++mPushCounts[t];
                continue;
            }
            if (mPushCounts[t] > 0) {
                --mPushCounts[t];
                continue;
            }
        }
        // After a push the node holds the displaced attribute. Pop relies on that to put it back,
        // so the list must not change between the two.
        n->mAttribute.Swap(mRequested[t]);
        mChanged[t] = 1;
    }
}

void RenderStateManager::Apply() {
    for (uint32_t t : kApplyOrder) {
        // Unchanged slots are skipped even when requested and current differ. Slots whose
        // requested reference already equals current are skipped too, and their changed mark is
        // left as it is.
        if (mChanged[t] == 0 || mRequested[t] == mCurrent[t])
            continue;
        // Current follows requested even when nothing can be sent, so a later Apply does not send
        // it again.
        mCurrent[t] = mRequested[t];
        if (gRenderer != nullptr && mCurrent[t])
            Send(*gRenderer, *mCurrent[t]);
    }
}

void RenderStateManager::Send(Renderer& renderer, const RenderAttribute& attribute) {
    // Unknown types fall to the default case and reach no setter.
    switch (attribute.Type()) {
    case AlphaBlendAttribute::kType: {
        const auto& a = static_cast<const AlphaBlendAttribute&>(attribute);
        renderer.SetAlphaBlendState(a.mBlend, a.mSourceFactor, a.mDestFactor);
        break;
    }
    case AntiAliasAttribute::kType:
        renderer.SetAntiAliasState(static_cast<const AntiAliasAttribute&>(attribute).mValue);
        break;
    case ColorKeyAttribute::kType: {
        const auto& a = static_cast<const ColorKeyAttribute&>(attribute);
        renderer.SetColorKeyState(a.mMode, a.mRed, a.mGreen, a.mBlue);
        break;
    }
    case ExtraTextureAttribute::kType: {
        const auto& a = static_cast<const ExtraTextureAttribute&>(attribute);
        renderer.SetExtraTextureState(a.mTexture, a.mAddressing, a.mFilter);
        break;
    }
    case DitherAttribute::kType:
        renderer.SetDitherState(static_cast<const DitherAttribute&>(attribute).mValue);
        break;
    case FillModeAttribute::kType:
        renderer.SetFillModeState(static_cast<const FillModeAttribute&>(attribute).mValue);
        break;
    case FogAttribute::kType: {
        const auto& a = static_cast<const FogAttribute&>(attribute);
        renderer.SetFog(a.mMode, a.mRed, a.mGreen, a.mBlue, a.mStart, a.mEnd, a.mDensity);
        break;
    }
    case MaterialAttribute::kType:
        renderer.SetMaterial(&static_cast<const MaterialAttribute&>(attribute).mColours);
        break;
    case TextureListAttribute::kType: {
        const auto& a = static_cast<const TextureListAttribute&>(attribute);
        // An empty texture list is sent as a null array; the three per-layer arrays are always
        // passed.
        renderer.SetTextureListState(a.mTextures.Count() > 0 ? &a.mTextures : nullptr, &a.mBlendKinds,
                                     &a.mAddressingModes, &a.mFilterLevels);
        break;
    }
    case TexturePerspectiveAttribute::kType:
        renderer.SetTexturePerspectiveState(
            static_cast<const TexturePerspectiveAttribute&>(attribute).mValue);
        break;
    case ShadeModeAttribute::kType:
        renderer.SetShadeModeState(static_cast<const ShadeModeAttribute&>(attribute).mValue);
        break;
    case VertexLightingAttribute::kType:
        renderer.SetVertexLighting(static_cast<const VertexLightingAttribute&>(attribute).mValue);
        break;
    case TextureAttribute::kType: {
        const auto& a = static_cast<const TextureAttribute&>(attribute);
        renderer.SetTextureState(a.mTexture, a.mBlendKind, a.mAddressing, a.mFilter);
        break;
    }
    case ColorModeAttribute::kType: {
        const auto& a = static_cast<const ColorModeAttribute&>(attribute);
        renderer.SetColorMode(a.mMode, a.mColour, a.mIntensity);
        break;
    }
    case ZBufferAttribute::kType: {
        const auto& a = static_cast<const ZBufferAttribute&>(attribute);
        renderer.SetZBufferState(a.mEnable, a.mCompare, a.mWrite, a.mBiasEnable, a.mBias);
        break;
    }
    default:
        break;
    }
}
