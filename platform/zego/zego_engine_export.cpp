// The engine's one export: its table of the public functions (zego_engine_table.h). The
// functions themselves stay local to the engine (engine.map), so they never bind to the
// front's functions of the same names.
#include "platform/zego/zego_engine_table.h"

extern "C" __attribute__((visibility("default"))) const zego_sdk::EngineTable* zego_liveroom_engine_table() {
  static const zego_sdk::EngineTable table = {
      sizeof(zego_sdk::EngineTable),
#define ZEGO_ENGINE_ENTRY(space, name) &ZEGO::space::name,
      ZEGO_ENGINE_FUNCTIONS(ZEGO_ENGINE_ENTRY)
#undef ZEGO_ENGINE_ENTRY
  };
  return &table;
}
