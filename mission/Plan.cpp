/*
 * Reads, edits and copies plans: singly linked lists of plan elements that the plan owns and
 * deletes when they are removed or cleared. Loading runs Load, LoadBody, then LoadElement, which
 * turns a keyword into a kind, reads that kind's arguments and appends the element. Loops, tracks
 * and escorts recurse through LoadNested or LoadBody one level deeper, capped at kMaxNesting.
 * Reads past the end of input throw Parser::ReadException from Next, and an element being built is
 * freed before the exception passes on. Groups (kind PlanElement) are looked through by
 * FindElement, IsEmpty and RemoveFirst; CopyElements wraps its copies in one group, which
 * ExpandTrack uses to turn a track into a loop that runs forward and then back.
 */
#include "mission/Plan.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/RandomGenerator.h"
#include "foundation/String.h"
#include "mission/PlanElements.h"
#include "mission/PlanSceneServices.h"

#include <cstring>
#include <vector>

namespace {

// The next token, which the format requires; valid until the next read.
const char* Next(Parser& parser) {
    // The end of input becomes an exception rather than a null token, so every reader below can
    // assume a token. Callers that allocated before reading must catch, free and rethrow.
    if (!parser.NextToken())
        throw Parser::ReadException();
    return parser.Token();
}

int32_t ReadInt(Parser& parser) {
    return ParseInt(Next(parser));
}

float ReadFloat(Parser& parser) {
    return ParseFloat(Next(parser));
}

// Three floats in x, y, z order, each its own token.
Vector3 ReadVector(Parser& parser) {
    Vector3 v;
    v.x = ReadFloat(parser);
    v.y = ReadFloat(parser);
    v.z = ReadFloat(parser);
    return v;
}

// An exact, case-sensitive match of whole tokens.
bool Is(const char* token, const char* word) {
    return std::strcmp(token, word) == 0;
}

// The kinds the reader accepts, in the order it tries their keywords.
constexpr int32_t kReadKinds[] = {
    PlanKind::MoveTo,
    PlanKind::WaitFor,
    PlanKind::ROE,
    PlanKind::Sleep,
    PlanKind::PlanLoop,
    PlanKind::PlanTrack,
    PlanKind::SearchAndDestroy,
    PlanKind::Snipe,
    PlanKind::Cover,
    PlanKind::Defend,
    PlanKind::GrenadeRoom,
    PlanKind::BreachDoor,
    PlanKind::SetBreachingCharge,
    PlanKind::DetonateBreachingCharge,
    PlanKind::ActivateTeam,
    PlanKind::Wait,
    PlanKind::RadioCheckIn,
    PlanKind::UseRadio,
    PlanKind::Surrender,
    PlanKind::EscortHostage,
    PlanKind::EngageHostagesOn,
    PlanKind::EngageHostagesOff,
    PlanKind::TargetActor,
    PlanKind::ManipulateObject,
    PlanKind::AddZone,
    PlanKind::ClearZones,
    PlanKind::PatrolZones,
    PlanKind::PlayAnimation,
    PlanKind::PlaySound,
    PlanKind::GuardSpot,
    PlanKind::KillSelf,
    PlanKind::ScanForThreats,
};

// The first kind in kReadKinds whose keyword matches wins. Any other word gives -1, which
// LoadElement logs and refuses.
int32_t ReadKind(const char* keyword) {
    for (int32_t kind : kReadKinds)
        if (Is(keyword, PlanElementKeywords[kind]))
            return kind;
    return -1;
}

// depth is the nesting of the plan being read, 0 at the top, and the nested plan would sit at
// depth + 1. With depth equal to kMaxNesting the element is refused and logged.
bool NestedTooDeep(int32_t depth) {
    if (depth + 1 <= Plan::kMaxNesting)
        return false;
    Log() << "PLAN::LoadPlanElement: Plan nested deeper than " << Plan::kMaxNesting << " levels" << '\n';
    Log().Emit();
    return true;
}

// Counts down n over the elements of a plan, groups counted by their contents.
PlanElement* FindCounted(const Plan& plan, int32_t& n) {
    // Group elements are not counted themselves; their contents are counted in place. For [A,
    // Group[B, C], D] with n = 2, A takes n to 1, B takes it to 0, and C is returned. Loops and
    // tracks count as one element each.
    for (PlanElement* e = plan.Head(); e; e = e->mNext) {
        if (e->mKind == PlanKind::PlanElement) {
            // n is passed by reference, so the count left over after a group carries on to the
            // elements that follow it.
            if (PlanElement* found = FindCounted(static_cast<PlanGroup*>(e)->mPlan, n))
                return found;
            continue;
        }
        if (n == 0)
            return e;
        --n;
    }
    return nullptr;
}

} // namespace

