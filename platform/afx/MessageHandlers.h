// The typed entries of a message map (see afx/MessageMap.h):
//
//   MapMessage<WM_xxx, &CMyWnd::OnXxx>()   a window message, its parameters cracked
//   MapCommand<id, &CMyWnd::OnId>()        a command (WM_COMMAND with CN_COMMAND): void()
//   MapCommandRange<first, last, &CMyWnd::OnRange>()
//                                          commands first..last: void(UINT id)
//
// Cracked handler forms, as the class library names them:
//   WM_CREATE          int OnCreate(LPCREATESTRUCT)        result: the handler's (−1 fails)
//   WM_TIMER           void OnTimer(UINT_PTR id)
//   WM_SIZE            void OnSize(UINT type, int cx, int cy)
//   WM_MOVE            void OnMove(int x, int y)            (client origin, signed)
//   WM_SIZING/MOVING   void OnSizing(UINT side, LPRECT)     result: TRUE
//   WM_GETMINMAXINFO   void OnGetMinMaxInfo(MINMAXINFO*)
//   WM_CLOSE, WM_PAINT, WM_NCPAINT, WM_NCDESTROY, WM_MOUSELEAVE   void OnXxx()
//   WM_ERASEBKGND      BOOL OnEraseBkgnd(HDC)
//   WM_NCACTIVATE      BOOL OnNcActivate(BOOL active)
//   WM_ENDSESSION      void OnEndSession(BOOL ending)
//   WM_SETFOCUS        void OnSetFocus(CWnd* previous)      (may be null)
//   WM_COPYDATA        BOOL OnCopyData(CWnd* sender, COPYDATASTRUCT*)
//   WM_SETCURSOR       BOOL OnSetCursor(CWnd*, UINT hitTest, UINT mouseMessage)
//   WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP   void OnXxx(UINT keys, POINT client)
// Unless stated, the result is 0. Every message, these included, may also be mapped to
// the raw form LRESULT OnMessage(WPARAM, LPARAM), whose result is the message's result;
// messages without a cracked form (the program's own messages) take only the raw form.
// A handler whose form does not fit its message does not compile.
#pragma once

#include <type_traits>

#include "afx/AfxDefs.h"
#include "afx/CWnd.h"
#include "afx/MessageMap.h"

namespace lumeno::afx {

template <class Handler>
struct HandlerClass;
template <class Class, class Function>
struct HandlerClass<Function Class::*> {
    using type = Class;
};

struct RawCracker {
    template <class T>
    static LRESULT Call(T& t, LRESULT (T::*h)(WPARAM, LPARAM), WPARAM w, LPARAM l) {
        return (t.*h)(w, l);
    }
};

struct NoArgumentCracker : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(), WPARAM, LPARAM) {
        (t.*h)();
        return 0;
    }
};

struct RectCracker : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(UINT, LPRECT), WPARAM w, LPARAM l) {
        (t.*h)(static_cast<UINT>(w), reinterpret_cast<LPRECT>(l));
        return TRUE;
    }
};

struct MouseCracker : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(UINT, POINT), WPARAM w, LPARAM l) {
        (t.*h)(static_cast<UINT>(w), POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return 0;
    }
};

template <UINT Message>
struct MessageCracker : RawCracker {};

template <>
struct MessageCracker<WM_CREATE> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, int (T::*h)(LPCREATESTRUCT), WPARAM, LPARAM l) {
        return (t.*h)(reinterpret_cast<LPCREATESTRUCT>(l));
    }
};

template <>
struct MessageCracker<WM_TIMER> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(UINT_PTR), WPARAM w, LPARAM) {
        (t.*h)(static_cast<UINT_PTR>(w));
        return 0;
    }
};

template <>
struct MessageCracker<WM_SIZE> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(UINT, int, int), WPARAM w, LPARAM l) {
        (t.*h)(static_cast<UINT>(w), LOWORD(l), HIWORD(l));
        return 0;
    }
};

template <>
struct MessageCracker<WM_MOVE> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(int, int), WPARAM, LPARAM l) {
        (t.*h)(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
    }
};

template <>
struct MessageCracker<WM_SIZING> : RectCracker {};
template <>
struct MessageCracker<WM_MOVING> : RectCracker {};

