/*
 * Holds the base classes of the experts, the two lists they are registered in and the reading of
 * their settings from the registry. Initialization must create the lists before an expert
 * registers, and finalization releases them. An expert loads its active flag and shortcut through
 * TSettingsReader, which falls back to defaults and reports unusable values either to the
 * collector in force or in a message at once. The menu action is shared with the IDE main window,
 * which owns it, so FAction can become null during an expert's life.
 */
#include "framework/FHExpert.h"

#include "framework/FHExperts.h"
#include "ide/IDEServices.h"
#include "platform/ActnList.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"

namespace fh {

// Both lists exist only between FHExpertInitialization and FHExpertFinalization and are null
// outside that span.
rtl::TInterfaceList* FHExpertList = nullptr;
rtl::TInterfaceList* FHEnhExpertList = nullptr;

namespace {
// "专家必须实现IFHEWizard接口" (an expert must implement the IFHEWizard interface)
constexpr const char* SNotAnExpert = "\xd7\xa8\xbc\xd2\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEWizard\xbd\xd3\xbf\xda";
// "IDE增强特性必须实现IFHEIDEEnhConfigIntf接口" (an IDE enhancement must implement it)
constexpr const char* SNotAnEnhancement =
    "IDE\xd4\xf6\xc7\xbf\xcc\xd8\xd0\xd4\xb1\xd8\xd0\xeb\xca\xb5\xcf\xd6IFHEIDEEnhConfigIntf\xbd\xd3\xbf\xda";
// "错误：FHExpertList 为空指针!" (error: FHExpertList is a null pointer)
constexpr const char* SNoExpertList =
    "\xb4\xed\xce\xf3\xa3\xba"
    "FHExpertList \xce\xaa\xbf\xd5\xd6\xb8\xd5\xeb!";
}  // namespace

// Ends with a backslash, so a section name can be appended directly. With the base key
// Software\Base the result is Software\Base\Fernhold\.
std::string SettingsRootKey() { return IDEServices<ota::IOTAServices>()->GetBaseRegistryKey() + "\\Fernhold\\"; }

// ---- reading settings -----------------------------------------------------------------

namespace {

// The innermost living collector, or null when problems are to be shown at once. Collectors link
// to the one before them and so form a stack.
TSettingProblems* CollectingProblems = nullptr;

std::string ProblemsText(const std::vector<std::string>& lines) {
    std::string root = SettingsRootKey();
    if (!root.empty() && root.back() == '\\') root.pop_back();
    std::string text = "Fernhold cannot use these settings (below HKEY_CURRENT_USER\\" + root + "):";
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

void ShowProblems(const std::vector<std::string>& lines) {
    vcl::MessageDlg(ProblemsText(lines), vcl::TMsgDlgType::mtWarning, vcl::mbOK, 0);
}

// The stored value as the registry accessor hands it out; nothing when it is absent.
std::optional<vcl::TRegValue> StoredValue(vcl::TRegistry& registry, const std::string& name) {
    // The type is asked for first because each accessor fits only its own kind of value. An absent
    // value and a type not listed here both come back as nothing, and the reader then uses the
    // default.
    switch (registry.GetDataType(name)) {
        case vcl::rdUnknown: return std::nullopt;
        case vcl::rdString: return vcl::TRegValue::String(registry.ReadString(name));
        case vcl::rdExpandString: return vcl::TRegValue::ExpandString(registry.ReadString(name));
        case vcl::rdInteger: return vcl::TRegValue::Integer(static_cast<uint32_t>(registry.ReadInteger(name)));
        case vcl::rdBinary: return vcl::TRegValue::Binary("");            // its type is what counts
        case vcl::rdMultiString: return vcl::TRegValue::MultiString({});  // likewise
    }
    return std::nullopt;
}

std::string DefaultShown(const TSettingDef& def) {
    // Passing no stored value makes ReadSettingValue yield the default, so the message names the
    // same default that the reader hands out. A string default abc is shown as 'abc' and an empty
    // one as (empty), while other kinds appear without quotes.
    TSettingValue value = ReadSettingValue(def, std::nullopt);
    std::string text = SettingText(def, value);
    return def.Kind == TSettingKind::skString ? (text.empty() ? "(empty)" : "'" + text + "'") : text;
}

}  // namespace

// Takes over from the collector in force and remembers it for the destructor. Collectors therefore
// have to end in the reverse order of their creation, as local variables do.
TSettingProblems::TSettingProblems() : previous_(CollectingProblems) { CollectingProblems = this; }

// Only puts the outer collector back. The owner calls Show before this point if the collected
// lines are to be seen.
TSettingProblems::~TSettingProblems() { CollectingProblems = previous_; }

void TSettingProblems::Show() {
    // The lines are taken out before the dialog opens, so a problem reported while it is up goes
    // into an empty list, and a second Show does not repeat the old ones.
    std::vector<std::string> lines = std::move(lines_);
    lines_.clear();
    if (!lines.empty()) ShowProblems(lines);
}

void ReportSettingProblem(const std::string& line) {
    if (CollectingProblems)
        CollectingProblems->lines_.push_back(line);
    else
        ShowProblems({line});
}

TSettingsReader::TSettingsReader(std::string section)
    : section_(std::move(section)), registry_(std::make_unique<vcl::TRegistry>()) {
    // The section is appended to the root, giving for example
    // \Software\Base\Fernhold\QuotedStrExpert. A key that cannot be opened is no error: open_
    // stays false and every read then yields the default.
    std::string key = SettingsRootKey();
    key.insert(0, 1, '\\');  // from the hive
    open_ = registry_->OpenKeyReadOnly(key + section_);
}

TSettingsReader::~TSettingsReader() = default;

TSettingValue TSettingsReader::Read(const TSettingDef& def, const std::string& name) {
    TSettingValue value = ReadSettingValue(def, open_ ? StoredValue(*registry_, name) : std::nullopt, name);
    // Only an unusable value is reported; an absent one takes its default silently. The value is
    // returned in either case, so the typed readers below need no error path of their own.
    if (value.State == TSettingValue::svUnusable)
        ReportSettingProblem(section_ + "\\" + name + ": " + value.Problem + "; " +
                             (def.Kind == TSettingKind::skPrefix ? "the entry is left out"
                                                                 : "the default " + DefaultShown(def) + " is used"));
    return value;
}

bool TSettingsReader::Bool(const TSettingDef& def) {
    FH_ASSERT(def.Kind == TSettingKind::skBoolean, "not a boolean setting");
    return Read(def, std::string(def.Name)).Number != 0;
}

int32_t TSettingsReader::Integer(const TSettingDef& def) {
    // Shortcuts share this reader because they are stored as plain integers too; the caller
    // narrows the result to the shortcut type.
    FH_ASSERT(def.Kind == TSettingKind::skInteger || def.Kind == TSettingKind::skShortCut, "not an integer setting");
    return Read(def, std::string(def.Name)).Number;
}

std::string TSettingsReader::String(const TSettingDef& def) {
    FH_ASSERT(def.Kind == TSettingKind::skString, "not a string setting");
    return Read(def, std::string(def.Name)).Text;
}

std::vector<std::pair<std::string, std::string>> TSettingsReader::Entries(const TSettingDef& entry) {
    std::vector<std::pair<std::string, std::string>> entries;
    if (!open_) return entries;
    rtl::TStringList names;
    registry_->GetValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
        const std::string name = names.Strings(i);
        TSettingValue value = Read(entry, name);
        // Keeps only values that were really stored and usable. A rejected entry has already been
        // reported by Read and is left out, so the result may be shorter than the list of names.
        if (value.State == TSettingValue::svStored) entries.emplace_back(name, value.Text);
    }
    return entries;
}

rtl::TComponent* FindAppBuilder() {
    // A null Application and a missing AppBuilder component end in the same exception, so callers
    // can use the result without a test.
    rtl::TComponent* main = vcl::Application ? vcl::Application->FindComponent("AppBuilder") : nullptr;
    if (!main) throw rtl::Exception("Can not Find AppBuilder Class");
    return main;
}

// ---- TCustomFHBaseExpert ------------------------------------------------------------

TCustomFHBaseExpert::TCustomFHBaseExpert() : FActive(true) {}

void TCustomFHBaseExpert::SetActive(bool value) { FActive = value; }

// Goes through the virtual SetActive, so a derived expert also applies the loaded flag to its
// action.
void TCustomFHBaseExpert::LoadSettings() { SetActive(TSettingsReader(GetSectionName()).Bool(ActiveSetting)); }

void TCustomFHBaseExpert::SaveSettings() {
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteBool(GetSectionName(), std::string(ActiveSetting.Name), FActive);
}

bool TCustomFHBaseExpert::GetInterface(const TGUID& iid, void** obj) {
    // Own interfaces are tried first and the base class after them. Each derived class adds its
    // interface in front of this chain; without that step the configuration dialog's Supports
    // calls would not find it.
    return rtl::QueryAs<IFHEWizard>(this, iid, obj) || ota::TNotifierObject::GetInterface(iid, obj);
}

// ---- TCustomFHExpert ----------------------------------------------------------------

// Watches the action for the expert: the action belongs to the IDE main window, which
// may free it while the expert still lives.
class TCustomFHExpert::TActionGuard : public rtl::TComponent {
public:
    explicit TActionGuard(TCustomFHExpert& expert) : rtl::TComponent(nullptr), expert_(expert) {}

protected:
    void Notification(rtl::TComponent* component, rtl::TOperation operation) override {
        rtl::TComponent::Notification(component, operation);
        // Clearing the pointer is what makes the null tests on FAction meaningful. Removal notices
        // about other components are ignored.
        if (operation == rtl::TOperation::opRemove && component == expert_.FAction) expert_.FAction = nullptr;
    }

private:
    TCustomFHExpert& expert_;
};

TCustomFHExpert::TCustomFHExpert() {
    // FindAppBuilder may throw, and it does so before an action exists, which leaves nothing to
    // clean up. The main window becomes the owner, hence the guard registered below.
    FAction = new vcl::TAction(FindAppBuilder());
    FAction->SetCategory("Fernhold");
    FActionGuard = std::make_unique<TActionGuard>(*this);
    FAction->FreeNotification(FActionGuard.get());
}

TCustomFHExpert::~TCustomFHExpert() {
    // The action goes with the expert (a dropped duplicate, or every expert when the
    // library unloads): left in the IDE main window it would call into a freed expert or
    // an unloaded library, and its name would keep the add-in from loading again.
    if (FAction) {
        // The guard is detached and the field cleared before the delete, so nothing that runs
        // during the action's destruction can reach it through the expert.
        vcl::TAction* action = FAction;
        action->RemoveFreeNotification(FActionGuard.get());
        FAction = nullptr;
        delete action;
    }
}

void TCustomFHExpert::SetActive(bool value) {
    TCustomFHBaseExpert::SetActive(value);
    // Switching an expert off hides its command but keeps the action and its shortcut value, which
    // can still be saved.
    if (FAction) FAction->SetVisible(value);
}

void TCustomFHExpert::LoadSettings() {
    TCustomFHBaseExpert::LoadSettings();
    // Stored as the unsigned 16-bit code it is (Alt+A is 32833); a value written as a
    // signed 16-bit number by an older build reads as the same code.
    auto code = static_cast<vcl::TShortCut>(TSettingsReader(GetSectionName()).Integer(ShortCutSetting));
    // The cast above keeps the low 16 bits: -32703 becomes 65536 - 32703 = 32833, the code of
    // Alt+A.
    if (FAction) FAction->SetShortCut(code);
}

void TCustomFHExpert::SaveSettings() {
    TCustomFHBaseExpert::SaveSettings();
    vcl::TRegIniFile ini(SettingsRootKey());
    ini.WriteInteger(GetSectionName(), std::string(ShortCutSetting.Name),
                     FAction ? static_cast<int>(FAction->ShortCut()) : 0);
}

bool TCustomFHExpert::GetIcon(std::unique_ptr<vcl::TIcon>& icon) {
    // Cleared first, so the caller holds no stale icon when there is no name or when loading
    // throws. An empty name returns false, whereas a name without a matching resource raises from
    // the stream.
    icon.reset();
    std::string name = GetIconName();
    if (name.empty()) return false;
    rtl::TResourceStream stream(rtl::HInstance(), name, "IMG");
    auto loaded = std::make_unique<vcl::TIcon>();
    loaded->LoadFromStream(stream);
    icon = std::move(loaded);  // handed out only once it loaded
    return true;
}

bool TCustomFHExpert::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEActionIntf>(this, iid, obj) || TCustomFHBaseExpert::GetInterface(iid, obj);
}

