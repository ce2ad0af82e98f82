// A dialog with the three push buttons, created, painted in every state and destroyed again
// and again, gives back every GDI object it took.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/common_controls_win32.h"
#include "platform/gdi_win32.h"
#include "tests/testbed/canvas_win32.h"
#include "tests/ui/controls/button_fixture_win32.h"
#include "ui/controls/ui_image_button_win32.h"
#include "ui/controls/ui_xp_button_win32.h"
#include "ui/controls/xp_button_win32.h"

using namespace vy_button_test;

namespace {

constexpr WORD kPlainId = 30;

std::string Descriptions() {
    return Object("UIOBJECTXPBUTTON", "xp",
                  Property("width", "81") + Property("height", "25") + Property("positionx", "10") +
                      Property("positiony", "10") + Property("uiid", "1001") + Property("text", "A caption too long") +
                      Property("textmagnify", "1.3") + Property("flagroundedgeleft", "TRUE") +
                      Property("tooltiptext", "Tip") + Property("tooltipwidth", "100"));
}

std::string ImageDescriptions() {
    return Object("UIOBJECTIMAGEBUTTON", "image",
                  Property("width", "41") + Property("height", "31") + Property("positionx", "100") +
                      Property("positiony", "10") + Property("uiid", "1002") + Property("imagewidth", "30") +
                      Property("imageheight", "20") + Property("imagepositionx", "4") + Property("imagepositiony", "4") +
                      Property("roundedgex", "8") + Property("roundedgey", "8") + Property("imageroundedgex", "4") +
                      Property("imageroundedgey", "4") + Property("flagimageborder", "TRUE") +
                      Property("text", "DE") + Property("textwidth", "30") + Property("textheight", "12") +
                      Property("textstyle", "DT_SINGLELINE,DT_CENTER"));
}

void CreatePaintDestroy() {
    CTestCatalog xpCatalog("UIOBJECTXPBUTTON", Descriptions());
    CTestCatalog imageCatalog("UIOBJECTIMAGEBUTTON", ImageDescriptions());
    CVyGdiBitmap picture;
    void* bits = nullptr;
    picture.CreateDib32(16, 16, &bits);
    CVyTestDialog dialog(200, 80);
    CVyUIXPButton xp(xpCatalog.Get(), "xp");
    CVyUIImageButton image(imageCatalog.Get(), "image");
    CVyXPButton plain;
    dialog.AddControl("BUTTON", kPlainId, "Close", BS_PUSHBUTTON, RECT{10, 40, 90, 64});
    dialog.OnSetUp([&](CVyTestDialog& d) {
        xp.CreateFromObject(d.GetSafeHwnd(), true);
        xp.ShowButton(TRUE);
        image.CreateFromObject(d.GetSafeHwnd(), true);
        image.SetImage(picture);
        image.SetAlpha(80);
        plain.SubclassDlgItem(kPlainId, d.GetSafeHwnd());
    });
    ASSERT_TRUE(dialog.Show());
    for (HWND button : {xp.GetSafeHwnd(), image.GetSafeHwnd(), plain.GetSafeHwnd()}) {
        ::SendMessageA(button, WM_MOUSEHOVER, 0, 0);
        ::SetFocus(button);
        dialog.Repaint();
        ::SendMessageA(button, WM_MOUSELEAVE, 0, 0);
        ::EnableWindow(button, FALSE);
        dialog.Repaint();
    }
}

TEST(ButtonCycles, HundredCyclesGiveBackEveryGdiObject) {
    VyInitCommonControls();
    VyExpectCyclesGiveBackGdi(&CreatePaintDestroy);
}

}  // namespace
