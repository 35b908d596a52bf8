// A chat room, "chat?seq=N": what is typed goes to the service through the program's
// session and comes back, to this page and to every other member's room page.
'use strict';

var seq = parseInt(new URLSearchParams(location.search).get('seq'), 10) || 0;
var room = Lumeno.room(seq);

function $(id) { return document.getElementById(id); }

function show(nick, text) {
    var line = document.createElement('div');
    line.innerHTML = '<span class="nick"></span><span class="text"></span>';
    line.firstChild.textContent = nick;
    line.lastChild.textContent = text;
    $('messages').appendChild(line);
    $('messages').scrollTop = $('messages').scrollHeight;
}

function say(event) {
    event.preventDefault();
    var text = $('text').value.trim();
    if (!text) return;
    Lumeno.send([['GBN', 3000], ['ROOMNO', seq], ['NICK', Lumeno.nick()], ['MSG', text]]);
    $('text').value = '';
}

// Every record of the service reaches every chat page; a room shows its own messages.
function JSRecv(text) {
    if (Lumeno.field(text, 'GBN') === '3000' && Lumeno.field(text, 'ROOMNO') === String(seq)) {
        show(Lumeno.field(text, 'NICK'), Lumeno.field(text, 'MSG'));
    } else if (Lumeno.field(text, 'GBN') === '2005' && Lumeno.field(text, 'ROOMNO') === String(seq)) {
        show('[알림]', Lumeno.field(text, 'NMSG'));
    }
}

document.title = room.name;
$('room').textContent = room.name;
$('about').textContent = room.about;
$('say').addEventListener('submit', say);
// The side window is attached to this room's window and follows it.
$('side').addEventListener('click', function () {
    Lumeno.command(20, [['TP', 4], ['URL', 'side?seq=' + seq]]);
});
$('close').addEventListener('click', function () { Lumeno.command(1); });
$('brand').addEventListener('mousedown', function (event) {
    if (event.target.tagName !== 'BUTTON') Lumeno.command(10);
});
// A click anywhere in the room but on a control puts the cursor back in the message box.
document.addEventListener('mouseup', function (event) {
    if (!event.target.closest('button, a, input')) $('text').focus();
});
$('text').focus();
