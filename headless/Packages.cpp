/*
 * Serves package and component lookups by index from a table filled once in the constructor.
 * GetComponentName takes its range from GetComponentCount, so both share one check of the package
 * index.
 */
#include "headless/Packages.h"

#include "platform/SysUtils.h"

namespace headless {

// Positions in these lists are the indices callers use: package 2 is dclnet50.bpl with components
// 0 to 3, and its component 1 is TServerSocket. Inserting a name in the middle shifts the ones
// after it.
TPackageServices::TPackageServices()
    : packages_{
          {"dclstd50.bpl",
           {"TMainMenu", "TPopupMenu", "TLabel", "TEdit", "TMemo", "TButton", "TCheckBox", "TRadioButton",
            "TListBox", "TComboBox", "TScrollBar", "TGroupBox", "TRadioGroup", "TPanel", "TActionList", "TBitBtn",
            "TSpeedButton", "TMaskEdit", "TStringGrid", "TDrawGrid", "TImage", "TShape", "TBevel", "TScrollBox",
            "TCheckListBox", "TSplitter", "TStaticText", "TTabControl", "TPageControl", "TImageList", "TRichEdit",
            "TTrackBar", "TProgressBar", "TUpDown", "THotKey", "TAnimate", "TDateTimePicker", "TTreeView",
            "TListView", "THeaderControl", "TStatusBar", "TToolBar", "TCoolBar", "TTimer", "TPaintBox",
            "TOpenDialog", "TSaveDialog", "TFontDialog", "TColorDialog", "TPrintDialog", "TFindDialog",
            "TReplaceDialog"}},
          {"dcldb50.bpl",
           {"TDataSource", "TTable", "TQuery", "TStoredProc", "TDatabase", "TSession", "TBatchMove", "TUpdateSQL",
            "TDBGrid", "TDBNavigator", "TDBText", "TDBEdit", "TDBMemo", "TDBImage", "TDBListBox", "TDBComboBox",
            "TDBCheckBox", "TDBRadioGroup", "TDBLookupListBox", "TDBLookupComboBox", "TDBRichEdit"}},
          {"dclnet50.bpl", {"TClientSocket", "TServerSocket", "TPageProducer", "TDataSetTableProducer"}},
          {"dclsmp50.bpl", {"TGauge", "TColorGrid", "TSpinButton", "TSpinEdit", "TCalendar"}},
      } {}

int TPackageServices::GetComponentCount(int packageIndex) {
    // An unknown package counts as having no components instead of raising.
    if (packageIndex < 0 || packageIndex >= GetPackageCount()) return 0;
    return static_cast<int>(packages_[static_cast<size_t>(packageIndex)].Components.size());
}

std::string TPackageServices::GetComponentName(int packageIndex, int componentIndex) {
    // For an unknown package the count is 0, so every component index raises here, and the table
    // is not touched. The exception carries the component index in that case too.
    if (componentIndex < 0 || componentIndex >= GetComponentCount(packageIndex))
        throw rtl::EListError::IndexOutOfBounds(componentIndex);
    return packages_[static_cast<size_t>(packageIndex)].Components[static_cast<size_t>(componentIndex)];
}

bool TPackageServices::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAPackageServices>(this, iid, obj) || rtl::TInterfacedObject::GetInterface(iid, obj);
}

}  // namespace headless
