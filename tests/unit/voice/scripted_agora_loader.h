#pragma once

#include <memory>

#include "scripted_voice_room.h"

// The room probe the next engine is made on.
std::shared_ptr<talvo_test::RoomProbe>& ScriptedAgoraProbe();
