// HeartbeatAniBox: the blind-date room's box for the heart animation between two chosen
// seats. Empty while no animation plays.
#pragma once

#include "platform/ui/core/box.h"

class HeartbeatAniBox : public ui::Box {};
