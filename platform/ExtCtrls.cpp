/*
 * Arms and disarms message-loop timers, packs pictures to and from their streamed bytes, and
 * validates a radio group's choice. The rest builds the tables through which a form's properties
 * are read and set by name. Setters change state first and then run the handler, so a handler sees
 * the new values. The custom panel and radio group declare their properties, and TPanel and
 * TRadioGroup list by name those they publish. Each table is a function-local static, built on the
 * first call and shared by later ones.
 */
#include "ExtCtrls.h"
#include "TypInfo.h"

#include "Forms.h"

namespace vcl {

// Enabled starts true and Interval at 1000, so a timer made while Application exists is armed here
// at once, before the owner can set OnTimer.
TTimer::TTimer(rtl::TComponent* owner) : rtl::TComponent(owner) { UpdateTimer(); }

TTimer::~TTimer() {
    // Goes through app_, the loop this timer is armed in, rather than the global Application,
    // which may be null or another object by now.
    if (app_) app_->DisarmTimer(this);
}

void TTimer::SetInterval(unsigned ms) {
    // Setting the same value returns before UpdateTimer, so it does not restart a count in
    // progress.
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    UpdateTimer();
}

// Restarts the count by disarming and then arming again. Nothing in this class assigns app_;
// TApplication is a friend and can do so. An interval of 0 leaves the timer unarmed although
// Enabled still reads true, and a later non-zero SetInterval arms it.
void TTimer::UpdateTimer() {
    if (app_) app_->DisarmTimer(this);
    if (enabled_ && interval_ != 0 && Application) Application->ArmTimer(this);
}

void TTimer::Timer() {
    // Nothing of this object is touched after the handler returns, because the handler may have
    // freed the timer.
    if (OnTimer) OnTimer(this);
}

// ---- panels, bevels, images, radio groups ------------------------------------------------

TCustomPanel::TCustomPanel(rtl::TComponent* owner) : TCustomControl(owner) {}
TCustomPanel::~TCustomPanel() = default;
TPanel::~TPanel() = default;

TBevel::TBevel(rtl::TComponent* owner) : TControl(owner) {}
TBevel::~TBevel() = default;

TPicture::~TPicture() = default;

// Copies the bytes, so the caller's view need not outlive the call. OnChange runs after both
// fields are set, and also when the new graphic equals the old one. Clear, Assign and SetData all
// end here.
void TPicture::SetGraphic(const std::string& className, std::string_view bytes) {
    graphicClass_ = className;
    bytes_.assign(bytes.data(), bytes.size());
    if (OnChange) OnChange(this);
}

// A "TIcon" graphic of 10 bytes gives 16: the length byte 5, the five letters, then the 10 bytes.
// An empty picture gives an empty string rather than a lone zero length byte, and SetData turns
// that back into Clear.
std::string TPicture::Data() const {
    if (Empty()) return {};
    std::string data(1, static_cast<char>(graphicClass_.size() & 0xFF));
    data += graphicClass_.substr(0, 255);
    data += bytes_;
    return data;
}

void TPicture::SetData(std::string_view data) {
    if (data.empty()) {
        Clear();
        return;
    }
    // The cast keeps lengths above 127 positive where char is signed: byte 0xC8 must read as 200,
    // not -56.
    const size_t n = static_cast<unsigned char>(data[0]);
    // Checked before anything is changed, so bad data leaves the old picture whole. With length
    // byte 5, four bytes of data raise (6 > 4), while exactly six pass and give a graphic with no
    // bytes.
    if (1 + n > data.size()) throw rtl::EReadError("Invalid picture data");
    SetGraphic(std::string(data.substr(1, n)), data.substr(1 + n));
}

TImage::TImage(rtl::TComponent* owner) : TControl(owner) {}
TImage::~TImage() = default;

TCustomRadioGroup::TCustomRadioGroup(rtl::TComponent* owner) : TCustomGroupBox(owner) {}
TCustomRadioGroup::~TCustomRadioGroup() = default;
TRadioGroup::~TRadioGroup() = default;

void TCustomRadioGroup::SetItemIndex(int index) {
    // While a design is read the lines come after the index: keep it as read.
    if (ComponentState() & rtl::csLoading) {
        // No clamping and no Click here. An index of 2 read before any lines reads back as -1
        // through ItemIndex() until a third line is there.
        itemIndex_ = index;
        return;
    }
    if (index < -1) index = -1;
    // With three lines, 7 becomes 2. With no lines, 0 becomes -1, so an empty group has no choice.
    if (index >= items_.Count()) index = items_.Count() - 1;
    // Compares with ItemIndex(), not the field: a stored index left past the end by removed lines
    // counts as -1, so choosing a real line still runs Click.
    if (index == ItemIndex()) return;
    itemIndex_ = index;
    Click();
}

// ---- published properties ----------------------------------------------------------------

const rtl::TTypeData* TTimer::PublishedData(const rtl::TClassInfo& cls) {
    // The initializer runs once, so cls matters on the first call alone. The last arguments, 1 and
    // 1000, match the initial values of the fields in the header; change them together.
    static const rtl::TTypeData data =
        rtl::TPublisher<TTimer>(cls)
            .Property("Enabled", rtl::BooleanTypeInfo(), &TTimer::Enabled, &TTimer::SetEnabled, 1)
            .Property("Interval", rtl::IntegerTypeInfo(), &TTimer::Interval, &TTimer::SetInterval, 1000)
            .Event("OnTimer", &TTimer::OnTimer, "TNotifyEvent")
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TCustomPanel::PublishedData(const rtl::TClassInfo& cls) {
    // The names stand in the order of TBevelCut's enumerators, bvNone first; a new enumerator
    // needs its name at the same position.
    static const rtl::TTypeInfo bevelType =
        rtl::MakeEnumType("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    using C = TCustomPanel;
    // FullRepaint and Locked are given as bare values, since the class has no field or accessor
    // for them.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Alignment", AlignmentTypeInfo(), &C::Alignment, &C::SetAlignment, taCenter)
            .Declare("BevelInner", bevelType, &C::BevelInner, &C::SetBevelInner, bvNone)
            .Declare("BevelOuter", bevelType, &C::BevelOuter, &C::SetBevelOuter, bvRaised)
            .Declare("BevelWidth", rtl::IntegerTypeInfo(), &C::BevelWidth, &C::SetBevelWidth, 1)
            .Declare("BorderStyle", BorderStyleTypeInfo(), &C::BorderStyle, &C::SetBorderStyle, bsNone)
            .Declare("BorderWidth", rtl::IntegerTypeInfo(), &C::BorderWidth, &C::SetBorderWidth, 0)
            .DeclareValue("FullRepaint", rtl::BooleanTypeInfo(), 1)
            .DeclareValue("Locked", rtl::BooleanTypeInfo(), 0)
            .Build();
    return &data;
}

// TPanel adds no accessors of its own: names such as BevelInner refer to what TCustomPanel
// declares, so a renamed property must be changed in both tables.
const rtl::TTypeData* TPanel::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TPanel>(cls)
            .Republish({"Align", "Alignment", "BevelInner", "BevelOuter", "BevelWidth", "BorderStyle", "BorderWidth",
                        "Caption", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint", "Visible",
                        "TabOrder", "TabStop", FH_WINCONTROL_VALUES, "AutoSize", "DockSite", "FullRepaint", "Locked",
                        "ParentColor", "UseDockManager", "OnCanResize", "OnClick", "OnConstrainedResize", "OnDblClick",
                        "OnEnter", "OnExit", "OnResize", FH_CONTROL_EVENTS, FH_DOCK_EVENTS})
            .DefaultOf({"UseDockManager"}, 1)
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

const rtl::TTypeData* TBevel::PublishedData(const rtl::TClassInfo& cls) {
    // Both name lists follow the order of their enums in the header, from bsBox to bsSpacer and
    // bsLowered to bsRaised.
    static const rtl::TTypeInfo shapeType = rtl::MakeEnumType(
        "TBevelShape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"});
    static const rtl::TTypeInfo styleType = rtl::MakeEnumType("TBevelStyle", {"bsLowered", "bsRaised"});
    static const rtl::TTypeData data =
        rtl::TPublisher<TBevel>(cls)
            .Republish({"Align", "Anchors", "Constraints", "Cursor", "Hint", "ParentShowHint", "ShowHint"})
            .Property("Shape", shapeType, &TBevel::Shape, &TBevel::SetShape, bsBox)
            .Property("Style", styleType, &TBevel::Style, &TBevel::SetStyle, bsLowered)
            .Republish({"Visible"})
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TPicture::PublishedData(const rtl::TClassInfo& cls) {
    // Data is streamed as binary data (the form reader's defined property of pictures).
    static const rtl::TTypeData data = rtl::TPublisher<TPicture>(cls).Sorted().Creatable().Build();
    return &data;
}

const rtl::TTypeData* TImage::PublishedData(const rtl::TClassInfo& cls) {
    using C = TImage;
    // Picture hands out the image's own object, and its setter copies class name and bytes into
    // it. The image's picture therefore keeps its identity and its own OnChange handler, which
    // runs on the copy.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Republish({"Align", "Anchors", "Constraints", "Cursor", "DragCursor", "DragKind", "DragMode", "Enabled",
                        "Hint", "ParentShowHint", "PopupMenu", "ShowHint", "OnDblClick", FH_CONTROL_EVENTS})
            .Property("AutoSize", rtl::BooleanTypeInfo(), &C::AutoSize, &C::SetAutoSize, 0)
            .Property("Center", rtl::BooleanTypeInfo(), &C::Center, &C::SetCenter, 0)
            .Value("IncrementalDisplay", rtl::BooleanTypeInfo(), 0)
            .Object(
                "Picture", TPicture::StaticClass(), [](C& c) -> TPicture& { return c.Picture(); },
                [](C& c, const TPicture& p) { c.SetPicture(p); })
            .Property("Stretch", rtl::BooleanTypeInfo(), &C::Stretch, &C::SetStretch, 0)
            .Property("Transparent", rtl::BooleanTypeInfo(), &C::Transparent, &C::SetTransparent, 0)
            .Republish({"Visible", "OnClick"})
            .Sorted()
            .Creatable()
            .Build();
    return &data;
}

const rtl::TTypeData* TCustomRadioGroup::PublishedData(const rtl::TClassInfo& cls) {
    using C = TCustomRadioGroup;
    // The table uses the ordinary setters, so Columns is held to 1 .. 16 and ItemIndex passes
    // through the loading branch of SetItemIndex while a design is read.
    static const rtl::TTypeData data =
        rtl::TPublisher<C>(cls)
            .Declare("Columns", rtl::IntegerTypeInfo(), &C::Columns, &C::SetColumns, 1)
            .Declare("ItemIndex", rtl::IntegerTypeInfo(), &C::ItemIndex, &C::SetItemIndex, -1)
            .DeclareObject(
                "Items", rtl::TStrings::StaticClass(), [](C& c) -> rtl::TStrings& { return c.Items(); },
                [](C& c, const rtl::TStrings& s) { c.SetItems(s); })
            .Build();
    return &data;
}

// In name order ItemIndex comes before Items, which is why SetItemIndex must accept an index whose
// line does not exist yet.
const rtl::TTypeData* TRadioGroup::PublishedData(const rtl::TClassInfo& cls) {
    // The published list is a table, packed by hand.
    // clang-format off
    static const rtl::TTypeData data =
        rtl::TPublisher<TRadioGroup>(cls)
            .Republish({"Align", "Caption", "Columns", "Anchors", "Color", "Enabled", "Font", "Hint", "ParentFont", "ShowHint",
                        "Visible", "TabOrder", "TabStop", "ItemIndex", "Items", FH_WINCONTROL_VALUES, "ParentColor",
                        "OnClick", "OnContextPopup", "OnDragDrop", "OnDragOver", "OnEndDock", "OnEndDrag", "OnEnter",
                        "OnExit", "OnStartDock", "OnStartDrag"})
            .Sorted()
            .Creatable()
            .Build();
    // clang-format on
    return &data;
}

}  // namespace vcl