// Only these seven kinds carry a position; any other kind gives null, and callers then leave the
// element alone.
Vector3* ElementPosition(PlanElement& element) {
    switch (element.mKind) {
    case PlanKind::MoveTo:
        return &static_cast<MoveTo&>(element).mPosition;
    case PlanKind::Defend:
        return &static_cast<Defend&>(element).mPosition;
    case PlanKind::Snipe:
        return &static_cast<Snipe&>(element).mPosition;
    case PlanKind::Cover:
        return &static_cast<Cover&>(element).mPosition;
    case PlanKind::GrenadeRoom:
        return &static_cast<GrenadeRoom&>(element).mPosition;
    case PlanKind::BreachDoor:
        return &static_cast<BreachDoor&>(element).mPosition;
    case PlanKind::SetBreachingCharge:
        return &static_cast<SetBreachingCharge&>(element).mPosition;
    default:
        return nullptr;
    }
}

// The four kinds that hold a plan of their own; loading and copying recurse through this.
Plan* NestedPlan(PlanElement& element) {
    switch (element.mKind) {
    case PlanKind::PlanElement:
        return &static_cast<PlanGroup&>(element).mPlan;
    case PlanKind::PlanLoop:
        return &static_cast<PlanLoop&>(element).mPlan;
    case PlanKind::PlanTrack:
        return &static_cast<PlanTrack&>(element).mPlan;
    case PlanKind::EscortHostage:
        return &static_cast<EscortHostage&>(element).mPlan;
    default:
        return nullptr;
    }
}

// Reuses the non-const overload; nothing is written through the result.
const Plan* NestedPlan(const PlanElement& element) {
    return NestedPlan(const_cast<PlanElement&>(element));
}

// Deleting the plan deletes every element it still owns.
Plan::~Plan() {
    Clear();
}

// mNext is reset so the element brings no old successors into this list. A null element is
// ignored.
void Plan::Append(PlanElement* element) {
    if (!element)
        return;
    element->mNext = nullptr;
    if (mTail)
        mTail->mNext = element;
    else
        mHead = element;
    mTail = element;
}

void Plan::Prepend(PlanElement* element) {
    if (!element)
        return;
    element->mNext = mHead;
    mHead = element;
    // On an empty plan the new head is also the tail.
    if (!mTail)
        mTail = element;
}

// n counts elements the way FindElement does, and a negative n puts the element first. Returns
// false only when there is no n-th element, leaving the element with the caller. A null element is
// treated as done.
bool Plan::InsertAfter(PlanElement* element, int32_t n) {
    if (!element)
        return true;
    if (n < 0) {
        Prepend(element);
        return true;
    }
    PlanElement* after = FindElement(n);
    if (!after)
        return false;
    element->mNext = after->mNext;
    after->mNext = element;
    if (mTail == after)
        mTail = element;
    return true;
}

void Plan::RemoveFirst() {
    PlanElement* first = mHead;
    if (!first)
        return;
    // A non-empty group at the head gives up its own first element instead. The group itself goes
    // only when that leaves it empty, or when it was already empty.
    if (first->mKind == PlanKind::PlanElement) {
        Plan& nested = static_cast<PlanGroup*>(first)->mPlan;
        if (nested.mHead) {
            nested.RemoveFirst();
            if (nested.mHead)
                return;
        }
    }
    mHead = first->mNext;
    if (!mHead)
        mTail = nullptr;
    delete first;
}

// n is a zero-based position among this plan's own elements and does not look into groups. With n
// = 1 the loop does not run, previous stays on the head, and the second element is removed. An n
// at or past the end removes nothing.
void Plan::RemoveAt(int32_t n) {
    if (n < 1) {
        RemoveFirst();
        return;
    }
    PlanElement* previous = mHead;
    for (int32_t i = 1; previous && i < n; ++i)
        previous = previous->mNext;
    if (!previous || !previous->mNext)
        return;
    PlanElement* element = previous->mNext;
    previous->mNext = element->mNext;
    // Removing the last element makes its predecessor the tail.
    if (mTail == element)
        mTail = previous;
    delete element;
}

