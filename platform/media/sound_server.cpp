/*
 * Makes libpulse's asynchronous requests look like blocking calls. A query or volume change starts
 * an operation whose callback copies the answer into a struct on the caller's stack and signals
 * the loop, while Await sleeps until the operation ends, the connection fails or time runs out.
 * Connect waits in the same way for the context to become ready. OnState wakes these waits on each
 * state change and reports the loss of an established connection.
 */
#include "platform/media/sound_server.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/volume.h>

#include <cmath>

namespace media {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(5);
constexpr auto kOperationTimeout = std::chrono::seconds(5);
constexpr char kClientName[] = "Talvo";

// True once connecting has come to an end, well or badly; the steps in between count as good but
// not ready.
bool Final(pa_context_state_t state) {
  return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
}

// Averages the channels, so one at 65536 (PA_VOLUME_NORM) and one at 32768 give 49152, which is 75
// percent.
int Percent(const pa_cvolume& volume) {
  return static_cast<int>(std::lround(100.0 * pa_cvolume_avg(&volume) / PA_VOLUME_NORM));
}

// libpulse calls back once per device with eol 0, then a last time with eol set and no info. The
// strings are copied because they are valid only during the call, and a null one becomes empty, as
// std::string must not be built from null.
template <typename Info>
void CollectDevice(const Info* info, int eol, void* userdata, bool keep) {
  auto* devices = static_cast<std::vector<AudioDevice>*>(userdata);
  if (eol == 0 && info && keep) {
    devices->push_back({info->name ? info->name : "", info->description ? info->description : ""});
  }
}

// What a per-device info callback hands back: the volume and channel count of one device.
struct VolumeQuery {
  // Stays false when the answer held no device, which a zeroed volume alone could not show.
  bool found = false;
  pa_cvolume volume{};
};

template <typename Info>
void CollectVolume(pa_context*, const Info* info, int eol, void* userdata) {
  auto* query = static_cast<VolumeQuery*>(userdata);
  if (eol == 0 && info) {
    query->found = true;
    query->volume = info->volume;
  }
}

}  // namespace

std::unique_ptr<SoundServer> SoundServer::Connect(PulseLoop& loop, std::function<void()> on_lost,
                                                  std::string* error) {
  pa_context* context = pa_context_new(loop.api(), kClientName);
  if (!context) {
    *error = "no sound server context";
    return nullptr;
  }
  // From here the object owns the context, so the early returns below disconnect and release it
  // through the destructor.
  std::unique_ptr<SoundServer> server(new SoundServer(loop, context));
  pa_context_set_state_callback(context, &SoundServer::OnState, server.get());
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    *error = std::string("no sound server: ") + pa_strerror(pa_context_errno(context));
    return nullptr;
  }
  // The result is not needed: after a timeout the state is still not READY and the check below
  // fails.
  loop.WaitUntil([context] { return Final(pa_context_get_state(context)); }, kConnectTimeout);
  if (pa_context_get_state(context) != PA_CONTEXT_READY) {
    *error = std::string("no sound server: ") + pa_strerror(pa_context_errno(context));
    return nullptr;
  }
  // Set only now, so a failure while connecting is reported through *error and never through
  // on_lost.
  server->was_ready_ = true;
  server->on_lost_ = std::move(on_lost);
  return server;
}

SoundServer::~SoundServer() {
  // Disconnecting changes the state, which would otherwise call OnState and report a deliberate
  // close as a lost connection.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
}

void SoundServer::OnState(pa_context* context, void* userdata) {
  auto* server = static_cast<SoundServer*>(userdata);
  // Wakes Connect, which watches the state, and Await, which gives up when the context is no
  // longer ready.
  server->loop_.Signal();
  if (server->was_ready_ && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
    // Cleared before the call, so on_lost_ runs at most once per connection.
    server->was_ready_ = false;
    if (server->on_lost_) server->on_lost_();
  }
}

bool SoundServer::ready() const { return pa_context_get_state(context_) == PA_CONTEXT_READY; }

// Takes over the caller's reference to the operation. The operation's callback has to call Signal,
// or the wait may not notice the answer before the timeout. On the loop's thread WaitUntil returns
// at once, so an unanswered operation is cancelled and the call fails.
bool SoundServer::Await(pa_operation* operation) {
  if (!operation) return false;
  loop_.WaitUntil(
      [this, operation] {
        return pa_operation_get_state(operation) != PA_OPERATION_RUNNING || !ready();
      },
      kOperationTimeout);
  const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
  // After a cancel libpulse no longer calls the callback. Without it a late answer would write
  // into the caller's stack struct after that function had returned.
  if (!done) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return done;
}

// Gives an empty list both when there are no devices and when the query fails.
std::vector<AudioDevice> SoundServer::Devices(DeviceKind kind) {
  std::vector<AudioDevice> devices;
  if (!ready()) return devices;
  struct Collect {
    SoundServer* server;
    std::vector<AudioDevice>* devices;
  } collect{this, &devices};
  pa_operation* operation;
  if (kind == DeviceKind::kInput) {
    operation = pa_context_get_source_info_list(
        context_,
        [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
          auto* c = static_cast<Collect*>(userdata);
          // A source that monitors a sink carries that sink's index; PA_INVALID_INDEX marks a real
          // input.
          CollectDevice(info, eol, c->devices, info && info->monitor_of_sink == PA_INVALID_INDEX);
          if (eol) c->server->loop_.Signal();
        },
        &collect);
  } else {
    operation = pa_context_get_sink_info_list(
        context_,
        [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
          auto* c = static_cast<Collect*>(userdata);
          CollectDevice(info, eol, c->devices, true);
          if (eol) c->server->loop_.Signal();
        },
        &collect);
  }
  // The list may be half filled when the wait ends early, and a partial list is not passed on.
  if (!Await(operation)) devices.clear();
  return devices;
}

