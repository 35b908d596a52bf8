#include "win32/user32/MessageBox.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/ForeignWindows.h"
#include "win32/win32u/ModalAnswers.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

int MessageBoxW(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type) {
    UserLock lock;
    if (hWnd != nullptr && WindowTable::Instance().Find(hWnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A message box is a window of the desktop, even in a process that has made none yet:
    // the desktop's user sees and answers it there.
    if (ForeignWindows* others = ForeignWindows::Active()) others->EnsureJoined();
    ModalAnswers& answers = ModalAnswers::Instance();
    MessageBoxRecord record;
    record.owner = hWnd;
    record.text = text != nullptr ? text : u"";
    record.caption = caption != nullptr ? caption : u"Error";
    record.type = type;
    answers.boxes.push_back(std::move(record));
    const std::size_t index = answers.boxes.size() - 1;
    int answer = 0;
    RunModalLoop([&] {
        auto given = answers.TakeBoxAnswer();
        if (given) answer = *given;
        return given.has_value();
    });
    answers.boxes[index].answer = answer;
    return answer;
}
