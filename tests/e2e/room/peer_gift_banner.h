// room_peer's view of the window's gift banner: the banner as it stands, and each banner the
// window drew since the start. A banner can come and go inside one turn of the UI loop (a gift
// handled just before its hiding falls due, the hiding run right after it), where no timer
// between the window's tasks sees it; so the window notes the banner as it handles each queued
// message, and the peer's timer notes it between tasks (the hiding).
#pragma once

#include <json/value.h>

class RuzeRazoForm;

namespace room_peer {

// The banner as drawn: shown, names, the amount box and text, the combo sign's and each digit
// slot's picture ("" for none), the gift's id.
Json::Value BannerState(RuzeRazoForm& form);

// Adds the banner to the history when it differs from the last one noted.
void NoteBanner(RuzeRazoForm& form);

// Each banner noted, oldest first, with "at_ms" on the peer's monotonic clock.
Json::Value BannerHistory();

}  // namespace room_peer
