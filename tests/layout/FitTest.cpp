// The window fits its texts: every shipped mode, page and access level in every
// language of the shipped language table, measured at the window's font.
#include "tests/layout/ProfileFixture.h"

#include "platform/Colours.h"
#include "platform/Label.h"
#include "platform/StatusPanels.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// The control by its name and the names above it up to its group panel; an
// unnamed control by its text.
QString Where(const QWidget* w)
{
    QStringList path;
    if (w->objectName().isEmpty()) {
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = button->text();
        path << QStringLiteral("<%1 \"%2\">").arg(QLatin1String(w->metaObject()->className()), text);
    }
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            path.prepend(p->objectName());
            if (p->inherits("GroupPanel"))
                break;
        }
    return path.join(QLatin1Char('/'));
}

// The problems found, each once, with the first place it was seen.
class Findings {
public:
    void Add(const QString& problem)
    {
        if (!found_.contains(problem))
            found_.insert(problem, context_);
    }
    void SetContext(const QString& context) { context_ = context; }
    QString Report() const
    {
        QStringList lines;
        for (auto it = found_.cbegin(); it != found_.cend(); ++it)
            lines << it.key() + QStringLiteral("   [") + it.value() + QLatin1Char(']');
        return lines.join(QLatin1Char('\n'));
    }
    bool Empty() const { return found_.isEmpty(); }

private:
    QMap<QString, QString> found_;
    QString context_;
};

int Advance(const QFont& font, const QString& text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The width a label gives its text: inside its frame and margin, less the
// indent a framed label takes on its own.
int TextRoom(const QLabel* label)
{
    int room = label->contentsRect().width() - 2 * label->margin();
    if (label->indent() < 0 && label->frameWidth() > 0)
        room -= QFontMetrics(label->font()).horizontalAdvance(QLatin1Char('x')) / 2;
    else if (label->indent() > 0)
        room -= label->indent();
    return room;
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A label holds its text at its font: in one line, or wrapped when it wraps.
void CheckLabel(const QLabel* label, Findings& out)
{
    const QRect box(0, 0, TextRoom(label), label->contentsRect().height());
    const QFontMetrics fm(label->font());
    auto holds = [&](const QString& text) {
        if (text.isEmpty())
            return true;
        if (label->wordWrap()) {
            const QRect need = fm.boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, text);
            return need.width() <= box.width() && need.height() <= box.height();
        }
        return fm.horizontalAdvance(text) <= box.width() && fm.height() <= box.height();
    };
    if (!holds(label->text()))
        out.Add(Where(label) + QStringLiteral(" cuts ") + Quoted(label->text()));
    // A value label holds the widest text of its kind, not only what it shows now.
    if (LabelColour(label) == ColourBlue && label->text() == QStringLiteral("??")) {
        const QString widest = label->property("widestText").toString();
        if (widest.isEmpty())
            out.Add(Where(label) + QStringLiteral(" says nothing of its widest value"));
        else if (!holds(widest))
            out.Add(Where(label) + QStringLiteral(" cannot hold ") + Quoted(widest));
    }
}

void CheckButton(const QAbstractButton* button, Findings& out)
{
    if (button->text().isEmpty())
        return;
    int need = 0;
    if (qobject_cast<const QRadioButton*>(button) || qobject_cast<const QCheckBox*>(button))
        need = button->sizeHint().width();
    else
        need = Advance(button->font(), button->text()) + 8 + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    if (need > button->width())
        out.Add(Where(button) + QStringLiteral(" cuts ") + Quoted(button->text()));
}

// The title of a group box lies inside its frame and holds its text.
void CheckTitle(const QGroupBox* box, Findings& out)
{
    if (box->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, box);
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    QFont bold = box->font();
    bold.setBold(true);
    if (!frame.adjusted(1, 1, -1, -1).contains(label))
        out.Add(Where(box) + QStringLiteral(" has its title outside its frame"));
    else if (label.width() < Advance(bold, box->title()))
        out.Add(Where(box) + QStringLiteral(" cuts its title ") + Quoted(box->title()));
}

// Where a label's text leaves ink, in its parent's coordinates.
QRect InkOf(const QLabel* label)
{
    const QFontMetrics fm(label->font());
    const QString text = label->text();
    const QRect line = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           QSize(fm.horizontalAdvance(text), fm.height()), label->contentsRect());
    return fm.tightBoundingRect(text).translated(line.left(), line.top() + fm.ascent()).translated(label->pos());
}

