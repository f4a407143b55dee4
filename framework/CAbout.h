// CAbout: the about box.
#pragma once

namespace fh {

// Shows the about box modally.
void ShowAboutBox();

}  // namespace fh
