#include "engine/scene/Room.h"

#include "engine/scene/Actor.h"
#include "engine/scene/LitModel.h"

Room::Room() = default;

Room::~Room() {
    for (auto node = mActors.Head(); node != nullptr; node = node->Next()) {
        if (node->Item()->GetRoom() == this)
            node->Item()->ForgetRoom();
    }
}

void Room::AddActor(Actor* actor) {
    mActors.Append(actor);
}

void Room::RemoveActor(Actor* actor) {
    mActors.Remove(actor);
}
