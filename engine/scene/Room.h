#pragma once

#include "foundation/PtrList.h"

#include <memory>

class Actor;
class LitModel;

// A room of a level. So far only what the actors standing in it need: the room's list of them
// (which does not own them) and its geometry model, whose name is the room's number.
class Room {
public:
    Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    // Unlinks the actor list; the actors, which belong to the scene or its owner, forget the room
    // so that none of them later reaches into it.
    virtual ~Room();

    // Appends the actor to the list.
    virtual void AddActor(Actor* actor);
    // Unlinks the first node that holds the actor; nothing when it is not in the list.
    virtual void RemoveActor(Actor* actor);

    PtrList<Actor> mActors;
    std::unique_ptr<LitModel> mGeometry;
};
