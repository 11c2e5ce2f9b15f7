/*
 * Registers the layout and design-mode module. It hands the wiring the page-layout load, save and
 * scroll-reset calls, and creates one DesignMouse that is shared by the title watchers and the
 * popup. The titles of tagged panels are watched once each panel is made, and mouse moves are
 * recorded on pages 0 to 3. The design popup is then built on ScrollPopMenu, and mode step 14
 * turns its right-click opening on only while DesignMode is 1.
 */
#include "layout/Module.h"

#include "layout/DesignEditing.h"
#include "layout/Designmode.h"
#include "layout/PopupMenu.h"
#include "platform/Controls.h"
#include "platform/GroupPanel.h"
#include "platform/ScrollBox.h"
#include "shell/Main.h"

namespace {

// The step of a mode change at which design mode is set.
constexpr int DesignModeStep = 14;

class LayoutModule : public Module {
public:
    const char* Name() const override { return "layout"; }

    void Register(Wiring& wiring, TForm_Main& form) override
    {
        // These lambdas capture the form by reference, so the form must outlive the wiring that
        // holds them.
        wiring.SetPageLayouts({[&form] { LoadCurrentPageLayout(form); }, [&form] { SaveCurrentPageLayout(form); },
                               [&form] { ResetPageScrollPositions(form); }});
        Binder bind = wiring.Bind(&form, QString::fromLatin1(Name()));
        mouse_ = std::make_shared<DesignMouse>(form);
        // Only panels with a positive Tag are draggable. Their title label is looked up inside the
        // WhenMade callback, not at registration.
        for (GroupPanel* panel : form.findChildren<GroupPanel*>())
            if (Tag(panel) > 0)
                panel->WhenMade([mouse = mouse_, panel] { mouse->WatchTitle(panel, PanelTitleLabel(panel)); });
        // The last step of the Auto ID page is moved like a group.
        bind.WhenFound("Group_AutoID_MaxApparentPow",
                       [mouse = mouse_](QWidget* step4) { mouse->WatchTitle(step4, PanelTitleLabel(step4)); });
        // Mouse places are recorded only on pages 0 to 3. These are where ShowGroupAtMouse later
        // places a group.
        for (int page = 0; page < MouseRecordingPages; ++page)
            if (ScrollBox* box = form.PageScrollBox(page))
                mouse_->WatchPage(box->viewport(), box->Canvas());

        // The popup gets the same DesignMouse, so a group chosen from the menu opens at the place
        // that mouse last recorded.
        popup_ = std::make_shared<DesignPopup>(form, bind, mouse_);
        popup_->Build(form.ScrollPopMenu);
        wiring.AddModeStep(DesignModeStep, [popup = popup_](TForm_Main& f) { popup->SetAutoPopup(f.DesignMode == 1); });
    }

private:
    // The lambdas copy these shared pointers, which keeps the mouse and popup alive as long as any
    // callback holds them.
    std::shared_ptr<DesignMouse> mouse_;
    std::shared_ptr<DesignPopup> popup_;
};

}  // namespace

std::unique_ptr<Module> MakeLayoutModule()
{
    return std::make_unique<LayoutModule>();
}
