// The other process of the two-process pipe tests: it serves a pipe through its own pipe
// manager and writes every record it receives back to the connection it came from.
//
//   pipe_peer.exe <pipe name> <ready event name> <quit event name>
//
// It sets the ready event once its server has made the first pipe instance, and stops its
// pipe manager when the quit event is set (or after a minute). Exit code 0 when the server
// came up and everything stopped in time; 2 bad arguments; 3 start failure; 4 no server;
// 5 stop failure.
#include <windows.h>

#include <cstdio>

#include "foundation/lock_table.h"
#include "pipe_doubles_win32.h"
#include "pipes/pipe_records.h"

namespace {

constexpr std::uint16_t kPeerUserId = 2200;
constexpr DWORD kQuitWaitMs = 60000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE quit = ::OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (ready == nullptr || quit == nullptr) return 2;

    VyRegisterPipeRecords();
    CVyLockTable lockTable;
    CVyMsgDistributor distributor;
    if (VyFailed(distributor.Init(&lockTable))) return 3;
    CVyWThrdPIPEManager manager(&distributor);
    CFakePipeUser user(&distributor, kPeerUserId, true);
    if (!manager.CreateThread() || !user.Start()) return 3;
    if (!WaitRegistered(distributor, K_VYTHREAD_PIPE_MANAGER_ID, 10000)) return 3;

    user.RequestServer(argv[1]);
    if (!user.WaitConfirmations(1, 10000) || user.Confirmations()[0].code != K_VYMSG_CODE_SUCCEEDED) return 4;
    ::SetEvent(ready);

    ::WaitForSingleObject(quit, kQuitWaitMs);
    const VyResult stopped = manager.StopThread(manager.GetStopWaitMs());
    user.StopThread(5000);
    std::printf("peer received %u records\n", static_cast<unsigned>(user.Received().size()));
    ::CloseHandle(ready);
    ::CloseHandle(quit);
    return stopped == K_VYRES_OK ? 0 : 5;
}