void Plan::Clear() {
    // Element by element, so that an element's own nested plan is emptied before it goes.
    while (mHead) {
        PlanElement* first = mHead;
        mHead = first->mNext;
        delete first;
    }
    mTail = nullptr;
}

// Empty means nothing countable, so a plan holding only empty groups counts as empty.
bool Plan::IsEmpty() const {
    return FindElement(0) == nullptr;
}

// A negative n finds nothing; otherwise the count runs through groups as FindCounted does.
PlanElement* Plan::FindElement(int32_t n) const {
    if (n < 0)
        return nullptr;
    return FindCounted(*this, n);
}

// The head element, if it has a position, is moved along with the start point so the two stay
// equal.
void Plan::SetStartPoint(const Vector3& point) {
    mStartPoint = point;
    if (mHead)
        if (Vector3* position = ElementPosition(*mHead))
            *position = point;
}

// With withStartBlock, the start records come first and become a MoveTo ahead of the body. If the
// plan already had a head, that head's position, when it has one, becomes the start point;
// otherwise the drawn point does. Read exceptions pass to the caller.
bool Plan::Load(Parser& parser, bool withStartBlock) {
    if (withStartBlock) {
        Vector3 point;
        int32_t room = 0;
        if (!ReadStartPoints(parser, point, room))
            return false;
        auto* move = new MoveTo;
        move->mPosition = point;
        Append(move);
        const Vector3* first = ElementPosition(*mHead);
        mStartPoint = first ? *first : point;
        mStartRoom = room;
    }
    return LoadBody(parser, 0);
}

// The body must open with BeginPlan, and elements follow until EndPlan. Running out of input
// throws rather than returning false.
bool Plan::LoadBody(Parser& parser, int32_t depth) {
    if (!Is(Next(parser), "BeginPlan"))
        return false;
    for (;;) {
        const char* token = Next(parser);
        if (Is(token, "EndPlan"))
            return true;
        if (!LoadElement(parser, token, *this, depth))
            return false;
    }
}

// Reads a count, then that many records of a position and a room, and picks one at random. A count
// of 0 marks the plan as having no start point and gives the kNoStartCoordinate point with room 0.
// A negative count fails.
bool Plan::ReadStartPoints(Parser& parser, Vector3& point, int32_t& room) {
    const int32_t count = ReadInt(parser);
    if (count < 0)
        return false;
    if (count == 0) {
        mHasStartPoint = false;
        point = Vector3(kNoStartCoordinate, kNoStartCoordinate, kNoStartCoordinate);
        room = 0;
        return true;
    }
    mHasStartPoint = true;
    // Grown record by record: every record needs its tokens, so a large count in a short file
    // ends at the end of input instead of sizing anything.
    std::vector<Vector3> points;
    std::vector<int32_t> rooms;
    for (int32_t i = 0; i < count; ++i) {
        points.push_back(ReadVector(parser));
        rooms.push_back(ReadInt(parser));
    }
    // The draw is from 0 to count - 1, so with 3 records any of the three may become the start.
    // The index is in range because both vectors hold exactly count entries.
    const int32_t chosen = GlobalRandomGenerator().RandomInt(0, count - 1);
    point = points[static_cast<std::size_t>(chosen)];
    room = rooms[static_cast<std::size_t>(chosen)];
    return true;
}

// The position and hidden flag are read first, and the element is freed if either read throws.
bool Plan::ReadMoveTo(Parser& parser) {
    auto* move = new MoveTo;
    try {
        move->mPosition = ReadVector(parser);
        move->mHidden = ReadInt(parser) != 0;
    } catch (...) {
        delete move;
        throw;
    }
    PlanSceneServices* services = CurrentPlanSceneServices();
    // Without installed scene services, the element has no level.
    move->mLevel = services ? services->FindLevelAt(move->mPosition) : nullptr;
    Append(move);
    return true;
}

bool Plan::LoadPlanElement(Parser& parser, const String& keyword, Plan& plan) {
    // Entry point for a keyword already taken from the parser, read at depth 0. A null text is
    // passed as an empty C string, so the lookup never reads a null pointer.
    return LoadElement(parser, keyword.Text() ? keyword.Text() : "", plan, 0);
}

