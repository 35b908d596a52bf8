// The session with the chat service: one TCP connection on which the program logs in with
// the machine's identity, keeps the link alive, forwards page records and receives the
// service's records, each handed to the controller.
//
// Wire: to the service, each record is its packet's ToUtf8 bytes (UTF-8 text and two zero
// bytes); from the service, records as ServiceRecordReader reads them, taken out after
// every read of at most 512 bytes.
//
// Delivery: every complete record, in arrival order, as a synchronous SendMessage of
// UWM_PACKET to the application's main window, wParam a PacketText made from the record's
// text (this object's, valid for the call only), lParam 1 (from the service).
//
// Connected flag: set by a successful connect, cleared by the close event, a write event
// with an error, a failed send or a failed connect; the controller's watchdog reads it
// and replaces the session when it is clear. Nothing here reconnects.
//
// Sending: what the socket does not take at once waits, in order and before anything
// newer, and goes out on the write events; SendPacket then still reports the record's
// full length. At most SendBacklog::kLimit bytes wait: a record that does not fit fails
// like a failed send (−1, the session counts as down), and nothing of it is sent.
//
// Thread: the user-interface thread, like every socket of the layer.
#pragma once

#include "net/CAsyncSocketEx.h"
#include "net/SendBacklog.h"
#include "net/ServiceRecordReader.h"
#include "packet/PacketText.h"

class CVamoroSocket : public CAsyncSocketEx {
public:
    static constexpr int kReadSize = 512;
    static constexpr int kSocketBufferSize = 16384;
    static constexpr int kLoginKind = 17;

    CVamoroSocket();
    ~CVamoroSocket() override;

    // Closes what there was and starts a connection to the service's host and session port
    // (from the configuration file of the application object); the outcome shows in the
    // connected flag. False when the socket could not be made or the connection not
    // started.
    bool ConnectToService();
    // Hands one record to the socket: its byte count, or −1 when it cannot be sent.
    int SendPacket(PacketText& packet);
    bool IsConnected() const { return m_bConnected; }

    void OnCloseEvent(int nErrorCode) override;
    void OnConnectEvent(int nErrorCode) override;
    void OnReadEvent(int nErrorCode) override;
    void OnWriteEvent(int nErrorCode) override;

private:
    // Sends what waits, oldest first, until all is out or the socket takes no more;
    // false when the socket failed (what waited is dropped).
    bool Flush();
    void Deliver(std::u16string_view text);

    bool m_bConnected = false;
    char m_readArea[kReadSize];
    ServiceRecordReader m_received;
    SendBacklog m_unsent;
};
