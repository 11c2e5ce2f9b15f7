/*
 * Turns constant control tables into Qt widgets. BuildControls walks a table in order and expands
 * each Rows() entry into its copies. For each copy it makes the widget with Make, then tags,
 * sizes, places and shows it. It remembers the boxes and scroll boxes it has made by name, so
 * later entries can be put inside them. NamesOf yields the same object names without making any
 * widgets, and BuildGroup wraps a table in a GroupPanel that builds its controls at once or later
 * from a builder and that name list.
 */
#include "forms/FormTable.h"

#include <cctype>
#include <algorithm>
#include <charconv>
#include <string>
#include <cstring>

#include "platform/Captions.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ImageControl.h"
#include "platform/IndCapList.h"
#include "platform/Label.h"
#include "platform/ScrollBox.h"

#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace forms {
namespace {
// A caption the language table translates holds a word: two letters in a row,
// and nothing but ASCII (codes, numbers, signs and Japanese texts stay).
bool HoldsAWord(const char* caption)
{
    // A null caption holds no word.
    if (!caption)
        return false;
    bool word = false;
    for (const char* p = caption; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // A byte of 0x80 or above belongs to a multi-byte UTF-8 sequence, so such a caption is
        // kept as it is whatever letters it also holds.
        if (c >= 0x80)
            return false;
        // Example: "Now" sets word at N-o, while "R1" and "3P4W" never have two letters side by
        // side and stay false.
        if (std::isalpha(c) && p[1] && std::isalpha(static_cast<unsigned char>(p[1])))
            word = true;
    }
    return word;
}


// Appends a pattern with its one %-field filled with the copy's index: "%d" and
// "%0Nd", the fields of the tables, without a format call; false for any
// other field (nothing appended).
bool AppendExpanded(std::string& out, const char* pattern, int index)
{
    // Only the first '%' is parsed; text after its conversion is copied unchanged.
    const char* field = std::strchr(pattern, '%');
    if (!field) {
        out.append(pattern);
        return true;
    }
    const char* conversion = field + 1;
    const bool zeros = *conversion == '0';
    int width = 0;
    // Example: "Label_Event%02d" with index 7 gives zeros true, width 2 and one digit, so one '0'
    // of padding and "Label_Event07"; "%3d" with index 5 pads with two spaces.
    for (conversion += zeros ? 1 : 0; *conversion >= '0' && *conversion <= '9'; ++conversion)
        width = width * 10 + (*conversion - '0');
    // All checks come before any append, so a rejected pattern leaves out as it was and the
    // caller's fallback decides.
    if (*conversion != 'd' || index < 0 || width > 20)
        return false;
    // Twelve bytes hold every digit of an int, and index is already known to be non-negative here.
    char digits[12];
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, index).ptr - digits);
    out.append(pattern, field);
    // Pads only when the digits are fewer than the width; a longer number is never cut.
    out.append(static_cast<std::size_t>(std::max(width - count, 0)), zeros ? '0' : ' ');
    out.append(digits, static_cast<std::size_t>(count));
    out.append(conversion + 1);
    return true;
}

