#include "framework/CAbout.h"

#include "platform/Dialogs.h"

namespace fh {

// The designed about box comes with the add-in's form resources; until then a plain box.
void ShowAboutBox() { vcl::ShowMessage("Fernhold"); }

}  // namespace fh
