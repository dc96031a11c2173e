/*
 * Tests the editor's dialog helpers one by one: reading a control's text, picking a list entry by
 * text, setting a check without a click, the colour and file choosers, rounding, and panes built
 * from a template into a page. The fixture makes sure a widget application exists and holds
 * RecordingServices, which records each colour and file chooser call and answers it from the
 * answers a test queues. Each test queues its answers before the call that consumes them. A call
 * that finds no queued answer is answered as cancelled.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "editor/DialogUtilities.h"
#include "foundation/Colour.h"
#include "tests/editor/support/RecordingServices.h"
#include "tests/editor/support/WidgetTestApplication.h"

namespace {

class DialogUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override { WidgetTestApplication(); }
    // Answers are taken in queue order; with the queue empty the chooser returns as cancelled, as
    // the second calls of the colour and file tests rely on.
    RecordingServices mServices;
};

// An empty edit still counts as read and leaves the text empty, not as it was.
TEST_F(DialogUtilitiesTest, WindowTextIsReadUpTo254Characters) {
    QLineEdit edit;
    String text("left as it was");
    EXPECT_TRUE(GetWindowTextString(&edit, text));
    EXPECT_STREQ(text.Text() ? text.Text() : "", "");

    // 300 characters are cut to the first 254.
    edit.setText(QString(300, 'x'));
    EXPECT_TRUE(GetWindowTextString(&edit, text));
    EXPECT_EQ(std::string(text.Text()), std::string(254, 'x'));

    // A caption, and Windows-1252 bytes for characters beyond Latin-1.
    QPushButton button(QString::fromUtf8("Caf\u00e9 \u20ac5"));
    // é is 0xE9 in Latin-1 and € is 0x80 in Windows-1252.
    GetWindowTextString(&button, text);
    // The literal is split because "\x805" would read as one hex escape, not \x80 followed by '5'.
    EXPECT_EQ(std::string(text.Text()), "Caf\xe9 \x80"
                                        "5");
}

// The list allows multiple selection, so each find adds to the selection instead of moving it.
TEST_F(DialogUtilitiesTest, SelectListStringFindsTheExactTextInAnyCaseAndSelectsItQuietly) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItems({"Alpha Team", "alpha", "Alpha", "Bravo"});
    // Counts itemSelectionChanged, which a quiet select must not emit.
    QSignalSpy changed(&list, &QListWidget::itemSelectionChanged);

    struct Case {
        const char* text;
        int32_t index;
    };
    const Case cases[] = {
        {"alpha", 1}, // the first exact match, not the prefix "Alpha Team"
        {"BRAVO", 3}, // letter case aside
        {"Alp", -1},  // no prefix match
        {"Charlie", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SelectListString(&list, String(c.text)), c.index);
        if (c.index >= 0) {
            EXPECT_TRUE(list.item(c.index)->isSelected());
        }
    }
    // Both found entries stay selected in the multiple-selection list; nothing notified.
    EXPECT_EQ(list.selectedItems().size(), 2);
    EXPECT_EQ(changed.count(), 0);
}

// Neither clicked nor toggled may fire, so code setting a check never runs the handlers a user's
// click runs.
TEST_F(DialogUtilitiesTest, CheckSetByCodeDoesNotCountAsAClick) {
    QCheckBox box;
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    QSignalSpy toggled(&box, &QCheckBox::toggled);
    SetButtonChecked(&box, true);
    EXPECT_TRUE(IsButtonChecked(&box));
    SetButtonChecked(&box, false);
    EXPECT_FALSE(IsButtonChecked(&box));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(toggled.count(), 0);
}

// Each channel is offered as value × 255 cut toward zero: 1.0 → 255, 0.5 → 127, 0.0 → 0; alpha is
// not offered.
TEST_F(DialogUtilitiesTest, ChooseColourOffersTheColourTimes255CutAndTakesTheAnswerOver255) {
    Colour colour(1.0f, 0.5f, 0.0f, 0.25f);
    // The colour the chooser returns, in 0–255 per channel.
    mServices.colours.answers.push_back({51, 102, 255});
    ASSERT_TRUE(ChooseColour(nullptr, colour));
    ASSERT_EQ(mServices.colours.calls.size(), 1u);
    const auto& call = mServices.colours.calls[0];
    // 0.5 x 255 = 127.5, cut to 127.
    EXPECT_EQ(call.initial, (RgbColour{255, 127, 0}));
    // Only the first of the 16 custom colours carries the offered colour; the other 15 are white.
    EXPECT_EQ(call.custom[0], (RgbColour{255, 127, 0}));
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(call.custom[i], (RgbColour{255, 255, 255})) << i;
    // 0.003921569 is 1/255, so 51 → 0.2, 102 → 0.4, 255 → 1.0.
    EXPECT_FLOAT_EQ(colour.r, 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(colour.g, 102 * 0.003921569f);
    EXPECT_FLOAT_EQ(colour.b, 255 * 0.003921569f);
    // The answer carries no alpha, so the 0.25 alpha comes back as 1.0.
    EXPECT_FLOAT_EQ(colour.a, 1.0f);

    // Cancelled: the colour stays.
    EXPECT_FALSE(ChooseColour(nullptr, colour));
    EXPECT_FLOAT_EQ(colour.g, 102 * 0.003921569f);
}

TEST_F(DialogUtilitiesTest, BrowseForFileListsTheExtensionsAndKeepsThePathOnCancel) {
    // Only one answer is queued: the second browse gets none, returns false and must leave the
    // path as the first set it.
    mServices.files.answers.push_back(String("/data/sound/door.wav"));
    String path("before");
    ASSERT_TRUE(BrowseForFile(nullptr, {String("wav")}, String("/data/sound"), path));
    EXPECT_STREQ(path.Text(), "/data/sound/door.wav");
    ASSERT_FALSE(BrowseForFile(nullptr, {String("ter"), String("hst")}, String("/data/actor"), path));
    EXPECT_STREQ(path.Text(), "/data/sound/door.wav");

    ASSERT_EQ(mServices.files.calls.size(), 2u);
    const FileChooserRequest& one = mServices.files.calls[0].request;
    ASSERT_EQ(one.filters.size(), 1u);
    // The filter's description is the dotted extensions, comma-joined in brackets; each pattern is
    // "*." plus one extension.
    EXPECT_STREQ(one.filters[0].description.Text(), "(.wav)");
    ASSERT_EQ(one.filters[0].patterns.size(), 1u);
    EXPECT_STREQ(one.filters[0].patterns[0].Text(), "*.wav");
    EXPECT_STREQ(one.initialDirectory.Text(), "/data/sound");
    const FileChooserRequest& two = mServices.files.calls[1].request;
    EXPECT_STREQ(two.filters[0].description.Text(), "(.ter,.hst)");
    ASSERT_EQ(two.filters[0].patterns.size(), 2u);
    EXPECT_STREQ(two.filters[0].patterns[1].Text(), "*.hst");
    // Browsing opens a file to read, not to save.
    EXPECT_FALSE(mServices.files.calls[1].save);
}

// Halves go to the even neighbour (0.5 → 0, 2.5 → 2, -1.5 → -2); other values go to the nearest
// integer (2.4999 → 2, -2.6 → -3).
TEST_F(DialogUtilitiesTest, RoundToIntTakesHalvesToEven) {
    struct Case {
        float in;
        int32_t out;
    };
    const Case cases[] = {{0.5f, 0},   {1.5f, 2},    {2.5f, 2},  {-0.5f, 0},
                          {-1.5f, -2}, {2.4999f, 2}, {-2.6f, -3}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

// A page with a reference control and one pane: a caption, a value label, a button and an edit.
class ControlGroupTest : public DialogUtilitiesTest {
protected:
    // The page holds a caption 1100 and the reference label 1101, so the pane should land at
    // layout index 2; templateId is nonzero, since zero means no template; only the value label
    // 1201 is marked to keep its text while hidden; procedure counts its runs and accepts only
    // this page.
    void SetUp() override {
        DialogUtilitiesTest::SetUp();
        auto* layout = new QVBoxLayout(&mPage);
        layout->addWidget(Named(new QLabel("Plan step"), 1100));
        layout->addWidget(Named(new QLabel(), 1101));
        mGroup.name = "Patrol";
        mGroup.templateId = 141;
        mGroup.referenceControlId = 1101;
        mGroup.buildTemplate = [](QWidget* pane) {
            auto* paneLayout = new QVBoxLayout(pane);
            paneLayout->addWidget(Named(new QLabel("Waypoint action", pane), 1200));
            auto* value = Named(new QLabel("Frag Room", pane), 1201);
            SetKeepsTextWhenHidden(value, true);
            paneLayout->addWidget(value);
            paneLayout->addWidget(Named(new QPushButton("Delete Point", pane), 1202));
            paneLayout->addWidget(Named(new QLineEdit(pane), 1203));
        };
        mGroup.procedure = [this](QWidget* page) {
            ++mProcedureCalls;
            return page == &mPage;
        };
        mPage.show();
    }

    QWidget mPage;
    ControlGroup mGroup;
    int mProcedureCalls = 0;
};

TEST_F(ControlGroupTest, APaneShownTypedIntoHiddenAndShownKeepsItsTextAndLabels) {
    ShowControlGroup(true, &mPage, mGroup);
    ASSERT_TRUE(mGroup.created);
    EXPECT_EQ(mProcedureCalls, 1);
    // One control for each widget the template builds.
    ASSERT_EQ(mGroup.controls.size(), 4u);
    auto* caption = FindControl<QLabel>(&mPage, 1200);
    auto* value = FindControl<QLabel>(&mPage, 1201);
    auto* button = FindControl<QPushButton>(&mPage, 1202);
    auto* edit = FindControl<QLineEdit>(&mPage, 1203);
    ASSERT_TRUE(caption && value && button && edit);
    // In template order, and placed right after the reference control.
    EXPECT_EQ(mGroup.controls[0], caption);
    EXPECT_EQ(mGroup.controls[3], edit);
    // The reference control sits at index 1, so the pane goes in right after it.
    EXPECT_EQ(mPage.layout()->indexOf(mGroup.pane), 2);
    EXPECT_TRUE(edit->isVisible());

    // Typed text, to check that the edit keeps what the user entered across hide and show.
    QTest::keyClicks(edit, "north door");
    // Hiding must both hide and disable every control of the pane.
    ShowControlGroup(false, &mPage, mGroup);
    for (QWidget* control : mGroup.controls) {
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    // Captions are put away while hidden; the value label and the edit keep theirs.
    EXPECT_EQ(caption->text(), "");
    EXPECT_EQ(button->text(), "");
    EXPECT_EQ(value->text(), "Frag Room");
    EXPECT_EQ(edit->text(), "north door");

    // Hidden twice: the emptied captions must not replace the ones put away.
    ShowControlGroup(false, &mPage, mGroup);
    ShowControlGroup(true, &mPage, mGroup);
    // Showing again reuses the created pane; the procedure runs only when the pane is first built.
    EXPECT_EQ(mProcedureCalls, 1);
    EXPECT_EQ(caption->text(), "Waypoint action");
    EXPECT_EQ(button->text(), "Delete Point");
    EXPECT_EQ(value->text(), "Frag Room");
    EXPECT_EQ(edit->text(), "north door");
    for (QWidget* control : mGroup.controls) {
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
}

// With templateId 0 nothing is built, the procedure is not run and created stays false.
TEST_F(ControlGroupTest, AGroupWithoutATemplateDoesNothing) {
    mGroup.templateId = 0;
    ShowControlGroup(true, &mPage, mGroup);
    EXPECT_FALSE(mGroup.created);
    EXPECT_EQ(mProcedureCalls, 0);
    EXPECT_EQ(FindControl(&mPage, 1200), nullptr);
}

} // namespace
