// The page commands that hand a window to the mouse (GBN 9000, CMD 10 to 18): the page's
// button is down, and the window system is asked to move or size the window from here
// with WM_NCLBUTTONDOWN and the command's hit-test code.
//
//   CMD  10       11     12        13         14             15          16            17      18
//   code CAPTION  TOP    BOTTOM    TOPLEFT    BOTTOMRIGHT    TOPRIGHT    BOTTOMLEFT    LEFT RIGHT
#pragma once

// The hit-test code of a mouse command; 0 for any other command.
int MouseCommandHitTest(int command);
