#pragma once

#include <array>
#include <vector>

#include <QDialog>

#include "foundation/String.h"

class MEMissionObjectiveData;
class MissionDetails;
class QListWidget;

// "Mission Objective Dependants" (dialog 177): the names an objective can have as dependants in
// five sorted lists, the objective's own dependants selected, each in the first list that holds
// it.
class ObjectiveDependantsDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 177;
    static constexpr std::array<int32_t, 5> kLists = {1388, 1389, 1390, 1391, 1392};

    ObjectiveDependantsDialog(const MissionDetails& details, const MEMissionObjectiveData& objective,
                              QWidget* parent);

    // What OK stores: the selected names of the five lists in order, each list in list order.
    std::vector<String> GetSelectedNames() const;

private:
    std::array<QListWidget*, 5> mLists{};
};