bool TCustomFHEnhExpert::GetInterface(const TGUID& iid, void** obj) {
    return rtl::QueryAs<IFHEIDEEnhConfigIntf>(this, iid, obj) || TCustomFHBaseExpert::GetInterface(iid, obj);
}

vcl::TCustomForm* TCustomFHEnhExpert::ConfigForm() const { return FConfigForm.Get(); }

void TCustomFHEnhExpert::SetConfigForm(vcl::TCustomForm* form) { FConfigForm.Set(form); }

// ---- the registry -------------------------------------------------------------------

void RegisterExpert(const IPtr<IInterface>& expert) {
    IPtr<IFHEWizard> wizard;
    if (!rtl::Supports(expert, wizard)) throw rtl::Exception(SNotAnExpert);
    IPtr<IFHEWizard> existing;
    // The first expert of a name wins and the later one is dropped without an error; it is
    // destroyed when its last reference goes. FindExpert also asserts that the list exists, so Add
    // below does not meet a null list.
    if (FindExpert(wizard->GetName(), existing)) return;
    FHExpertList->Add(expert);
}

void RegisterEnhExpert(const IPtr<IInterface>& expert) {
    // Both interfaces are required here, since the configuration dialog uses one for the page and
    // the other for saving. Unlike RegisterExpert, this does not look for an entry of the same
    // name.
    if (!rtl::Supports<IFHEWizard>(expert.get())) throw rtl::Exception(SNotAnExpert);
    if (!rtl::Supports<IFHEIDEEnhConfigIntf>(expert.get())) throw rtl::Exception(SNotAnEnhancement);
    FH_ASSERT(FHEnhExpertList != nullptr, SNoExpertList);
    FHEnhExpertList->Add(expert);
}

