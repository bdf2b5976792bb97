/*
 * Appends each event as one compact JSON line, reopening the file on every call but reading its
 * path from the environment only once.
 */
#include "tools/giftplayer/player_log.h"

#include <QFile>
#include <QJsonDocument>

namespace vremo {

void LogEvent(const QString& event, QJsonObject fields) {
  static const QString path = qEnvironmentVariable(kLogEnvVar);
  if (path.isEmpty()) return;
  fields.insert("event", event);
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) return;
  file.write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
}

}  // namespace vremo
