// Start and stop of the IM SDK around the UI thread's run.
#pragma once

#include "platform/nim/wrapper/nim_client.h"

// The client configuration InitSdk hands to the SDK: its defaults, with the program's IM
// database key, no session-read acks and 5 login retries.
nim::SdkConfig MakeSdkConfig();

// Starts the IM client, the chat-room SDK and the HTTP transport and registers the
// process-wide SDK callbacks, once (later calls, and calls after CleanupSdk, do nothing). No
// result: a missing SDK library shows up later as failing calls. UI thread.
void InitSdk();
// Stops the audio module, cleans the IM client up (both only when the SDK started; it cannot
// start afterwards), ends the HTTP requests still under way (each completes once, with a
// transport failure) and waits for the asynchronous modal runners.
void CleanupSdk();
// Cleans the chat-room SDK up (the last step of the UI thread's clean-up); nothing when the
// SDK never started.
void CleanupChatRoomSdk();
