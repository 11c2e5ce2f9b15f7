// The captions, widths and visibility that the mode's display options choose.
#include "tests/grid/GroupCheck.h"

namespace {

// Adds no members, so each test works directly with GroupCheck's window, wires and widget lookups.
class LabelVariants : public GroupCheck {};

// Each option value gives its row of captions, widths and visibility; an
// unknown value leaves what the last one set.
TEST_F(LabelVariants, EachOptionValueSetsItsCaptionsWidthsAndVisibility)
{
    using Member = std::int32_t StationState::*;
    // Each row writes one StationState option through a pointer to member, then runs only that
    // option's display step. Step 9 carries the voltage layout, and step 10 carries the frequency
    // and Q(U) label styles.
    const struct {
        Member member;
        int value;
        int step;
        std::vector<std::pair<const char*, const char*>> captions;
        int uacWidth;    // 0: not checked
        int slow2Shown;  // -1: not checked
    } rows[] = {
        {&StationState::VacProtectLayout,
         2,
         9,
         {{"Label71", "HV2"}, {"Label90", "HV1T"}, {"Label99", "LV1H"}, {"Label594", "LV2"}, {"Label603", "LV2H"}},
         520,
         0},
        {&StationState::VacProtectLayout,
         3,
         9,
         {{"Label71", "OV2"}, {"Label78", "Maximun trip time"}, {"Label82", "CO"}, {"Label601", "Maximun trip time"}},
         520,
         0},
        {&StationState::VacProtectLayout, 7, 9, {{"Label71", "OV2"}, {"Label603", "CO"}}, 520, 0},
        {&StationState::VacProtectLayout,
         1,
         9,
         {{"Label71", "U High Off:"}, {"Label98", "U Low Off Slow Time:"}, {"Label603", "U Low On Slow 2:"}},
         520,
         1},
        {&StationState::VacProtectLayout, 0, 9, {{"Label71", "U High Off:"}}, 255, -1},
        {&StationState::FreqProtectLabelStyle,
         1,
         10,
         {{"Label76", "HF2"}, {"Label113", "HF1T"}, {"Label116", "LF1H"}},
         0,
         -1},
        {&StationState::FreqProtectLabelStyle,
         2,
         10,
         {{"Label76", "OF2"}, {"Label80", "Maximun trip time"}, {"Label100", "UF2"}},
         0,
         -1},
        {&StationState::FreqProtectLabelStyle, 3, 10, {{"Label76", "OF2"}}, 0, -1},
        {&StationState::FreqProtectLabelStyle,
         0,
         10,
         {{"Label76", "F High Off:"}, {"Label116", "F Low On Slow:"}},
         0,
         -1},
        {&StationState::QofULabelStyle,
         1,
         10,
         {{"Label63", "Q4"},
          {"Label70", "Q1"},
          {"Label75", "V4"},
          {"Label74", "V1"},
          {"Label79", "V3"},
          {"Label77", "V2"}},
         0,
         -1},
        {&StationState::QofULabelStyle, 2, 10, {{"Label63", "Q4"}}, 0, -1},
        {&StationState::QofULabelStyle, 0, 10, {{"Label63", "Q_Vmax"}, {"Label77", "Lower(V1)"}}, 0, -1},
    };
    // The second slow stage's own captions never change.
    QStringList slow2Captions;
    // The second slow stage's captions are built once; each one must still be found after every
    // row, whether the box is shown or hidden.
    for (const char* c : {"U High Off Slow 2:", "U High Off Slow Time 2:", "U High On Slow 2:"})
        slow2Captions << QString::fromLatin1(c);
    // Asks GroupBox39 for its labels on each call, so the texts reflect the step that has just run
    // rather than the state before the loop.
    const auto slow2Texts = [this] {
        QStringList texts;
        for (QLabel* l : Named(QStringLiteral("GroupBox39"))->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    };
    // Rows run in order on one window with no reset in between, so a row checks only the captions
    // its own value sets. Layout 0 brings the width back to 255 after the rows that set 520.
    for (const auto& r : rows) {
        StationState& station = *window;
        // One loop can cover three different option fields because the row picks the member.
        station.*r.member = r.value;
        // With first and last step equal, only that step runs; labels owned by other steps keep
        // what earlier rows left.
        window->Wires.RunModeSteps(*window, r.step, r.step);
        for (const auto& [label, text] : r.captions)
            EXPECT_EQ(TextOf(QString::fromLatin1(label)), QString::fromUtf8(text)) << label << " at " << r.value;
        if (r.uacWidth != 0) {
            EXPECT_EQ(Named(QStringLiteral("Group_UacProtection"))->width(), r.uacWidth) << r.value;
        }
        if (r.slow2Shown >= 0) {
            // isHidden reads the widget's own hide flag, so the check holds even though the window
            // itself is never shown.
            EXPECT_EQ(!Named(QStringLiteral("GroupBox39"))->isHidden(), r.slow2Shown == 1) << r.value;
        }
        for (const QString& caption : slow2Captions)
            EXPECT_TRUE(slow2Texts().contains(caption)) << caption.toStdString() << " at " << r.value;
    }
}

}  // namespace
