// The main chat page: sign-in of the demo member, the room list, the alarm settings and a
// log of every packet the program hands over.
'use strict';

var demoMember = { number: 1001, name: '데모회원', brokers: '1,5', numbers: '1,2' };

function $(id) { return document.getElementById(id); }

function showMember() {
    var signedIn = localStorage.getItem('lumeno.nick') !== null;
    $('signed-out').hidden = signedIn;
    $('signed-in').hidden = !signedIn;
    if (signedIn) {
        $('who').textContent = Lumeno.nick() + '님 (회원번호 ' + demoMember.number + ')';
        $('accounts').textContent = 'Q5V 계좌 ' + demoMember.brokers.split(',').length + '개';
    }
}

// The member data tells the program the member's number and trading accounts.
function sendMemberData() {
    Lumeno.send([['GBN', 1], ['MBRNO', demoMember.number], ['NICK', demoMember.name],
                 ['SEQ5V', demoMember.brokers], ['NTHS', demoMember.numbers]]);
}

function signIn() {
    localStorage.setItem('lumeno.nick', demoMember.name);
    sendMemberData();
    showMember();
}

function signOut() {
    localStorage.removeItem('lumeno.nick');
    Lumeno.command(46);  // the trading programs of the member end
    showMember();
}

function listRooms() {
    Lumeno.rooms.forEach(function (room) {
        var item = document.createElement('li');
        var link = document.createElement('a');
        link.href = 'chat?seq=' + room.seq;
        link.textContent = room.name;
        link.addEventListener('click', function (event) {
            if (!window.Vamoro) return;  // a plain browser follows the link
            event.preventDefault();
            Lumeno.openRoom(room.seq);
        });
        item.appendChild(link);
        rooms.appendChild(item);
    });
}

var rooms = $('rooms');

function saveAlarm(event) {
    event.preventDefault();
    var form = $('alarm');
    Lumeno.command(30, [['ALARM', form.ALARM.value], ['CLOSESEC', form.CLOSESEC.value | 0],
                        ['SOUND', form.SOUND.value], ['STARTUP', form.STARTUP.checked ? 1 : 0]]);
    $('saved').textContent = '저장했습니다';
}

function fillAlarm(text) {
    var form = $('alarm');
    if (Lumeno.field(text, 'ALARM')) form.ALARM.value = Lumeno.field(text, 'ALARM');
    if (Lumeno.field(text, 'CLOSESEC')) form.CLOSESEC.value = Lumeno.field(text, 'CLOSESEC');
    if (Lumeno.field(text, 'SOUND')) form.SOUND.value = Lumeno.field(text, 'SOUND');
    form.STARTUP.checked = Lumeno.field(text, 'STARTUP') === '1';
}

function raiseAlert(kind) {
    var names = { buy: '매수 신호', sell: '매도 신호', evt: '새 공시', etc: '알림' };
    var room = Lumeno.rooms[kind === 'evt' ? 2 : kind === 'buy' ? 0 : 1];
    fetch('/alert', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ KIND: kind, ROOMNO: room.seq, ROOMNM: room.name,
                               NMSG: names[kind] + ': ' + new Date().toLocaleTimeString('ko-KR') })
    });
}

// The program's packets: every record of the service, and the alarm settings.
function JSRecv(text) {
    var item = document.createElement('li');
    item.textContent = text;
    var log = $('log');
    log.insertBefore(item, log.firstChild);
    while (log.children.length > 30) log.removeChild(log.lastChild);
    if (Lumeno.field(text, 'GBN') === '9000' && Lumeno.field(text, 'CMD') === '30') fillAlarm(text);
}

function JSVerCheck(version) {
    $('version').textContent = '프로그램 ' + version;
}

$('sign-in').addEventListener('click', signIn);
$('sign-out').addEventListener('click', signOut);
$('hide').addEventListener('click', function () { Lumeno.command(1, [['HIDE', 1]]); });
$('alarm').addEventListener('submit', saveAlarm);
$('trade').addEventListener('click', function () {
    Lumeno.command(20, [['TP', 5], ['DLGTIT', 'Q5V 주문'], ['URL', 'trade']]);
});
Array.prototype.forEach.call(document.querySelectorAll('[data-kind]'), function (button) {
    button.addEventListener('click', function () { raiseAlert(button.dataset.kind); });
});
document.getElementById('brand').addEventListener('mousedown', function (event) {
    if (event.target.id === 'brand') Lumeno.command(10);
});

listRooms();
if (new URLSearchParams(location.search).get('signin') === 'demo') {
    history.replaceState(null, '', '/tt');
    signIn();
} else {
    if (localStorage.getItem('lumeno.nick') !== null) sendMemberData();
    showMember();
}
