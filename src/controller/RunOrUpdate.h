// The run-or-update operation (page command 6): starts the program a page names, with
// administrator rights where asked, or — when that program is missing or its checksum
// differs from the expected one — the updater instead, always with administrator rights.
//
// Fields of the record (missing numbers read 0, missing texts empty):
//   RUNASADMIN  non-zero: start with administrator rights
//   PATH        folder of the program: empty = the program folder (GetExeFolder), "SYS" =
//               the system folder, "WIN" = the Windows folder (exactly so, case matters),
//               any other text = that folder
//   EXEFILE     the program's file name in that folder
//   PARAM       its parameters
//   CRC         its expected CRC-32 as a signed 32-bit decimal (4294967295 is sent as -1);
//               0 = no comparison. A file that cannot be read is started uncompared.
//   UPDFILE     the updater's file name in the program folder (default "ZUX.exe")
//   UPDPARAM    the updater's parameters (default "http://<UPDATEHOST>/setup/UVAMORO.aspx",
//               the update manager's setup page; ZintraConfig)
//
// The elevated start (Windows 6 or later — the application object's cached version; none,
// or one that cannot be read, counts as older) is ShellExecuteExW "runas" with the
// masks SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC; when it fails the message
// "프로그램 실행 에러 !!.\r\n0x%x" with the Windows error is shown. The plain start is
// WinExec of the target in quotation marks, a blank and the parameters, in the ANSI code
// page; a command line longer than 511 bytes is not started. A missing updater shows
// "ZUX.exe 파일을 찾을수 없습니다.\nVamoro을 재설치 해 주세요.!". Message boxes are the class
// library's (AfxMessageBox, OK button).
//
// What a page names is started exactly as named and never through a shell: the target and
// its parameters reach the new process as the Windows rules split them, so no parameter
// text can start a second command.
//
// Returns true when a program was started, false when nothing was started (a missing
// updater, a refused or failed elevated start, a command line too long, a plain start
// that failed).
//
// Thread: the UI thread. It does not wait for the started program; a message box runs the
// thread's messages until it is answered.
#pragma once

#include "packet/PacketText.h"

bool RunOrUpdate(const PacketText& record);
