// The desktop's side of modal pieces: message boxes and popup menus that are open or were
// shown, and the answers queued for them. An answer is queued before or while the modal
// call runs, due at a time of the layer clock; the innermost open box (or menu) takes the
// first due answer of its kind.
//
// Thread: guarded by the UserLock.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/base/Clock.h"

namespace lumeno::win32 {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::u16string text;
    std::u16string caption;
    UINT type = 0;
    int answer = 0;  // 0 while open
};

struct MenuChoiceItem {
    UINT_PTR id;
    std::u16string text;
    UINT flags;
};

struct PopupMenuRecord {
    HWND owner = nullptr;
    UINT flags = 0;
    POINT at{};
    std::vector<MenuChoiceItem> items;  // the popup's own items, separators included
    UINT chosen = 0;                    // 0: dismissed, or still open
    bool open = true;
};

class ModalAnswers {
public:
    static ModalAnswers& Instance();

    void QueueBoxAnswer(int answer, TimeMs delayMs);
    // 0 dismisses the menu without a choice.
    void QueueMenuChoice(UINT id, TimeMs delayMs);
    std::optional<int> TakeBoxAnswer();
    std::optional<UINT> TakeMenuChoice();
    void Clear();

    std::vector<MessageBoxRecord> boxes;
    std::vector<PopupMenuRecord> menus;

private:
    ModalAnswers() = default;
    struct Due {
        long long value;
        TimeMs due;
    };
    static TimeMs Schedule(std::deque<Due>& queue, TimeMs delayMs);
    std::deque<Due> boxAnswers_;
    std::deque<Due> menuChoices_;
};

// Pumps the calling thread's messages (timers, posted and sent messages keep running) until
// `done` is true. Returns false when WM_QUIT arrived first; it is posted again.
bool RunModalLoop(const std::function<bool()>& done);

}  // namespace lumeno::win32
