/*
 * Joins a check box to the caption group box: a toggle of the check box runs CaptionClick, which
 * passes the new state to SetChecked, and that writes it back to the check box with clicks
 * disabled.
 */
#include "framework/controls/FHCheckGroupBox.h"

#include "platform/TypInfo.h"

namespace fh {

THackCheckBox::~THackCheckBox() = default;

const rtl::TTypeData* TFHCheckGroupBox::PublishedData(const rtl::TClassInfo& cls) {
    static const rtl::TTypeData data = PublishCommon(rtl::TPublisher<TFHCheckGroupBox>(cls), 1)
                                           .Event("OnCheckBoxClick", &TFHCheckGroupBox::OnCheckBoxClick, "TNotifyEvent")
                                           .Creatable()
                                           .Build();
    return &data;
}

TFHCheckGroupBox::TFHCheckGroupBox(rtl::TComponent* owner) : TFHCaptionGroupBox(owner, "yy   ") {
    FCheckBox = new THackCheckBox(this);
    TakeCaptionControl(FCheckBox);
}

TFHCheckGroupBox::~TFHCheckGroupBox() = default;

void TFHCheckGroupBox::SetCaptionState(bool value, bool quietly) {
    const bool disabled = FCheckBox->ClicksDisabled();
    FCheckBox->SetClicksDisabled(disabled || quietly);
    FCheckBox->SetChecked(value);
    // Puts the earlier setting back instead of clearing it, so clicks that a caller had disabled
    // stay disabled.
    FCheckBox->SetClicksDisabled(disabled);
}

void TFHCheckGroupBox::CaptionClick(rtl::TObject* sender) {
    SetChecked(FCheckBox->Checked());
    if (OnCheckBoxClick) OnCheckBoxClick(sender);
}

}  // namespace fh