template <>
struct MessageCracker<WM_GETMINMAXINFO> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(MINMAXINFO*), WPARAM, LPARAM l) {
        (t.*h)(reinterpret_cast<MINMAXINFO*>(l));
        return 0;
    }
};

template <>
struct MessageCracker<WM_CLOSE> : NoArgumentCracker {};
template <>
struct MessageCracker<WM_PAINT> : NoArgumentCracker {};
template <>
struct MessageCracker<WM_NCPAINT> : NoArgumentCracker {};
template <>
struct MessageCracker<WM_NCDESTROY> : NoArgumentCracker {};
template <>
struct MessageCracker<WM_MOUSELEAVE> : NoArgumentCracker {};

template <>
struct MessageCracker<WM_ERASEBKGND> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, BOOL (T::*h)(HDC), WPARAM w, LPARAM) {
        return (t.*h)(reinterpret_cast<HDC>(w));
    }
};

template <>
struct MessageCracker<WM_NCACTIVATE> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, BOOL (T::*h)(BOOL), WPARAM w, LPARAM) {
        return (t.*h)(w != 0 ? TRUE : FALSE);
    }
};

template <>
struct MessageCracker<WM_ENDSESSION> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(BOOL), WPARAM w, LPARAM) {
        (t.*h)(w != 0 ? TRUE : FALSE);
        return 0;
    }
};

template <>
struct MessageCracker<WM_SETFOCUS> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, void (T::*h)(CWnd*), WPARAM w, LPARAM) {
        (t.*h)(CWnd::FromHandle(reinterpret_cast<HWND>(w)));
        return 0;
    }
};

template <>
struct MessageCracker<WM_COPYDATA> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, BOOL (T::*h)(CWnd*, COPYDATASTRUCT*), WPARAM w, LPARAM l) {
        return (t.*h)(CWnd::FromHandle(reinterpret_cast<HWND>(w)),
                      reinterpret_cast<COPYDATASTRUCT*>(l));
    }
};

template <>
struct MessageCracker<WM_SETCURSOR> : RawCracker {
    using RawCracker::Call;
    template <class T>
    static LRESULT Call(T& t, BOOL (T::*h)(CWnd*, UINT, UINT), WPARAM w, LPARAM l) {
        return (t.*h)(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l));
    }
};

template <>
struct MessageCracker<WM_MOUSEMOVE> : MouseCracker {};
template <>
struct MessageCracker<WM_LBUTTONDOWN> : MouseCracker {};
template <>
struct MessageCracker<WM_LBUTTONUP> : MouseCracker {};

}  // namespace lumeno::afx

template <UINT Message, auto Handler>
MessageMapEntry MapMessage() {
    using Class = typename lumeno::afx::HandlerClass<decltype(Handler)>::type;
    return MessageMapEntry{
        Message, 0, 0, 0, false, [](CCmdTarget& target, WPARAM w, LPARAM l) -> LRESULT {
            return lumeno::afx::MessageCracker<Message>::Call(static_cast<Class&>(target), Handler,
                                                              w, l);
        }};
}

template <UINT Id, auto Handler>
MessageMapEntry MapCommand() {
    using Class = typename lumeno::afx::HandlerClass<decltype(Handler)>::type;
    static_assert(std::is_same_v<decltype(Handler), void (Class::*)()>,
                  "a command handler takes no parameters");
    return MessageMapEntry{
        WM_COMMAND, CN_COMMAND, Id, Id, true, [](CCmdTarget& target, WPARAM, LPARAM) -> LRESULT {
            (static_cast<Class&>(target).*Handler)();
            return 0;
        }};
}

template <UINT FirstId, UINT LastId, auto Handler>
MessageMapEntry MapCommandRange() {
    using Class = typename lumeno::afx::HandlerClass<decltype(Handler)>::type;
    static_assert(FirstId <= LastId, "a command range runs from its first to its last id");
    static_assert(std::is_same_v<decltype(Handler), void (Class::*)(UINT)>,
                  "a command range handler takes the command id");
    return MessageMapEntry{WM_COMMAND,
                           CN_COMMAND,
                           FirstId,
                           LastId,
                           true,
                           [](CCmdTarget& target, WPARAM w, LPARAM) -> LRESULT {
                               (static_cast<Class&>(target).*Handler)(static_cast<UINT>(w));
                               return 0;
                           }};
}