// Like LoadBody but with no BeginPlan and with its own end word; elements go into nested.
bool Plan::LoadNested(Parser& parser, const char* endWord, Plan& nested, int32_t depth) {
    for (;;) {
        const char* token = Next(parser);
        if (Is(token, endWord))
            return true;
        if (!LoadElement(parser, token, nested, depth))
            return false;
    }
}

// The keyword points into the parser's token, so it is turned into a kind before any argument
// is read.
bool Plan::LoadElement(Parser& parser, const char* keyword, Plan& plan, int32_t depth) {
    const int32_t kind = ReadKind(keyword);
    if (kind < 0) {
        Log() << "PLAN::LoadPlanElement: Unknown plan element " << keyword << " found" << '\n';
        Log().Emit();
        return false;
    }
    // Each element is appended as soon as it is built, so a plan that fails later keeps it.
    auto add = [&plan](PlanElement* element) {
        plan.Append(element);
        return true;
    };

    // Most cases read all their arguments before allocating, so a throw leaves nothing to free.
    switch (kind) {
    case PlanKind::MoveTo:
        return plan.ReadMoveTo(parser);
    case PlanKind::WaitFor: {
        const int32_t value = ReadInt(parser);
        auto* e = new WaitFor;
        e->mValue = value;
        return add(e);
    }
    case PlanKind::ROE: {
        const char* word = Next(parser);
        auto* e = new ROE;
        e->mWord = word;
        return add(e);
    }
    case PlanKind::Sleep:
        return add(new Sleep);
    case PlanKind::PlanLoop:
    case PlanKind::PlanTrack: {
        if (NestedTooDeep(depth))
            return false;
        const bool loop = kind == PlanKind::PlanLoop;
        PlanElement* e = loop ? static_cast<PlanElement*>(new PlanLoop) : new PlanTrack;
        // The loop or track is appended before its body is read. A body that fails or throws
        // therefore stays in the plan with whatever was read of it.
        plan.Append(e);
        return LoadNested(parser, loop ? "EndLoop" : "EndTrack", *NestedPlan(*e), depth + 1);
    }
    case PlanKind::SearchAndDestroy: {
        const char* name = Next(parser);
        auto* e = new SearchAndDestroy;
        e->mName = name;
        return add(e);
    }
    case PlanKind::Snipe:
    case PlanKind::Cover: {
        const Vector3 target = ReadVector(parser);
        const Vector3 position = ReadVector(parser);
        const int32_t value = ReadInt(parser);
        // Snipe and Cover share one argument layout: target, then position, then a value.
        if (kind == PlanKind::Snipe) {
            auto* e = new Snipe;
            e->mTarget = target;
            e->mPosition = position;
            e->mValue = value;
            return add(e);
        }
        auto* e = new Cover;
        e->mTarget = target;
        e->mPosition = position;
        e->mValue = value;
        return add(e);
    }
    case PlanKind::Defend: {
        const Vector3 position = ReadVector(parser);
        const int32_t value = ReadInt(parser);
        auto* e = new Defend;
        e->mPosition = position;
        e->mValue = value;
        return add(e);
    }
    case PlanKind::GrenadeRoom: {
        // The word is read into a String first, ahead of the two reads that replace the parser's
        // token.
        String word(Next(parser));
        const int32_t value = ReadInt(parser);
        const Vector3 position = ReadVector(parser);
        auto* e = new GrenadeRoom;
        e->mWord = std::move(word);
        e->mValue = value;
        e->mPosition = position;
        return add(e);
    }
    case PlanKind::BreachDoor: {
        const Vector3 position = ReadVector(parser);
        const int32_t value = ReadInt(parser);
        auto* e = new BreachDoor;
        e->mPosition = position;
        e->mValue = value;
        return add(e);
    }
    case PlanKind::SetBreachingCharge: {
        const Vector3 position = ReadVector(parser);
        auto* e = new SetBreachingCharge;
        e->mPosition = position;
        return add(e);
    }
    case PlanKind::DetonateBreachingCharge:
        return add(new DetonateBreachingCharge);
    case PlanKind::ActivateTeam: {
        const char* name = Next(parser);
        auto* e = new ActivateTeam;
        e->mName = name;
        return add(e);
    }
    case PlanKind::Wait: {
        const float seconds = ReadFloat(parser);
        auto* e = new Wait;
        e->mSeconds = seconds;
        return add(e);
    }
    case PlanKind::RadioCheckIn: {
        // The format is a count, that many delays, then the interval. With count 3 and delays 1.5
        // 2 4, chosen is drawn from 0 to 2 and that delay becomes mCurrentDelay. With count 0,
        // only the interval follows, and mCurrentDelay keeps its initial value.
        const int32_t count = ReadInt(parser);
        // A count of none or less lists no delays: nothing to draw among (and count - 1 of the
        // most negative count overflows).
        const int32_t chosen = count > 0 ? GlobalRandomGenerator().RandomInt(0, count - 1) : 0;
        // Read before anything is sized: the count is only believed as far as the file holds
        // its delays.
        std::vector<float> delays;
        for (int32_t i = 0; i < count; ++i)
            delays.push_back(ReadFloat(parser));
        const float interval = ReadFloat(parser);
        auto* e = new RadioCheckIn;
        if (!delays.empty()) {
            // If SetSize fails, the element is freed and the load fails.
            if (!e->mDelays.SetSize(static_cast<int32_t>(delays.size()))) {
                delete e;
                return false;
            }
            for (std::size_t i = 0; i < delays.size(); ++i)
                e->mDelays[static_cast<int32_t>(i)] = delays[i];
            // chosen is in range because delays holds exactly count entries once the loop has
            // finished.
            e->mCurrentDelay = delays[static_cast<std::size_t>(chosen)];
        }
        e->mInterval = interval;
        return add(e);
    }
    case PlanKind::UseRadio:
        return add(new UseRadio);
    case PlanKind::Surrender:
        return add(new Surrender);
    case PlanKind::EscortHostage: {
        // Unlike loops and tracks, the escort is appended only after its name and whole body have
        // loaded. On failure or a throw it is freed.
        if (NestedTooDeep(depth))
            return false;
        auto* e = new EscortHostage;
        bool loaded = false;
        try {
            e->mName = Next(parser);
            // The escort's body needs its own BeginPlan and EndPlan.
            loaded = e->mPlan.LoadBody(parser, depth + 1);
        } catch (...) {
            delete e;
            throw;
        }
        if (!loaded) {
            delete e;
            return false;
        }
        return add(e);
    }
    case PlanKind::EngageHostagesOn:
        return add(new EngageHostagesOn);
    case PlanKind::EngageHostagesOff:
        return add(new EngageHostagesOff);
    case PlanKind::TargetActor: {
        const char* name = Next(parser);
        auto* e = new TargetActor;
        e->mName = name;
        return add(e);
    }
    case PlanKind::ManipulateObject: {
        const char* name = Next(parser);
        auto* e = new ManipulateObject;
        e->mName = name;
        return add(e);
    }
    case PlanKind::AddZone: {
        const int32_t zone = ReadInt(parser);
        auto* e = new AddZone;
        e->mZone = zone;
        return add(e);
    }
    case PlanKind::ClearZones:
        return add(new ClearZones);
    case PlanKind::PatrolZones:
        return add(new PatrolZones);
    case PlanKind::PlayAnimation: {
        const char* word = Next(parser);
        auto* e = new PlayAnimation;
        // A known animation name is kept as its code; the word is kept only when the lookup gives
        // a negative code.
        e->mCode = FindAnimationCode(word);
        if (e->mCode < 0)
            e->mWord = word;
        return add(e);
    }
    case PlanKind::PlaySound: {
        const char* word = Next(parser);
        auto* e = new PlaySound;
        // Voice cues follow the same rule: the word is kept only when the lookup gives a negative
        // cue.
        e->mCue = FindVoiceCue(word);
        if (e->mCue < 0)
            e->mWord = word;
        return add(e);
    }
    case PlanKind::GuardSpot: {
        auto* e = new GuardSpot;
        try {
            const char* first = Next(parser);
            // Two forms are accepted. One is "plus" followed by seconds and a crouch flag. The
            // other is the seconds alone as the first token, with mCrouch left as constructed.
            if (Is(first, "plus")) {
                e->mSeconds = ReadFloat(parser);
                e->mCrouch = ReadInt(parser) != 0;
            } else {
                e->mSeconds = ParseFloat(first);
            }
        } catch (...) {
            delete e;
            throw;
        }
        return add(e);
    }
    case PlanKind::KillSelf: {
        const String word(Next(parser));
        auto* e = new KillSelf;
        // The stance word is parsed into mType; what an unrecognised word gives is up to
        // ParseStanceType.
        ParseStanceType(word, e->mType);
        return add(e);
    }
    default: // "ScanForThreats": accepted, and nothing to add
        return true;
    }
}

