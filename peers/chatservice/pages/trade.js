// The trading-program page (a window of kind 5): commands for the member's trading
// program instances, and what the program passes back through JSQ5VRecv.
'use strict';

function $(id) { return document.getElementById(id); }

function log(text) {
    var item = document.createElement('li');
    item.textContent = text;
    $('log').insertBefore(item, $('log').firstChild);
}

// Without SEC and NTH a command goes to every instance.
$('show').addEventListener('click', function () { Lumeno.command(42); });
$('select').addEventListener('click', function () { Lumeno.command(41); });
$('refresh').addEventListener('click', function () { Lumeno.command(43); });
$('close').addEventListener('click', function () { Lumeno.command(1); });
$('brand').addEventListener('mousedown', function (event) {
    if (event.target.tagName !== 'BUTTON') Lumeno.command(10);
});

function JSQ5VRecv(text) { log(text); }
function JSRecv() {}
