#include "platform/nim/wrapper/nim_ruzerazo.h"

#include "platform/nim/c_api/nim_ruzerazo_def.h"
#include "platform/nim/wrapper/sdk_loader.h"

namespace nim_ruzerazo {

using nim::SdkLibrary;
using nim::SdkLoader;

bool RuzeRazo::Init(const std::string& /*app_install_dir*/, const std::string& json_extension) {
  auto init = SdkLoader::GetFunction<nim_ruzerazo_init_func>(SdkLibrary::kNimRuzerazo,
                                                             "nim_ruzerazo_init");
  return init && init(json_extension.c_str());
}

void RuzeRazo::Cleanup(const std::string& json_extension) {
  auto cleanup = SdkLoader::GetFunction<nim_ruzerazo_cleanup_func>(SdkLibrary::kNimRuzerazo,
                                                                   "nim_ruzerazo_cleanup");
  if (cleanup) cleanup(json_extension.c_str());
}

}  // namespace nim_ruzerazo
