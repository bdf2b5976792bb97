/*
 * Keeps a per-thread turn number that moves on when a pass starts or ends, or on request inside
 * one, and reads 0 outside passes.
 */
#include "platform/ui/internal/loop_turn.h"

namespace ui::internal {

namespace {

thread_local int t_pass_depth = 0;
thread_local uint64_t t_turn = 0;

}  // namespace

uint64_t CurrentLoopTurn() { return t_pass_depth > 0 ? t_turn : 0; }

void AdvanceLoopTurn() {
  if (t_pass_depth > 0) ++t_turn;
}

LoopPass::LoopPass() {
  ++t_pass_depth;
  ++t_turn;
}

LoopPass::~LoopPass() {
  ++t_turn;
  --t_pass_depth;
}

}  // namespace ui::internal
