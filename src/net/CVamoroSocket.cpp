/*
 * Runs the chat session on top of the event-driven socket. ConnectToService starts from a clean
 * state, the connect event sends the login, and read events feed the record reader, whose complete
 * records go to the main window. Outgoing records all pass through the backlog, which Flush
 * empties now or on later write events.
 */
#include "net/CVamoroSocket.h"

#include <algorithm>
#include <climits>
#include <new>

#include "afx/Afx.h"
#include "app/PointerLoan.h"
#include "app/ProgramState.h"
#include "app/UserMessages.h"
#include "app/ZintraConfig.h"

CVamoroSocket::CVamoroSocket() = default;

CVamoroSocket::~CVamoroSocket() = default;

bool CVamoroSocket::ConnectToService() {
    Close();
    // Half a record left from the previous connection would otherwise run into the new one's first
    // bytes.
    m_received.Clear();
    m_unsent.Clear();
    m_bConnected = false;
    if (!Create()) return false;
    const int size = kSocketBufferSize;
    setsockopt(GetSocketHandle(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size),
               sizeof size);
    setsockopt(GetSocketHandle(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size),
               sizeof size);
    const ZintraConfig config = ZintraConfig::ForProgram();
    if (Connect(config.ChatHost().c_str(), static_cast<UINT>(config.SessionPort()))) return true;
    // A dotted host returns FALSE with this error while connecting, which still counts as started.
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

int CVamoroSocket::SendPacket(PacketText& packet) {
    size_t length = 0;
    const std::unique_ptr<char[]> bytes = packet.ToUtf8(length);
    // With 1048000 bytes waiting, a record of 600 would make 1048600, over the limit of 1048576,
    // and is refused whole.
    if (!m_unsent.Fits(length)) {
        m_bConnected = false;
        return -1;
    }
    m_unsent.Keep(bytes.get(), length);
    if (!Flush()) {
        m_bConnected = false;
        return -1;
    }
    return static_cast<int>(length);
}

bool CVamoroSocket::Flush() {
    while (!m_unsent.empty()) {
        const int chunk = static_cast<int>(std::min<size_t>(m_unsent.size(), INT_MAX));
        const int sent = Send(m_unsent.data(), chunk);
        if (sent == SOCKET_ERROR) {
            // Would-block: the next write event goes on from here.
            if (WSAGetLastError() == WSAEWOULDBLOCK) return true;
            m_unsent.Clear();
            return false;
        }
        // If 10000 bytes wait and the socket takes 4096, the next round offers the remaining 5904.
        m_unsent.Consume(static_cast<size_t>(sent));
    }
    return true;
}

void CVamoroSocket::OnConnectEvent(int nErrorCode) {
    if (nErrorCode != 0) {
        m_bConnected = false;
        return;
    }
    // Set before the login goes out, so that a failing SendPacket can clear it again.
    m_bConnected = true;
    const ProgramState* program = ProgramState::Current();
    PacketText login(kLoginKind);
    login.AddValue(u"GUID", program != nullptr ? program->MachineIdentity() : u"");
    login.AddValue(u"MEDIA", u"PC");
    if (SendPacket(login) < 0) m_bConnected = false;
}

void CVamoroSocket::OnReadEvent(int) {
    // One read per event is enough: recv makes Windows post another FD_READ if data remains.
    const int received = Receive(m_readArea, kReadSize);
    if (received <= 0) return;
    try {
        m_received.Append(m_readArea, static_cast<size_t>(received));
        while (auto text = m_received.TakeRecord()) Deliver(*text);
    } catch (const std::bad_alloc&) {
        m_received.Clear();
    }
}

void CVamoroSocket::OnWriteEvent(int nErrorCode) {
    if (nErrorCode != 0 || !Flush()) m_bConnected = false;
}

void CVamoroSocket::OnCloseEvent(int) { m_bConnected = false; }

void CVamoroSocket::Deliver(std::u16string_view text) {
    CWnd* main = AfxGetMainWnd();
    if (main == nullptr || main->GetSafeHwnd() == nullptr) return;
    PacketText packet(text);
    const PointerLoan loan(&packet);
    // SendMessageW returns only after the window has handled the record, so the packet can live on
    // the stack.
    SendMessageW(main->GetSafeHwnd(), UWM_PACKET, reinterpret_cast<WPARAM>(&packet), 1);
}
