#pragma once
// The user's input while an action runs. An action that yields to the event loop (DoEvents, a status message's
// pause, a wait, a fetch) must not have the user's next click or key run another handler in the middle of it:
// the second click of a double-click would otherwise run a handler again while its first run is still under
// way (and, where the handler unloads its window, on a window that is going).
//
// So while an action yields, the program's windows get no user input. The desktop's own input is held by the
// toolkit until the program is back at its event loop (nothing typed ahead is lost); input that reaches a window
// by other means meanwhile (and the window manager's close button) is held here and given back when the action's
// yield is over, to arrive once the program is back at its event loop; only a shortcut key is dropped (the
// shortcut cannot be given back). What the user cannot do without
// (a message box that comes up meanwhile, and the windows that exist to interrupt the action: Cancel of a
// progress window, Stop Waiting) takes its input as ever.
//
// And a window unloaded by code takes no input at all any more, held input that arrives after its unload
// included: a handler that unloads its own window cannot run twice.
class QObject;
class QWidget;

namespace vb {

// Open while an action yields (nestable). Input to the program's windows is held, except input to a window
// marked as interrupting the action and to a modal window shown after the outermost gate opened.
class ActionInputGate {
public:
    ActionInputGate();
    ~ActionInputGate();
    ActionInputGate(const ActionInputGate&) = delete;
    ActionInputGate& operator=(const ActionInputGate&) = delete;
};

// True while a gate is open.
bool ActionYielding();

// Marks a window (with its controls) as one that exists to interrupt the action under way: it takes input while
// a gate is open.
void SetInterruptsAction(QWidget* window, bool interrupts = true);

// A window unloaded by code: from now on it takes no user input.
void MarkUnloaded(QWidget* window);

// Lets the pending events run with the user's input held back (the yield of DoEvents).
void YieldHoldingInput();

// Lets the pending events run and drops the user's input that waited meanwhile: for the end of an action whose
// controls were shut while it ran, so that clicks made then do not start it again once they are open.
void DiscardPendingInput();

} // namespace vb
