/*
 * Runs the dialog that switches experts on and off, gives them shortcuts and opens their own
 * settings. FormCreate builds one row per registered expert and one page per enhancement that
 * offers a configuration interface. Rows, FShortCuts and the expert list share one index, so the
 * list must keep its order while the dialog is open. Edits stay in the check boxes and FShortCuts
 * until btnOKClick checks them and passes them to the experts, their actions and the action
 * manager. The shortcut dialog edits a single code and hands it back only on OK.
 */
#include "framework/FHConfig.h"

#include <memory>

#include "framework/FHExperts.h"
#include "framework/FHUILib.h"
#include "framework/HtmlHlp.h"
#include "platform/ActnList.h"
#include "platform/ComCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/Streaming.h"
#include "platform/TypInfo.h"

namespace fh {

namespace {

constexpr const char* SNotSupported = "Not Supported";

// Every access to the expert registry in this dialog goes through here, so a missing GlobalExperts
// stops at the assertion and not at a null dereference.
TFHExperts& Experts() {
    FH_ASSERT(GlobalExperts != nullptr, "GlobalExperts<>nil");
    return *GlobalExperts;
}

}  // namespace

std::string ShortCutColumnText(vcl::TShortCut shortCut) {
    return shortCut == 0 ? std::string("None") : vcl::ShortCutToText(shortCut);
}

// ---- TFormConfig ---------------------------------------------------------------------------

const rtl::TTypeData* TFormConfig::PublishedData(const rtl::TClassInfo& cls) {
    using C = TFormConfig;
    // Each handler the form resource names has to be listed here under that same name; the table
    // is built on the first call and reused.
    static const rtl::TTypeData data = rtl::TPublisher<C>(cls)
                                           .Method<&C::FormCreate>("FormCreate")
                                           .Method<&C::FormShow>("FormShow")
                                           .Method<&C::ActionConfigUpdate>("ActionConfigUpdate")
                                           .Method<&C::ActionConfigExecute>("ActionConfigExecute")
                                           .Method<&C::lvExpertsDblClick>("lvExpertsDblClick")
                                           .Method<&C::ActionShortCutUpdate>("ActionShortCutUpdate")
                                           .Method<&C::ActionShortCutExecute>("ActionShortCutExecute")
                                           .Method<&C::ActionHelpExecute>("ActionHelpExecute")
                                           .Method<&C::btnOKClick>("btnOKClick")
                                           .Build();
    return &data;
}

TFormConfig::TFormConfig(rtl::TComponent* owner) : vcl::TForm(owner) {
    // The resource must be read before the lookups, which find the components it created by name.
    // DoCreate stays last, since FormCreate fills lvExperts and pcIDE through these fields.
    rtl::ReadFormResource(*this, "TFormConfig");
    pgcConfig = rtl::DesignComponent<vcl::TPageControl>(*this, "pgcConfig");
    TabSheet1 = rtl::DesignComponent<vcl::TTabSheet>(*this, "TabSheet1");
    gbGroupBox1 = rtl::DesignComponent<vcl::TGroupBox>(*this, "gbGroupBox1");
    lvExperts = rtl::DesignComponent<vcl::TListView>(*this, "lvExperts");
    btnButton4 = rtl::DesignComponent<vcl::TButton>(*this, "btnButton4");
    btnButton5 = rtl::DesignComponent<vcl::TButton>(*this, "btnButton5");
    TabSheet2 = rtl::DesignComponent<vcl::TTabSheet>(*this, "TabSheet2");
    pcIDE = rtl::DesignComponent<vcl::TPageControl>(*this, "pcIDE");
    btnOK = rtl::DesignComponent<vcl::TButton>(*this, "btnOK");
    btnButton2 = rtl::DesignComponent<vcl::TButton>(*this, "btnButton2");
    btnHelp = rtl::DesignComponent<vcl::TButton>(*this, "btnHelp");
    ActionList1 = rtl::DesignComponent<vcl::TActionList>(*this, "ActionList1");
    ActionShortCut = rtl::DesignComponent<vcl::TAction>(*this, "ActionShortCut");
    ActionConfig = rtl::DesignComponent<vcl::TAction>(*this, "ActionConfig");
    ActionHelp = rtl::DesignComponent<vcl::TAction>(*this, "ActionHelp");
    DoCreate();
}

TFormConfig::~TFormConfig() = default;

void TFormConfig::FormCreate(rtl::TObject*) {
    TFHExperts& experts = Experts();
    lvExperts->Items().BeginUpdate();
    // Adds a row for every entry, even one that supports neither interface, so that row i stays
    // entry i. Skipping an entry would shift all later rows against GetExpert(i).
    for (int i = 0; i < experts.ExpertCount(); ++i) {
        IPtr<IInterface> expert = experts.GetExpert(i);
        vcl::TListItem* row = lvExperts->Items().Add();
        IPtr<IFHEWizard> wizard;
        if (rtl::Supports(expert, wizard)) {
            row->SetCaption(wizard->GetName());
            row->SetChecked(wizard->GetActive());
        }
        IPtr<IFHEActionIntf> actionExpert;
        // Stays 0 in two cases that look different in the list: an expert without the action
        // interface shows "Not Supported", while one whose action is gone shows "None".
        vcl::TShortCut code = 0;
        if (!rtl::Supports(expert, actionExpert)) {
            row->SubItems().Add(SNotSupported);
        } else {
            if (vcl::TAction* action = actionExpert->GetAction()) code = action->ShortCut();
            row->SubItems().Add(ShortCutColumnText(code));
        }
        // Pushed for every row, with or without an action, because the shortcut handlers and
        // btnOKClick index this vector by row.
        FShortCuts.push_back(code);
    }
    lvExperts->Items().EndUpdate();

    for (int i = 0; i < experts.EnhExpertCount(); ++i) {
        IPtr<IFHEIDEEnhConfigIntf> enhancement;
        // An enhancement without the configuration interface gets no page, so page numbers can
        // differ from indexes in the enhancement list.
        if (!rtl::Supports(experts.GetEnhExpert(i), enhancement)) continue;
        // The page is owned by pcIDE and is passed on to CreateConfigForm. When that returns null
        // the page stays in place with its caption and no content.
        auto* page = new vcl::TTabSheet(pcIDE);
        std::string caption;
        enhancement->GetConfigCaption(caption);
        page->SetCaption(caption);
        page->SetPageControl(pcIDE);
        page->SetVisible(true);
        if (vcl::TCustomForm* form = enhancement->CreateConfigForm(page))
            EmbedFormInSheet(page, form, vcl::alClient, true);
    }
    // The first enhancement page is the one shown; only pages that exist are made active.
    if (pcIDE->PageCount() > 1) pcIDE->SetActivePageIndex(1);
    if (pcIDE->PageCount() > 0) pcIDE->SetActivePageIndex(0);
}

void TFormConfig::FormShow(rtl::TObject*) { pgcConfig->SetActivePageIndex(0); }

int TFormConfig::SelectedRow() const {
    vcl::TListItem* row = lvExperts->Selected();
    return row ? row->Index() : -1;
}

bool TFormConfig::CanConfigure() const {
    int row = SelectedRow();
    // The row test comes first, so GetExpert is not asked for entry -1 when nothing is selected.
    return row >= 0 && rtl::Supports<IFHEConfigIntf>(Experts().GetExpert(row).get());
}

bool TFormConfig::HasAction(int row) const {
    return row >= 0 && rtl::Supports<IFHEActionIntf>(Experts().GetExpert(row).get());
}

void TFormConfig::ActionConfigUpdate(rtl::TObject*) { ActionConfig->SetEnabled(CanConfigure()); }

void TFormConfig::ActionConfigExecute(rtl::TObject*) {
    int row = SelectedRow();
    if (row < 0) return;
    // The hourglass covers the whole Configure call; the normal return and the exception path each
    // set the default cursor again, as otherwise a failing dialog would leave the busy cursor on
    // screen.
    vcl::Screen->SetCursor(vcl::crHourGlass);
    try {
        // An expert without a dialog of its own fails as the interface cast does.
        rtl::IntfCast<IFHEConfigIntf>(Experts().GetExpert(row).get())->Configure();
    } catch (...) {
        vcl::Screen->SetCursor(vcl::crDefault);
        throw;
    }
    vcl::Screen->SetCursor(vcl::crDefault);
}

void TFormConfig::lvExpertsDblClick(rtl::TObject* sender) {
    // A double click does not pass through the action's enabled state, so the same condition is
    // tested here. Without it, a row with no settings dialog would run into the failing interface
    // cast.
    if (CanConfigure()) ActionConfigExecute(sender);
}

void TFormConfig::ActionShortCutUpdate(rtl::TObject*) { ActionShortCut->SetEnabled(HasAction(SelectedRow())); }

void TFormConfig::ActionShortCutExecute(rtl::TObject*) {
    int row = SelectedRow();
    // HasAction is false for -1 as well, which keeps the vector index below in range.
    if (!HasAction(row)) return;
    vcl::TShortCut code = FShortCuts[static_cast<size_t>(row)];
    // The dialog works on a copy of the code. Cancel leaves both the row's code and its column
    // text untouched, and OK updates the two together. The action itself changes only in
    // btnOKClick.
    if (!ExecuteShortCutDialog(code)) return;
    FShortCuts[static_cast<size_t>(row)] = code;
    lvExperts->Items().Item(row)->SubItems().Put(0, ShortCutColumnText(code));
}

void TFormConfig::ActionHelpExecute(rtl::TObject*) {
    ShowHelp(pgcConfig->ActivePage() == TabSheet2 ? ConfigEnhancementsHelpContext : ConfigExpertsHelpContext);
}

void TFormConfig::btnOKClick(rtl::TObject*) {
    TFHExperts& experts = Experts();
    TFHActionManager* manager = experts.Manager();
    const int rows = lvExperts->Items().Count();
    // Every row is checked before any is applied: a failure leaves everything as it was.
    std::vector<vcl::TAction*> actions(static_cast<size_t>(rows), nullptr);
    // This pass fills actions, where a null entry marks a row whose shortcut takes no part in the
    // second pass. Nothing in it writes to an expert or an action, so an exception leaves the
    // dialog open with the user's edits still in it.
    for (int i = 0; i < rows; ++i) {
        IPtr<IFHEActionIntf> actionExpert;
        if (!rtl::Supports(experts.GetExpert(i), actionExpert)) continue;
        vcl::TAction* action = actionExpert->GetAction();
        if (!action) continue;  // its owner, the IDE main window, freed it: nothing to apply
        manager->CheckShortCut(action->Name());
        actions[static_cast<size_t>(i)] = action;
        const vcl::TShortCut code = FShortCuts[static_cast<size_t>(i)];
        // Compares the row with the earlier ones only, which covers each pair once. Code 0 means
        // no shortcut and may repeat. If rows 0 and 2 both hold 32833, the exception comes at i =
        // 2, j = 0.
        for (int j = 0; j < i && code != 0; ++j)
            if (actions[static_cast<size_t>(j)] && FShortCuts[static_cast<size_t>(j)] == code)
                throw rtl::Exception("The shortcut " + ShortCutColumnText(code) + " is given to both \"" +
                                     lvExperts->Items().Item(j)->Caption() + "\" and \"" +
                                     lvExperts->Items().Item(i)->Caption() + "\"; give one of them another shortcut.");
    }
    for (int i = 0; i < rows; ++i) {
        IPtr<IInterface> expert = experts.GetExpert(i);
        IPtr<IFHEWizard> wizard;
        const bool isWizard = rtl::Supports(expert, wizard);
        // The check box and the shortcut are applied before SaveSettings, because the experts
        // write out their current active flag and their action's current shortcut. Saving first
        // would store the old values.
        if (isWizard) wizard->SetActive(lvExperts->Items().Item(i)->Checked());
        if (vcl::TAction* action = actions[static_cast<size_t>(i)]) {
            const vcl::TShortCut code = FShortCuts[static_cast<size_t>(i)];
            // The manager's record and the live action get the same code, so the two agree once OK
            // is done.
            manager->UpdateShortCut(action->Name(), code);
            action->SetShortCut(code);
        }
        if (isWizard) wizard->SaveSettings();
    }
    // Enhancements have no row or check box here; each one only gets the call to store its
    // settings.
    for (int i = 0; i < experts.EnhExpertCount(); ++i) {
        IPtr<IFHEWizard> wizard;
        if (rtl::Supports(experts.GetEnhExpert(i), wizard)) wizard->SaveSettings();
    }
    // Reached only when everything above went through; setting the result is what closes the modal
    // dialog.
    SetModalResult(vcl::mrOk);
}

// ---- TFormShortCut -------------------------------------------------------------------------

const rtl::TTypeData* TFormShortCut::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data =
        rtl::TPublisher<TFormShortCut>(cls).Method<&TFormShortCut::btnOKClick>("btnOKClick").Build();
    return &data;
}

