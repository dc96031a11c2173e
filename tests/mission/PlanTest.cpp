/*
 * Unit tests for reading plan text into Plan elements, editing the element list, and writing plans
 * back out. LoadText and SaveText wrap Parser with Plan::Load and Plan::Save, and results are
 * mostly compared as DumpPlan listings. LogCapture collects log lines so that each case can
 * require none or an exact message. Random choices made during a read are repeated under fixed
 * seeds of GlobalRandomGenerator. Level lookups come from a PlanSceneServices subclass that
 * installs itself only for its own lifetime.
 */
#include "tests/mission/PlanDump.h"

#include "foundation/Parser.h"
#include "foundation/RandomGenerator.h"
#include "mission/Plan.h"
#include "mission/PlanElements.h"
#include "mission/PlanSceneServices.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// With withStartBlock true, a count and that many points with rooms are read before BeginPlan, and
// one of them becomes a leading MoveTo.
bool LoadText(const std::string& text, Plan& plan, bool withStartBlock = false) {
    std::istringstream in(text);
    Parser parser(in);
    return plan.Load(parser, withStartBlock);
}

std::string SaveText(const Plan& plan, bool withStartBlock = false) {
    std::ostringstream out;
    plan.Save(out, withStartBlock);
    return out.str();
}

} // namespace

// ---- Reader -------------------------------------------------------------------------------

