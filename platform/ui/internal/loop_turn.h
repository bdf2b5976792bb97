// Private: the UI loop's turns, for what may be trusted for the rest of one.
//
// A turn is one pass of the UI loop: a run of its posted tasks, or the Qt events dispatched
// between two of its waits. The UI pump (core/qt_message_pump.cpp) opens a pass around each run
// of tasks and around its whole loop, and a new turn begins at each opening and closing and
// each time Qt's dispatcher wakes or is about to wait. What a turn has checked (a file's stamp
// on disk) holds until it ends: work that changes it (a file written, then looked up) reaches
// the UI thread as a later task or event, in a later turn.
#pragma once

#include <cstdint>

namespace ui::internal {

// The number of the turn running on this thread; 0 when none does (another thread, or code
// outside the UI loop), where nothing may be trusted from one call to the next.
uint64_t CurrentLoopTurn();

// Begins a new turn (the dispatcher's wake-ups and waits); nothing outside a pass.
void AdvanceLoopTurn();

// One pass of the UI loop on this thread, nested passes included: a turn begins as it opens
// and as it closes.
class LoopPass {
 public:
  LoopPass();
  ~LoopPass();
  LoopPass(const LoopPass&) = delete;
  LoopPass& operator=(const LoopPass&) = delete;
};

}  // namespace ui::internal