bool FindExpert(const std::string& name, IPtr<IFHEWizard>& expert) {
    // The result is reset before the search, so it is null whenever this returns false. Names are
    // compared exactly, letter case included, and the first match in list order is taken.
    expert = nullptr;
    FH_ASSERT(FHExpertList != nullptr, SNoExpertList);
    for (int i = 0; i < FHExpertList->Count(); ++i) {
        IPtr<IFHEWizard> candidate;
        if (rtl::Supports(FHExpertList->Items(i), candidate) && candidate->GetName() == name) {
            expert = candidate;
            return true;
        }
    }
    return false;
}

static bool EntryAt(rtl::TInterfaceList* list, int index, IPtr<IFHEWizard>& expert) {
    expert = nullptr;
    // A missing list or an index out of range gives false and a null expert, not an assertion, so
    // callers may probe. An entry that is no IFHEWizard also gives false.
    if (!list || index < 0 || index >= list->Count()) return false;
    return rtl::Supports(list->Items(index), expert);
}

bool ExpertAt(int index, IPtr<IFHEWizard>& expert) { return EntryAt(FHExpertList, index, expert); }
bool EnhExpertAt(int index, IPtr<IFHEWizard>& expert) { return EntryAt(FHEnhExpertList, index, expert); }

void FHExpertInitialization() {
    FHExpertList = new rtl::TInterfaceList();
    FHEnhExpertList = new rtl::TInterfaceList();
}

void FHExpertFinalization() {
    // The enhancement list goes first, then the expert list; each releases its
    // references in list order, destroying every expert whose last reference it was.
    delete FHEnhExpertList;
    // Each pointer is cleared after its delete, so a later ExpertAt or EnhExpertAt returns false
    // and a later FindExpert stops at its assertion.
    FHEnhExpertList = nullptr;
    delete FHExpertList;
    FHExpertList = nullptr;
}

}  // namespace fh
