// QuellTAPIvox_CIDservice: with a switch it installs, starts, stops or removes its own
// service, or adds, configures or removes the provider through tapi32, and ends; without an
// argument it prints its usage and becomes the service when the service control manager
// started it (from a console the dispatcher returns at once).
//
// Exit code: 1 when the switch's action failed, else 0; as the service, the exit code of its
// last reported status.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>

#include <string>
#include <vector>

#include "foundation/static_globals.h"
#include "service/command_host_win32.h"
#include "service/command_line.h"
#include "service/worker_win32.h"
#include "threads/thread_ids.h"

int main(int argc, char** argv) {
    // The texts are written as their bytes: each line ends with a line feed alone.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string serviceName = VyGetStaticGlobals().ProductInfo().GetFileBaseName();
    CVyCIDserviceWORKER worker(serviceName.c_str());
    worker.SetThreadId(K_VYTHREAD_SERVICE_WORKER_ID);
    CVyServiceCommandHost host(worker);
    const std::vector<std::string> args(argv, argv + argc);
    const SVyCommandLineResult outcome = RunCommandLine(host, worker.GetServiceName(), args);
    if (outcome.result != 0) worker.RunServiceDispatcher();
    if (outcome.failed) return 1;
    return static_cast<int>(worker.GetStatus().dwWin32ExitCode);
}