TEST(PlanReader, ElementsReadToTheirFields) {
    struct Case {
        const char* text;
        const char* dump;
    };
    // Read rules these cases pin down: ScanForThreats leaves no element; a nonzero hidden flag
    // reads as 1; GuardSpot takes an optional "plus" and an optional crouch flag; a zero or
    // negative check-in count, even -2147483648, gives no delays. A known animation, sound or
    // death word gives its table code with an empty word, an unknown one gives -1 and keeps the
    // word, and non-numeric coordinates read as 0.
    const Case cases[] = {
        {"BeginPlan EndPlan", ""},
        {"BeginPlan ScanForThreats EndPlan", ""},
        {"BeginPlan MoveTo 1 2 3 0 EndPlan", "MoveTo 1 2 3 0\n"},
        {"BeginPlan MoveTo 1 2 3 -4 EndPlan", "MoveTo 1 2 3 1\n"},
        {"BeginPlan WaitFor 7 ROE Recon Sleep EndPlan", "WaitFor 7\nROE [Recon]\nSleep\n"},
        {"BeginPlan GuardSpot 5 EndPlan", "GuardSpot 5 0\n"},
        {"BeginPlan GuardSpot plus 5 1 EndPlan", "GuardSpot 5 1\n"},
        {"BeginPlan RadioCheckIn 3 10 20 30 60 EndPlan", "RadioCheckIn 3 10 20 30 60\n"},
        {"BeginPlan RadioCheckIn 0 60 EndPlan", "RadioCheckIn 0 60\n"},
        {"BeginPlan RadioCheckIn -5 60 EndPlan", "RadioCheckIn 0 60\n"},
        {"BeginPlan RadioCheckIn -2147483648 60 EndPlan", "RadioCheckIn 0 60\n"},
        {"BeginPlan PlayAnimation TerroristHandGesture1 EndPlan", "PlayAnimation 70 []\n"},
        {"BeginPlan PlayAnimation Wave EndPlan", "PlayAnimation -1 [Wave]\n"},
        {"BeginPlan PlaySound ThisIsIt PlaySound RightBehindYou EndPlan",
         "PlaySound 64 []\nPlaySound 0 []\n"},
        {"BeginPlan PlaySound Yodel EndPlan", "PlaySound -1 [Yodel]\n"},
        {"BeginPlan KillSelf BulletToChestBack EndPlan", "KillSelf 5\n"},
        {"BeginPlan Snipe 1 2 3 4 5 6 7 Cover 1 2 3 4 5 6 -1 EndPlan",
         "Snipe 1 2 3 4 5 6 7\nCover 1 2 3 4 5 6 -1\n"},
        {"BeginPlan Defend 1 2 3 9 BreachDoor 4 5 6 8 SetBreachingCharge 7 8 9 EndPlan",
         "Defend 1 2 3 9\nBreachDoor 4 5 6 8\nSetBreachingCharge 7 8 9\n"},
        {"BeginPlan GrenadeRoom Frag 3 1 2 3 EndPlan", "GrenadeRoom [Frag] 3 1 2 3\n"},
        {"BeginPlan Wait 4.5 AddZone 12 EndPlan", "Wait 4.5\nAddZone 12\n"},
        {"BeginPlan EscortHostage \"Dr Ann Marsh\" BeginPlan MoveTo 1 2 3 0 EndPlan Surrender EndPlan",
         "EscortHostage [Dr Ann Marsh]\n  MoveTo 1 2 3 0\nend\nSurrender\n"},
        {"BeginPlan PlanLoop MoveTo 1 1 1 0 PlanTrack Sleep EndTrack EndLoop EndPlan",
         "PlanLoop\n  MoveTo 1 1 1 0\n  PlanTrack\n    Sleep\n  end\nend\n"},
        {"BeginPlan MoveTo x y z 0 EndPlan", "MoveTo 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qvtest::LogCapture log;
        Plan plan;
        ASSERT_TRUE(LoadText(c.text, plan));
        EXPECT_EQ(missiontest::DumpPlan(plan), c.dump);
        // Every case must also read without a single log line.
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(PlanReader, RadioCheckInPicksItsCurrentDelayAmongTheDelays) {
    // Across seeds 1 to 39 the drawn start delay must be one of the three delays and never the
    // interval 60.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        GlobalRandomGenerator().Seed(seed);
        Plan plan;
        ASSERT_TRUE(LoadText("BeginPlan RadioCheckIn 3 10 20 30 60 EndPlan", plan));
        const float current = static_cast<RadioCheckIn*>(plan.Head())->mCurrentDelay;
        EXPECT_TRUE(current == 10.0f || current == 20.0f || current == 30.0f) << current;
    }
}

TEST(PlanReader, UnknownDeathTypeReadsAsZeroWithOneLogLine) {
    qvtest::LogCapture log;
    Plan plan;
    ASSERT_TRUE(LoadText("BeginPlan KillSelf Drowning EndPlan", plan));
    EXPECT_EQ(static_cast<KillSelf*>(plan.Head())->mType, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "STANCETYPE: Unknown string Drowning passed\n");
}

// A refusal returns false but keeps what was read before the bad token. An EscortHostage whose
// name is not followed by BeginPlan, or whose sub-plan fails, is dropped as a whole. A loop that
// meets EndPlan keeps its contents, and keywords are matched case by case, so "moveto" is unknown.
TEST(PlanReader, RefusalsKeepTheElementsReadBefore) {
    struct Case {
        const char* text;
        const char* dump;
        const char* log; // "" for none
    };
    const Case cases[] = {
        {"Begin MoveTo 1 2 3 0 EndPlan", "", ""},
        {"BeginPlan Sleep moveto 1 2 3 0 EndPlan", "Sleep\n",
         "PLAN::LoadPlanElement: Unknown plan element moveto found\n"},
        {"BeginPlan Sleep Panic EndPlan", "Sleep\n",
         "PLAN::LoadPlanElement: Unknown plan element Panic found\n"},
        {"BeginPlan PlanLoop Sleep EndPlan", "PlanLoop\n  Sleep\nend\n",
         "PLAN::LoadPlanElement: Unknown plan element EndPlan found\n"},
        {"BeginPlan PlanTrack EndLoop", "PlanTrack\nend\n",
         "PLAN::LoadPlanElement: Unknown plan element EndLoop found\n"},
        {"BeginPlan Sleep EscortHostage Ann Sleep EndPlan", "Sleep\n", ""},
        {"BeginPlan EscortHostage Ann BeginPlan Oops EndPlan EndPlan", "",
         "PLAN::LoadPlanElement: Unknown plan element Oops found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        qvtest::LogCapture log;
        Plan plan;
        EXPECT_FALSE(LoadText(c.text, plan));
        EXPECT_EQ(missiontest::DumpPlan(plan), c.dump);
        // An empty log string in a case means no line may be logged.
        if (c.log[0]) {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Lines()[0], c.log);
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

// Running out of tokens throws rather than returning false, including inside a nested plan and for
// a check-in count larger than the tokens that follow.
TEST(PlanReader, AMissingRequiredTokenThrows) {
    const char* cases[] = {
        "",
        "BeginPlan",
        "BeginPlan MoveTo 1 2 3",
        "BeginPlan GuardSpot plus 5",
        "BeginPlan GuardSpot",
        "BeginPlan PlanLoop MoveTo 1 2 3 0",
        "BeginPlan RadioCheckIn 2000000000 1 2 3",
        "BeginPlan EscortHostage Ann BeginPlan",
        "3 1 2 3 0 4 5 6 0",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        Plan plan;
        // Only the last case, which begins with '3', is read with a start block; it announces
        // three points but gives two.
        EXPECT_THROW(LoadText(text, plan, text[0] == '3'), Parser::ReadException);
    }
}

// A start count of 0 still puts a MoveTo at 32768 32768 32768 first, with no start point and room
// 0. With two points, each read draws one at random, and the chosen point's room becomes
// mStartRoom.
TEST(PlanReader, StartBlockPutsAMoveToFirst) {
    Plan none;
    ASSERT_TRUE(LoadText("0 BeginPlan Sleep EndPlan", none, true));
    EXPECT_EQ(missiontest::DumpPlan(none), "MoveTo 32768 32768 32768 0\nSleep\n");
    EXPECT_FALSE(none.mHasStartPoint);
    EXPECT_EQ(none.mStartRoom, 0);

    bool seen[2] = {false, false};
    // 59 seeds must between them pick both points; a read that never varied would leave one flag
    // false.
    for (uint32_t seed = 1; seed < 60; ++seed) {
        GlobalRandomGenerator().Seed(seed);
        Plan two;
        ASSERT_TRUE(LoadText("2 1 2 3 7  4 5 6 9 BeginPlan EndPlan", two, true));
        EXPECT_TRUE(two.mHasStartPoint);
        const std::string dump = missiontest::DumpPlan(two);
        if (dump == "MoveTo 1 2 3 0\n") {
            seen[0] = true;
            EXPECT_EQ(two.mStartRoom, 7);
            EXPECT_EQ(two.mStartPoint.x, 1.0f);
        } else {
            ASSERT_EQ(dump, "MoveTo 4 5 6 0\n");
            seen[1] = true;
            EXPECT_EQ(two.mStartRoom, 9);
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "each read chooses anew";

    // A negative count is refused and leaves the plan empty.
    Plan negative;
    EXPECT_FALSE(LoadText("-1 BeginPlan EndPlan", negative, true));
    EXPECT_TRUE(negative.IsEmpty());
}

namespace {

// Installs itself as the scene services on construction and removes itself on destruction, so
// lookups only reach it while a test holds one. The marker's address only serves as a pointer to
// compare against; it is never used as a level here.
class LevelFinder : public PlanSceneServices {
public:
    LevelFinder() { SetPlanSceneServices(this); }
    ~LevelFinder() override { SetPlanSceneServices(nullptr); }
    SimLevel* FindLevelAt(const Vector3& p) override {
        return p.y >= 0.0f ? reinterpret_cast<SimLevel*>(&marker) : nullptr;
    }
    float GetTime() override { return 0.0f; }
    int marker = 0;
};

} // namespace

// The MoveTo at y 2 gets the marker's address as its level; the one at y -2 gets null.
TEST(PlanReader, MoveToTakesTheLevelUnderItsPosition) {
    LevelFinder finder;
    Plan plan;
    ASSERT_TRUE(LoadText("BeginPlan MoveTo 1 2 3 0 MoveTo 1 -2 3 0 EndPlan", plan));
    EXPECT_EQ(static_cast<MoveTo*>(plan.FindElement(0))->mLevel, reinterpret_cast<SimLevel*>(&finder.marker));
    EXPECT_EQ(static_cast<MoveTo*>(plan.FindElement(1))->mLevel, nullptr);
}

TEST(PlanReader, NestingDeeperThanTheLimitFailsWithALogLine) {
    auto nested = [](int depth, const char* open, const char* close) {
        // One token group a line: the token reader cuts lines longer than 1023 characters.
        std::string text = "BeginPlan\n";
        for (int i = 0; i < depth; ++i)
            text += std::string(open) + "\n";
        text += "Sleep\n";
        for (int i = 0; i < depth; ++i)
            text += std::string(close) + "\n";
        return text + "EndPlan";
    };
    {
        Plan plan;
        // The expected size reads as "BeginPlan\n" (10), the outer "PlanLoop\n" (9), 255 inner
        // "\tPlanLoop\n" (10 each), "\tSleep\n" (7), 256 "EndLoop\n" (8 each) and "EndPlan\n" (8).
        EXPECT_TRUE(LoadText(nested(Plan::kMaxNesting, "PlanLoop", "EndLoop"), plan));
        // Only the outer loop's first line goes without a tab.
        EXPECT_EQ(SaveText(plan).size(), 10 + 9 + 255 * 10 + 7 + 256 * 8 + 8u);
    }
    {
        Plan plan;
        // An EscortHostage sub-plan counts against the same limit as loops and tracks.
        EXPECT_TRUE(LoadText(nested(Plan::kMaxNesting, "EscortHostage a BeginPlan", "EndPlan"), plan));
    }
    const char* kinds[][2] = {
        {"PlanLoop", "EndLoop"}, {"PlanTrack", "EndTrack"}, {"EscortHostage a BeginPlan", "EndPlan"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        qvtest::LogCapture log;
        Plan plan;
        // One level past the limit fails for each kind of nesting, with exactly one log line.
        EXPECT_FALSE(LoadText(nested(Plan::kMaxNesting + 1, kind[0], kind[1]), plan));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "PLAN::LoadPlanElement: Plan nested deeper than 256 levels\n");
    }
    // A hostile depth: refused at the limit, long before the stack is at risk.
    qvtest::LogCapture log;
    Plan plan;
    // The result must still be false for a far deeper input.
    EXPECT_FALSE(LoadText(nested(200000, "PlanLoop", "EndLoop"), plan));
}

// ---- List operations ----------------------------------------------------------------------

TEST(Plan, ListOperationsCountGroupsByTheirContents) {
    Plan plan;
    // Indexes below are positions in the list, starting at 0. The list goes [0 1 2], then [0 1 10
    // 2] after inserting after 1, then [-5 0 1 10 2] after inserting at -1 (the front), then [-5 0
    // 1 10] after RemoveAt(4), and finally [0 1 10].
    ASSERT_TRUE(LoadText("BeginPlan WaitFor 0 WaitFor 1 WaitFor 2 EndPlan", plan));
    auto value = [&](int32_t n) {
        PlanElement* e = plan.FindElement(n);
        return e ? static_cast<WaitFor*>(e)->mValue : -99;
    };
    auto* extra = new WaitFor;
    extra->mValue = 10;
    EXPECT_TRUE(plan.InsertAfter(extra, 1));
    EXPECT_EQ(value(2), 10);
    auto* missing = new WaitFor;
    // A failed insert leaves the element with the caller, which deletes it.
    EXPECT_FALSE(plan.InsertAfter(missing, 9));
    delete missing;
    auto* first = new WaitFor;
    first->mValue = -5;
    EXPECT_TRUE(plan.InsertAfter(first, -1));
    EXPECT_EQ(value(0), -5);
    plan.RemoveAt(4);
    EXPECT_EQ(plan.Tail(), plan.FindElement(3));
    EXPECT_EQ(value(3), 10);
    plan.RemoveAt(0);
    EXPECT_EQ(value(0), 0);

    Plan copied;
    // The copy becomes one PlanElement group at the head, holding the elements in reverse, [10 1
    // 0]. FindElement counts through the group's contents, so index 3 is past the end. Each
    // RemoveFirst takes one element out of the group, and the plan is empty only after the third.
    ASSERT_TRUE(copied.CopyElements(plan, false));
    EXPECT_EQ(copied.Head()->mKind, PlanKind::PlanElement);
    EXPECT_EQ(static_cast<WaitFor*>(copied.FindElement(0))->mValue, 10) << "reversed";
    EXPECT_EQ(static_cast<WaitFor*>(copied.FindElement(2))->mValue, 0);
    EXPECT_EQ(copied.FindElement(3), nullptr);
    copied.RemoveFirst();
    EXPECT_EQ(static_cast<WaitFor*>(copied.FindElement(0))->mValue, 1)
        << "the group stays while it holds elements";
    copied.RemoveFirst();
    copied.RemoveFirst();
    EXPECT_TRUE(copied.IsEmpty());
}

TEST(Plan, CopyRefusesSleepAndExpandTrackWalksThereAndBack) {
    Plan withSleep;
    ASSERT_TRUE(LoadText("BeginPlan WaitFor 1 Sleep EndPlan", withSleep));
    Plan target;
    // A copy with true is refused when the source holds a Sleep, and the target stays empty.
    EXPECT_FALSE(target.CopyElements(withSleep, true));
    EXPECT_EQ(target.Head(), nullptr);

    Plan track;
    ASSERT_TRUE(LoadText("BeginPlan PlanTrack WaitFor 1 WaitFor 2 EndTrack WaitFor 9 EndPlan", track));
    // The track becomes a loop of two groups, one walking the elements forward and one back; the
    // WaitFor after the track is left in place.
    track.ExpandTrack();
    ASSERT_EQ(track.Head()->mKind, PlanKind::PlanLoop);
    EXPECT_EQ(missiontest::DumpPlan(track),
              "PlanLoop\n  PlanElement\n    WaitFor 1\n    WaitFor 2\n  end\n"
              "  PlanElement\n    WaitFor 2\n    WaitFor 1\n  end\nend\nWaitFor 9\n");
}

// ---- Writer -------------------------------------------------------------------------------

TEST(PlanWriter, StartBlockWritesOnePointWithRoomZero) {
    Plan empty;
    // A plan with no elements still writes its BeginPlan and EndPlan lines.
    EXPECT_EQ(SaveText(empty), "BeginPlan\nEndPlan\n");
    Plan plan;
    plan.mStartRoom = 5;
    plan.SetStartPoint(Vector3(1.0f, 2.0f, 3.0f));
    // The start block writes a count of 1 and the single start point with room 0, even though
    // mStartRoom is 5.
    EXPECT_EQ(SaveText(plan, true), "1\n1 2 3 0\nBeginPlan\nEndPlan\n");
}

TEST(PlanWriter, WordFormsNeverReachOutsideTheirTables) {
    struct Case {
        PlanElement* element;
        const char* line;
    };
    auto animation = [](int32_t code, const char* word) {
        auto* e = new PlayAnimation;
        e->mCode = code;
        e->mWord = word;
        return e;
    };
    auto sound = [](int32_t cue, const char* word) {
        auto* e = new PlaySound;
        e->mCue = cue;
        e->mWord = word;
        return e;
    };
    auto death = [](int32_t type) {
        auto* e = new KillSelf;
        e->mType = type;
        return e;
    };
    // A non-empty word wins over the code, as with 75 and "Nod Twice". A code inside its table
    // with an empty word writes the table word, while one past the table (87, 65) or negative
    // writes "". A word is quoted when it holds a space or starts with "//". Death types 12 and -1
    // both write BulletToHeadFront.
    const Case cases[] = {
        {animation(86, ""), "PlayAnimation TerroristHandGesture4\n"},
        {animation(87, ""), "PlayAnimation \"\"\n"},
        {animation(-1, ""), "PlayAnimation \"\"\n"},
        {animation(75, "Nod Twice"), "PlayAnimation \"Nod Twice\"\n"},
        {animation(-1, "Wave"), "PlayAnimation Wave\n"},
        {sound(64, ""), "PlaySound ThisIsIt\n"},
        {sound(65, ""), "PlaySound \"\"\n"},
        {sound(-1, ""), "PlaySound \"\"\n"},
        {sound(-1, "Yodel"), "PlaySound Yodel\n"},
        {sound(-2147483647 - 1, "//x"), "PlaySound \"//x\"\n"},
        {death(11), "KillSelf ExplosionToChestRightSide\n"},
        {death(12), "KillSelf BulletToHeadFront\n"},
        {death(-1), "KillSelf BulletToHeadFront\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ostringstream out;
        WritePlanElement(out, *c.element);
        EXPECT_EQ(out.str(), c.line);
        // WritePlanElement only reads the element, so the test frees each one.
        delete c.element;
    }
}

TEST(PlanWriter, NamesReadBackAsTheSameOneToken) {
    // Names with spaces, an empty name, comment openers, tabs, quotes and carriage returns must
    // each come back as one token. The Sleep after them shows that the following tokens were not
    // swallowed.
    const char* names[] = {"Blue Team", "",    "//x",   "/*x*/", "a\tb",
                           "ab\"c",     "x\"", "plain", "cr\r",  "a\rb\r\r"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Plan plan;
        auto* team = new ActivateTeam;
        team->mName = name;
        plan.Append(team);
        auto* roe = new ROE;
        roe->mWord = name;
        plan.Append(roe);
        plan.Append(new Sleep);
        Plan back;
        ASSERT_TRUE(LoadText(SaveText(plan), back));
        EXPECT_EQ(missiontest::DumpPlan(back), missiontest::DumpPlan(plan));
    }
}

TEST(PlanWriter, NamesAsLongAsALineStillReadBack) {
    // The token reader cuts lines after 1023 characters; a name read from a full line must
    // survive being written after its keyword.
    const std::string longest = std::string(1023, 'n');
    const std::string quotedLongest = "a " + std::string(1019, 'q'); // 1021 between quotes
    for (const std::string& name :
         {longest, quotedLongest, std::string(901, 'm'), std::string("b ") + std::string(899, 'x')}) {
        SCOPED_TRACE(name.size());
        Plan plan;
        ASSERT_TRUE(LoadText(
            "BeginPlan\nTargetActor\n" + (name.find(' ') == std::string::npos ? name : "\"" + name + "\"") +
                "\nROE\n" + (name.find(' ') == std::string::npos ? name : "\"" + name + "\"") +
                "\nSleep\nEndPlan\n",
            plan));
        // The name read from its own line must match the input exactly before the round trip is
        // tested.
        EXPECT_EQ(static_cast<TargetActor*>(plan.Head())->mName, name.c_str());
        Plan back;
        ASSERT_TRUE(LoadText(SaveText(plan), back));
        EXPECT_EQ(missiontest::DumpPlan(back), missiontest::DumpPlan(plan));
    }
    // Short names keep the keyword's line.
    Plan plan;
    ASSERT_TRUE(LoadText("BeginPlan TargetActor \"Big Truck\" EndPlan", plan));
    // A name this short stays on the keyword's line, quoted because it holds a space.
    EXPECT_EQ(SaveText(plan), "BeginPlan\nTargetActor \"Big Truck\"\nEndPlan\n");
}

TEST(PlanWriter, ALongCheckInListGoesOnOverLines) {
    // 200 delays of -12345.5 would overflow one line, so the writer must spread them over lines
    // each shorter than Parser::kMaxLineLength and still read back the same list.
    std::string text = "BeginPlan\nRadioCheckIn 200";
    for (int i = 0; i < 200; ++i)
        text += "\n-12345.5";
    text += "\n60\nEndPlan\n";
    Plan plan;
    ASSERT_TRUE(LoadText(text, plan));
    const std::string saved = SaveText(plan);
    Plan back;
    ASSERT_TRUE(LoadText(saved, back));
    EXPECT_EQ(missiontest::DumpPlan(back), missiontest::DumpPlan(plan));
    std::istringstream lines(saved);
    std::string line;
    while (std::getline(lines, line))
        EXPECT_LT(line.size(), Parser::kMaxLineLength);

    Plan two;
    ASSERT_TRUE(LoadText("BeginPlan RadioCheckIn 2 10 20 60 EndPlan", two));
    // The keyword gets its own line; the count and delays go on a tabbed line and the interval on
    // the next, each followed by a // comment the reader skips.
    EXPECT_EQ(
        SaveText(two),
        "BeginPlan\nRadioCheckIn\n\t2 10 20\t// Check-in start times\n\t60\t// Check-in Interval\nEndPlan\n");
}