namespace {

// Copy duplicates the element, Skip drops it, and Refuse abandons the whole copy.
enum class CopyRule { Copy, Skip, Refuse };

// Decides by kind number how CopyElements treats an element. Numbers in neither list are refused.
CopyRule RuleFor(int32_t kind) {
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 12:
    case 13:
    case 16:
    case 17:
    case 19:
    case 24:
    case 25:
    case 26:
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 36:
    case 37:
    case 38:
    case 44:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 55:
    case 56:
    case 57:
    case 58:
        return CopyRule::Copy;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 20:
    case 21:
    case 22:
    case 23:
    case 27:
    case 33:
    case 34:
    case 35:
    case 40:
    case 41:
    case 42:
    case 43:
    case 45:
    case 54:
    case 59:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
        return CopyRule::Skip;
    default:
        return CopyRule::Refuse;
    }
}

} // namespace

// Field copies of the element classes without nested plans; the copy constructors of the
// classes are deleted, so each is spelled out.
static PlanElement* CopyElement(const PlanElement& source, bool forward) {
    switch (source.mKind) {
    case PlanKind::PlanElement: {
        auto* e = new PlanGroup;
        // The group's contents are copied through CopyElements in the same direction, so the new
        // group holds one further group with the copies.
        if (!e->mPlan.CopyElements(static_cast<const PlanGroup&>(source).mPlan, forward)) {
            delete e;
            return nullptr;
        }
        return e;
    }
    case PlanKind::PlanLoop:
    case PlanKind::PlanTrack:
    case PlanKind::EscortHostage: {
        PlanElement* e = source.mKind == PlanKind::PlanLoop    ? static_cast<PlanElement*>(new PlanLoop)
                         : source.mKind == PlanKind::PlanTrack ? static_cast<PlanElement*>(new PlanTrack)
                                                               : new EscortHostage;
        if (source.mKind == PlanKind::EscortHostage)
            static_cast<EscortHostage*>(e)->mName = static_cast<const EscortHostage&>(source).mName;
        // Bodies of loops, tracks and escorts are always copied forward, whatever direction the
        // outer copy takes. They too end up wrapped in a group inside the nested plan.
        if (!NestedPlan(*e)->CopyElements(*NestedPlan(source), true)) {
            delete e;
            return nullptr;
        }
        return e;
    }
    case PlanKind::MoveTo: {
        auto* e = new MoveTo;
        const auto& s = static_cast<const MoveTo&>(source);
        e->mPosition = s.mPosition;
        // The level pointer is carried over, not looked up again.
        e->mLevel = s.mLevel;
        e->mHidden = s.mHidden;
        return e;
    }
    case PlanKind::WaitFor: {
        auto* e = new WaitFor;
        e->mValue = static_cast<const WaitFor&>(source).mValue;
        return e;
    }
    case PlanKind::ROE: {
        auto* e = new ROE;
        e->mWord = static_cast<const ROE&>(source).mWord;
        return e;
    }
    case PlanKind::SearchAndDestroy: {
        auto* e = new SearchAndDestroy;
        e->mName = static_cast<const SearchAndDestroy&>(source).mName;
        return e;
    }
    case PlanKind::Defend: {
        auto* e = new Defend;
        const auto& s = static_cast<const Defend&>(source);
        e->mPosition = s.mPosition;
        e->mValue = s.mValue;
        return e;
    }
    case PlanKind::Snipe: {
        auto* e = new Snipe;
        const auto& s = static_cast<const Snipe&>(source);
        e->mTarget = s.mTarget;
        e->mPosition = s.mPosition;
        e->mValue = s.mValue;
        return e;
    }
    case PlanKind::Cover: {
        auto* e = new Cover;
        const auto& s = static_cast<const Cover&>(source);
        e->mTarget = s.mTarget;
        e->mPosition = s.mPosition;
        e->mValue = s.mValue;
        return e;
    }
    case PlanKind::GrenadeRoom: {
        auto* e = new GrenadeRoom;
        const auto& s = static_cast<const GrenadeRoom&>(source);
        e->mWord = s.mWord;
        e->mValue = s.mValue;
        e->mPosition = s.mPosition;
        return e;
    }
    case PlanKind::BreachDoor: {
        auto* e = new BreachDoor;
        const auto& s = static_cast<const BreachDoor&>(source);
        e->mPosition = s.mPosition;
        e->mValue = s.mValue;
        return e;
    }
    case PlanKind::SetBreachingCharge: {
        auto* e = new SetBreachingCharge;
        e->mPosition = static_cast<const SetBreachingCharge&>(source).mPosition;
        return e;
    }
    case PlanKind::ActivateTeam: {
        auto* e = new ActivateTeam;
        e->mName = static_cast<const ActivateTeam&>(source).mName;
        return e;
    }
    case PlanKind::Wait: {
        auto* e = new Wait;
        e->mSeconds = static_cast<const Wait&>(source).mSeconds;
        return e;
    }
    case PlanKind::RadioCheckIn: {
        // The copy keeps its timing but starts with no delays of its own.
        auto* e = new RadioCheckIn;
        const auto& s = static_cast<const RadioCheckIn&>(source);
        e->mInterval = s.mInterval;
        e->mCurrentDelay = s.mCurrentDelay;
        return e;
    }
    case PlanKind::TargetActor: {
        auto* e = new TargetActor;
        e->mName = static_cast<const TargetActor&>(source).mName;
        return e;
    }
    case PlanKind::ManipulateObject: {
        auto* e = new ManipulateObject;
        e->mName = static_cast<const ManipulateObject&>(source).mName;
        return e;
    }
    case PlanKind::AddZone: {
        auto* e = new AddZone;
        e->mZone = static_cast<const AddZone&>(source).mZone;
        return e;
    }
    case PlanKind::PlayAnimation: {
        auto* e = new PlayAnimation;
        const auto& s = static_cast<const PlayAnimation&>(source);
        e->mCode = s.mCode;
        e->mWord = s.mWord;
        return e;
    }
    case PlanKind::PlaySound: {
        auto* e = new PlaySound;
        const auto& s = static_cast<const PlaySound&>(source);
        e->mCue = s.mCue;
        e->mWord = s.mWord;
        return e;
    }
    case PlanKind::GuardSpot: {
        auto* e = new GuardSpot;
        const auto& s = static_cast<const GuardSpot&>(source);
        e->mSeconds = s.mSeconds;
        e->mCrouch = s.mCrouch;
        return e;
    }
    case PlanKind::KillSelf: {
        auto* e = new KillSelf;
        e->mType = static_cast<const KillSelf&>(source).mType;
        return e;
    }
    default:
        // Kinds without data of their own (and the game's kinds the editor never builds).
        return new PlanElement(source.mKind);
    }
}

