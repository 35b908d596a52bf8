/*
 * Reads the system colours once, on the first GetGlobalData call, and shares that one object from
 * then on.
 */
#include "afx/AfxGlobalData.h"

AFX_GLOBAL_DATA::AFX_GLOBAL_DATA()
    : clrBarFace(::GetSysColor(COLOR_3DFACE)),
      clrBarShadow(::GetSysColor(COLOR_3DSHADOW)),
      clrBarHilite(::GetSysColor(COLOR_3DHIGHLIGHT)) {
    brBarFace.CreateSolidBrush(clrBarFace);
}

AFX_GLOBAL_DATA* GetGlobalData() {
    // Never deleted, so the brush stays usable during static destruction.
    static auto* data = new AFX_GLOBAL_DATA;
    return data;
}
