// The provider at rest: the test form of the provider DLL (QuellTAPIvoxTest.tsp, the server
// stand-in beside it) with its two lines open, loaded and driven as the TSPI host does.
// Measures the process's CPU time and memory over 60 s (or the seconds given as the first
// argument; the DLL's path as the second). Goals: below 0.5% of one core and 20 MB.
#include <windows.h>

#include <tapi.h>
#include <tspi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/win/process_figures_win32.h"

namespace {

void CALLBACK Completion(DRV_REQUESTID, LONG) {}
void CALLBACK LineEvent(HTAPILINE, HTAPICALL, DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}

template <typename F>
F Export(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::string path;
    if (argc > 2) {
        path = argv[2];
    } else {
        char self[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        path = self;
        path = path.substr(0, path.find_last_of('\\')) + "\\..\\..\\tools\\QuellTAPIvoxTest.tsp";
    }
    // What the process holds before the provider is loaded (under wine: wine's own part).
    const double baseMb = VyBenchWorkingSetMb();
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) {
        std::printf("%s does not load\n", path.c_str());
        return 1;
    }
    DWORD version = 0, lines = 0, phones = 0, options = 0;
    Export<decltype(&TSPI_lineNegotiateTSPIVersion)>(module, "TSPI_lineNegotiateTSPIVersion")(
        INITIALIZE_NEGOTIATION, 0x10004, 0x20002, &version);
    Export<decltype(&TSPI_providerEnumDevices)>(module, "TSPI_providerEnumDevices")(
        1, &lines, &phones, reinterpret_cast<HPROVIDER>(1), &LineEvent, nullptr);
    Export<decltype(&TSPI_providerInit)>(module, "TSPI_providerInit")(0x20002, 1, 0, 0, lines, 0, &Completion,
                                                                      &options);
    const auto open = Export<decltype(&TSPI_lineOpen)>(module, "TSPI_lineOpen");
    HDRVLINE first = nullptr, second = nullptr;
    const LONG opened = open(0, reinterpret_cast<HTAPILINE>(1), &first, 0x20002, &LineEvent) |
                        open(1, reinterpret_cast<HTAPILINE>(2), &second, 0x20002, &LineEvent);
    if (lines != 2 || opened != 0) {
        std::printf("the two lines did not open (%lu lines)\n", static_cast<unsigned long>(lines));
        return 1;
    }
    ::Sleep(2000);
    const double cpuBefore = VyBenchCpuSeconds();
    const ULONGLONG start = ::GetTickCount64();
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    const double wall = static_cast<double>(::GetTickCount64() - start) / 1000.0;
    const double cpu = VyBenchCpuSeconds() - cpuBefore;
    const double setMb = VyBenchWorkingSetMb();
    std::printf("idle with two open lines over %.0f s: CPU %.3f%% of a core; working set %.1f MB, %.1f MB of it "
                "since the provider was loaded\n",
                wall, 100.0 * cpu / wall, setMb, setMb - baseMb);
    const auto close = Export<decltype(&TSPI_lineClose)>(module, "TSPI_lineClose");
    close(first);
    close(second);
    Export<decltype(&TSPI_providerShutdown)>(module, "TSPI_providerShutdown")(0x20002, 1);
    ::FreeLibrary(module);
    return 0;
}
