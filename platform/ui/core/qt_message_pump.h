// The UI thread's message pump: nbase tasks run inside Qt's event loop, so window events and
// posted closures share one thread and one loop.
#pragma once

#include <memory>

#include "platform/base/message_loop.h"

namespace ui {

// A pump for the calling thread (which must be the Qt application's thread). Run runs Qt's
// event loop; ScheduleWork, from any thread, wakes it; Quit, from any thread, ends it.
std::unique_ptr<nbase::MessagePump> CreateQtMessagePump();

}  // namespace ui