std::string SoundServer::DefaultDevice(DeviceKind kind) {
  if (!ready()) return "";
  struct Defaults {
    SoundServer* server;
    std::string source, sink;
  } defaults{this, "", ""};
  // The server info comes in a single callback without an end marker and names both defaults, so
  // both are copied and the one asked for is picked at the end.
  pa_operation* operation = pa_context_get_server_info(
      context_,
      [](pa_context*, const pa_server_info* info, void* userdata) {
        auto* d = static_cast<Defaults*>(userdata);
        if (info) {
          d->source = info->default_source_name ? info->default_source_name : "";
          d->sink = info->default_sink_name ? info->default_sink_name : "";
        }
        d->server->loop_.Signal();
      },
      &defaults);
  if (!Await(operation)) return "";
  return kind == DeviceKind::kInput ? defaults.source : defaults.sink;
}

// Takes a resolved device name and leaves the ready() check to its callers, Volume and SetVolume.
std::optional<pa_cvolume> SoundServer::DeviceVolume(DeviceKind kind, const std::string& name) {
  VolumeQuery query;
  struct Context {
    SoundServer* server;
    VolumeQuery* query;
  } ctx{this, &query};
  pa_operation* operation =
      kind == DeviceKind::kInput
          ? pa_context_get_source_info_by_name(
                context_, name.c_str(),
                [](pa_context* c, const pa_source_info* info, int eol, void* userdata) {
                  auto* x = static_cast<Context*>(userdata);
                  CollectVolume(c, info, eol, x->query);
                  x->server->loop_.Signal();
                },
                &ctx)
          : pa_context_get_sink_info_by_name(
                context_, name.c_str(),
                [](pa_context* c, const pa_sink_info* info, int eol, void* userdata) {
                  auto* x = static_cast<Context*>(userdata);
                  CollectVolume(c, info, eol, x->query);
                  x->server->loop_.Signal();
                },
                &ctx);
  // An unknown name ends the operation with an error: no volume.
  if (!Await(operation) || !query.found) return std::nullopt;
  return query.volume;
}

// An empty id costs two round trips, one for the default's name and one for its volume, each with
// its own time limit.
std::optional<int> SoundServer::Volume(DeviceKind kind, const std::string& id) {
  if (!ready()) return std::nullopt;
  const auto volume = DeviceVolume(kind, id.empty() ? DefaultDevice(kind) : id);
  if (!volume) return std::nullopt;
  return Percent(*volume);
}

bool SoundServer::SetVolume(DeviceKind kind, const std::string& id, int percent) {
  if (!ready() || percent < 0) return false;
  // Resolved once, so the channel count and the change concern the same device even if the default
  // moves in between.
  const std::string name = id.empty() ? DefaultDevice(kind) : id;
  // The channel count comes from the device itself.
  const auto current = DeviceVolume(kind, name);
  if (!current) return false;
  pa_cvolume volume;
  // All channels get the same value, which evens out any balance between them. 50 percent becomes
  // 32768 and 150 percent 98304; there is no upper limit here, so values above 100 amplify.
  pa_cvolume_set(&volume, current->channels,
                 static_cast<pa_volume_t>(std::lround(percent / 100.0 * PA_VOLUME_NORM)));
  struct Context {
    SoundServer* server;
    bool ok = false;
  } ctx{this};
  auto done = [](pa_context*, int success, void* userdata) {
    auto* x = static_cast<Context*>(userdata);
    x->ok = success != 0;
    x->server->loop_.Signal();
  };
  pa_operation* change = kind == DeviceKind::kInput
      ? pa_context_set_source_volume_by_name(context_, name.c_str(), &volume, done, &ctx)
      : pa_context_set_sink_volume_by_name(context_, name.c_str(), &volume, done, &ctx);
  // Await only tells that the server answered; `ok` tells whether it accepted the change.
  return Await(change) && ctx.ok;
}

// An empty result covers no connection, an unknown output, a failed query and an output without a
// monitor.
std::string SoundServer::MonitorOf(const std::string& output_id) {
  if (!ready()) return "";
  const std::string name = output_id.empty() ? DefaultDevice(DeviceKind::kOutput) : output_id;
  struct Context {
    SoundServer* server;
    std::string monitor;
  } ctx{this, ""};
  pa_operation* operation = pa_context_get_sink_info_by_name(
      context_, name.c_str(),
      [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
        auto* x = static_cast<Context*>(userdata);
        // The closing call with eol set carries no info and must leave the name already found
        // alone.
        if (eol == 0 && info && info->monitor_source_name) x->monitor = info->monitor_source_name;
        x->server->loop_.Signal();
      },
      &ctx);
  if (!Await(operation)) return "";
  return ctx.monitor;
}

}  // namespace media
