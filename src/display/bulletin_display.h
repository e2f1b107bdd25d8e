#pragma once

// Showing the bulletin just written to the caller: on the local console, and
// over the modem to a remote caller, a page at a time behind a "MORE" prompt.

#include "display/display_state.h"
#include "platform/platform.h"

namespace callroll {

// True when the bulletin of this pass is to be shown to the caller: the
// caller may be shown bulletins (doNotShow clear, showToCaller set) and the
// variant matches the caller's display mode (colour for "GR", plain for "NG").
bool showingDue(const DisplayState& state);

// Shows the bulletin at state.bulletinPath (of state.variant) when it is due.
// The first showing sets up the port (setUpPort). Returns normally
// after the closing clears; stopRequested is then set when the caller
// answered a page prompt with S, and the run goes to the end step.
// Throws GoToEndStep when the carrier is lost, when a local caller's keyboard
// ends, or when a wait sees no key for 10 minutes: the showing is abandoned
// with nothing more shown or sent. Lets a RunFailure out, with currentStep
// left at the step of the operation that failed (900 for a bulletin that
// cannot be read, which gives 53 when it is gone).
void showBulletin(DisplayState& state, Platform& platform);

}  // namespace callroll