// Every control shown in `container`: inside it, clear of its shown
// neighbours, and holding its text; boxes and scroll boxes inside are walked too.
// A control placed wholly beyond its container is out of sight on purpose
// (some panels hide rows that way).
void CheckControls(const QWidget* container, const QRect& area, Findings& out)
{
    std::vector<const QWidget*> shown;
    for (const QObject* child : container->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // The top bar's background picture lies under everything on purpose.
        if (!w || w->isHidden() || w->isWindow() || w->objectName() == QLatin1String("Image_TopRight"))
            continue;
        if (!area.intersects(w->geometry()))
            continue;
        shown.push_back(w);
        // The top bar's fold label stands above the bar as the frame places it;
        // its mark shows whole.
        if (w->objectName() == QLatin1String("Label_TopRetract")) {
            if (!area.contains(InkOf(static_cast<const QLabel*>(w))))
                out.Add(Where(w) + QStringLiteral(" cuts ") + Quoted(static_cast<const QLabel*>(w)->text()));
            continue;
        }
        if (!area.contains(w->geometry()))
            out.Add(Where(w) + QStringLiteral(" leaves ") + Where(container));
        if (const auto* label = qobject_cast<const QLabel*>(w))
            CheckLabel(label, out);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            CheckButton(button, out);
        if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
            CheckTitle(box, out);
            CheckControls(box, box->rect(), out);
        } else if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
            // Rows scroll up and down, never sideways.
            const QWidget* canvas = scroll->widget();
            const int across = scroll->viewport()->width();
            CheckControls(canvas, QRect(0, 0, across, std::max(canvas->height(), 1 << 20)), out);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                out.Add(Where(shown[i]) + QStringLiteral(" overlaps ") + Where(shown[j]));
}

// The open group panels of the page: apart from each other, each fitting its texts.
void CheckPage(const ScrollBox* page, Findings& out)
{
    std::vector<const GroupPanel*> open;
    for (const QObject* child : page->Canvas()->children()) {
        const auto* panel = qobject_cast<const GroupPanel*>(child);
        if (panel && !panel->isHidden() && Tag(panel) > 0)
            open.push_back(panel);
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
        const GroupPanel* a = open[i];
        CheckTitle(a, out);
        CheckControls(a, a->rect(), out);
        for (std::size_t j = i + 1; j < open.size(); ++j) {
            const GroupPanel* b = open[j];
            const QRect ra(a->x(), a->y(), a->width(), static_cast<int>(Tag(a)));
            const QRect rb(b->x(), b->y(), b->width(), static_cast<int>(Tag(b)));
            if (ra.intersects(rb))
                out.Add(a->objectName() + QStringLiteral(" overlaps ") + b->objectName());
        }
    }
}

// The room a page's groups have across at one window size: the page's width
// with its vertical scroll bar shown, less the margin the canvas keeps.
int RoomAcross(const ScrollBox* page)
{
    constexpr int CanvasMargin = 4;
    return page->width() - 2 * page->frameWidth() - page->verticalScrollBar()->sizeHint().width() - CanvasMargin;
}

// The shown controls of a page without group panels (upgrade, Auto ID): each
// holding its text, none over another, all within the page's width.
void CheckFixedPage(const ScrollBox* page, int across, Findings& out)
{
    CheckControls(page->Canvas(), QRect(0, 0, across, 1 << 20), out);
}

