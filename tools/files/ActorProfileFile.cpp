/*
 * Reads, writes, checks and presets the actor profiles used for terrorists and hostages. A profile
 * file is a fixed sequence of tokens, each on its own line with a trailing comment. Reading walks
 * the same order that writing produces and skips the lines the profile does not keep; writing
 * fills those lines with fixed values. Reading works on a copy and hands it over only when every
 * token has been read.
 */
#include "tools/files/ActorProfileFile.h"

#include "foundation/LogStream.h"
#include "foundation/Parser.h"
#include "foundation/ReplacingFile.h"
#include "tools/files/ToolMessages.h"
#include "tools/files/ToolTextReader.h"
#include "tools/files/ToolValues.h"

#include <cstring>
#include <ostream>

namespace {

const char* const kLogPrefix = "[TerrHostageEditor] error reading file ";

// The skill lines in file order; one table drives both reading and writing, so the two stay in
// step.
struct SkillLine {
    ActorProfile::Skill skill;
    const char* comment;
};

// Lines 5 to 16.
constexpr SkillLine kSkillLines[] = {
    {ActorProfile::Health, "// Health"},
    {ActorProfile::Fatigue, "// Fatigue"},
    {ActorProfile::Aggression, "// Agression"},
    {ActorProfile::Leadership, "// Leadership"},
    {ActorProfile::SelfControl, "// Self-control"},
    {ActorProfile::Stamina, "// Stamina"},
    {ActorProfile::Sniper, "// Sniper"},
    {ActorProfile::Demolitions, "// Demolitions"},
    {ActorProfile::Electronics, "// Electronics"},
    {ActorProfile::Assault, "// Assault"},
    {ActorProfile::Grenades, "// Grenades"},
    {ActorProfile::Stealth, "// Stealth"},
};

constexpr const char* kTextureComments[ActorProfile::TextureCount] = {"// Eye texture", "// Lip texture",
                                                                      "// Chest texture", "// Hair texture"};

// Preset columns; -1 leaves a skill alone.
struct Preset {
    ActorPreset preset;
    // Indexed like ActorProfile::skills, so ApplyActorPreset copies column i to skill i.
    int32_t values[ActorProfile::SkillCount];
};

//                          Hea Fat Agr Lea Sel Sta Sni Dem Ele Ass Gre Ste
constexpr Preset kPresets[] = {
    {ActorPreset::Recruit, {-1, -1, -1, -1, -1, 30, 10, 10, 10, 25, 10, 10}},
    {ActorPreset::Veteran, {-1, -1, -1, -1, -1, 50, 30, 15, 15, 40, 15, 30}},
    {ActorPreset::Elite, {-1, -1, -1, -1, -1, 70, 50, 30, 30, 60, 40, 50}},
    {ActorPreset::Nervous, {-1, -1, 20, 20, 30, -1, -1, -1, -1, -1, -1, -1}},
    {ActorPreset::Steady, {-1, -1, 50, 30, 60, -1, -1, -1, -1, -1, -1, -1}},
    {ActorPreset::Fanatical, {-1, -1, 80, 40, 90, -1, -1, -1, -1, -1, -1, -1}},
};

// Passes the scale range to ClampFloatToText; the profile keeps each scale as text.
String ClampedScale(float value) {
    return ClampFloatToText(value, kScaleLow, kScaleHigh);
}

} // namespace

// The extension test ignores case.
bool IsTerroristFileName(const String& fileName) {
    return EndsWithNoCase(fileName.Text(), kTerroristExtension);
}

// Every reader failure surfaces as Parser::ReadException, including a file that will not open. It
// is logged with the path, and the profile is left as it was.
bool ReadActorProfile(const String& directory, const String& fileName, ActorProfile& profile) {
    const String path = JoinPath(directory, fileName);
    ActorProfile read = profile;
    try {
        ToolTextReader in;
        if (!in.Open(path))
            throw Parser::ReadException();
        read.name = in.ReadText();
        // Three picture names follow the actor name; WriteActorProfile writes each of them as
        // none.bmp, so reading drops them.
        for (int i = 0; i < 3; ++i)
            in.ReadText();
        for (const SkillLine& line : kSkillLines) {
            int32_t value = in.ReadInt();
            ClampIntToText(value, kSkillLow, kSkillHigh);
            read.skills[line.skill] = value;
        }
        int32_t pitch = in.ReadInt();
        ClampIntToText(pitch, kPitchLow, kPitchHigh);
        read.pitch = pitch;
        read.headshot = in.ReadText();
        read.background = in.ReadText();
        // Nationality flag, profile name and gun-ready style: they are written as fixed values and
        // skipped here.
        for (int i = 0; i < 3; ++i)
            in.ReadText();
        const String sex = in.ReadText();
        if (sex == "MALE") {
            read.sex = ActorProfile::Sex::Male;
        } else if (sex == "FEMALE") {
            read.sex = ActorProfile::Sex::Female;
        } else {
            read.sex = ActorProfile::Sex::Unknown;
            Log() << kLogPrefix << path << "... sex not Male or Female" << '\n';
            Log().Emit();
        }
        read.width = ClampedScale(in.ReadFloat());
        read.height = ClampedScale(in.ReadFloat());
        // The scale line holds width, height and a third value written as 1.0; this skips the
        // third.
        in.ReadText();
        for (String& texture : read.textures)
            texture = in.ReadText();
        // Any nonzero number counts as a threat.
        read.threat = in.ReadInt() != 0;
    } catch (const Parser::ReadException&) {
        Log() << kLogPrefix << path << '\n';
        Log().Emit();
        return false;
    }
    profile = read;
    return true;
}

