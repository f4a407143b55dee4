// FHConfig: the configuration dialog TFormConfig and its shortcut dialog TFormShortCut.
// Their designs are the form resources of the same names.
//
// The "Experts" tab lists the experts of FHExpertList, row i for entry i: the check box
// switches the expert, the "ShortCut" column shows its action's shortcut ("None", or "Not
// Supported" for an expert without an action), "Configure..." opens the expert's own
// dialog. The "IDE Enhancements" tab holds one page per enhancement expert, in
// registration order, each showing the settings form the expert makes for it.
//
// Each row keeps its shortcut as a code: the shortcut dialog opens on it and gives the
// row a new one; no code goes through its text. OK checks every row before it applies
// any (a recorded shortcut line for each action, no shortcut given to two experts), then
// applies and stores every row and every enhancement's page; a check that fails raises
// and changes nothing, and the dialog stays. Cancel calls no expert.
#pragma once

#include <string>
#include <vector>

#include "platform/Forms.h"
#include "platform/Menus.h"

namespace vcl {
class TAction;
class TActionList;
class TButton;
class TGroupBox;
class THotKey;
class TListView;
class TPageControl;
class TTabSheet;
}  // namespace vcl

namespace fh {

// The help topics of the dialog's two tabs.
inline constexpr int ConfigExpertsHelpContext = 5;
inline constexpr int ConfigEnhancementsHelpContext = 6;

class TFormConfig : public vcl::TForm {
    FH_PUBLISHED(TFormConfig, vcl::TForm)
public:
    // Asserts "GlobalExperts<>nil": the dialog exists only while the wizard runs.
    explicit TFormConfig(rtl::TComponent* owner);
    ~TFormConfig() override;

    void FormCreate(rtl::TObject* sender);
    void FormShow(rtl::TObject* sender);
    void ActionConfigUpdate(rtl::TObject* sender);
    void ActionConfigExecute(rtl::TObject* sender);
    void lvExpertsDblClick(rtl::TObject* sender);
    void ActionShortCutUpdate(rtl::TObject* sender);
    void ActionShortCutExecute(rtl::TObject* sender);
    void ActionHelpExecute(rtl::TObject* sender);
    void btnOKClick(rtl::TObject* sender);

    // The shortcut row `row` holds (0 for none and for an expert without an action).
    vcl::TShortCut RowShortCut(int row) const { return FShortCuts.at(static_cast<size_t>(row)); }

    vcl::TPageControl* pgcConfig = nullptr;
    vcl::TTabSheet* TabSheet1 = nullptr;
    vcl::TGroupBox* gbGroupBox1 = nullptr;
    vcl::TListView* lvExperts = nullptr;
    vcl::TButton* btnButton4 = nullptr;
    vcl::TButton* btnButton5 = nullptr;
    vcl::TTabSheet* TabSheet2 = nullptr;
    vcl::TPageControl* pcIDE = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnButton2 = nullptr;
    vcl::TButton* btnHelp = nullptr;
    vcl::TActionList* ActionList1 = nullptr;
    vcl::TAction* ActionShortCut = nullptr;
    vcl::TAction* ActionConfig = nullptr;
    vcl::TAction* ActionHelp = nullptr;

private:
    // The selected row's index, -1 for none.
    int SelectedRow() const;
    bool CanConfigure() const;
    bool HasAction(int row) const;

    std::vector<vcl::TShortCut> FShortCuts;  // per row
};

// "Define ShortCut": a hot-key field for one expert's shortcut. A bare key and Shift alone
// are refused as combinations (Alt is added instead); Backspace clears the field (none).
class TFormShortCut : public vcl::TForm {
    FH_PUBLISHED(TFormShortCut, vcl::TForm)
public:
    explicit TFormShortCut(rtl::TComponent* owner);
    ~TFormShortCut() override;

    void btnOKClick(rtl::TObject* sender);
    vcl::TShortCut ShortCut() const;
    void SetShortCut(vcl::TShortCut shortCut);

    vcl::TGroupBox* GroupBox1 = nullptr;
    vcl::THotKey* hkHotKey = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;
};

// Shows the shortcut dialog on `shortCut`; true with the code chosen, false when cancelled.
bool ExecuteShortCutDialog(vcl::TShortCut& shortCut);

// The "ShortCut" column's text of a shortcut code: the host's text, "None" for 0.
std::string ShortCutColumnText(vcl::TShortCut shortCut);

}  // namespace fh
