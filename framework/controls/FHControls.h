// FHControls: makes the add-in's own controls known by class name to the form reader,
// so that the dialogs' designs can hold them. Start-up and shut-down of the unit; the
// classes must be unknown again before the library goes.
#pragma once

namespace fh {

void FHControlsInitialization();
void FHControlsFinalization();

}  // namespace fh