// The ok flag collects refused tokens while the lines are still written. WriteToken runs first in
// each &&, so every token is attempted; Commit is reached only when all of them were accepted.
bool WriteActorProfile(const String& directory, const String& fileName, const ActorProfile& profile,
                       bool terrorist) {
    // The extension follows the terrorist flag.
    const String name = WithExtension(fileName, terrorist ? kTerroristExtension : kHostageExtension);
    ReplacingFile file;
    if (!file.Open(JoinPath(directory, name).Text()))
        return false;
    std::ostream& out = file.Stream();
    bool ok = true;
    auto text = [&](const String& value, const char* separator, const char* comment) {
        ok = WriteToken(out, value.Text(), true) && ok;
        out << separator << comment << '\n';
    };
    auto number = [&](const String& value, const char* separator, const char* comment) {
        ok = WriteToken(out, value.Text(), false) && ok;
        out << separator << comment << '\n';
    };
    text(profile.name, "\t", "// Actor Name");
    text("none.bmp", "\t", "// Graphic of team member that appears in Team Window");
    text("none.bmp", "\t", "// Graphic of team member that appears in new Team Window");
    text("none.bmp", "\t", "// Graphic of team member if a leader in action widget");
    for (const SkillLine& line : kSkillLines)
        number(FormatInt(profile.skills[line.skill]), "\t\t", line.comment);
    number(FormatInt(profile.pitch), "\t\t", "// Radio voice pitch adjustment (1000 = normal)");
    text(profile.headshot, "\t", "// Headshot of team member that appears in Content Window");
    text(profile.background, "\t", "// Background text file");
    text("american.bmp", "\t", "// Nationality flag bitmap");
    text(terrorist ? "terrorist.prf" : "hostage.prf", "\t", "// Actor profile");
    text("USA", "\t\t", "// Gun Ready style - USA or Europe -");
    text(profile.sex == ActorProfile::Sex::Male ? "MALE" : "FEMALE", "\t\t", "// Sex, MALE or FEMALE");
    ok = WriteToken(out, profile.width.Text(), false) && ok;
    out << ' ';
    ok = WriteToken(out, profile.height.Text(), false) && ok;
    out << " 1.0\t// Scale\n";
    for (int i = 0; i < ActorProfile::TextureCount; ++i)
        text(profile.textures[i], "\t", kTextureComments[i]);
    out << (profile.threat ? 1 : 0) << "\t// Is terrorist threat\n";
    return ok && file.Commit();
}

// Stops at the first failure, each with its own message: an empty or missing name, then a width
// outside the scale range, then a height outside it.
bool CheckActorProfile(const ActorProfile& profile, String& message) {
    if (profile.name.Text() == nullptr || profile.name.Length() == 0) {
        message = ToolMessage(toolmessage::kNameEmpty);
        return false;
    }
    const float width = ParseFloat(profile.width.Text());
    if (!IsInRange(width, kScaleLow, kScaleHigh)) {
        message = FormatRangeMessage(ToolMessage(toolmessage::kScaleWidth), width, kScaleLow, kScaleHigh);
        return false;
    }
    const float height = ParseFloat(profile.height.Text());
    if (!IsInRange(height, kScaleLow, kScaleHigh)) {
        message = FormatRangeMessage(ToolMessage(toolmessage::kScaleHeight), height, kScaleLow, kScaleHigh);
        return false;
    }
    return true;
}

// The skills, in the order the preset columns name them: health and fatigue 100, aggression and
// self-control 25, leadership 10, stamina 20, and the rest 10.
void SetActorDefaults(ActorProfile& profile, bool terrorist) {
    profile.name = "John Doe";
    const int32_t skills[ActorProfile::SkillCount] = {100, 100, 25, 10, 25, 20, 10, 10, 10, 10, 10, 10};
    std::memcpy(profile.skills, skills, sizeof skills);
    profile.pitch = 1000;
    profile.sex = ActorProfile::Sex::Male;
    profile.width = "1.00";
    profile.height = "1.00";
    for (String& texture : profile.textures)
        texture = "none.bmp";
    profile.threat = !terrorist;
}

// Applies only the matching preset and only its non-negative columns. For example, Veteran sets
// stamina 50, sniper 30, demolitions and electronics 15, assault 40, grenades 15 and stealth 30,
// and leaves the first five skills alone.
void ApplyActorPreset(ActorProfile& profile, ActorPreset preset) {
    for (const Preset& p : kPresets) {
        if (p.preset != preset)
            continue;
        for (int i = 0; i < ActorProfile::SkillCount; ++i) {
            if (p.values[i] >= 0)
                profile.skills[i] = p.values[i];
        }
    }
}
