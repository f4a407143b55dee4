#include "framework/HtmlHlp.h"

#include "platform/Dialogs.h"

namespace fh {

// The help viewer binding comes with the help file; until then the command says so.
void ShowHelp(int context) {
    vcl::ShowMessage("The Fernhold help file is not part of this build (topic " + std::to_string(context) + ").");
}

}  // namespace fh
