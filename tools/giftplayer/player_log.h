// The player's own log: JSON lines in the file named by TALVO_GIFTPLAYER_LOG (off when unset).
#pragma once

#include <QJsonObject>
#include <QString>

namespace vremo {

inline constexpr char kLogEnvVar[] = "TALVO_GIFTPLAYER_LOG";

// Appends {"event": event, ...fields} as one line; nothing when the log is off.
void LogEvent(const QString& event, QJsonObject fields = {});

}  // namespace vremo
