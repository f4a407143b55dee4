#include "experts/source/FHQuotedStr.h"

#include <algorithm>

#include "ide/FHOTALib.h"
#include "ide/TOTA.h"
#include "platform/ActnList.h"

namespace fh {

TFHQuotedStrExpert::TFHQuotedStrExpert() {
    FAction->SetCaption("QuotedStr Expert");
    FAction->SetName("QuotedStrAction");
    FAction->SetHint("QuotedStr Expert");
    FAction->OnExecute = rtl::TNotifyEvent::Bind<&TFHQuotedStrExpert::ActionExecute>(this);
    FAction->OnUpdate = rtl::TNotifyEvent::Bind<&TFHQuotedStrExpert::ActionUpdate>(this);
}

TFHQuotedStrExpert::~TFHQuotedStrExpert() = default;

void TFHQuotedStrExpert::ActionExecute(rtl::TObject*) { QuoteBlock(); }

void TFHQuotedStrExpert::ActionUpdate(rtl::TObject*) { FAction->SetEnabled(CanQuote()); }

bool TFHQuotedStrExpert::CanQuote() {
    if (!GetCurrentFormEditor()) return false;
    if (TOTA::EditViewCount() <= 0) return false;
    if (!GetActive()) return false;
    std::string text = TOTA::EditView(0)->GetBlock()->GetText();
    // The form file in front is not Pascal source; the extension is compared as it stands.
    return !rtl::Trim(text).empty() && rtl::ExtractFileExt(GetCurrentIdeFile()) != ".dfm";
}

void TFHQuotedStrExpert::QuoteBlock() {
    rtl::IPtr<ota::IOTAEditView> view = TOTA::EditView(0);
    rtl::IPtr<ota::IOTAEditBlock> block = view->GetBlock();
    std::string text = block->GetText();
    if (block->GetStyle() == ota::btColumn)
        QuoteColumn(view);
    else
        QuoteStream(view, text);
}

void TFHQuotedStrExpert::QuoteStream(const rtl::IPtr<ota::IOTAEditView>& view, const std::string& text) {
    // The insert replaces the marked block; whatever it raises, the block ends collapsed
    // to its end.
    auto collapse = [] { TOTA::SetBlockStart(TOTA::BlockAfter()); };
    try {
        view->GetPosition()->InsertText(QuoteLines(text));
    } catch (...) {
        try {
            collapse();
        } catch (...) {}
        throw;
    }
    collapse();
}

void TFHQuotedStrExpert::QuoteColumn(const rtl::IPtr<ota::IOTAEditView>& view) {
    const ota::TOTACharPos s = TOTA::BlockStart();
    const ota::TOTACharPos e = TOTA::BlockAfter();
    // Whatever happens in the loop, the block ends collapsed to its start.
    auto collapse = [] { TOTA::SetBlockAfter(TOTA::BlockStart()); };
    try {
        QuoteColumnLines(view, s, e);
    } catch (...) {
        try {
            collapse();
        } catch (...) {}
        throw;
    }
    collapse();
}

void TFHQuotedStrExpert::QuoteColumnLines(const rtl::IPtr<ota::IOTAEditView>& view, const ota::TOTACharPos& s,
                                          const ota::TOTACharPos& e) {
    rtl::IPtr<ota::IOTAEditBlock> block = view->GetBlock();
    rtl::IPtr<ota::IOTAEditPosition> cursor = view->GetPosition();
    // Block bounds count columns from 0, cursor moves from 1.
    const int32_t startCol = s.CharIndex + 1;
    const int32_t endCol = e.CharIndex + 1;
    for (int32_t line = s.Line; line <= e.Line; ++line) {
        block->SetVisible(false);
        cursor->Move(line, startCol);
        block->BeginBlock();
        cursor->Move(line, endCol);
        block->EndBlock();
        std::string segment = block->GetText();
        if (rtl::Trim(segment).empty())
            segment = std::string(static_cast<size_t>(std::max(0, e.CharIndex - s.CharIndex + 1)), ' ');
        else
            segment.resize(segment.size() >= 2 ? segment.size() - 2 : 0);
        // A marked part replaces itself where it begins; a line that ends before the
        // column gets its literal at the column too, not at the cursor past it.
        cursor->Move(line, startCol);
        cursor->InsertText(PascalLiteral(segment));
        block->SetVisible(true);
    }
}

void FHQuotedStrInitialization() {
    rtl::IPtr<rtl::IInterface> expert(static_cast<IFHEWizard*>(new TFHQuotedStrExpert()));
    RegisterExpert(expert);
}

void FHQuotedStrFinalization() {}

}  // namespace fh
