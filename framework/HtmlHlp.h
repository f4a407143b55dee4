// HtmlHlp: opens topics of the add-in's help file.
#pragma once

namespace fh {

// Shows help topic `context` of the add-in's help file.
void ShowHelp(int context);

}  // namespace fh
