#pragma once

#include <vector>

#include <QDialog>

#include "foundation/GrowArray.h"
#include "foundation/String.h"

class QListWidget;

// "Trigger Selections" (dialog 137): the names a touchplate can trigger in one sorted list with
// multiple selection, those it triggers now selected (letter case aside). Names no longer in the
// list are not shown, so OK drops them.
class TriggerSelectionsDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 137;
    static constexpr int32_t kList = 1175;

    TriggerSelectionsDialog(const std::vector<String>& names, const GrowArray<String>& selected,
                            QWidget* parent);

    // The selected names in list order, as OK stores them.
    GrowArray<String> GetSelectedNames() const;

private:
    QListWidget* mList = nullptr;
};
