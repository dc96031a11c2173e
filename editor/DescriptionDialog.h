#pragma once

#include <QDialog>

#include "foundation/String.h"

class QLineEdit;

// "Description" (dialog 185): one edit that shows the text given and, on OK, hands back what
// it holds (at most 254 characters).
class DescriptionDialog : public QDialog {
public:
    static constexpr int32_t kTemplate = 185;
    static constexpr int32_t kDescription = 1414;

    DescriptionDialog(const String& text, QWidget* parent);

    // The edit's text as OK stores it.
    String GetText() const;

private:
    QLineEdit* mEdit = nullptr;
};