// Works all or nothing. Copies go into one new group appended to this plan. A refused kind, or a
// nested copy that fails, deletes the group with everything copied so far and leaves this plan as
// it was. Skipped kinds are left out without notice.
bool Plan::CopyElements(const Plan& source, bool forward) {
    auto* group = new PlanGroup;
    for (const PlanElement* e = source.mHead; e; e = e->mNext) {
        const CopyRule rule = RuleFor(e->mKind);
        if (rule == CopyRule::Skip)
            continue;
        PlanElement* copy = rule == CopyRule::Copy ? CopyElement(*e, forward) : nullptr;
        if (!copy) {
            delete group;
            return false;
        }
        // Copying backward prepends each copy, which reverses the order: [A, B, C] becomes
        // Group[C, B, A].
        if (forward)
            group->mPlan.Append(copy);
        else
            group->mPlan.Prepend(copy);
    }
    Append(group);
    return true;
}

// Only a track at the head is expanded. Its body is copied into a new loop twice, forward then
// backward, so Track[A, B, C] becomes Loop[Group[A, B, C], Group[C, B, A]].
void Plan::ExpandTrack() {
    if (!mHead || mHead->mKind != PlanKind::PlanTrack)
        return;
    const Plan& track = static_cast<PlanTrack*>(mHead)->mPlan;
    auto* loop = new PlanLoop;
    loop->mPlan.CopyElements(track, true);
    loop->mPlan.CopyElements(track, false);
    // The copies are made before the track is deleted, because track refers into the element being
    // deleted; the loop then takes the track's place at the head.
    PlanElement* old = mHead;
    mHead = old->mNext;
    if (!mHead)
        mTail = nullptr;
    delete old;
    Prepend(loop);
}