// Fills the one %-field of a pattern with the copy's index.
QString Expand(const char* pattern, bool repeated, int index)
{
    // Without Rows() the text is taken verbatim, so a '%' in a single control's name or caption
    // stays literal; null becomes an empty string.
    if (!pattern || !repeated)
        return QString::fromUtf8(pattern ? pattern : "");
    std::string text;
    if (!AppendExpanded(text, pattern, index))
        return QString::asprintf(pattern, index);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Height for an entry that gives none: 21 for edits and combos, 25 for buttons, 17 for radio and
// check boxes, 16 for every other kind.
int UsualHeight(Kind kind)
{
    switch (kind) {
    case Kind::Edit:
    case Kind::Combo:
        return EditHeight;
    case Kind::Button:
        return ButtonHeight;
    case Kind::Radio:
    case Kind::Check:
        return 17;
    default:
        return CaptionHeight;
    }
}

// Makes the bare widget of one copy under parent and names it; name and caption come already
// expanded for this copy, while items and text are read straight from the entry.
QWidget* Make(const Control& c, const QString& name, const QString& caption, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Caption:
    case Kind::Value: {
        auto* label = new ::Label(caption, parent);
        SetLabelColour(label, c.colour);
        if (c.kind == Kind::Value)
            SetEmptyMark(label, caption);
        if (c.flags & Bold)
            SetLabelBold(label, true);
        if (c.flags & Centre)
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        if (c.flags & Opaque)
            label->setAutoFillBackground(true);
        w = label;
        break;
    }
    case Kind::Edit: {
        auto* edit = new QLineEdit(parent);
        // An edit without text shows its caption text instead.
        edit->setText(QString::fromUtf8(c.text ? c.text : c.caption));
        if (c.flags & Masked)
            edit->setEchoMode(QLineEdit::Password);
        w = edit;
        break;
    }
    case Kind::Combo: {
        auto* combo = new QComboBox(parent);
        const bool editable = (c.flags & Editable) != 0;
        combo->setEditable(editable);
        if (c.items && *c.items)
            combo->addItems(QString::fromUtf8(c.items).split(QLatin1Char('|')));
        // Starts with nothing selected, so a text that matches no item never leaves the first item
        // showing.
        combo->setCurrentIndex(-1);
        // Example: items "9600|19200|38400" with text "19200" select index 1; a text matching no
        // item becomes the typed text of an editable combo, otherwise only a placeholder.
        if (c.text) {
            const QString shown = QString::fromUtf8(c.text);
            const int found = combo->findText(shown, Qt::MatchExactly);
            if (found >= 0)
                combo->setCurrentIndex(found);
            else if (editable)
                combo->setEditText(shown);
            else
                combo->setPlaceholderText(shown);
        }
        w = combo;
        break;
    }
    case Kind::Button:
        w = new QPushButton(caption, parent);
        break;
    case Kind::Radio: {
        auto* radio = new QRadioButton(caption, parent);
        radio->setChecked((c.flags & Checked) != 0);
        w = radio;
        break;
    }
    case Kind::Check: {
        auto* check = new QCheckBox(caption, parent);
        check->setChecked((c.flags & Checked) != 0);
        w = check;
        break;
    }
    case Kind::Box: {
        auto* box = new QGroupBox(caption, parent);
        UsePanelFrame(box);
        // Black leaves the box's palette alone; any other colour fills its background.
        if (c.colour != ColourBlack) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Window, ToQColor(c.colour));
            box->setPalette(palette);
            box->setAutoFillBackground(true);
        }
        w = box;
        break;
    }
    case Kind::Scroll: {
        // BuildControls puts controls placed in this box into its Canvas, not into the scroll box
        // itself.
        auto* scroll = new ScrollBox(parent);
        scroll->setFrameShape(QFrame::StyledPanel);
        w = scroll;
        break;
    }
    case Kind::Picture:
        w = new ImageControl(parent);
        break;
    case Kind::IndCap:
        w = new IndCapList(parent);
        break;
    case Kind::Log: {
        auto* log = new QPlainTextEdit(parent);
        log->setReadOnly(true);
        log->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = log;
        break;
    }
    case Kind::List: {
        auto* list = new QListWidget(parent);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (c.items && *c.items)
            list->addItems(QString::fromUtf8(c.items).split(QLatin1Char('|')));
        w = list;
        break;
    }
    }
    w->setObjectName(name);
    return w;
}

}  // namespace

