/*
 * Prepares the launcher's environment so that the program loads the driver library, then turns its
 * exit status into a test verdict; the variables are set in the constructor because Start hands
 * them over.
 */
#include "client/driven_talvo.h"

#include <sys/wait.h>

#include "e2e/service_fixture.h"
#include "protocol.h"

namespace talvo_test {

// launcher_ is declared before driver_, because the driver's socket path is built from the
// launcher's root folder.
DrivenTalvo::DrivenTalvo(const ServiceFixture* service) {
  launcher_.SetEnv("LD_PRELOAD", TalvoLauncher::ProgramDir() + "/" + kDriverLibrary);
  launcher_.SetEnv(talvo_driver::kSocketEnv, SocketPath());
  if (service) {
    launcher_.SetEnv(nim_sdk::kServiceAddrEnv, service->address());
    launcher_.SetEnv(nim_sdk::kServiceCaEnv, service->cert_path().string());
  }
}

pid_t DrivenTalvo::Start(const std::vector<std::string>& args) { return launcher_.Start(args); }

::testing::AssertionResult DrivenTalvo::WaitForExitCode(pid_t pid, int code, std::chrono::milliseconds timeout) {
  // -1 stands for no exit yet and is ruled out before the wait macros, which expect a real status.
  const int status = launcher_.WaitExit(pid, timeout);
  if (status == -1) return ::testing::AssertionFailure() << "process " << pid << " still runs after " << timeout.count() << " ms";
  if (WIFEXITED(status) && WEXITSTATUS(status) == code) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (WIFEXITED(status)) failure << "exit code " << WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) failure << "killed by signal " << WTERMSIG(status);
  return failure << " instead of exit code " << code << "\n" << launcher_.Output();
}

}  // namespace talvo_test
