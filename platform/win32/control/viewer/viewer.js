// The desktop viewer's page: shows the desktop's picture whenever it changes (a long wait
// for the stamp, then the picture) and sends the person's mouse and keyboard into it.
'use strict';

var screenImage = document.getElementById('screen');
var typing = document.getElementById('typing');
var stateText = document.getElementById('state');
var stamp = '';
window.viewerFrames = 0;  // pictures shown, for whoever measures the viewer

function sleep(ms) { return new Promise(function (done) { setTimeout(done, ms); }); }

async function showPicture() {
    var response = await fetch('/picture.png', { cache: 'no-store' });
    if (!response.ok) return response.status;
    var url = URL.createObjectURL(await response.blob());
    await new Promise(function (done) {
        screenImage.onload = done;
        screenImage.onerror = done;
        var old = screenImage.src;
        screenImage.src = url;
        if (old) URL.revokeObjectURL(old);
    });
    stamp = response.headers.get('X-Stamp') || '';
    window.viewerFrames += 1;
    return 200;
}

async function follow() {
    for (;;) {
        try {
            var status = await showPicture();
            if (status === 403) { stateText.textContent = '권한이 없습니다'; return; }
            stateText.textContent = status === 200 ? '연결됨' : '데스크톱이 없습니다';
            if (status !== 200) { await sleep(1000); continue; }
            var changes = await fetch('/changes?after=' + stamp, { cache: 'no-store' });
            if (changes.status === 403) { stateText.textContent = '권한이 없습니다'; return; }
        } catch (error) {
            stateText.textContent = '연결이 끊겼습니다';
            await sleep(1000);
        }
    }
}

// Input goes out in order, one request at a time, events gathered meanwhile in one batch.
var waiting = [];
var sending = false;
async function send(event) {
    waiting.push(JSON.stringify(event));
    if (sending) return;
    sending = true;
    while (waiting.length) {
        var body = waiting.splice(0, waiting.length).join('\n');
        try { await fetch('/input', { method: 'POST', body: body }); } catch (error) { }
    }
    sending = false;
}

// A point of the page's picture in desktop pixels.
function at(event) {
    var box = screenImage.getBoundingClientRect();
    var scale = screenImage.naturalWidth / box.width || 1;
    return { x: Math.round((event.clientX - box.left) * scale),
             y: Math.round((event.clientY - box.top) * scale) };
}

var buttonsDown = 0;
screenImage.addEventListener('mousedown', function (event) {
    if (event.button !== 0 && event.button !== 2) return;
    event.preventDefault();
    typing.focus();
    var p = at(event);
    buttonsDown += 1;
    send({ type: 'down', x: p.x, y: p.y, button: event.button === 2 ? 'right' : 'left' });
});
window.addEventListener('mouseup', function (event) {
    if ((event.button !== 0 && event.button !== 2) || buttonsDown === 0) return;
    buttonsDown -= 1;
    var p = at(event);
    send({ type: 'up', x: p.x, y: p.y, button: event.button === 2 ? 'right' : 'left' });
});
var moveQueued = null;
window.addEventListener('mousemove', function (event) {
    if (buttonsDown === 0) return;  // only drags: hovering changes nothing worth the traffic
    var first = moveQueued === null;
    moveQueued = at(event);
    if (!first) return;
    requestAnimationFrame(function () {
        send({ type: 'move', x: moveQueued.x, y: moveQueued.y });
        moveQueued = null;
    });
});
screenImage.addEventListener('contextmenu', function (event) { event.preventDefault(); });
screenImage.addEventListener('wheel', function (event) {
    event.preventDefault();
    var p = at(event);
    var lines = event.deltaMode === 0 ? event.deltaY / 100 : event.deltaY;
    var delta = Math.max(-32768, Math.min(32767, Math.round(-lines * 120)));
    if (delta !== 0) send({ type: 'wheel', x: p.x, y: p.y, delta: delta });
}, { passive: false });

// Keys that mean the same on every layout go as keys; everything else as committed text.
var keys = { Enter: 13, Backspace: 8, Tab: 9, Escape: 27, Delete: 46, Home: 36, End: 35,
             PageUp: 33, PageDown: 34, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
             ArrowDown: 40 };
typing.addEventListener('keydown', function (event) {
    if (event.isComposing || !(event.key in keys)) return;
    event.preventDefault();
    send({ type: 'keydown', key: keys[event.key] });
});
typing.addEventListener('keyup', function (event) {
    if (event.isComposing || !(event.key in keys)) return;
    event.preventDefault();
    send({ type: 'keyup', key: keys[event.key] });
});
typing.addEventListener('input', function (event) {
    if (event.isComposing) return;
    if (typing.value) send({ type: 'text', text: typing.value });
    typing.value = '';
});
typing.addEventListener('compositionend', function () {
    if (typing.value) send({ type: 'text', text: typing.value });
    typing.value = '';
});

follow();
