// What every page of the service shares: packets to and from the desktop program.
// A packet is "<PKT>" then fields "<TAG>value</TAG>" then "</PKT>"; values hold no < or >.
'use strict';

var Lumeno = (function () {
    function clean(value) {
        return String(value).replace(/</g, '＜').replace(/>/g, '＞');
    }

    // packet([['GBN', 9000], ['CMD', 20], ...]) -> "<PKT><GBN>9000</GBN>...</PKT>"
    function packet(fields) {
        var text = '<PKT>';
        fields.forEach(function (field) {
            text += '<' + field[0] + '>' + clean(field[1]) + '</' + field[0] + '>';
        });
        return text + '</PKT>';
    }

    function field(text, tag) {
        var found = new RegExp('<' + tag + '>([^<]*)</' + tag + '>').exec(text);
        return found ? found[1] : '';
    }

    // Hands a packet to the desktop program; outside it, only shows what would go.
    function send(fields) {
        var text = packet(fields);
        if (window.Vamoro && Vamoro.jsPacket) {
            Vamoro.jsPacket(text, '');
        } else {
            console.log('루메노 밖에서는 보내지 않습니다: ' + text);
        }
        return text;
    }

    function command(cmd, more) {
        return send([['GBN', 9000], ['CMD', cmd]].concat(more || []));
    }

    var rooms = [
        { seq: 1, name: '데모 종목방', about: '오늘의 관심 종목을 함께 봅니다.' },
        { seq: 2, name: '급등주 토론방', about: '급등 종목 이야기를 나눕니다.' },
        { seq: 3, name: '공시 알림방', about: '새 공시를 바로 알려 드립니다.' }
    ];

    function room(seq) {
        for (var i = 0; i < rooms.length; ++i) {
            if (rooms[i].seq === seq) return rooms[i];
        }
        return { seq: seq, name: seq + '번 방', about: '' };
    }

    // Opens (or brings forward) a chat room window: the program finds it by its title.
    function openRoom(seq) {
        var r = room(seq);
        return command(20, [['TP', 2], ['DLGTIT', r.name], ['URL', 'chat?seq=' + seq],
                            ['WW', 360], ['HH', 520]]);
    }

    function nick() {
        return localStorage.getItem('lumeno.nick') || '손님';
    }

    function escapeHtml(text) {
        return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    }

    return {
        packet: packet, field: field, send: send, command: command, rooms: rooms,
        room: room, openRoom: openRoom, nick: nick, escapeHtml: escapeHtml
    };
})();
