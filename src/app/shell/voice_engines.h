// The program's voice engines, one per room "mixed" kind.
#pragma once

// Makes the room session's engines Zego (kind 1) and Agora (kind 2) ones.
void RegisterVoiceEngines();