// The open group panels of a page lie within `across` (the page scrolls up and
// down only), or, for a page laid out wider, within the canvas the page scrolls over.
void CheckPageWidth(const ScrollBox* page, int across, bool fitsAcross, Findings& out)
{
    const QWidget* canvas = page->Canvas();
    for (const QObject* child : canvas->children()) {
        const auto* panel = qobject_cast<const GroupPanel*>(child);
        if (!panel || panel->isHidden() || Tag(panel) <= 0)
            continue;
        const int right = panel->x() + panel->width();
        if (fitsAcross && right > across)
            out.Add(panel->objectName() + QStringLiteral(" ends at %1, beyond the page's %2").arg(right).arg(across));
        else if (right > canvas->width() || panel->y() + panel->height() > canvas->height())
            out.Add(panel->objectName() + QStringLiteral(" lies beyond the scrolled range"));
    }
}

struct WindowSize {
    int width;
    int height;
};

class WindowFit : public ProfileWindowFixture, public ::testing::WithParamInterface<int> {
protected:
    static constexpr const char* Modes[] = {"Service3P", "Service1P", "ServiceJP", "MegaPilot"};
    static constexpr WindowSize Sizes[] = {{1366, 768}, {1920, 1080}};

    // The shipped base folder beside the test program, copied (without the
    // program's own settings) so that closing the window writes nothing there.
    bool CopyShipped()
    {
        const QDir shipped(QCoreApplication::applicationDirPath());
        if (!QFileInfo::exists(shipped.filePath("profile/LangTable.MMS")))
            return false;
        for (const char* mode : Modes) {
            QDirIterator files(shipped.filePath(QLatin1String(mode)), QDir::Files);
            while (files.hasNext()) {
                const QString from = files.next();
                QFile source(from);
                if (!source.open(QIODevice::ReadOnly))
                    return false;
                folder.Write(QLatin1String(mode) + QLatin1Char('/') + QFileInfo(from).fileName(), source.readAll());
            }
        }
        QFile table(shipped.filePath("profile/LangTable.MMS"));
        if (!table.open(QIODevice::ReadOnly))
            return false;
        folder.Write("profile/LangTable.MMS", table.readAll());
        return true;
    }

    void StartIn(int language)
    {
        EndProgram(modules, window);
        folder.Write("profile/PreviousSet.MMS", "[Language]\r\nSet=" + QByteArray::number(language) + "\r\n");
        Start();
    }

    void ResizeTo(const WindowSize& size)
    {
        window->resize(size.width, size.height);
        QCoreApplication::processEvents();
    }

    // Opens layout file n of the chosen mode on the page shown.
    void OpenLayout(const QString& mode, int n)
    {
        window->CurrentLayoutPath = folder.Path(QStringLiteral("%1/MonitorSet%2.MMS").arg(mode).arg(n));
        LoadCurrentPageLayout(*window);
    }

    // The frame at this size: the window no wider than the screen, the top bar
    // open and folded, the ID panel, the status panels that show texts.
    void CheckFrame(const WindowSize& size, Findings& found)
    {
        if (window->minimumSizeHint().width() > size.width || window->width() != size.width)
            found.Add(QStringLiteral("the window needs %1 pixels across").arg(window->minimumSizeHint().width()));
        for (int i = 0; i + 1 < StatusPanels::PanelCount; ++i) {
            const QLabel* panel = window->StatusBar->PanelLabel(i);
            if (panel->x() + panel->width() > window->StatusBar->width())
                found.Add(QStringLiteral("status panel %1 is cut at the window's edge").arg(i));
        }
        CheckControls(window->Group_Top, window->Group_Top->rect(), found);
        CheckControls(window->Panel1, window->Panel1->rect(), found);
        // Folded, the bar still shows its left fold label whole.
        window->Label_TopRetractClick();
        QCoreApplication::processEvents();
        const QRect bar = window->Group_Top->rect();
        for (const QLabel* fold : {window->Label_LeftDownRetract, window->Label_TopRetract})
            if (!bar.contains(InkOf(fold)))
                found.Add(QStringLiteral("the folded bar cuts ") + Quoted(fold->text()));
        if (!bar.contains(window->Label_LeftDownRetract->geometry()))
            found.Add(QStringLiteral("the folded bar cuts its label ") + Quoted(window->Label_LeftDownRetract->text()));
        CheckLabel(window->Label_LeftDownRetract, found);
        window->Label_TopRetractClick();
    }
};

