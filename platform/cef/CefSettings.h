// Engine settings given to cef_initialize. Fields left alone keep the engine's defaults.
#pragma once

#include "cef/CefString.h"

struct CefSettings {
    bool no_sandbox = false;
    // Pages run in the program's own process instead of render sub-processes.
    bool single_process = false;
    // The engine runs on a thread of its own; this engine supports only false (the engine's
    // work is done on the UI thread by cef_do_message_loop_work).
    bool multi_threaded_message_loop = false;
    // The process's own command-line switches are not passed on to the engine.
    bool command_line_args_disabled = false;
    // Folder of the engine's persistent data (cookies, cache); empty: nothing persists.
    CefString cache_path;
    CefString locale;
    // Comma-separated languages the pages are asked for, "ko-KR,ko" for instance.
    CefString accept_language_list;
    bool ignore_certificate_errors = false;
};
