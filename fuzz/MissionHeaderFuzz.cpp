// The mission file as the editor opens it (MissionEditor::LoadMission): the header, its room
// sections, then either the three detail files it names or the body that follows. The input is
// the mission file; the sample mission's detail files lie beside it, so the detail road runs too.
// Whatever reads writes a header without a fault.
#include "fuzz/FuzzSupport.h"
#include "fuzz/MissionFuzzSupport.h"
#include "mission/MissionEditor.h"
#include "mission/MissionEditorUI.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The sample level's rooms, without loading it: the header only asks for their names.
class SampleRooms : public MissionMapLoader {
public:
    void LoadMap(const String&, const String&) override {}
    int32_t GetRoomCount() const override { return 4; }
    String GetRoomName(int32_t room) const override { return String(std::to_string(room + 1).c_str()); }
};

// A folder of this process's own with the sample mission's detail files.
const fs::path& Folder() {
    static const fs::path folder = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("qv-mission-header-fuzz-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const fs::path missions = fs::path(QVEDITOR_SAMPLEDATA_DIR) / "data" / "mission";
        for (const char* name : {"sample_missionEasy.mdf", "sample_missionMed.mdf", "sample_missionHard.mdf"})
            fs::copy_file(missions / name, dir / name, fs::copy_options::overwrite_existing);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Folder(), ignored);
        });
        return dir;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::PrepareProcess();
    const fs::path file = Folder() / "fuzz.mis";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzzsupport::FlatMissionWorld world;
    SampleRooms rooms;
    MissionEditor editor(nullptr, &rooms);
    if (editor.LoadMission(file.string().c_str())) {
        std::ostringstream header;
        editor.WriteHeader(header);
    }
    return 0;
}