// Every mode, page and access level (the layout files 0 to 6), the upgrade and
// Auto ID pages and the window's frame, in each language of the shipped table
// (0 English, 1 German, 2 French), at 1366 x 768 and 1920 x 1080. The layouts
// are loaded once; what depends on the window's size is checked for each size.
TEST_P(WindowFit, EveryShippedPageHoldsItsTextsAtEveryWindowSize)
{
    if (!CopyShipped())
        GTEST_SKIP() << "no shipped profile beside the test program";
    Findings found;
    const int language = GetParam();
    const char* const languages[] = {"English", "German", "French"};
    const QString inLanguage = QLatin1String(languages[language]);
    StartIn(language);
    // A page shown, so that it takes the window's size.
    ChooseMode(QLatin1String(Modes[0]));
    std::vector<int> across;
    for (const WindowSize& size : Sizes) {
        const QString at = QStringLiteral("%1, %2x%3").arg(inLanguage).arg(size.width).arg(size.height);
        ResizeTo(size);
        found.SetContext(at + QStringLiteral(", frame"));
        CheckFrame(size, found);
        across.push_back(RoomAcross(window->Scroll_Page1));
        found.SetContext(at + QStringLiteral(", upgrade page"));
        CheckFixedPage(window->Scroll_UpgradeFW, across.back(), found);
        found.SetContext(at + QStringLiteral(", Auto ID page"));
        CheckFixedPage(window->Scroll_AutoID, across.back(), found);
    }
    for (const char* name : Modes) {
        const QString mode = QLatin1String(name);
        if (mode == QLatin1String("MegaPilot"))
            dialogs.InputAnswers.push_back(QString::fromLatin1(TestCodes[2]));
        ChooseMode(mode);
        for (int n = 0; n <= 6; ++n) {
            found.SetContext(QStringLiteral("%1, %2, MonitorSet%3").arg(inLanguage, mode).arg(n));
            OpenLayout(mode, n);
            CheckPage(window->Scroll_Page1, found);
            // The Main page scrolls up and down only; the wider Config and
            // Ctrl layouts scroll both ways.
            for (std::size_t s = 0; s < across.size(); ++s) {
                found.SetContext(QStringLiteral("%1, %2, MonitorSet%3, %4 wide")
                                     .arg(inLanguage, mode).arg(n).arg(Sizes[s].width));
                CheckPageWidth(window->Scroll_Page1, across[s], n == 0, found);
            }
        }
    }
    EXPECT_TRUE(dialogs.Messages.isEmpty()) << dialogs.Messages.join('|').toStdString();
    EXPECT_TRUE(found.Empty()) << found.Report().toStdString();
}

std::string LanguageName(const ::testing::TestParamInfo<int>& info)
{
    static const char* const names[] = {"English", "German", "French"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFit, ::testing::Values(0, 1, 2), LanguageName);

// Each status panel holds the widest text its writers put there.
TEST(StatusBarFit, EveryPanelHoldsItsWidestText)
{
    StatusPanels bar;
    const char* const widest[StatusPanels::PanelCount] = {
        "ID: 254",
        "115200",
        "Anti-Islanding...",
        "4294967295",
        "COM Close",
        "NoCon/NoRx/Error:99999/99999/99999",
        "Idc:100 ; P:1000 ; E:1000 ; Iac:100 ; V:100 ; EL:1000",
        "Type:0xFFFF",
        "Processing... 100%",
        "Addr: 0x0003FFFF   Len: 512",
        "",
    };
    for (int i = 0; i < StatusPanels::PanelCount; ++i) {
        const QString text = QString::fromLatin1(widest[i]);
        bar.SetPanel(i, text);
        const QLabel* panel = bar.PanelLabel(i);
        EXPECT_LE(QFontMetrics(panel->font()).horizontalAdvance(text), TextRoom(panel))
            << "panel " << i << ": " << widest[i];
        EXPECT_GE(bar.PanelWidth(i), StatusPanels::PanelWidths[static_cast<std::size_t>(i)]) << "panel " << i;
    }
}

}  // namespace
