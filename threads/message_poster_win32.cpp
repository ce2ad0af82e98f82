#include "threads/distributor.h"

#include <windows.h>

namespace {

class CVySystemMessagePoster : public IVyMessagePoster {
public:
    bool Post(const CVyMsgDistributeData& target, std::uint32_t messageNumber, std::uintptr_t wParam,
              std::intptr_t lParam) override {
        if (target.kind == K_VYDISTRIBUTE_WINDOW) {
            return ::PostMessageA(reinterpret_cast<HWND>(target.target), messageNumber, wParam, lParam) != FALSE;
        }
        return ::PostThreadMessageA(static_cast<DWORD>(target.target), messageNumber, wParam, lParam) != FALSE;
    }
};

}  // namespace

IVyMessagePoster& VySystemMessagePoster() {
    static CVySystemMessagePoster poster;
    return poster;
}
