/*
 * Registers the three control classes and later withdraws them in reverse order; a class added to
 * one function has to be added to the other as well.
 */
#include "framework/controls/FHControls.h"

#include "framework/controls/FHCheckGroupBox.h"
#include "framework/controls/FHRadioGroupBox.h"
#include "framework/controls/REEdit.h"
#include "platform/TypInfo.h"

namespace fh {

void FHControlsInitialization() {
    rtl::RegisterClasses({&TFHCheckGroupBox::StaticClass(), &TFHRadioGroupBox::StaticClass(), &TREEdit::StaticClass()});
}

void FHControlsFinalization() {
    rtl::UnRegisterClass(TREEdit::StaticClass());
    rtl::UnRegisterClass(TFHRadioGroupBox::StaticClass());
    rtl::UnRegisterClass(TFHCheckGroupBox::StaticClass());
}

}  // namespace fh