// Entries are handled in table order: a parent box is found only if it was made earlier in this
// call, and otherwise, or for an unknown name, the control goes into container.
int BuildControls(std::span<const Control> table, QWidget* container)
{
    if (!container)
        return 0;
    QHash<QString, QWidget*> boxes;  // where the controls placed in a box go
    int made = 0;
    for (const Control& c : table) {
        QWidget* parent = container;
        if (c.parent) {
            const auto found = boxes.constFind(QString::fromUtf8(c.parent));
            if (found != boxes.constEnd())
                parent = found.value();
        }
        // A Rows() count of 0 or less means one plain copy whose name and caption are not
        // expanded.
        const bool repeated = c.repeat > 0;
        const int copies = repeated ? c.repeat : 1;
        for (int k = 0; k < copies; ++k) {
            const int index = c.first + k;
            QWidget* w = Make(c, Expand(c.name, repeated, index), Expand(c.caption, repeated, index),
                              parent);
            // An explicit tag wins; otherwise only Caption entries without Fixed whose unexpanded
            // caption holds a word get TranslatedTag.
            if (c.tag != 0)
                SetTag(w, c.tag);
            else if (c.kind == Kind::Caption && !(c.flags & Fixed) && HoldsAWord(c.caption))
                SetTag(w, TranslatedTag);
            if (c.hint)
                w->setToolTip(QString::fromUtf8(c.hint));
            if (c.widest)
                SetWidestText(qobject_cast<QLabel*>(w), QString::fromUtf8(c.widest));
            if (c.flags & Disabled)
                w->setEnabled(false);
            // A zero width takes the widget's size hint, at least 8 px; GrowToHoldText runs only
            // after the geometry is set.
            const int width = c.width > 0 ? c.width : std::max(w->sizeHint().width(), 8);
            const int height = c.height > 0 ? c.height : UsualHeight(c.kind);
            // Example: Rows(30, 18) on an entry at (8, 44) puts copy 3 at (8, 98).
            w->setGeometry(c.left + k * c.stepX, c.top + k * c.stepY, width, height);
            GrowToHoldText(w);
            // Set on every widget, because a child added to a parent that is already shown stays
            // hidden until it is shown explicitly.
            w->setVisible((c.flags & Hidden) == 0);
            // Registered under the expanded name, so each copy of a repeated box is its own
            // parent; a name used twice maps to the later widget.
            if (c.kind == Kind::Box && !w->objectName().isEmpty())
                boxes.insert(w->objectName(), w);
            if (c.kind == Kind::Scroll && !w->objectName().isEmpty())
                boxes.insert(w->objectName(), static_cast<ScrollBox*>(w)->Canvas());
            ++made;
        }
    }
    return made;
}

// Gives the object names BuildControls would set, in the same order and with the same expansion,
// so a deferred panel knows them before its widgets exist; unnamed entries are skipped, so the
// list can be shorter than BuildControls' count.
ControlNames NamesOf(std::span<const Control> table)
{
    ControlNames names;
    for (const Control& c : table) {
        if (!c.name || !*c.name)
            continue;
        const bool repeated = c.repeat > 0;
        for (int k = 0; k < (repeated ? c.repeat : 1); ++k) {
            // Each name is written into the string Open() returns and then closed with End().
            std::string& text = names.Open();
            if (!repeated)
                text.append(c.name);
            else if (!AppendExpanded(text, c.name, c.first + k))
                text.append(Expand(c.name, true, c.first + k).toLatin1().constData());
            names.End();
        }
    }
    return names;
}

// The panel's object name is the group name, its tag the group's tag, and its height that same
// tag: Group_Insulation's 210 makes it 210 px tall.
GroupPanel* BuildGroup(const Group& group, QWidget* parent, Controls when)
{
    auto* panel = new GroupPanel(QString::fromUtf8(group.title ? group.title : ""), parent);
    panel->setObjectName(QString::fromUtf8(group.name));
    SetTag(panel, group.tag);
    // The panel's title stands for its title label: translated as a caption is.
    SetTitleTranslated(panel, HoldsAWord(group.title));
    panel->setGeometry(group.left, group.top, group.width, static_cast<int>(group.tag));
    if (when == Controls::Deferred)
        panel->DeferControls([controls = group.controls](GroupPanel& p) { BuildControls(controls, &p); },
                             NamesOf(group.controls));
    else
        BuildControls(group.controls, panel);
    // A deferred panel is shown with its parent, or hidden by the page that holds it.
    if (when == Controls::Now)
        panel->setVisible(true);
    return panel;
}

}  // namespace forms