TFormShortCut::TFormShortCut(rtl::TComponent* owner) : vcl::TForm(owner) {
    rtl::ReadFormResource(*this, "TFormShortCut");
    GroupBox1 = rtl::DesignComponent<vcl::TGroupBox>(*this, "GroupBox1");
    hkHotKey = rtl::DesignComponent<vcl::THotKey>(*this, "hkHotKey");
    btnOK = rtl::DesignComponent<vcl::TButton>(*this, "btnOK");
    btnCancel = rtl::DesignComponent<vcl::TButton>(*this, "btnCancel");
    // Puts the focus in the hot-key field, so a key combination can be pressed as soon as the
    // dialog opens.
    SetActiveControl(hkHotKey);
    DoCreate();
}

TFormShortCut::~TFormShortCut() = default;

void TFormShortCut::btnOKClick(rtl::TObject*) { SetModalResult(vcl::mrOk); }

vcl::TShortCut TFormShortCut::ShortCut() const { return hkHotKey->HotKey(); }

void TFormShortCut::SetShortCut(vcl::TShortCut shortCut) { hkHotKey->SetHotKey(shortCut); }

bool ExecuteShortCutDialog(vcl::TShortCut& shortCut) {
    // The caller's code preloads the field and is overwritten only after mrOk. A cleared field
    // therefore returns true with 0, which differs from a cancel.
    std::unique_ptr<TFormShortCut> dialog(new TFormShortCut(vcl::Application));
    dialog->SetShortCut(shortCut);
    if (dialog->ShowModal() != vcl::mrOk) return false;
    shortCut = dialog->ShortCut();
    return true;
}

}  // namespace fh
