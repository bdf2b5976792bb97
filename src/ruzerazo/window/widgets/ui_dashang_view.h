// UiDashangView: the room's gift banner over the seats. It shows nothing until gifts are
// announced on it.
#pragma once

#include "platform/ui/core/box.h"

class UiDashangView : public ui::Box {};
