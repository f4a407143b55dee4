#include "headless/FormEditor.h"

#include "headless/Modules.h"

namespace headless {

TFormEditor::TFormEditor(TModule& module, std::string fileName) : module_(&module), fileName_(std::move(fileName)) {}

bool TFormEditor::GetInterface(const rtl::TGUID& iid, void** obj) {
    return rtl::QueryAs<ota::IOTAEditor, ota::IOTAFormEditor, ota::INTAFormEditor>(this, iid, obj) ||
           rtl::TInterfacedObject::GetInterface(iid, obj);
}

rtl::IPtr<ota::IOTAModule> TFormEditor::GetModule() { return rtl::IPtr<ota::IOTAModule>(module_.get()); }

void TFormEditor::Show() {
    if (module_ && module_->IsOpen()) module_->Services().ShowModule(*module_, true);
}

void TFormEditor::Close() {
    notifiers_.DestroyAll();
}

}  // namespace headless
